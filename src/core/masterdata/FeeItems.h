#pragma once
#include "MasterData.h"

// Kinds of daily income and expense (ZlFeeClass). Fee bills keep the name
// as text, so an item can be deleted whatever bills used it.
namespace FeeItems {

inline const QString kTable = QStringLiteral("ZlFeeClass");
inline constexpr TextField kTextFields[] = {{"FeeName", "edtCode", "费用名称", 255}};

CheckResult CheckInput(const QString& name, bool adding);
// Runs CheckInput first; throws LxError with its message or the database's.
void Insert(const QString& name);
// The stored name; nullopt when there is none, LxError when the read fails.
std::optional<QString> Load(const QString& name);
void Delete(const QString& name);
// All items for the fee pick.
BoundQuery PickQuery();
// The names the pick lists, trimmed, in its order; LxError when the read fails.
QStringList Names();

} // namespace FeeItems
