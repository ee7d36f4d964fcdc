/*
 * Answers the login and password-recovery dialogs from the operator table ZlUserInfo. Each
 * function prepares one query with bound, trimmed inputs and runs it through run(), which turns an
 * execution failure into LxError carrying the driver's text. Passwords and recovery answers are
 * compared only through VerifyPassword against stored hashes. New passwords reach the table only
 * as the result of HashPassword.
 */
#include "Login.h"

#include "db/Dialect.h"
#include "common/LxError.h"
#include "security/Password.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
void run(QSqlQuery& q)
{
    if (!q.exec())
        throw LxError(q.lastError().text());
}

// column comes only from the two callers below as a fixed name, so it can be spliced into the SQL.
// Ordering by insertion with LIMIT 1 makes the earliest row win when several share a value. Either
// output pointer may be null.
bool findOperator(
    const QSqlDatabase& db, const char* column, const QString& value, QString* storedCode, QString* storedName)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT UserCode, UserName FROM ZlUserInfo WHERE %1=:v ORDER BY %2 LIMIT 1")
                  .arg(QLatin1String(column), DialectOf(db).insertionOrder()));
    q.bindValue(QStringLiteral(":v"), value.trimmed());
    run(q);
    if (!q.next())
        return false;
    if (storedCode)
        *storedCode = q.value(0).toString().trimmed();
    if (storedName)
        *storedName = q.value(1).toString().trimmed();
    return true;
}
} // namespace

// The checks stop at the first failure, in this order: empty code, empty name, unknown code,
// stopped state, then state and password.
LoginOutcome LoginCheck(const QSqlDatabase& db, const QString& code, const QString& name, const QString& password)
{
    LoginOutcome out;
    const QString c = code.trimmed();
    if (c.isEmpty()) {
        out.result = LoginOutcome::EmptyCode;
        out.message = QStringLiteral("请键入用户编码。");
        return out;
    }
    if (name.trimmed().isEmpty()) {
        out.result = LoginOutcome::EmptyName;
        out.message = QStringLiteral("用户名称不能为空。");
        return out;
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT UseState, UserPassWord FROM ZlUserInfo WHERE UserCode=:sCode LIMIT 1"));
    q.bindValue(QStringLiteral(":sCode"), c);
    run(q);
    if (!q.next()) {
        out.result = LoginOutcome::UnknownCode;
        out.message = QStringLiteral("此用户编码不存在。");
        return out;
    }
    const int state = q.value(0).toInt();
    const QString stored = q.value(1).toString();
    // UseState 0 is stopped and 1 is in use. Any other value, e.g. 2, falls into the
    // wrong-password branch below, and the password is then not verified at all.
    if (state == 0) {
        out.result = LoginOutcome::Stopped;
        out.message = QStringLiteral("该用户已经被停用，请您联系管理员开通用户。");
        return out;
    }
    if (state != 1 || !VerifyPassword(password.trimmed(), stored)) {
        out.result = LoginOutcome::WrongPassword;
        out.message = QStringLiteral("登陆失败，验证用户和密码错误，请重新输入您的密码。");
        return out;
    }
    out.result = LoginOutcome::Ok;
    // The name is the one passed in, trimmed; it is not read from or compared with the row.
    out.userCode = c;
    out.userName = name.trimmed();
    out.passwordHash = stored;
    return out;
}

bool FindOperatorByCode(const QSqlDatabase& db, const QString& code, QString* storedCode, QString* storedName)
{
    return findOperator(db, "UserCode", code, storedCode, storedName);
}

bool FindOperatorByName(const QSqlDatabase& db, const QString& name, QString* storedCode, QString* storedName)
{
    return findOperator(db, "UserName", name, storedCode, storedName);
}

QStringList OperatorNames(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT UserName FROM ZlUserInfo ORDER BY ") + DialectOf(db).insertionOrder());
    run(q);
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

bool RecoveryQuestion(const QSqlDatabase& db, const QString& code, QString* question)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT UserWenTi FROM ZlUserInfo WHERE UserCode=:sCode LIMIT 1"));
    q.bindValue(QStringLiteral(":sCode"), code.trimmed());
    run(q);
    if (!q.next())
        return false;
    if (question)
        *question = q.value(0).toString().trimmed();
    return true;
}

bool RecoveryCheck(const QSqlDatabase& db, const QString& code, const QString& question, const QString& answer)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT UserDaan FROM ZlUserInfo WHERE UserCode=:sCode AND UserWenTi=:sWenTi"));
    q.bindValue(QStringLiteral(":sCode"), code.trimmed());
    q.bindValue(QStringLiteral(":sWenTi"), question.trimmed());
    run(q);
    // Every row with this code and question is tried; one answer hash that verifies is enough.
    while (q.next())
        if (VerifyPassword(answer.trimmed(), q.value(0).toString()))
            return true;
    return false;
}

void SetOperatorPassword(const QSqlDatabase& db, const QString& code, const QString& password)
{
    const QString hash = HashPassword(password.trimmed());
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE ZlUserInfo SET UserPassWord=:sHash WHERE UserCode=:sCode"));
    q.bindValue(QStringLiteral(":sHash"), hash);
    q.bindValue(QStringLiteral(":sCode"), code.trimmed());
    run(q);
    // Zero affected rows means the code is unknown; the hash has already been computed by then.
    if (q.numRowsAffected() != 1)
        throw LxError(QStringLiteral("此用户编码不存在。"));
}
