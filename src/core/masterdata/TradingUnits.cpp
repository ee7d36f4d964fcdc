/*
 * Validates, stores, loads and deletes trading units in ZlCustom, and builds the bound queries for
 * the pick dialog. CustomInput carries the editor's fields as text; trimmed() normalises them, and
 * CheckInput returns the first failure in the editor's order. Insert and Update pass CheckInput to
 * md::require before running SQL, using binds built from a trimmed copy, and after each successful
 * write they call MasterDataEvents::instance().notify with kTable. Delete asks DeleteRefusal for a
 * reason through md::removeChecked. PickQuery and PickSearch add a type or text filter to one base
 * query of in-use units.
 */
#include "TradingUnits.h"

#include "common/Common.h"
#include "common/LxError.h"
#include "money/Money.h"
#include "settings/RunTime.h"

// Returns a copy with all fourteen string fields trimmed and leaves the original untouched. The
// pointer list must name every field, or that field keeps its blanks through CheckInput and into
// the database.
CustomInput CustomInput::trimmed() const
{
    CustomInput t = *this;
    for (QString* s : {&t.code, &t.name, &t.man, &t.phone, &t.fax, &t.addr, &t.email, &t.url, &t.bank, &t.accNo,
             &t.taxNo, &t.note, &t.type, &t.state})
        *s = s->trimmed();
    return t;
}

// Keys are editor control names, the same names kTextFields uses, so md::checkTexts can find each
// value. Only the twelve free-text fields are here: CheckInput tests type and state against kTypes
// and kStates instead.
QVariantMap CustomInput::byControl() const
{
    return {{QStringLiteral("edtCode"), code}, {QStringLiteral("edtName"), name}, {QStringLiteral("edtMan"), man},
        {QStringLiteral("edtPhone"), phone}, {QStringLiteral("edtFax"), fax}, {QStringLiteral("edtAddr"), addr},
        {QStringLiteral("edtEmail"), email}, {QStringLiteral("edtUrl"), url}, {QStringLiteral("edtBank"), bank},
        {QStringLiteral("edtAcc"), accNo}, {QStringLiteral("edtTax"), taxNo}, {QStringLiteral("edtRemark"), note}};
}

namespace TradingUnits {

// Works on a trimmed copy, so a code of only blanks counts as empty. The checks run in a fixed
// order, and only the first failure comes back: code, name, state, type, the text fields through
// md::checkTexts, then the duplicate code. Returns std::nullopt when every check passes.
CheckResult CheckInput(const CustomInput& raw, bool adding)
{
    const CustomInput in = raw.trimmed();
    if (in.code.isEmpty())
        return InputFailure{QStringLiteral("往来单位编码不能为空。"), QStringLiteral("edtCode")};
    if (in.name.isEmpty())
        return InputFailure{QStringLiteral("往来单位名称不能为空。"), QStringLiteral("edtName")};
    // The state must exactly match one of kStates after trimming. Empty text or any other text
    // fails on cbbState.
    if (!kStates.contains(in.state))
        return InputFailure{QStringLiteral("使用状态不能为空。"), QStringLiteral("cbbState"), true};
    // The editor's radio buttons always give one of the types.
    if (!kTypes.contains(in.type))
        return InputFailure{QStringLiteral("请选择单位类型。"), QStringLiteral("btnKh")};
    if (auto f = md::checkTexts(kTextFields, in.byControl()))
        return f;
    // The CusCode duplicate lookup runs only when adding. Update instead finds its row by CusCode
    // and reports a missing row through numRowsAffected.
    if (adding && md::haveValue(kTable, QStringLiteral("CusCode"), in.code))
        return InputFailure{
            QStringLiteral("系统已存在相同的往来单位名称，重新录入。"), QStringLiteral("edtCode"), false, true};
    return std::nullopt;
}

// True only when the trimmed state equals kStopped. It does not look at the stored state, so it
// holds for every save of a stopped unit, even when the state did not change.
bool NeedsStopQuestion(const CustomInput& in)
{
    return in.state.trimmed() == kStopped;
}

// Named parameters shared by INSERT and UPDATE; callers pass an already trimmed copy. :oper and
// :now are read at call time from rt().CurUserName and CurrentTimestamp().
static QVariantMap binds(const CustomInput& in)
{
    return {{QStringLiteral(":code"), in.code}, {QStringLiteral(":name"), in.name}, {QStringLiteral(":man"), in.man},
        {QStringLiteral(":phone"), in.phone}, {QStringLiteral(":fax"), in.fax}, {QStringLiteral(":addr"), in.addr},
        {QStringLiteral(":email"), in.email}, {QStringLiteral(":url"), in.url}, {QStringLiteral(":bank"), in.bank},
        {QStringLiteral(":acc"), in.accNo}, {QStringLiteral(":tax"), in.taxNo}, {QStringLiteral(":note"), in.note},
        {QStringLiteral(":type"), in.type}, {QStringLiteral(":state"), in.state},
        {QStringLiteral(":oper"), rt().CurUserName.trimmed()}, {QStringLiteral(":now"), CurrentTimestamp()}};
}

// When CheckInput fails, md::require stops here before any SQL runs. The new row gets :now as both
// InputDate and LastModDate, and YsMoney and YfMoney start at 0.
void Insert(const CustomInput& raw)
{
    md::require(CheckInput(raw, true));
    md::run(
        QStringLiteral("INSERT INTO ZlCustom(CusCode,CusName,CusMan,CusPhone,CusFax,CusAddr,CusEmail,CusUrl,CusBank,"
                       "CusAccNo,CusTaxNo,CusNote,CusType,CusState,InputDate,LastModDate,OperMan,YsMoney,YfMoney) "
                       "VALUES(:code,:name,:man,:phone,:fax,:addr,:email,:url,:bank,:acc,:tax,:note,:type,:state,"
                       ":now,:now,:oper,0,0)"),
        binds(raw.trimmed()));
    MasterDataEvents::instance().notify(kTable);
}

// CusCode is only the WHERE key and is never in the SET list, so a code cannot be renamed here.
// InputDate, YsMoney and YfMoney are left as stored.
void Update(const CustomInput& raw)
{
    md::require(CheckInput(raw, false));
    QSqlQuery q = md::run(
        QStringLiteral("UPDATE ZlCustom SET CusName=:name,CusMan=:man,CusPhone=:phone,CusFax=:fax,CusAddr=:addr,"
                       "CusEmail=:email,CusUrl=:url,CusBank=:bank,CusAccNo=:acc,CusTaxNo=:tax,CusNote=:note,"
                       "CusType=:type,CusState=:state,LastModDate=:now,OperMan=:oper WHERE CusCode=:code"),
        binds(raw.trimmed()));
    // No affected row means no record has this code. The error is thrown before notify, so
    // listeners are not told.
    if (q.numRowsAffected() < 1)
        throw LxError(QStringLiteral("该往来单位记录已不存在。"));
    MasterDataEvents::instance().notify(kTable);
}

// The order of columns in the SELECT must match the order of the fields array, because column i is
// written into fields[i]. Returns std::nullopt when no row matches the trimmed code.
std::optional<CustomInput> Load(const QString& code)
{
    QSqlQuery q
        = md::run(QStringLiteral("SELECT CusCode,CusName,CusMan,CusPhone,CusFax,CusAddr,CusEmail,CusUrl,CusBank,"
                                 "CusAccNo,CusTaxNo,CusNote,CusType,CusState FROM ZlCustom WHERE CusCode=:code"),
            {{QStringLiteral(":code"), code.trimmed()}});
    if (!q.next())
        return std::nullopt;
    CustomInput c;
    QString* fields[] = {&c.code, &c.name, &c.man, &c.phone, &c.fax, &c.addr, &c.email, &c.url, &c.bank, &c.accNo,
        &c.taxNo, &c.note, &c.type, &c.state};
    for (int i = 0; i < 14; ++i)
        *fields[i] = q.value(i).toString();
    return c.trimmed();
}

// An empty result means the unit may be deleted; otherwise it is the first reason found. The order
// is: no row, an unsettled balance, the in-use state, then a reference on any bill through
// md::namedOnBills.
QString DeleteRefusal(const QString& code)
{
    QSqlQuery q = md::run(QStringLiteral("SELECT YsMoney,YfMoney,CusState FROM ZlCustom WHERE CusCode=:code"),
        {{QStringLiteral(":code"), code.trimmed()}});
    if (!q.next())
        return QStringLiteral("当前没有往来单位记录。");
    // Balances are read as Money, rounded to 4 decimals, so a stored 0.00004 counts as zero while
    // 0.00005 rounds to 0.0001 and blocks the delete.
    if (!Money::fromVariant(q.value(0)).isZero() || !Money::fromVariant(q.value(1)).isZero())
        return QStringLiteral("该往来单位尚未结清货款，不能执行删除。");
    if (q.value(2).toString().trimmed() == kInUse)
        return QStringLiteral("该往来单位正在使用中，不能删除，请停用后再执行删除。");
    if (md::namedOnBills(UnitColumns(), code.trimmed()))
        return QStringLiteral("该往来单位已经开始使用，不能删除，如不使用请修改为停用状态。");
    return {};
}

// The lambda captures code by reference and hands DeleteRefusal to md::removeChecked to evaluate.
// notify runs only when removeChecked returns normally.
void Delete(const QString& code)
{
    md::removeChecked([&] { return DeleteRefusal(code); }, QStringLiteral("DELETE FROM ZlCustom WHERE CusCode=:code"),
        {{QStringLiteral(":code"), code.trimmed()}});
    MasterDataEvents::instance().notify(kTable);
}

// Maps the three tree-node captions to kCustomer, kSupplier and kOther. Any other text gives
// empty, and PickQuery reads empty as "no type filter".
QString TypeForNode(const QString& nodeText)
{
    const QString t = nodeText.trimmed();
    if (t == QStringLiteral("客户信息"))
        return kCustomer;
    if (t == QStringLiteral("供应商信息"))
        return kSupplier;
    if (t == QStringLiteral("其它信息"))
        return kOther;
    return {};
}

// Only units in the kInUse state. The eight columns follow the order of kPickFields.
static BoundQuery basePick()
{
    return {QStringLiteral("SELECT CusCode,CusName,CusMan,CusAddr,CusPhone,CusEmail,CusUrl,CusFax FROM ZlCustom "
                           "WHERE CusState=:state"),
        {{QStringLiteral(":state"), kInUse}}};
}

// The customer node, for example, appends " AND CusType=:type" bound to kCustomer. The root node
// or any unknown text leaves the base query unchanged.
BoundQuery PickQuery(const QString& nodeText)
{
    BoundQuery q = basePick();
    const QString type = TypeForNode(nodeText);
    if (!type.isEmpty()) {
        q.sql += QStringLiteral(" AND CusType=:type");
        q.binds.insert(QStringLiteral(":type"), type);
    }
    return q;
}

// The column name comes only from kPickFields through md::columnFor, and the search key reaches
// SQL only as a bound parameter. An unknown caption or a blank key returns the base query
// unchanged. ESCAPE '\\' makes backslash the escape character inside the pattern built by
// md::containsPattern.
BoundQuery PickSearch(const QString& fieldCaption, const QString& key)
{
    BoundQuery q = basePick();
    const QString column = md::columnFor(kPickFields, fieldCaption);
    if (!column.isEmpty() && !key.trimmed().isEmpty()) {
        q.sql += QStringLiteral(" AND %1 LIKE :key ESCAPE '\\'").arg(column);
        q.binds.insert(QStringLiteral(":key"), md::containsPattern(key));
    }
    return q;
}

} // namespace TradingUnits
