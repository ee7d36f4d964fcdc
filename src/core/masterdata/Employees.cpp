/*
 * Keeps the employee master data in ZlEmployee. Input is trimmed and checked by CheckInput, then
 * Insert or Update writes it with the operator's name and a timestamp, and each stored change is
 * announced through MasterDataEvents. Load reads one employee back by code. Delete goes through
 * DeleteRefusal, which refuses employees still employed or named as handler on bills. PickQuery
 * builds the picker's search over employed staff only.
 */
#include "Employees.h"

#include "common/Common.h"
#include "common/LxError.h"
#include "settings/RunTime.h"

// Sex and state are trimmed too, so a padded stored value still matches kSexes or kStates; inDate
// is left as it is.
EmployeeInput EmployeeInput::trimmed() const
{
    EmployeeInput t = *this;
    for (QString* s : {&t.code, &t.name, &t.sex, &t.state, &t.phone, &t.addr, &t.note})
        *s = s->trimmed();
    return t;
}

// Maps the free-text fields to the editor's control names so md::checkTexts can name the box at
// fault. Sex and state are absent because CheckInput tests them against their fixed lists first.
QVariantMap EmployeeInput::byControl() const
{
    return {{QStringLiteral("edtCode"), code}, {QStringLiteral("edtName"), name}, {QStringLiteral("edtPhone"), phone},
        {QStringLiteral("edtAddr"), addr}, {QStringLiteral("mmNote"), note}};
}

namespace Employees {

// The order of the checks decides which box the operator is sent to first: code, name, sex, state,
// the text checks, and then a duplicate code. The duplicate check runs only when adding, because
// on update the code is the key of the row being changed.
CheckResult CheckInput(const EmployeeInput& raw, bool adding)
{
    const EmployeeInput in = raw.trimmed();
    if (in.code.isEmpty())
        return InputFailure{QStringLiteral("工号不能为空。"), QStringLiteral("edtCode")};
    if (in.name.isEmpty())
        return InputFailure{QStringLiteral("姓名不能为空。"), QStringLiteral("edtName")};
    // The editor's boxes offer only their fixed choices; anything else
    // reaching here is asked for again like an empty choice.
    if (!kSexes.contains(in.sex))
        return InputFailure{QStringLiteral("请选择性别。"), QStringLiteral("cbbSex"), true};
    if (!kStates.contains(in.state))
        return InputFailure{QStringLiteral("请选择职员状态。"), QStringLiteral("cbbState"), true};
    if (auto f = md::checkTexts(kTextFields, in.byControl()))
        return f;
    if (adding && md::haveValue(kTable, QStringLiteral("EmpCode"), in.code))
        return InputFailure{QStringLiteral("系统已存在相同的工号。"), QStringLiteral("edtCode"), false, true};
    return std::nullopt;
}

// An invalid inDate binds a null of string type, so the column stores NULL rather than empty text.
// :now fills both InputDate and LastModDate on insert, but only LastModDate on update.
static QVariantMap binds(const EmployeeInput& in)
{
    return {{QStringLiteral(":code"), in.code}, {QStringLiteral(":name"), in.name}, {QStringLiteral(":sex"), in.sex},
        {QStringLiteral(":phone"), in.phone}, {QStringLiteral(":addr"), in.addr},
        {QStringLiteral(":inDate"),
            in.inDate.isValid() ? QVariant(in.inDate.toString(QLatin1String(kShortDateFormat)))
                                : QVariant(QMetaType::fromType<QString>())},
        {QStringLiteral(":note"), in.note}, {QStringLiteral(":state"), in.state},
        {QStringLiteral(":oper"), rt().CurUserName.trimmed()}, {QStringLiteral(":now"), CurrentTimestamp()}};
}

// Binds the trimmed copy, the same values CheckInput examined on its own trimmed copy of raw.
void Insert(const EmployeeInput& raw)
{
    md::require(CheckInput(raw, true));
    md::run(QStringLiteral("INSERT INTO ZlEmployee(EmpCode,EmpName,EmpSex,EmpPhone,EmpAddr,EmpInDate,EmpNote,EmpState,"
                           "OperMan,InputDate,LastModDate) VALUES(:code,:name,:sex,:phone,:addr,:inDate,:note,:state,"
                           ":oper,:now,:now)"),
        binds(raw.trimmed()));
    MasterDataEvents::instance().notify(kTable);
}

void Update(const EmployeeInput& raw)
{
    md::require(CheckInput(raw, false));
    QSqlQuery q
        = md::run(QStringLiteral("UPDATE ZlEmployee SET EmpName=:name,EmpSex=:sex,EmpPhone=:phone,EmpAddr=:addr,"
                                 "EmpInDate=:inDate,EmpNote=:note,EmpState=:state,OperMan=:oper,LastModDate=:now "
                                 "WHERE EmpCode=:code"),
            binds(raw.trimmed()));
    // No affected row means no employee has this code any more; that is reported as an error, and
    // no change is announced.
    if (q.numRowsAffected() < 1)
        throw LxError(QStringLiteral("该职员记录已不存在。"));
    MasterDataEvents::instance().notify(kTable);
}

std::optional<EmployeeInput> Load(const QString& code)
{
    QSqlQuery q = md::run(QStringLiteral("SELECT EmpCode,EmpName,EmpSex,EmpState,EmpPhone,EmpAddr,EmpNote,EmpInDate "
                                         "FROM ZlEmployee WHERE EmpCode=:code"),
        {{QStringLiteral(":code"), code.trimmed()}});
    if (!q.next())
        return std::nullopt;
    EmployeeInput in;
    in.code = q.value(0).toString();
    in.name = q.value(1).toString();
    in.sex = q.value(2).toString();
    in.state = q.value(3).toString();
    in.phone = q.value(4).toString();
    in.addr = q.value(5).toString();
    in.note = q.value(6).toString();
    // Only the first 10 characters are parsed, so a stored value with a time part yields just its
    // date.
    in.inDate = ParseShortDate(q.value(7).toString().left(10));
    return in.trimmed();
}

// An empty result means deletion is allowed; otherwise it is the text to show. The bills are
// searched by the employee's name, not the code, since handler columns hold names.
QString DeleteRefusal(const QString& code)
{
    const auto e = Load(code);
    if (!e)
        return QStringLiteral("当前没有职员记录。");
    if (e->state == kEmployed)
        return QStringLiteral("该职员在职中。。。不允许删除, 请作离职后再执行删除。");
    if (md::namedOnBills(HandlerColumns(), e->name))
        return QStringLiteral("该人事资料已经开始使用，不能删除，如不使用请修改为离职状态。");
    return {};
}

void Delete(const QString& code)
{
    md::removeChecked([&] { return DeleteRefusal(code); }, QStringLiteral("DELETE FROM ZlEmployee WHERE EmpCode=:code"),
        {{QStringLiteral(":code"), code.trimmed()}});
    MasterDataEvents::instance().notify(kTable);
}

// The search is always limited to employed staff. The filter is added only when the caption maps
// to a column in kPickFields and the key is not blank. The column name comes from that fixed map
// and is spliced into the statement, while the key is bound with backslash declared as the LIKE
// escape.
BoundQuery PickQuery(const QString& fieldCaption, const QString& key)
{
    BoundQuery q;
    q.sql = QStringLiteral("SELECT EmpCode,EmpName,EmpSex,EmpPhone,EmpAddr,EmpInDate,EmpNote FROM ZlEmployee "
                           "WHERE EmpState=:state");
    q.binds.insert(QStringLiteral(":state"), kEmployed);
    const QString column = md::columnFor(kPickFields, fieldCaption);
    if (!column.isEmpty() && !key.trimmed().isEmpty()) {
        q.sql += QStringLiteral(" AND %1 LIKE :key ESCAPE '\\'").arg(column);
        q.binds.insert(QStringLiteral(":key"), md::containsPattern(key));
    }
    return q;
}

} // namespace Employees
