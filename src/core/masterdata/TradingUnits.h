#pragma once
#include "MasterData.h"

#include <QStringList>

// Customers, suppliers and other parties (ZlCustom) with their running
// receivable and payable balances.
struct CustomInput {
    QString code, name, man, phone, fax, addr, email, url, bank, accNo, taxNo, note, type, state;

    CustomInput trimmed() const;
    QVariantMap byControl() const;
};

namespace TradingUnits {

inline const QString kTable = QStringLiteral("ZlCustom");
inline const QString kCustomer = QStringLiteral("客户");
inline const QString kSupplier = QStringLiteral("供应商");
inline const QString kOther = QStringLiteral("其它");
inline const QStringList kTypes = {kCustomer, kSupplier, kOther};
inline const QString kInUse = QStringLiteral("启用");
inline const QString kStopped = QStringLiteral("停用");
inline const QStringList kStates = {kInUse, kStopped};

inline constexpr TextField kTextFields[] = {
    {"CusCode", "edtCode", "编码", 50},
    {"CusName", "edtName", "单位名称", 50},
    {"CusMan", "edtMan", "联系人", 50},
    {"CusPhone", "edtPhone", "电话", 50},
    {"CusFax", "edtFax", "传真", 50},
    {"CusAddr", "edtAddr", "联系地址", 50},
    {"CusEmail", "edtEmail", "电子邮箱", 50},
    {"CusUrl", "edtUrl", "企业网址", 50},
    {"CusBank", "edtBank", "开户行", 255},
    {"CusAccNo", "edtAcc", "帐号", 255},
    {"CusTaxNo", "edtTax", "税号", 255},
    {"CusNote", "edtRemark", "备注", 50},
};

// Checks before a save in the editor's order. The question about stopping
// a unit is the editor's to ask (see NeedsStopQuestion).
CheckResult CheckInput(const CustomInput& in, bool adding);
// A unit saved as stopped asks first, at every save.
bool NeedsStopQuestion(const CustomInput& in);

// New units start with both balances zero; a change keeps the balances and
// the creation time. Both run CheckInput first; throws LxError with the
// check's message or the database's.
void Insert(const CustomInput& in);
void Update(const CustomInput& in);
std::optional<CustomInput> Load(const QString& code);

QString DeleteRefusal(const QString& code);
// Deletes after asking DeleteRefusal again, both in one transaction.
void Delete(const QString& code);

// Units in use for the pick dialog. The tree node text narrows by type
// ("客户信息", "供应商信息", "其它信息"; anything else shows all).
inline constexpr md::SearchField kPickFields[] = {
    {"往来单位简码", "CusCode"},
    {"往来单位名称", "CusName"},
    {"联系人", "CusMan"},
    {"联系地址", "CusAddr"},
    {"联系电话", "CusPhone"},
    {"电子邮箱", "CusEmail"},
    {"网址", "CusUrl"},
    {"传真", "CusFax"},
};
BoundQuery PickQuery(const QString& nodeText);
BoundQuery PickSearch(const QString& fieldCaption, const QString& key);
// The type a tree node stands for; empty for all.
QString TypeForNode(const QString& nodeText);

} // namespace TradingUnits
