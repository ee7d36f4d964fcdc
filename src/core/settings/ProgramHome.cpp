#include "ProgramHome.h"

#include "common/FileSync.h"
#include "accounts/AccountFiles.h"
#include "common/LxError.h"
#include "settings/CommandLine.h"
#include "settings/RunTime.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
const QString kData = QStringLiteral("data");

bool holdsWritableData(const QString& dir)
{
    const QFileInfo folder(dir), data(QDir(dir).filePath(kData));
    return folder.isDir() && folder.isWritable() && data.isDir() && data.isWritable();
}

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Copies `src` to `dst` through a temporary name, so that a copy cut short
// never looks like a finished file. The copy is the user's to change, even
// when the installation's file is read-only.
bool copyFile(const QString& src, const QString& dst, QString* error)
{
    const QString part = dst + QStringLiteral(".part");
    QFile::remove(part);
    QFile in(src);
    if (!in.copy(part))
        return fail(error, QStringLiteral("无法复制 %1 到 %2：%3。").arg(native(src), native(dst), in.errorString()));
    QFile out(part);
    out.setPermissions(out.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!out.rename(dst)) {
        const QString why = out.errorString();
        QFile::remove(part);
        return fail(error, QStringLiteral("无法复制 %1 到 %2：%3。").arg(native(src), native(dst), why));
    }
    return true;
}

// Copies the files under `from` that `to` lacks; `skip` names a first-level
// folder of `from` left out.
bool copyMissing(const QString& from, const QString& to, const QString& skip, QString* error)
{
    const QDir source(from);
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString rel = source.relativeFilePath(src);
        if (!skip.isEmpty() && rel.startsWith(skip + QLatin1Char('/')))
            continue;
        const QString dst = QDir(to).filePath(rel);
        if (QFileInfo::exists(dst))
            continue;
        const QString folder = QFileInfo(dst).absolutePath();
        if (!QDir().mkpath(folder))
            return fail(error, QStringLiteral("无法创建目录 %1。").arg(native(folder)));
        if (!copyFile(src, dst, error))
            return false;
    }
    return true;
}
} // namespace

ProgramHome ChooseProgramHome(const QString& homeOption, const QString& programDir, const QString& perUserBase)
{
    if (!homeOption.isEmpty())
        return {WithTrailingSeparator(QDir(homeOption).absolutePath()), QString()};
    if (holdsWritableData(programDir))
        return {WithTrailingSeparator(QDir(programDir).absolutePath()), QString()};
    const QString shared = QDir::cleanPath(QDir(programDir).filePath(QStringLiteral("../share/lanxu")));
    QString seed;
    if (QFileInfo(shared).isDir())
        seed = shared;
    else if (QFileInfo(QDir(programDir).filePath(kData)).isDir())
        seed = QDir(programDir).absolutePath();
    return {WithTrailingSeparator(QDir(perUserBase).filePath(QStringLiteral("lanxu"))), seed};
}

ProgramHome ChooseProgramHome(const QStringList& arguments)
{
    return ChooseProgramHome(HomeOption(arguments), QCoreApplication::applicationDirPath(),
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

namespace {
// Books, backups, layouts and settings made readable by everyone by earlier
// versions become the owner's alone. The home folder itself too, unless it
// is the folder of the program (an unpacked copy), which others may run.
void makeHomePrivate(const ProgramHome& home)
{
    const QDir dir(home.path);
    const QString programDir = QDir(QCoreApplication::applicationDirPath()).canonicalPath();
    const bool ownFolder = programDir.isEmpty() || QDir(home.path).canonicalPath() != programDir;
    if (ownFolder) {
        MakeFolderPrivate(home.path, true);
        return;
    }
    for (const char* sub : {"data", "Backup", "GridDB", "Reports"})
        MakeFolderPrivate(dir.filePath(QLatin1String(sub)), true);
    MakeFilePrivate(dir.filePath(QStringLiteral("SysSet.ini")));
}

bool fillHome(const ProgramHome& home, QString* error);
} // namespace

bool PrepareProgramHome(const ProgramHome& home, QString* error)
{
    const bool ok = fillHome(home, error);
    if (ok)
        makeHomePrivate(home);
    return ok;
}

namespace {
bool fillHome(const ProgramHome& home, QString* error)
{
    if (home.seedFrom.isEmpty())
        return true;
    const QDir dir(home.path);
    for (const char* sub : {"Reports", "GridDB", "Backup"}) {
        const QString folder = dir.filePath(QLatin1String(sub));
        if (!QDir().mkpath(folder))
            return fail(error, QStringLiteral("无法创建目录 %1。").arg(native(folder)));
    }
    const QString data = dir.filePath(kData);
    if (!QFileInfo::exists(data)) {
        // The books arrive whole or not at all.
        const QString part = data + QStringLiteral(".part");
        QDir(part).removeRecursively();
        if (!QDir().mkpath(part))
            return fail(error, QStringLiteral("无法创建目录 %1。").arg(native(part)));
        const QString seedData = QDir(home.seedFrom).filePath(kData);
        if (QFileInfo(seedData).isDir() && !copyMissing(seedData, part, QString(), error)) {
            QDir(part).removeRecursively();
            return false;
        }
        // The demo books are made now, dated up to today, so that the lists
        // a new user opens on the current days show them; an installation
        // ships only the empty template.
        const QString demo = QDir(part).filePath(DefaultSetName() + QStringLiteral(".MDB"));
        if (!QFileInfo::exists(demo) && QFileInfo::exists(QDir(part).filePath(QStringLiteral("lxSale.MDB")))) {
            try {
                CreateDemoSet(demo);
            } catch (const LxError& e) {
                QDir(part).removeRecursively();
                return fail(error, e.message());
            }
        }
        if (!QDir().rename(part, data)) {
            QDir(part).removeRecursively();
            return fail(error, QStringLiteral("无法创建目录 %1。").arg(native(data)));
        }
    }
    return copyMissing(home.seedFrom, home.path, kData, error);
}
} // namespace
