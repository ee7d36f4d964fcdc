#include "AutoBackup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

QString AutoBackupFileName(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd HH_mm_ss")) + QStringLiteral(".MDB");
}

bool CopyOpenAccountSet(const QSqlDatabase& db, const QString& target, QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    const QFileInfo info(target);
    if (info.exists())
        return fail(QStringLiteral("备份文件 %1 已经存在。").arg(QDir::toNativeSeparators(target)));
    if (!QDir().mkpath(info.absolutePath()))
        return fail(QStringLiteral("无法创建备份目录 %1。").arg(QDir::toNativeSeparators(info.absolutePath())));
    if (!db.isOpen())
        return fail(QStringLiteral("账套数据库没有打开。"));
    // The copy is written under a name of its own and moved into place only
    // when complete: a failed copy never leaves a half file behind, and
    // another copy finishing in the same second is never replaced or removed.
    const QString part = info.absoluteFilePath() + QStringLiteral(".")
        + QString::number(QCoreApplication::applicationPid()) + QStringLiteral(".part");
    QFile::remove(part);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("VACUUM INTO :target"));
    q.bindValue(QStringLiteral(":target"), part);
    if (!q.exec()) {
        const QString why = q.lastError().text();
        QFile::remove(part);
        return fail(why);
    }
    if (!QFile::rename(part, info.absoluteFilePath())) {
        QFile::remove(part);
        return fail(QStringLiteral("备份文件 %1 已经存在。").arg(QDir::toNativeSeparators(target)));
    }
    return true;
}
