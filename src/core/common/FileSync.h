#pragma once
#include <QString>

// Putting a finished file in place so that it survives a power cut: the
// operating system keeps written data and new names in memory for a while,
// and a rename alone can reach the disk before the file's contents do.

// Forces the contents of a written file to the disk. False with the reason.
bool SyncFile(const QString& path, QString* error);
// Forces a folder's entries (names created or renamed in it) to the disk.
bool SyncFolder(const QString& path, QString* error);

// Moves the complete file `staged` to `target` in the same folder, never
// replacing an existing file: the file and the folder are synced before the
// rename, the folder again after it. A failed move removes `staged`.
enum class MoveResult { Moved, TargetExists, Failed };
MoveResult MoveIntoPlace(const QString& staged, const QString& target, QString* error);

// Puts the complete file `staged` in place of the existing `target` in one
// step: a reader sees either the old file or the new one, never a mix, and
// a failure leaves `target` as it was (and removes `staged`). The file is
// synced before the rename, the folder after it.
bool ReplaceWithFile(const QString& staged, const QString& target, QString* error);

// Whether a process with this id is running now (on a system where that
// cannot be told, true: a file another program may be writing is kept).
bool ProcessIsRunning(qint64 pid);

// The half-written copies a killed backup, restore or new account set
// leaves in `folder` (".backup-PID.part", ".restore-PID.part",
// ".new-PID-….part"): those whose process no longer runs, or carries this
// program's own id, are removed. Returns the names removed.
QStringList RemoveStalePartialFiles(const QString& folder);
