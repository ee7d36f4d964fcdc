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

// The books are nobody else's business: every file and folder the program
// makes from now on is readable by its owner only (0600 / 0700).
void KeepNewFilesPrivate();
// Tightens what earlier versions made readable by everyone: `folder` itself
// when `withFolder`, every folder below it to 0700 and every file to 0600.
// Links are not followed and an executable is left alone (the program
// folder of an unpacked copy can be the home). Returns what could not be
// changed.
QStringList MakeFolderPrivate(const QString& folder, bool withFolder);
// The same for one file: readable and writable by its owner only, unless
// it is a link or a program. False when its mode could not be changed.
bool MakeFilePrivate(const QString& path);

// A lock file every program instance holds shared while it has an account
// set open, so that work that needs the books alone (backup, restore,
// initialization) can tell whether another instance, on this computer or
// over a shared folder, has them open. The operating system drops the lock
// of a program that ends in any way.
class PresenceLock {
public:
    PresenceLock() = default;
    ~PresenceLock();
    PresenceLock(const PresenceLock&) = delete;
    PresenceLock& operator=(const PresenceLock&) = delete;

    enum class Result { Held, TakenAlone, Failed };
    // Holds `path` shared (creating it). TakenAlone when another instance
    // holds it alone right now (its backup or restore is running).
    Result acquire(const QString& path);
    void release();
    bool held() const { return m_fd >= 0; }
    QString path() const { return m_path; }
    // Turns the shared hold into a sole one; false when another instance
    // holds the file too. undoAlone() shares it again.
    bool takeAlone();
    void undoAlone();

private:
    int m_fd = -1;
    QString m_path;
};
