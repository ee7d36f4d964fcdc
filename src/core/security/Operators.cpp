/*
 * Manages operators in ZlUserInfo and their per-module rights in ZlUserModule. CheckOperatorEntry
 * validates dialog input before AddOperator or UpdateOperator writes it. AddOperator copies the
 * catalogue ZlFunModule into the operator's rights with every module withheld; OperatorRights
 * reads them back and SaveOperatorRights writes the granted flags. The built-in operator is
 * refused for stopping, deleting, re-creating and saving rights. Writes spanning several rows run
 * in a Transaction taken from Tdm and commit only after every statement succeeded.
 */
#include "Operators.h"

#include "db/Dialect.h"
#include "common/Common.h"
#include "common/LxError.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "security/Password.h"

#include <QSqlQuery>
#include <QVariant>
#include <limits>

namespace {
// These two texts are the only states CheckOperatorEntry accepts; the writes store them as
// UseState 0 for 停用 and 1 otherwise.
const QString kInUse = QStringLiteral("使用");
const QString kStopped = QStringLiteral("停用");
const QString kNoSuchOperator = QStringLiteral("没有此用户信息。");

bool operatorExists(const QSqlDatabase& db, const QString& code)
{
    return sql::exists(db, QStringLiteral("SELECT 1 FROM ZlUserInfo WHERE UserCode=:sCode"),
        {{QStringLiteral(":sCode"), code.trimmed()}});
}

// The message makes ok() false; focus names the field the message concerns.
EntryCheck refuse(EntryCheck::Field focus, const QString& message)
{
    EntryCheck c;
    c.focus = focus;
    c.message = message;
    return c;
}
} // namespace

bool IsBuiltInOperator(const QString& code)
{
    return code.trimmed().compare(QLatin1String("admin"), Qt::CaseInsensitive) == 0;
}

QList<OperatorSummary> ListOperators(const QSqlDatabase& db)
{
    QSqlQuery q = sql::run(
        db, QStringLiteral("SELECT UserCode, UserName FROM ZlUserInfo ORDER BY ") + DialectOf(db).insertionOrder());
    QList<OperatorSummary> out;
    while (q.next())
        out.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed()});
    return out;
}

bool LoadOperator(const QSqlDatabase& db, const QString& code, OperatorRecord* out)
{
    QSqlQuery q = sql::run(db,
        QStringLiteral("SELECT UserCode, UserName, UserNote, UseState FROM ZlUserInfo "
                       "WHERE UserCode=:sCode"),
        {{QStringLiteral(":sCode"), code.trimmed()}});
    if (!q.next())
        return false;
    if (out) {
        out->code = q.value(0).toString().trimmed();
        out->name = q.value(1).toString().trimmed();
        out->note = q.value(2).toString();
        // Only UseState 1 counts as in use; the note, unlike code and name, is kept untrimmed.
        out->inUse = q.value(3).toInt() == 1;
    }
    return true;
}

// Every field check comes before the single database look-up, so a malformed entry is refused
// without reading the table.
EntryCheck CheckOperatorEntry(const QSqlDatabase& db, const OperatorEntry& e, bool adding)
{
    const QString code = e.code.trimmed();
    if (code.isEmpty())
        return refuse(EntryCheck::Code, QStringLiteral("用户编码不能为空。"));
    if (e.name.trimmed().isEmpty())
        return refuse(EntryCheck::Name, QStringLiteral("用户名称不能为空。"));
    // The name stands in the status bar and on every row the operator saves;
    // the question is shown again when the password is recovered.
    if (QString why = TextRefusal(QStringLiteral("用户名称"), e.name.trimmed(), 20); !why.isEmpty())
        return refuse(EntryCheck::Name, why);
    if (QString why = TextRefusal(QStringLiteral("提示问题"), e.question.trimmed(), std::numeric_limits<int>::max());
        !why.isEmpty())
        return refuse(EntryCheck::Question, why);
    if (QString why = TextRefusal(QStringLiteral("备注说明"), e.note.trimmed(), 255, true); !why.isEmpty())
        return refuse(EntryCheck::None, why);
    // Question and answer are required only when adding; UpdateOperator never writes them.
    if (adding && e.question.trimmed().isEmpty())
        return refuse(EntryCheck::Question, QStringLiteral("请输入密码提示问题，用于找回密码。"));
    if (adding && e.answer.trimmed().isEmpty())
        return refuse(EntryCheck::Answer, QStringLiteral("请输入密码提示问题的回答，用于找回客码。"));
    // Compared trimmed: when editing, two empty boxes pass here, and UpdateOperator then keeps the
    // stored password.
    if (e.password1.trimmed() != e.password2.trimmed())
        return refuse(EntryCheck::Password2, QStringLiteral("两次输入的用户密码不一致，请重新输入。"));
    const QString state = e.state.trimmed();
    if (state.isEmpty())
        return refuse(EntryCheck::State, QStringLiteral("请选择该用户的状态。"));
    // Any text other than the two known states is refused with the same message as an empty one.
    if (state != kInUse && state != kStopped)
        return refuse(EntryCheck::State, QStringLiteral("请选择该用户的状态。"));
    // This also applies when editing, so the built-in operator can never be saved as stopped.
    if (state == kStopped && IsBuiltInOperator(code))
        return refuse(EntryCheck::State, QStringLiteral("系统内置帐号，不能停用。"));
    if (adding && operatorExists(db, code))
        return refuse(EntryCheck::Code, QStringLiteral("系统已存在相同的用户编码，请重新输入。"));
    // Also refuses a new operator named 超级管理员, whatever its code.
    if (adding && (IsBuiltInOperator(code) || e.name.trimmed() == QStringLiteral("超级管理员")))
        return refuse(EntryCheck::Code, QStringLiteral("该用户为系统内置帐户，请重新输入。"));
    return {};
}

// Writes the operator row, then one ZlUserModule row per ZlFunModule row with CanPop 0, both
// inside one transaction.
void AddOperator(Tdm& data, const OperatorEntry& e)
{
    // Hash before the transaction: it takes a noticeable moment.
    const QString passwordHash = HashPassword(e.password1);
    // HashPassword normalises its input itself, so hashing the untrimmed password and answer gives
    // the same result as hashing trimmed ones.
    const QString answerHash = HashPassword(e.answer);
    Transaction t(data);
    const QSqlDatabase db = t.db();
    // Any state other than 停用 is stored as 1; CheckOperatorEntry has already limited it to the two
    // texts.
    sql::run(db,
        QStringLiteral("INSERT INTO ZlUserInfo(UserCode, UserName, UserPassWord, UserNote, UseState, UserWenTi, "
                       "UserDaan) VALUES(:sUserCode, :sUserName, :sPassWord, :sUserNote, :iUseState, "
                       ":sUserWenTi, :sUserDaan)"),
        {{QStringLiteral(":sUserCode"), e.code.trimmed()}, {QStringLiteral(":sUserName"), e.name.trimmed()},
            {QStringLiteral(":sPassWord"), passwordHash}, {QStringLiteral(":sUserNote"), e.note.trimmed()},
            {QStringLiteral(":iUseState"), e.state.trimmed() == kStopped ? 0 : 1},
            {QStringLiteral(":sUserWenTi"), e.question.trimmed()}, {QStringLiteral(":sUserDaan"), answerHash}});
    // Groups before their items, as the rights window reads them: the
    // catalogue's order where the engine keeps one; on a server, whose
    // catalogue keeps none, the keys (an item's key is above its group's).
    const QString order = DialectOf(db).keptOrder(db, QStringLiteral("ZlFunModule"));
    // The rows are inserted in the chosen order, falling back to MainKey when keptOrder returns
    // nothing. OperatorRights later reads them in insertion order.
    sql::run(db,
        QStringLiteral("INSERT INTO ZlUserModule(UserCode, MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, "
                       "CanPop) SELECT :sUserCode, MainKey, UpKey, TRIM(ModuleEnName), TRIM(ModuleChName), "
                       "IfForm, 0 FROM ZlFunModule ORDER BY ")
            + (order.isEmpty() ? QStringLiteral("MainKey") : order),
        {{QStringLiteral(":sUserCode"), e.code.trimmed()}});
    // Reached only when both inserts succeeded; an exception thrown earlier skips the commit.
    t.commit();
}

// One UPDATE keyed by the trimmed code; the code itself is never changed. updateOne is given
// kNoSuchOperator as its message for an operator that is gone.
void UpdateOperator(const QSqlDatabase& db, const OperatorEntry& e)
{
    sql::Binds binds{{QStringLiteral(":sUserName"), e.name.trimmed()}, {QStringLiteral(":sUserNote"), e.note.trimmed()},
        {QStringLiteral(":iUseState"), e.state.trimmed() == kStopped ? 0 : 1},
        {QStringLiteral(":sCode"), e.code.trimmed()}};
    QString text = QStringLiteral("UPDATE ZlUserInfo SET UserName=:sUserName, UserNote=:sUserNote, "
                                  "UseState=:iUseState WHERE UserCode=:sCode");
    // Empty boxes keep the password: the dialog never shows the stored one.
    if (!e.password1.trimmed().isEmpty()) {
        text = QStringLiteral("UPDATE ZlUserInfo SET UserName=:sUserName, UserPassWord=:sPassWord, "
                              "UserNote=:sUserNote, UseState=:iUseState WHERE UserCode=:sCode");
        // The password is hashed only here, when a new one was typed.
        binds.insert(QStringLiteral(":sPassWord"), HashPassword(e.password1));
    }
    sql::updateOne(db, text, binds, kNoSuchOperator);
}

void DeleteOperator(Tdm& data, const QString& code)
{
    if (IsBuiltInOperator(code))
        throw LxError(QStringLiteral("系统内置帐号不能删除。"));
    Transaction t(data);
    const sql::Binds binds{{QStringLiteral(":sUserCode"), code.trimmed()}};
    // The operator row goes through updateOne, which carries kNoSuchOperator for an unknown code.
    // The rights rows use plain run, since an operator may have none.
    sql::updateOne(t.db(), QStringLiteral("DELETE FROM ZlUserInfo WHERE UserCode=:sUserCode"), binds, kNoSuchOperator);
    sql::run(t.db(), QStringLiteral("DELETE FROM ZlUserModule WHERE UserCode=:sUserCode"), binds);
    t.commit();
}

QList<RightNode> OperatorRights(const QSqlDatabase& db, const QString& code)
{
    QSqlQuery q = sql::run(db,
        QStringLiteral("SELECT MainKey, UpKey, ModuleChName, IfForm, CanPop FROM ZlUserModule "
                       "WHERE UserCode=:sCode ORDER BY ")
            + DialectOf(db).insertionOrder(),
        {{QStringLiteral(":sCode"), code.trimmed()}});
    QList<RightNode> out;
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString().trimmed(), q.value(3).toInt(),
            q.value(4).toInt()});
    return out;
}

void SaveOperatorRights(Tdm& data, const QString& code, const QList<QPair<int, bool>>& rights)
{
    // The built-in operator is refused before any transaction is begun; the operator's existence
    // is then checked inside the transaction.
    if (IsBuiltInOperator(code))
        throw LxError(QStringLiteral("当前用户是系统管理员，捅有最高级权限，不需要保存权限。"));
    Transaction t(data);
    if (!operatorExists(t.db(), code))
        throw LxError(kNoSuchOperator);
    // One prepared statement is re-bound for each pair. execOne names the key in its message, e.g.
    // 该用户没有编号为 37 的权限项目。 for key 37.
    sql::Statement update(t.db(),
        QStringLiteral("UPDATE ZlUserModule SET CanPop=:iCanPop "
                       "WHERE MainKey=:iMainKey AND UserCode=:sUserCode"));
    for (const auto& [key, granted] : rights) {
        update.bind(QStringLiteral(":iCanPop"), granted ? 1 : 0)
            .bind(QStringLiteral(":iMainKey"), key)
            .bind(QStringLiteral(":sUserCode"), code.trimmed());
        update.execOne(QStringLiteral("该用户没有编号为 %1 的权限项目。").arg(key));
    }
    t.commit();
}

PasswordChange ChangeOwnPassword(const QSqlDatabase& db, const QString& code, const QString& oldPassword,
    const QString& newPassword, const QString& newPassword2)
{
    PasswordChange out;
    if (code.trimmed().isEmpty()) {
        out.result = PasswordChange::EmptyCode;
        out.message = QStringLiteral("当前用户不能为空。");
        return out;
    }
    // An invalid QVariant means no row came back, so the operator is gone.
    const QVariant stored = sql::scalar(db, QStringLiteral("SELECT UserPassWord FROM ZlUserInfo WHERE UserCode=:sCode"),
        {{QStringLiteral(":sCode"), code.trimmed()}});
    if (!stored.isValid())
        throw LxError(kNoSuchOperator);
    if (!VerifyPassword(oldPassword.trimmed(), stored.toString())) {
        out.result = PasswordChange::WrongOld;
        out.message = QStringLiteral("旧密码不正确。");
        return out;
    }
    // The old password is verified before the new ones are compared, so a wrong old password is
    // reported first.
    if (newPassword.trimmed() != newPassword2.trimmed()) {
        out.result = PasswordChange::Mismatch;
        out.message = QStringLiteral("两次输入的新密码不一致，请重新输入。");
        return out;
    }
    out.newHash = HashPassword(newPassword);
    sql::updateOne(db, QStringLiteral("UPDATE ZlUserInfo SET UserPassWord=:sHash WHERE UserCode=:sCode"),
        {{QStringLiteral(":sHash"), out.newHash}, {QStringLiteral(":sCode"), code.trimmed()}}, kNoSuchOperator);
    out.result = PasswordChange::Ok;
    return out;
}
