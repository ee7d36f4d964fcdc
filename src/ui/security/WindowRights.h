#pragma once
#include <QString>

class QMenuBar;
class QWidget;

// Switches the main menu's second-level items on or off by the logged-in
// operator's menu rights: names compared without letter case and as stored
// (no trimming), enabled only by CanPop 1, the later of two rows deciding.
// Items without a row keep their state. Rights that cannot be read deny: the
// error is shown and every item the rights catalogue governs goes off.
void MenuPop(QMenuBar* menu);

// Switches the controls of `window` on or off by the logged-in operator's
// rights for the children of module `AParentName` (for example "mmCKJH"):
// a control matches a row whose name, with surrounding blanks removed, equals
// its objectName exactly (letter case counts); any non-zero CanPop enables.
// Controls without a row, and every control when the operator has no rows,
// keep their state. Rights that cannot be read deny: the error is shown and
// every control of the module the rights catalogue governs goes off.
void ModuleIfTrue(const QString& AParentName, QWidget* window);
