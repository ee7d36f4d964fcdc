#pragma once
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

class Tdm;

// Operators (ZlUserInfo) and their module rights (ZlUserModule). Passwords
// and recovery answers are stored only as hashes (Password.h); nothing here
// ever hands a stored password back.

// "admin" in any letter case: the built-in operator that cannot be deleted,
// stopped, re-created or limited.
bool IsBuiltInOperator(const QString& code);

struct OperatorSummary {
    QString code; // trimmed
    QString name; // trimmed
};
// Every operator in the table's order. Throws LxError.
QList<OperatorSummary> ListOperators(const QSqlDatabase& db);

struct OperatorRecord {
    QString code, name, note;
    bool inUse = true;
};
// False when there is no such operator. Throws LxError.
bool LoadOperator(const QSqlDatabase& db, const QString& code, OperatorRecord* out);

// What the operator dialog collects. `state` is the text of the state box
// ("使用", "停用", or empty when nothing is chosen).
struct OperatorEntry {
    QString code, name, password1, password2, state, question, answer, note;
};

struct EntryCheck {
    enum Field { None, Code, Name, Question, Answer, Password2, State };
    Field focus = None;
    QString message; // empty when the entry may be saved
    bool ok() const { return message.isEmpty(); }
};
// The dialog's checks in the order the operator meets them. When editing,
// two empty password boxes mean "keep the password". Throws LxError.
EntryCheck CheckOperatorEntry(const QSqlDatabase& db, const OperatorEntry& entry, bool adding);

// Adds the operator with a copy of every catalogue module, all withheld, in
// one transaction. Throws TransactionBusy / LxError (nothing is stored then).
void AddOperator(Tdm& data, const OperatorEntry& entry);
// Changes name, note, state and, when a password was typed, the password.
// An operator that no longer exists is an error. Throws LxError.
void UpdateOperator(const QSqlDatabase& db, const OperatorEntry& entry);
// Removes the operator and the operator's rights in one transaction. The
// built-in operator and an unknown code are refused. Throws
// TransactionBusy / LxError.
void DeleteOperator(Tdm& data, const QString& code);

// One node of an operator's rights tree.
struct RightNode {
    int mainKey = 0;
    int upKey = 0;
    QString text; // ModuleChName, trimmed
    int ifForm = 0;
    int canPop = 0;
};
// The operator's rights in the table's order (parents before children).
// Throws LxError.
QList<RightNode> OperatorRights(const QSqlDatabase& db, const QString& code);
// Stores granted / withheld per module key in one transaction: either every
// node is written or none. The built-in operator, an unknown operator and a
// key the operator has no row for are refused. Throws TransactionBusy /
// LxError.
void SaveOperatorRights(Tdm& data, const QString& code, const QList<QPair<int, bool>>& rights);

struct PasswordChange {
    enum Result { Ok, EmptyCode, WrongOld, Mismatch };
    Result result = EmptyCode;
    QString message; // the warning for anything but Ok
    QString newHash; // on Ok: the hash now stored
};
// The logged-in operator changes the own password. The old password is
// checked against the hash stored now (read again, not the one remembered
// at login). An operator that no longer exists throws LxError, as does a
// database error.
PasswordChange ChangeOwnPassword(const QSqlDatabase& db, const QString& code, const QString& oldPassword,
    const QString& newPassword, const QString& newPassword2);
