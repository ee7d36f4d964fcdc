#pragma once
#include <QSqlDatabase>
#include <QString>

// The checks of the login dialog, in the order the operator meets them.
struct LoginOutcome {
    enum Result { Ok, EmptyCode, EmptyName, UnknownCode, Stopped, WrongPassword };
    Result result = EmptyCode;
    QString message; // empty on Ok
    QString userCode; // on Ok: the trimmed code as typed
    QString userName; // on Ok: the trimmed name as shown
    QString passwordHash; // on Ok: the stored hash (never the password)
};

// Codes and passwords match without letter case; code, name and password are
// trimmed. The stored password is an argon2id hash of the normalised password
// (NormalizedPassword). A stopped operator is refused before the password is
// looked at.
// Throws LxError on a database error.
LoginOutcome LoginCheck(const QSqlDatabase& db, const QString& code, const QString& name, const QString& password);

// Operator look-ups of the login dialog; false when there is no such row.
// Both return the stored code and name, trimmed.
bool FindOperatorByCode(const QSqlDatabase& db, const QString& code, QString* storedCode, QString* storedName);
bool FindOperatorByName(const QSqlDatabase& db, const QString& name, QString* storedCode, QString* storedName);
// Every operator name in the table's order.
QStringList OperatorNames(const QSqlDatabase& db);

// Password recovery: the operator's recovery question, trimmed; false when
// the code is unknown.
bool RecoveryQuestion(const QSqlDatabase& db, const QString& code, QString* question);
// True when code and question (both without letter case) name an operator
// whose stored answer hash matches `answer` (also without letter case). All
// three are trimmed.
bool RecoveryCheck(const QSqlDatabase& db, const QString& code, const QString& question, const QString& answer);
// Stores a new password (hashed in its normalised form) for the operator.
// Throws LxError.
void SetOperatorPassword(const QSqlDatabase& db, const QString& code, const QString& password);
