#pragma once
#include "MasterData.h"

#include <QStringList>

// Product classes (ZlSpClass, a flat list of names) and products
// (ZlSpInfo). A product names its class by text; there is no other link.
namespace SpClasses {

inline const QString kTable = QStringLiteral("ZlSpClass");
// The tree root that stands for every class.
inline const QString kRoot = QStringLiteral("所有类别");
inline constexpr TextField kTextFields[] = {{"ClsName", "edtCode", "商品类别名称", 50}};

CheckResult CheckInput(const QString& name, bool adding);
// Runs CheckInput first; throws LxError with its message or the database's.
void Insert(const QString& name);
// Class names in the order the table returns them.
QStringList Names();
// The stored name; nullopt when there is none, LxError when the read fails.
std::optional<QString> Load(const QString& name);
// Why the class may not be deleted (a product refers to it), or empty.
QString DeleteRefusal(const QString& name);
// Deletes after asking DeleteRefusal again, both in one transaction.
void Delete(const QString& name);

} // namespace SpClasses

struct ProductInput {
    QString code, name, kg, cls, dw, price, outPrice, note, state;
    // Stock limits (SpLow, SpHi) as typed; blank means no limit.
    QString low, high;

    ProductInput trimmed() const;
    QVariantMap byControl() const;
};

namespace Products {

inline const QString kTable = QStringLiteral("ZlSpInfo");
inline const QString kInUse = QStringLiteral("启用");
inline const QString kStopped = QStringLiteral("停用");
// The editor offers them in this order.
inline const QStringList kStates = {kStopped, kInUse};

inline constexpr TextField kTextFields[] = {
    {"SpCode", "edtCode", "编码", 50},
    {"SpName", "edtName", "商品名称", 50},
    {"SpKg", "edtKg", "规格型号", 50},
    {"SpDw", "edtDw", "单位", 255},
    {"SpNote", "edtRemark", "备注", 255},
};
// Largest price the editor accepts; far above any shop's prices and well
// inside what the books' fixed-point amounts hold.
inline constexpr double kMaxPrice = 1e11;

// Checks before a save in the editor's order. Blank price boxes become "0"
// in `in` (the editor shows that); blank limits stay blank. A limit is a
// quantity of zero or more, and the upper limit is not below the lower one.
// The stop question is the editor's.
CheckResult CheckInput(ProductInput& in, bool adding);
bool NeedsStopQuestion(const ProductInput& in);

// A new product starts with stock count zero; a change keeps the stock and
// the creation time. Both run CheckInput first; throws LxError with the
// check's message or the database's.
void Insert(const ProductInput& in);
void Update(const ProductInput& in);
// Prices come back as plain decimal text of the stored amount; nullopt when
// there is no such product, LxError when the read fails.
std::optional<ProductInput> Load(const QString& code);

QString DeleteRefusal(const QString& code);
// Deletes after asking DeleteRefusal again, both in one transaction.
void Delete(const QString& code);

// Pick dialog: products in use with the columns a bill of the given type
// needs ("JH"/"TH" show the purchase price, "SX"/"ST" the sale price),
// narrowed to one class (empty or the root: all).
inline constexpr md::SearchField kPickFields[]
    = {{"商品编码", "SpCode"}, {"商品名称", "SpName"}, {"规格型号", "SpKg"}, {"单位", "SpDw"}};
BoundQuery PickQuery(const QString& billType, const QString& cls = {});
BoundQuery PickSearch(const QString& billType, const QString& fieldCaption, const QString& key);
// The column captions of the pick for a bill type (the stock column is "库存数量").
QStringList PickColumns(const QString& billType);
// Goods leave the shop on purchase returns and sales; with NoOutStock set
// a product without stock cannot be picked for them. The warning or empty.
QString PickRefusal(const QString& billType, double stockCount);

} // namespace Products
