#include "AccountFiles.h"

#include "db/Dialect.h"
#include "db/Migrations.h"

#include "bills/DemoBills.h"
#include "common/Common.h"
#include "common/FileSync.h"
#include "common/LxError.h"
#include "security/Password.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

QString resourceText(const QString& name)
{
    QFile f(QStringLiteral(":/sql/") + name);
    if (!f.open(QIODevice::ReadOnly))
        throw LxError(QStringLiteral("缺少内置数据脚本 %1。").arg(name));
    return QString::fromUtf8(f.readAll());
}

// Splits a script at semicolons outside quotes and comments.
QStringList splitStatements(const QString& script)
{
    QStringList out;
    QString cur;
    bool inQuote = false;
    for (int i = 0; i < script.size(); ++i) {
        const QChar c = script[i];
        if (!inQuote && c == QLatin1Char('-') && i + 1 < script.size() && script[i + 1] == QLatin1Char('-')) {
            while (i < script.size() && script[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('\''))
            inQuote = !inQuote;
        if (!inQuote && c == QLatin1Char(';')) {
            if (!cur.trimmed().isEmpty())
                out << cur.trimmed();
            cur.clear();
            continue;
        }
        cur += c;
    }
    if (!cur.trimmed().isEmpty())
        out << cur.trimmed();
    return out;
}

// Builds a file at a temporary name beside `path` and moves it into place
// only when every step succeeded.
template <typename Fill> void buildFile(const QString& path, Fill fill)
{
    if (QFileInfo::exists(path))
        throw LxError(QStringLiteral("文件 %1 已经存在，不会覆盖。").arg(QDir::toNativeSeparators(path)));
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        throw LxError(QStringLiteral("无法创建目录 %1。").arg(QDir::toNativeSeparators(info.absolutePath())));
    const QString tmp = path + QStringLiteral(".part");
    QFile::remove(tmp);
    const QString conn = QStringLiteral("lanxu_build_") + QUuid::createUuid().toString(QUuid::Id128);
    try {
        {
            QSqlDatabase db = OpenDatabaseFile(tmp, conn);
            FileDialect().relaxDurability(db);
            if (!db.transaction())
                throw LxError(db.lastError().text());
            fill(db);
            if (!db.commit())
                throw LxError(db.lastError().text());
            db.close();
        }
        QSqlDatabase::removeDatabase(conn);
    } catch (...) {
        QSqlDatabase::removeDatabase(conn);
        QFile::remove(tmp);
        throw;
    }
    QString why;
    if (MoveIntoPlace(tmp, path, &why) != MoveResult::Moved)
        throw LxError(QStringLiteral("无法写入文件 %1。%2").arg(QDir::toNativeSeparators(path), why));
}

void fillTemplate(QSqlDatabase& db, int version)
{
    // The first layout, then every migration: new sets are what upgraded ones become.
    RunSqlScript(db, resourceText(QStringLiteral("schema.sql")));
    MigrateSchema(db, version, true);
    RunSqlScript(db, resourceText(QStringLiteral("seed.sql")));
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO ZlUserInfo(UserCode,UserName,UserPassWord,UserNote,UseState) "
                             "VALUES('admin','超级管理员',:p,'系统内置操作员',1)"));
    q.bindValue(QStringLiteral(":p"), HashPassword(QString()));
    if (!q.exec())
        throw LxError(q.lastError().text());
}

} // namespace

QSqlDatabase OpenDatabaseFile(const QString& path, const QString& connectionName)
{
    QSqlDatabase db = FileDialect().fileConnection(connectionName, path);
    if (!db.open())
        throw LxError(db.lastError().text());
    DialectOf(db).enforceForeignKeys(db);
    return db;
}

void RunSqlScript(QSqlDatabase& db, const QString& script)
{
    QSqlQuery q(db);
    for (const QString& stmt : splitStatements(script)) {
        if (!q.exec(stmt))
            throw LxError(q.lastError().text() + QStringLiteral("\n") + stmt.left(200));
    }
}

QString DefaultSetName()
{
    return QStringLiteral("默认账套");
}

void CreateTemplateSet(const QString& path, int version)
{
    buildFile(path, [version](QSqlDatabase& db) { fillTemplate(db, version); });
}

void CreateDemoSet(const QString& path, int version, const QDate& made)
{
    const QDate day = made.isValid() ? made : QDate::currentDate();
    buildFile(path, [version, day](QSqlDatabase& db) {
        fillTemplate(db, version);
        RunSqlScript(db, resourceText(QStringLiteral("demo.sql")));
        AddDemoBills(db, DemoBooksContext(day));
    });
}

void CreateRegistry(const QString& path, const QString& defaultSetName, const QString& defaultSetPassword, int version)
{
    buildFile(path, [&](QSqlDatabase& db) {
        RunSqlScript(db, resourceText(QStringLiteral("registry.sql")));
        MigrateSchema(db, version, true, SchemaKind::Registry);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO MultiDBTable(DBName,DBData,DBPwd,DBNote) VALUES(:n,:d,:p,:note)"));
        q.bindValue(QStringLiteral(":n"), defaultSetName);
        q.bindValue(QStringLiteral(":d"), CurrentTimestamp());
        q.bindValue(QStringLiteral(":p"), HashPassword(defaultSetPassword));
        q.bindValue(QStringLiteral(":note"), QStringLiteral("系统自带的演示账套"));
        if (!q.exec())
            throw LxError(q.lastError().text());
    });
}
