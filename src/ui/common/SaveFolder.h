#pragma once
#include <QString>

// Where the operator's own files go: exports, PDF copies, pictures, backups
// made by hand. A save dialog starts in the folder the operator last saved
// into during this run, else in the user's documents folder; never in the
// program home's data/ or Backup/, which hold the books and the program's
// own copies of them.
QString SaveDialogFolder();

// Remembers the folder of `chosenFile` for the next save dialog, unless it
// is one of the program's own folders.
void RememberSaveFolder(const QString& chosenFile);

// Forgets the remembered folder: the next dialog starts in the documents
// folder again.
void ForgetSaveFolder();

// The save dialog, offering `proposedName` (may be empty) in
// SaveDialogFolder(); remembers the folder of the file chosen. Empty when
// cancelled.
QString AskSaveFileName(const QString& caption, const QString& proposedName, const QString& filter);

// Opens a file the program has just written with the desktop's program for
// it; when the desktop cannot, the operator is told where the file is.
void OpenSavedFile(const QString& path);
