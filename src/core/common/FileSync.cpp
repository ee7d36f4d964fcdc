/*
 * Writes files durably and atomically, removes leftover partial files, keeps a shared presence
 * lock, and narrows permissions to the owner. A staged file is synced and its folder synced before
 * the rename, and the folder is synced again afterwards so the new name also reaches the disk.
 * MoveIntoPlace refuses to overwrite, while ReplaceWithFile overwrites in one step. Partial file
 * names carry the writing process's id, which ProcessIsRunning checks before removal. PresenceLock
 * holds a shared fcntl lock while an instance runs; takeAlone upgrades it to an exclusive one and
 * undoAlone drops it back.
 */
#include "FileSync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

// The only place with calls of the operating system itself: Qt has no way to
// sync a folder, and QFile::flush stops at the operating system's cache.
#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
bool failed(QString* error, const QString& what, const QString& path, const QString& why)
{
    // Always returns false so that callers can write `return failed(...)`.
    if (error)
        *error = QStringLiteral("%1 %2 失败：%3").arg(what, QDir::toNativeSeparators(path), why);
    return false;
}

#ifndef Q_OS_WIN
bool syncPath(const QString& path, int flags, const QString& what, QString* error)
{
    const QByteArray name = QFile::encodeName(path);
    int fd;
    do
        fd = ::open(name.constData(), flags | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return failed(error, what, path, QString::fromLocal8Bit(std::strerror(errno)));
    int rc;
    do
        rc = ::fsync(fd);
    while (rc != 0 && errno == EINTR);
    // errno is saved first because close may overwrite it.
    const int syncErrno = errno;
    ::close(fd);
    if (rc != 0)
        return failed(error, what, path, QString::fromLocal8Bit(std::strerror(syncErrno)));
    return true;
}
#endif
} // namespace

bool SyncFile(const QString& path, QString* error)
{
#ifdef Q_OS_WIN
    QFile f(path);
    // FlushFileBuffers needs a handle opened with write access, hence ReadWrite rather than
    // ReadOnly.
    if (!f.open(QIODevice::ReadWrite))
        return failed(error, QStringLiteral("写入磁盘"), path, f.errorString());
    if (!FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(f.handle()))))
        return failed(error, QStringLiteral("写入磁盘"), path, QStringLiteral("FlushFileBuffers"));
    return true;
#else
    return syncPath(path, O_RDONLY, QStringLiteral("写入磁盘"), error);
#endif
}

bool SyncFolder(const QString& path, QString* error)
{
#ifdef Q_OS_WIN
    // NTFS journals its folder entries; there is no folder handle to flush.
    Q_UNUSED(path);
    Q_UNUSED(error);
    return true;
#else
    return syncPath(path, O_RDONLY | O_DIRECTORY, QStringLiteral("写入目录"), error);
#endif
}

MoveResult MoveIntoPlace(const QString& staged, const QString& target, QString* error)
{
    const QString folder = QFileInfo(target).absolutePath();
    // Every failure up to the rename deletes the staged file. The last folder sync returns without
    // deleting, because the file already carries the target name by then.
    auto fail = [&](MoveResult result) {
        QFile::remove(staged);
        return result;
    };
    // The data and the staged entry reach the disk before the rename, so after a crash the target
    // is either absent or complete.
    if (!SyncFile(staged, error) || !SyncFolder(folder, error))
        return fail(MoveResult::Failed);
    QFile file(staged);
    // QFile::rename never replaces an existing file.
    if (!file.rename(target)) {
        // An existing target is reported as TargetExists; every other rename failure gives Failed.
        if (QFileInfo::exists(target)) {
            if (error)
                *error = QStringLiteral("文件 %1 已经存在。").arg(QDir::toNativeSeparators(target));
            return fail(MoveResult::TargetExists);
        }
        if (error)
            *error = QStringLiteral("无法把 %1 改名为 %2：%3")
                         .arg(QDir::toNativeSeparators(staged), QDir::toNativeSeparators(target), file.errorString());
        return fail(MoveResult::Failed);
    }
    // The new name itself must reach the disk too, or the file can vanish.
    if (!SyncFolder(folder, error))
        return MoveResult::Failed;
    return MoveResult::Moved;
}

bool ReplaceWithFile(const QString& staged, const QString& target, QString* error)
{
    const QString folder = QFileInfo(target).absolutePath();
    if (!SyncFile(staged, error) || !SyncFolder(folder, error)) {
        QFile::remove(staged);
        return false;
    }
    // QFile::rename refuses to replace a file; the system's own rename
    // replaces atomically.
#ifdef Q_OS_WIN
    const bool moved = MoveFileExW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(staged).utf16()),
        reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(target).utf16()),
        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    const QString why = moved ? QString() : QStringLiteral("MoveFileEx");
#else
    // POSIX rename replaces an existing target in one step when both names are on the same file
    // system.
    const bool moved = ::rename(QFile::encodeName(staged).constData(), QFile::encodeName(target).constData()) == 0;
    const QString why = moved ? QString() : QString::fromLocal8Bit(std::strerror(errno));
#endif
    if (!moved) {
        QFile::remove(staged);
        if (error)
            *error = QStringLiteral("无法用 %1 替换 %2：%3")
                         .arg(QDir::toNativeSeparators(staged), QDir::toNativeSeparators(target), why);
        return false;
    }
    // The rename has happened and cannot be taken back; a folder that will
    // not sync now still gets its entries written by the system later.
    SyncFolder(folder, nullptr);
    return true;
}

bool ProcessIsRunning(qint64 pid)
{
    if (pid <= 0)
        return false;
#ifdef Q_OS_WIN
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    if (!h)
        return GetLastError() == ERROR_ACCESS_DENIED;
    const bool running = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    CloseHandle(h);
    return running;
#else
    // Signal 0 only asks; EPERM means it runs under another user.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#endif
}

QStringList RemoveStalePartialFiles(const QString& folder)
{
    // Group 1 is the writer's process id, as in ".backup-4321.part" or ".new-4321-x7.part".
    static const QRegularExpression partial(
        QStringLiteral("^\\.(?:backup|restore|new)-(\\d+)(?:-[0-9A-Za-z]+)?\\.part$"));
    const qint64 self = QCoreApplication::applicationPid();
    QStringList removed;
    const QDir dir(folder);
    // Hidden is needed on Unix because these names begin with a dot; the glob only prefilters and
    // the pattern decides.
    for (const QString& name : dir.entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch m = partial.match(name);
        if (!m.hasMatch())
            continue;
        const qint64 pid = m.captured(1).toLongLong();
        // This process's own partial files count as stale and are removed. A file whose id now
        // belongs to any other running process is kept.
        if (pid != self && ProcessIsRunning(pid))
            continue; // another instance is writing it now
        if (QFile::remove(dir.filePath(name)))
            removed << name;
    }
    return removed;
}

#ifndef Q_OS_WIN
namespace {
bool setLock(int fd, short type)
{
    struct flock l { };
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = 0;
    l.l_len = 0; // the whole file
    // F_SETLK does not wait; it fails at once with EAGAIN or EACCES while another process holds a
    // conflicting lock.
    return ::fcntl(fd, F_SETLK, &l) == 0;
}
} // namespace
#endif

PresenceLock::~PresenceLock()
{
    release();
}

PresenceLock::Result PresenceLock::acquire(const QString& path)
{
    release();
#ifdef Q_OS_WIN
    // Not yet on Windows: every instance counts as alone.
    m_path = path;
    return Result::Held;
#else
    // The lock file is created when absent, with its mode reduced by the umask.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return Result::Failed;
    // Any number of instances can share a read lock at once, so this fails only while one instance
    // holds the exclusive lock from takeAlone.
    if (!setLock(fd, F_RDLCK)) {
        const bool taken = errno == EAGAIN || errno == EACCES;
        ::close(fd);
        return taken ? Result::TakenAlone : Result::Failed;
    }
    m_fd = fd;
    m_path = path;
    return Result::Held;
#endif
}

void PresenceLock::release()
{
#ifndef Q_OS_WIN
    // Closing the descriptor also drops the lock it holds.
    if (m_fd >= 0)
        ::close(m_fd);
#endif
    m_fd = -1;
    m_path.clear();
}

bool PresenceLock::takeAlone()
{
#ifdef Q_OS_WIN
    return true;
#else
    // A process's own shared lock never stands in the way of its sole one.
    return m_fd >= 0 && setLock(m_fd, F_WRLCK);
#endif
}

void PresenceLock::undoAlone()
{
#ifndef Q_OS_WIN
    // Returning to shared lets other instances join again; the result is not checked.
    if (m_fd >= 0)
        setLock(m_fd, F_RDLCK);
#endif
}

void KeepNewFilesPrivate()
{
#ifndef Q_OS_WIN
    ::umask(077);
#endif
}

namespace {
const QFileDevice::Permissions kOwnerFile
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
// Folders add execute so the owner can still enter them.
const QFileDevice::Permissions kOwnerFolder = kOwnerFile | QFileDevice::ExeOwner | QFileDevice::ExeUser;

bool tightenFile(const QFileInfo& info)
{
    // Symlinks, non-files, executables and files with nothing beyond owner read and write are left
    // as they are, and these count as success.
    if (info.isSymLink() || !info.isFile() || info.isExecutable() || !(info.permissions() & ~kOwnerFile))
        return true;
    // Masking keeps only the owner bits already set: 0644 becomes 0600, and a read-only 0444
    // becomes 0400.
    return QFile::setPermissions(info.absoluteFilePath(), info.permissions() & kOwnerFile);
}
} // namespace

bool MakeFilePrivate(const QString& path)
{
    return tightenFile(QFileInfo(path));
}

QStringList MakeFolderPrivate(const QString& folder, bool withFolder)
{
    QStringList failed;
    const auto tighten = [&](const QFileInfo& info) {
        if (info.isSymLink())
            return;
        if (info.isDir()) {
            // Folders are set to exactly owner read, write and execute. Failures are collected and
            // the walk carries on.
            if (info.permissions() != kOwnerFolder && !QFile::setPermissions(info.absoluteFilePath(), kOwnerFolder))
                failed << info.absoluteFilePath();
        } else if (!tightenFile(info)) {
            failed << info.absoluteFilePath();
        }
    };
    const QFileInfo top(folder);
    if (!top.isDir() || top.isSymLink())
        return failed;
    // With withFolder false, the top folder's own mode stays as it is but its contents are still
    // tightened.
    if (withFolder)
        tighten(top);
    // `pending` works as a stack for a depth-first walk. Symlinked folders are never followed, so
    // the walk stays inside the tree and cannot loop.
    QList<QString> pending{top.absoluteFilePath()};
    while (!pending.isEmpty()) {
        const QDir dir(pending.takeLast());
        for (const QFileInfo& info :
            dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            tighten(info);
            if (info.isDir() && !info.isSymLink())
                pending << info.absoluteFilePath();
        }
    }
    return failed;
}
