#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The layout version that brought the rights of the owner's reports (毛利分析,
// 库存金额, 商品库存台账), the saved reports and the reorder list.
inline constexpr int kOwnerRightsVersion = 4;

// One row of an operator's rights (ZlUserModule), as the windows apply them.
struct ModuleRight {
    QString ModuleEnName; // as stored: callers decide about case and blanks
    int CanPop = 0;
};

// The operator's menu rows (IfForm 1) in the table's order, so that when a
// name occurs twice the later row decides. Throws LxError on a database error.
QList<ModuleRight> MenuRights(const QSqlDatabase& db, const QString& userCode);

// The operator's rows for the children of the operator's module named
// `parentName` (the controls of that module's window), in the table's order.
// Throws LxError on a database error.
QList<ModuleRight> ModuleRights(const QSqlDatabase& db, const QString& userCode, const QString& parentName);

// Whether the operator may use control `control` of module `module` (for
// example "btnSh" of "mmCKJH"), decided as the module's window switches the
// control: only a row of that control with CanPop 0 denies (the later of two
// rows deciding); a control without a row, and an operator without rows,
// keep it. Throws LxError when the rights cannot be read: the caller denies.
bool MayUseControl(const QSqlDatabase& db, const QString& userCode, const QString& module, const QString& control);

// The rights catalogue every account set is built with (ZlFunModule as the
// template seeds it), for denying when the operator's rows cannot be read:
// the menu items rights govern, and the controls of one module's window.
QStringList GovernedMenuItems();
QStringList GovernedControls(const QString& module);

// Whether the operator may use main-menu item `item` (for example
// "mmSysSet"), decided as the menu switches it: the later row of that name
// (any letter case) allows with CanPop 1 and denies otherwise; without a row
// the item is kept. Throws LxError when the rights cannot be read.
bool MayUseMenuItem(const QSqlDatabase& db, const QString& userCode, const QString& item);
