#pragma once
#include "MasterData.h"

#include <QDate>
#include <QStringList>

// The shop's staff (ZlEmployee). Bills name the handler by EmpName, so the
// name is what decides whether an employee may still be deleted.
struct EmployeeInput {
    QString code, name, sex, state, phone, addr, note;
    QDate inDate;

    EmployeeInput trimmed() const;
    QVariantMap byControl() const; // values keyed by editor control name
};

namespace Employees {

inline const QString kTable = QStringLiteral("ZlEmployee");
inline const QString kEmployed = QStringLiteral("在职");
inline const QString kLeft = QStringLiteral("离职");
inline const QStringList kSexes = {QStringLiteral("男性"), QStringLiteral("女性"), QStringLiteral("未知")};
inline const QStringList kStates = {kEmployed, kLeft};

// The typed entries of the editor with their columns and widths.
inline constexpr TextField kTextFields[] = {
    {"EmpCode", "edtCode", "工号", 50},
    {"EmpName", "edtName", "姓名", 50},
    {"EmpPhone", "edtPhone", "联系电话", 50},
    {"EmpAddr", "edtAddr", "联系地址", 50},
    {"EmpNote", "mmNote", "备注", 50, true},
};

// Checks before a save, in the editor's order; the first failure or none.
// `adding` also refuses a code that is already in use.
CheckResult CheckInput(const EmployeeInput& in, bool adding);

// Stores a new employee / the changes of the one with in.code after the
// checks of CheckInput. Texts are trimmed; the operator and the times are
// stamped. Throws LxError with the check's message or the database's.
void Insert(const EmployeeInput& in);
void Update(const EmployeeInput& in);

// The stored employee, texts trimmed; nullopt when there is none. A read
// that fails throws LxError.
std::optional<EmployeeInput> Load(const QString& code);

// Why the employee may not be deleted (the warning text), or empty.
QString DeleteRefusal(const QString& code);
// Deletes after asking DeleteRefusal again, both in one transaction.
void Delete(const QString& code);

// Employees in service for the handler pick, optionally narrowed to rows
// whose field (by search caption) contains the key.
inline constexpr md::SearchField kPickFields[] = {
    {"工号", "EmpCode"},
    {"姓名", "EmpName"},
    {"性别", "EmpSex"},
    {"电话", "EmpPhone"},
    {"地址", "EmpAddr"},
};
BoundQuery PickQuery(const QString& fieldCaption = {}, const QString& key = {});

} // namespace Employees
