#pragma once
#include "app/TfrmMain.h"

#include <QList>
#include <QPointer>
#include <functional>

// Opens module window class T in the main window: one instance, one tab.
// The static QPointer is the window's one global reference.
template <class T> void OpenModule()
{
    static QPointer<T> ref;
    if (TfrmMain* main = TfrmMain::MainForm())
        main->ShowMPIForm(ref);
}

// Opens the module window `make` creates, one instance per menu item: for
// windows of one class that a catalogue row builds (a bill kind's list or
// report).
void OpenModuleAs(const QString& menuItem, const std::function<QWidget*()>& make);

// What a main-menu item opens.
struct MenuCommand {
    const char* menuItem; // the QAction's objectName, e.g. "mmCKJH"
    std::function<void()> open;
};

// The menu items that have a window in this version (ModuleTable.cpp).
const QList<MenuCommand>& MenuCommands();
