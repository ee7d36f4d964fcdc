#include "app/ModuleTable.h"

#include "common/Prompt.h"

// Module windows: add the window's header here ...

// ... and one line per menu item below. A module window:
//     {"mmEmp", OpenModule<TfrmZlEmployee>},
// A modal dialog:
//     {"mmSysSet", [] { TfrmSysSet dlg; Prompt::current().exec(&dlg); }},
// Menu items without a line stay disabled with the tooltip
// "该功能将在后续版本中提供". Exceptions thrown by `open` are shown to the
// operator by the main window.
const QList<MenuCommand>& MenuCommands()
{
    static const QList<MenuCommand> table = {
    };
    return table;
}
