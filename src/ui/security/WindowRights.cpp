/*
 * Applies the logged-in operator's rights, read from the database, to a main menu or to a window's
 * controls. Both functions follow the same path. They read rights rows for rt().CurUserCode. On a
 * read error they switch off every governed name and show the error with kDeniedText. Otherwise
 * they build a name-to-CanPop table and set the enabled state of each named item that has an
 * entry.
 */
#include "WindowRights.h"

#include "common/LxError.h"
#include "common/Prompt.h"
#include "db/Tdm.h"
#include "security/Rights.h"
#include "settings/RunTime.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace {
const QString kDeniedText = QStringLiteral("\n受权限控制的功能暂时关闭，请稍后重新打开本窗口或重新登录。");
}

void MenuPop(QMenuBar* menu)
{
    // With no menu or no data module, nothing is changed.
    if (!menu || !dm())
        return;
    QList<ModuleRight> rows;
    try {
        rows = MenuRights(dm()->db(), rt().CurUserCode);
    } catch (const LxError& e) {
        // Rights that cannot be read deny: every item they govern goes off.
        const QStringList governed = GovernedMenuItems();
        // Only actions inside top-level menus are visited. Top-level entries and deeper submenus
        // are not touched.
        for (QAction* top : menu->actions())
            if (top->menu())
                for (QAction* item : top->menu()->actions())
                    if (!item->objectName().isEmpty() && governed.contains(item->objectName(), Qt::CaseInsensitive))
                        item->setEnabled(false);
        ShowError(e.message() + kDeniedText);
        return;
    }
    // Rows in table order: the last row of a name is the one that counts.
    QHash<QString, int> canPop;
    for (const ModuleRight& r : rows)
        canPop.insert(r.ModuleEnName.toUpper(), r.CanPop);
    // With no rows at all, every item keeps its current state.
    if (canPop.isEmpty())
        return;

    for (QAction* top : menu->actions()) {
        if (!top->menu())
            continue;
        for (QAction* item : top->menu()->actions()) {
            if (item->isSeparator() || item->objectName().isEmpty())
                continue;
            const auto it = canPop.constFind(item->objectName().toUpper());
            if (it != canPop.constEnd())
                item->setEnabled(it.value() == 1);
        }
    }
}

void ModuleIfTrue(const QString& AParentName, QWidget* window)
{
    if (!window || !dm())
        return;
    QList<ModuleRight> rows;
    try {
        rows = ModuleRights(dm()->db(), rt().CurUserCode, AParentName);
    } catch (const LxError& e) {
        const QStringList governed = GovernedControls(AParentName);
        // findChildren searches recursively, so controls nested inside group boxes or panels are
        // switched off too.
        for (QWidget* w : window->findChildren<QWidget*>())
            if (!w->objectName().isEmpty() && governed.contains(w->objectName()))
                w->setEnabled(false);
        ShowError(e.message() + kDeniedText);
        return;
    }
    QHash<QString, int> canPop;
    for (const ModuleRight& r : rows)
        canPop.insert(r.ModuleEnName.trimmed(), r.CanPop);
    if (canPop.isEmpty())
        return;

    // Unnamed widgets (viewports, inner parts of composite controls) are
    // never governed, even by a row whose name is blank.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->objectName().isEmpty())
            continue;
        const auto it = canPop.constFind(w->objectName());
        if (it != canPop.constEnd())
            w->setEnabled(it.value() != 0);
    }
}
