#include "AutoBackup.h"

#include "db/Dialect.h"
#include "common/FileSync.h"
#include "db/Tdm.h"
#include "settings/RunTime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

QString AutoBackupFileName(const QDateTime& when, const QString& setName)
{
    const QString stamp = when.toString(QStringLiteral("yyyy-MM-dd HH_mm_ss")) + QStringLiteral(".MDB");
    const QString set = setName.trimmed();
    return set.isEmpty() ? stamp : set + QLatin1Char(' ') + stamp;
}

QString OpenSetBackupFileName(const QDateTime& when)
{
    return AutoBackupFileName(when, rt().MultiDB == kMultiDBMulti ? rt().CurAccountSet : QString());
}

QString FreeOpenSetBackupPath(const QString& folder, const QDateTime& when)
{
    QString path;
    for (int s = 0; path.isEmpty() || QFileInfo::exists(path); ++s)
        path = QDir(folder).filePath(OpenSetBackupFileName(when.addSecs(s)));
    return path;
}

bool CopyOpenAccountSet(const Tdm& data, const QString& target, QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    const QFileInfo info(target);
    if (info.exists())
        return fail(QStringLiteral("备份文件 %1 已经存在。").arg(QDir::toNativeSeparators(target)));
    const QSqlDatabase db = data.db();
    if (!db.isOpen())
        return fail(QStringLiteral("账套数据库没有打开。"));
    if (data.inTransaction())
        return fail(QStringLiteral("系统正忙，有一项数据修改尚未完成，现在不能备份，请稍后再试。"));
    if (!QDir().mkpath(info.absolutePath()))
        return fail(QStringLiteral("无法创建备份目录 %1。").arg(QDir::toNativeSeparators(info.absolutePath())));
    // The copy is written under a name of its own and moved into place only
    // when complete: a failed copy never leaves a half file behind, and
    // another copy finishing in the same second is never replaced or removed.
    // The name is short, so that any name the target can have still fits.
    const QString part = info.absolutePath() + QStringLiteral("/.backup-")
        + QString::number(QCoreApplication::applicationPid()) + QStringLiteral(".part");
    QFile::remove(part);
    if (const QString why = DialectOf(db).copyTo(db, part); !why.isEmpty()) {
        QFile::remove(part);
        return fail(why);
    }
    QString why;
    switch (MoveIntoPlace(part, info.absoluteFilePath(), &why)) {
    case MoveResult::Moved:
        return true;
    case MoveResult::TargetExists:
        return fail(QStringLiteral("备份文件 %1 已经存在。").arg(QDir::toNativeSeparators(target)));
    case MoveResult::Failed:
        break;
    }
    return fail(why);
}
