#include "AutoBackup.h"

#include <QDir>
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
    QSqlQuery q(db);
    q.prepare(QStringLiteral("VACUUM INTO :target"));
    q.bindValue(QStringLiteral(":target"), info.absoluteFilePath());
    if (!q.exec()) {
        const QString why = q.lastError().text();
        // A half-written copy is no backup.
        if (QFileInfo::exists(target))
            QFile::remove(target);
        return fail(why);
    }
    return true;
}
