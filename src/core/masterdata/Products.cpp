/*
 * Implements product classes and products. A class is a bare name: CheckInput vets it, and Delete
 * refuses while any product still names it. A product goes from ProductInput through CheckInput,
 * which may write zero into blank price boxes, and then to binds, which turns prices and limits
 * into Money values for the INSERT or UPDATE. Deletion asks DeleteRefusal again inside
 * removeChecked. The pick helpers build a statement whose price column depends on the bill kind.
 * Each successful write notifies MasterDataEvents for its table.
 */
#include "Products.h"

#include "bills/BillKinds.h"
#include "common/Common.h"
#include "common/LxError.h"
#include "money/Money.h"
#include "settings/RunTime.h"

namespace SpClasses {

// Trims before every test; the root name is compared case-insensitively, so any spelling of it
// that differs only in case is refused as well.
CheckResult CheckInput(const QString& raw, bool adding)
{
    const QString name = raw.trimmed();
    if (name.isEmpty())
        return InputFailure{QStringLiteral("类别名称不能为空。"), QStringLiteral("edtCode")};
    // The trees show every product under this name; a class of that name
    // could be neither listed on its own nor deleted.
    if (name.compare(kRoot, Qt::CaseInsensitive) == 0)
        return InputFailure{
            QStringLiteral("“所有类别”是根类别的名称，请输入其它类别名称。"), QStringLiteral("edtCode"), false, true};
    if (auto f = md::checkTexts(kTextFields, {{QStringLiteral("edtCode"), name}}))
        return f;
    if (adding && md::haveValue(kTable, QStringLiteral("ClsName"), name))
        return InputFailure{QStringLiteral("系统已存在相同的商品类别名称。"), QStringLiteral("edtCode"), false, true};
    return std::nullopt;
}

void Insert(const QString& name)
{
    md::require(CheckInput(name, true));
    // InputDate and LastModDate share one :now value, so a new class starts unmodified.
    md::run(
        QStringLiteral("INSERT INTO ZlSpClass(ClsName,OperMan,InputDate,LastModDate) VALUES(:name,:oper,:now,:now)"),
        {{QStringLiteral(":name"), name.trimmed()}, {QStringLiteral(":oper"), rt().CurUserName.trimmed()},
            {QStringLiteral(":now"), CurrentTimestamp()}});
    MasterDataEvents::instance().notify(kTable);
}

QStringList Names()
{
    QStringList names;
    QSqlQuery q = md::run(QStringLiteral("SELECT ClsName FROM ZlSpClass"));
    while (q.next())
        names << q.value(0).toString().trimmed();
    return names;
}

std::optional<QString> Load(const QString& name)
{
    QSqlQuery q = md::run(QStringLiteral("SELECT ClsName FROM ZlSpClass WHERE ClsName=:name"),
        {{QStringLiteral(":name"), name.trimmed()}});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString().trimmed();
}

QString DeleteRefusal(const QString& name)
{
    // SpClass is matched as text, the product's only link to its class; a single referring row is
    // enough to refuse.
    if (md::exists(QStringLiteral("SELECT 1 FROM ZlSpInfo WHERE SpClass=:name LIMIT 1"),
            {{QStringLiteral(":name"), name.trimmed()}}))
        return QStringLiteral("该商品类别已经在商品资料中引用，不能删除，请删除该类别下相关的商品资料再删除该类别。");
    return {};
}

void Delete(const QString& name)
{
    // The lambda captures name by reference and is called inside removeChecked's transaction; the
    // DELETE then uses the same trimmed name.
    md::removeChecked([&] { return DeleteRefusal(name); }, QStringLiteral("DELETE FROM ZlSpClass WHERE ClsName=:sName"),
        {{QStringLiteral(":sName"), name.trimmed()}});
    MasterDataEvents::instance().notify(kTable);
}

} // namespace SpClasses

ProductInput ProductInput::trimmed() const
{
    ProductInput t = *this;
    // Every field of ProductInput is text, and all eleven are trimmed on the copy.
    for (QString* s :
        {&t.code, &t.name, &t.kg, &t.cls, &t.dw, &t.price, &t.outPrice, &t.note, &t.state, &t.low, &t.high})
        *s = s->trimmed();
    return t;
}

QVariantMap ProductInput::byControl() const
{
    // Keys only the five entries that have a TextField, which are all that checkTexts looks up.
    return {{QStringLiteral("edtCode"), code}, {QStringLiteral("edtName"), name}, {QStringLiteral("edtKg"), kg},
        {QStringLiteral("edtDw"), dw}, {QStringLiteral("edtRemark"), note}};
}

namespace Products {

static bool validPrice(const QString& text)
{
    // Accepts text that Money::parse reads with a non-negative raw amount; the stock limits use
    // the same test, so a limit follows the price rule.
    bool ok = false;
    const Money price = Money::parse(text, &ok);
    return ok && price.raw() >= 0;
}

// A stock limit: blank (none) or a quantity of zero or more.
static std::optional<Money> limitOf(const QString& text)
{
    // The parse flag is not read here, so this is used only on text that validPrice has already
    // accepted.
    return text.trimmed().isEmpty() ? std::nullopt : std::optional<Money>(Money::parse(text.trimmed()));
}

static QVariant limitValue(const QString& text)
{
    const std::optional<Money> m = limitOf(text);
    // A missing limit binds an empty QVariant instead of zero, so no limit stays distinct from a
    // limit of 0.
    return m ? m->toVariant() : QVariant();
}

CheckResult CheckInput(ProductInput& io, bool adding)
{
    // The checks read a trimmed copy. Only the two price fields are written back into io, and only
    // when blank: a price of spaces becomes "0".
    const ProductInput in = io.trimmed();
    if (in.code.isEmpty())
        return InputFailure{QStringLiteral("商品编码不能为空。"), QStringLiteral("edtCode")};
    if (in.name.isEmpty())
        return InputFailure{QStringLiteral("商品名称不能为空。"), QStringLiteral("edtName")};
    if (in.kg.isEmpty())
        return InputFailure{QStringLiteral("规格型号不能为空。"), QStringLiteral("edtKg")};
    if (in.cls.isEmpty())
        return InputFailure{
            QStringLiteral("该商品所属类别不能为空，请检查是否添加了商品分类信息。"), QStringLiteral("cbbCls"), true};
    // Trees and picks list products under their class; a product under a
    // name that is not a class could be found through neither.
    if (!md::haveValue(SpClasses::kTable, QStringLiteral("ClsName"), in.cls))
        return InputFailure{QStringLiteral("所选商品类别不存在，请重新选择。"), QStringLiteral("cbbCls"), true};
    // Any state outside kStates is refused here, not only an empty one.
    if (!kStates.contains(in.state))
        return InputFailure{QStringLiteral("使用状态不能为空。"), QStringLiteral("cbbState"), true};
    if (in.price.isEmpty())
        io.price = QStringLiteral("0");
    if (in.outPrice.isEmpty())
        io.outPrice = QStringLiteral("0");
    // Validated from io, because a blank price was just replaced by "0" there while in still holds
    // the blank.
    if (!validPrice(io.price.trimmed()))
        return InputFailure{
            QStringLiteral("预设进价不是有效的金额，请重新输入。"), QStringLiteral("edtPrices"), false, true};
    if (!validPrice(io.outPrice.trimmed()))
        return InputFailure{
            QStringLiteral("预设售价不是有效的金额，请重新输入。"), QStringLiteral("edtOutPrice"), false, true};
    // A blank limit skips the test; a filled one must parse as a non-negative amount, like a
    // price.
    for (const auto& [text, control, what] :
        {std::tuple{in.low, "edtLow", "库存下限"}, std::tuple{in.high, "edtHigh", "库存上限"}})
        if (!text.isEmpty() && !validPrice(text))
            return InputFailure{QStringLiteral("%1不是有效的数量，请重新输入。").arg(QString::fromUtf8(what)),
                QLatin1String(control), false, true};
    // Compared only when both limits are filled: low 10 with high 5 fails, while low 10 with high
    // blank passes.
    if (!in.low.isEmpty() && !in.high.isEmpty() && *limitOf(in.high) < *limitOf(in.low))
        return InputFailure{QStringLiteral("库存上限不能小于库存下限。"), QStringLiteral("edtHigh"), false, true};
    // The length and control-character tests come after the value tests, so they are reported only
    // once the earlier entries pass.
    if (auto f = md::checkTexts(kTextFields, in.byControl()))
        return f;
    // The duplicate-code test runs only when adding; an update keeps its code and finds its row by
    // it.
    if (adding && md::haveValue(kTable, QStringLiteral("SpCode"), in.code))
        return InputFailure{
            QStringLiteral("注：商品编码(条码)具有唯一性，不能重复。系统已存在了相同的商品资料编码(条码)，重新录入。"),
            QStringLiteral("edtCode"), false, true};
    return std::nullopt;
}

bool NeedsStopQuestion(const ProductInput& in)
{
    // True only for the stopped state after trimming.
    return in.state.trimmed() == kStopped;
}

static QVariantMap binds(const ProductInput& in)
{
    // Prices parse without a success flag. binds is called only on input that passed CheckInput,
    // where blank prices already read "0".
    return {{QStringLiteral(":code"), in.code}, {QStringLiteral(":name"), in.name}, {QStringLiteral(":kg"), in.kg},
        {QStringLiteral(":cls"), in.cls}, {QStringLiteral(":dw"), in.dw},
        {QStringLiteral(":price"), Money::parse(in.price).toVariant()},
        {QStringLiteral(":outPrice"), Money::parse(in.outPrice).toVariant()}, {QStringLiteral(":note"), in.note},
        {QStringLiteral(":state"), in.state}, {QStringLiteral(":low"), limitValue(in.low)},
        {QStringLiteral(":high"), limitValue(in.high)}, {QStringLiteral(":oper"), rt().CurUserName.trimmed()},
        {QStringLiteral(":now"), CurrentTimestamp()}};
}

// The checked entries as stored: blank prices read as zero.
static ProductInput checked(const ProductInput& raw, bool adding)
{
    ProductInput in = raw;
    // CheckInput works on this copy, so its blank-price rewrite reaches the stored values while
    // raw stays untouched; the result is trimmed again for binding.
    md::require(CheckInput(in, adding));
    return in.trimmed();
}

void Insert(const ProductInput& raw)
{
    // SpCount is fixed at 0, and both time columns get the same :now value.
    md::run(QStringLiteral("INSERT INTO ZlSpInfo(SpCode,SpName,SpKg,SpClass,SpDw,SpPrice,SpOutPrice,SpNote,SpState,"
                           "SpLow,SpHi,InputDate,LastModDate,OperMan,SpCount) VALUES(:code,:name,:kg,:cls,:dw,:price,"
                           ":outPrice,:note,:state,:low,:high,:now,:now,:oper,0)"),
        binds(checked(raw, true)));
    MasterDataEvents::instance().notify(kTable);
}

void Update(const ProductInput& raw)
{
    // The SET list leaves out SpCode, SpCount and InputDate, so the key, the stock and the
    // creation time survive a change.
    QSqlQuery q
        = md::run(QStringLiteral("UPDATE ZlSpInfo SET SpName=:name,SpKg=:kg,SpClass=:cls,SpDw=:dw,SpPrice=:price,"
                                 "SpOutPrice=:outPrice,SpNote=:note,SpState=:state,SpLow=:low,SpHi=:high,"
                                 "LastModDate=:now,OperMan=:oper WHERE SpCode=:code"),
            binds(checked(raw, false)));
    // Zero affected rows means there is no product with that code, and this is reported instead of
    // passing as a save.
    if (q.numRowsAffected() < 1)
        throw LxError(QStringLiteral("该商品记录已不存在。"));
    MasterDataEvents::instance().notify(kTable);
}

std::optional<ProductInput> Load(const QString& code)
{
    QSqlQuery q = md::run(QStringLiteral("SELECT SpCode,SpName,SpKg,SpClass,SpDw,SpPrice,SpOutPrice,SpNote,SpState,"
                                         "SpLow,SpHi FROM ZlSpInfo WHERE SpCode=:code"),
        {{QStringLiteral(":code"), code.trimmed()}});
    if (!q.next())
        return std::nullopt;
    ProductInput p;
    p.code = q.value(0).toString();
    p.name = q.value(1).toString();
    p.kg = q.value(2).toString();
    p.cls = q.value(3).toString();
    p.dw = q.value(4).toString();
    // Prices go through Money, so the text is the decimal form of the stored amount.
    p.price = Money::fromVariant(q.value(5)).toString();
    p.outPrice = Money::fromVariant(q.value(6)).toString();
    p.note = q.value(7).toString();
    p.state = q.value(8).toString();
    // A limit shows as typed: no trailing zeros, blank when there is none.
    for (const auto& [column, text] : {std::pair{9, &p.low}, std::pair{10, &p.high}})
        if (!q.value(column).isNull())
            *text = Money::fromVariant(q.value(column)).toString();
    // Returned trimmed, the same form that CheckInput and Update work with.
    return p.trimmed();
}

QString DeleteRefusal(const QString& code)
{
    QSqlQuery q = md::run(QStringLiteral("SELECT SpCount,SpState FROM ZlSpInfo WHERE SpCode=:code"),
        {{QStringLiteral(":code"), code.trimmed()}});
    // The refusals are tried in order: missing record, stock on hand, in-use state, then
    // references on bills. The first that applies is returned.
    if (!q.next())
        return QStringLiteral("当前没有商品记录。");
    // Any non-zero stock refuses, a negative count included.
    if (!Money::fromVariant(q.value(0)).isZero())
        return QStringLiteral("该商品已发生库存数量，不能执行删除。");
    if (q.value(1).toString().trimmed() == kInUse)
        return QStringLiteral("商品已启用，请停用后再删除。");
    // The bill scan runs last because it queries one table for each column ProductColumns lists.
    if (md::namedOnBills(ProductColumns(), code.trimmed()))
        return QStringLiteral("该商品已经开始使用，不能删除，如不使用请修改为停用状态。");
    return {};
}

void Delete(const QString& code)
{
    md::removeChecked([&] { return DeleteRefusal(code); }, QStringLiteral("DELETE FROM ZlSpInfo WHERE SpCode=:code"),
        {{QStringLiteral(":code"), code.trimmed()}});
    MasterDataEvents::instance().notify(kTable);
}

// The price a pick offers follows the bill kind: purchase bills the purchase
// price, sales bills the sales price, other bills none.
static QString pickPriceCaption(const QString& billType)
{
    const BillKind* k = BillKindByPickCode(billType);
    // An unknown pick code, or a kind with no price column, gives an empty caption, and the pick
    // then shows no price.
    if (!k || !k->priceColumn)
        return {};
    // Any price column other than SpPrice is captioned as the sales price.
    return QLatin1String(k->priceColumn) == QLatin1String("SpPrice") ? QStringLiteral("预设进价")
                                                                     : QStringLiteral("预设售价");
}

static QString pickSelect(const QString& billType)
{
    const QString caption = pickPriceCaption(billType);
    // The price column is aliased to its caption and carries its own trailing comma, so the fixed
    // text after it stays valid with or without it.
    const QString price = caption.isEmpty()
        ? QString()
        : QStringLiteral(" %1 AS %2,").arg(QLatin1String(BillKindByPickCode(billType)->priceColumn), caption);
    return QStringLiteral("SELECT SpCode AS 商品编码,SpName AS 商品名称,SpKg AS 规格型号,SpDw AS 单位,") + price
        + QStringLiteral(" SpCount AS 库存数量,SpNote AS 备注 FROM ZlSpInfo WHERE SpState=:state");
}

QStringList PickColumns(const QString& billType)
{
    // Lists the captions in the order that pickSelect aliases them, so a view can label the
    // columns without reading the query.
    QStringList cols
        = {QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("规格型号"), QStringLiteral("单位")};
    const QString caption = pickPriceCaption(billType);
    if (!caption.isEmpty())
        cols << caption;
    cols << QStringLiteral("库存数量") << QStringLiteral("备注");
    return cols;
}

BoundQuery PickQuery(const QString& billType, const QString& cls)
{
    // Offers only products in the in-use state, with the state bound rather than spliced.
    BoundQuery q{pickSelect(billType), {{QStringLiteral(":state"), kInUse}}};
    const QString c = cls.trimmed();
    // An empty class or the root name means all classes, so no class condition is added.
    if (!c.isEmpty() && c != SpClasses::kRoot) {
        q.sql += QStringLiteral(" AND SpClass=:cls");
        q.binds.insert(QStringLiteral(":cls"), c);
    }
    return q;
}

BoundQuery PickSearch(const QString& billType, const QString& fieldCaption, const QString& key)
{
    BoundQuery q{pickSelect(billType), {{QStringLiteral(":state"), kInUse}}};
    // The spliced column comes from kPickFields, never from typed text. An unknown caption or a
    // blank key leaves the search unnarrowed.
    const QString column = md::columnFor(kPickFields, fieldCaption);
    if (!column.isEmpty() && !key.trimmed().isEmpty()) {
        // The key is bound as a %…% pattern; the ESCAPE clause lets its escaped percent signs and
        // underscores match literally.
        q.sql += QStringLiteral(" AND %1 LIKE :key ESCAPE '\\'").arg(column);
        q.binds.insert(QStringLiteral(":key"), md::containsPattern(key));
    }
    return q;
}

QString PickRefusal(const QString& billType, double stockCount)
{
    // Only goods leaving the shop need stock on hand.
    const BillKind* k = BillKindByPickCode(billType);
    // Refused only for kinds with a negative stockSign, with NoOutStock equal to 1, and a count
    // not above zero. !(stockCount > 0) also treats NaN as no stock. For a sale, a count of 0 is
    // refused and a count of 0.5 is allowed.
    if (k && k->stockSign < 0 && rt().NoOutStock == 1 && !(stockCount > 0))
        return QStringLiteral("当前商品没有库存，不允许出货。");
    return {};
}

} // namespace Products
