/*
 * Builds the program's database files and copies account sets between databases. Each new file
 * goes through buildFile, which fills a staged ".part" file beside the target inside one
 * transaction, moves it into place only after the commit, and deletes it on any exception. The
 * template, the demo set and both copies start from the built-in schema.sql and then run
 * MigrateSchema, so a new set gets the same layout an upgraded one reaches. A copy first plans
 * every table: bills come before their lines, each column is checked against the target, and rows
 * are counted. It then streams the rows through the target dialect's row loader and reports
 * progress as it goes.
 */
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
#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QUuid>

namespace {

// Scripts come from the Qt resource folder ":/sql/". A missing script throws LxError instead of
// running an empty script.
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
        // Two dashes outside a quote skip to the newline, and the loop's ++i then steps past the
        // newline too. For example, "a; -- x\nb" yields "a" and "b".
        if (!inQuote && c == QLatin1Char('-') && i + 1 < script.size() && script[i + 1] == QLatin1Char('-')) {
            while (i < script.size() && script[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        // A doubled quote inside a string flips inQuote twice, so 'it''s' ends the same as a plain
        // string. The quoted ';' and "--" stay in the statement.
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
    // The last statement is kept even without a closing semicolon, and blank pieces such as ";;"
    // are dropped.
    if (!cur.trimmed().isEmpty())
        out << cur.trimmed();
    return out;
}

// Builds a file at a temporary name beside `path` and moves it into place
// only when every step succeeded.
template <typename Fill> void buildFile(const QString& path, Fill fill)
{
    // The check comes before any folder or file is made, so a refusal leaves the disk untouched.
    if (QFileInfo::exists(path))
        throw LxError(QStringLiteral("文件 %1 已经存在，不会覆盖。").arg(QDir::toNativeSeparators(path)));
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        throw LxError(QStringLiteral("无法创建目录 %1。").arg(QDir::toNativeSeparators(info.absolutePath())));
    const QString tmp = path + QStringLiteral(".part");
    // A stale ".part" from an earlier run is deleted, so the fill always starts on a new, empty
    // file.
    QFile::remove(tmp);
    // The connection name is unique, so two builds at the same time never share an entry in Qt's
    // connection list.
    const QString conn = QStringLiteral("lanxu_build_") + QUuid::createUuid().toString(QUuid::Id128);
    try {
        {
            QSqlDatabase db = OpenDatabaseFile(tmp, conn);
            FileDialect().relaxDurability(db);
            // Everything fill does is committed at once. A throw inside fill leaves nothing
            // committed, and the catch deletes the ".part" file.
            if (!db.transaction())
                throw LxError(db.lastError().text());
            fill(db);
            if (!db.commit())
                throw LxError(db.lastError().text());
            db.close();
        }
        // The inner block has already destroyed db, so no handle is left when the connection is
        // removed.
        QSqlDatabase::removeDatabase(conn);
    } catch (...) {
        QSqlDatabase::removeDatabase(conn);
        QFile::remove(tmp);
        throw;
    }
    QString why;
    // The move runs only after the connection is gone. Any result other than Moved is thrown with
    // the reason MoveIntoPlace gave.
    if (MoveIntoPlace(tmp, path, &why) != MoveResult::Moved)
        throw LxError(QStringLiteral("无法写入文件 %1。%2").arg(QDir::toNativeSeparators(path), why));
}

// seed.sql runs after the migrations, so the seed rows fit the final columns. The admin operator
// is added last, with the hash of an empty password.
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
    // Foreign keys are turned on after open through the opened database's own dialect. An open
    // failure throws with the driver's text.
    QSqlDatabase db = FileDialect().fileConnection(connectionName, path);
    if (!db.open())
        throw LxError(db.lastError().text());
    DialectOf(db).enforceForeignKeys(db);
    return db;
}

void RunSqlScript(QSqlDatabase& db, const QString& script)
{
    QSqlQuery q(db);
    const Dialect& dialect = DialectOf(db);
    // Each piece is rewritten by the connection's dialect before it runs. A failure throws the
    // driver's text plus the first 200 characters of the rewritten statement.
    for (const QString& written : splitStatements(script)) {
        const QString stmt = dialect.layoutStatement(written);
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
    // An invalid or missing date becomes today. The date is captured by value, like version, for
    // the fill.
    const QDate day = made.isValid() ? made : QDate::currentDate();
    buildFile(path, [version, day](QSqlDatabase& db) {
        fillTemplate(db, version);
        RunSqlScript(db, resourceText(QStringLiteral("demo.sql")));
        AddDemoBills(db, DemoBooksContext(day));
    });
}

void CreateRegistry(const QString& path, const QString& defaultSetName, const QString& defaultSetPassword, int version)
{
    // The lambda captures by reference. This holds up because buildFile calls fill before it
    // returns.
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

namespace {
// One table's plan. The rows are counted before any row is copied, so progress can report a total
// from the start.
struct TableCopy {
    QString source, target;
    QStringList columns; // the source's spelling; the target has each
    QString order; // ORDER BY term on the source, or empty
    qint64 rows = 0;
};

QString quoted(const QString& name)
{
    // Quotes inside the name are doubled: a"b becomes "a""b".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Bills before their lines, so the lines' references hold at every row.
bool copiedBefore(const QString& a, const QString& b)
{
    // Tables whose names end in "_2" are sorted after all others. Inside each group the order is
    // alphabetical, ignoring case, so "Zeta" comes before "Bill_2".
    const bool aLines = a.endsWith(QStringLiteral("_2"));
    const bool bLines = b.endsWith(QStringLiteral("_2"));
    if (aLines != bLines)
        return !aLines;
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

QList<TableCopy> planCopy(const QSqlDatabase& from, const QSqlDatabase& to)
{
    const Dialect& fromDialect = DialectOf(from);
    const Dialect& toDialect = DialectOf(to);
    QStringList tables = fromDialect.tableNames(from);
    std::sort(tables.begin(), tables.end(), copiedBefore);
    QList<TableCopy> plan;
    for (const QString& table : tables) {
        // The layout version comes with the layout.
        if (table.compare(QLatin1String("LxSchema"), Qt::CaseInsensitive) == 0)
            continue;
        TableCopy t;
        t.source = table;
        // The target's name for the table comes from the target dialect, which also finds it under
        // different case. An empty result means the table is missing, and the copy stops before
        // any row moves.
        t.target = toDialect.tableName(to, table);
        if (t.target.isEmpty())
            throw LxError(QStringLiteral("复制账套失败：目标数据库没有表 %1。").arg(table));
        QStringList targetColumns;
        for (const Dialect::ColumnInfo& c : toDialect.columns(to, t.target))
            targetColumns << c.name.toLower();
        for (const Dialect::ColumnInfo& c : fromDialect.columns(from, table)) {
            // The engine's own order number is made again by the target.
            if (c.name.compare(fromDialect.insertionOrder(), Qt::CaseInsensitive) == 0)
                continue;
            if (!targetColumns.contains(c.name.toLower()))
                throw LxError(QStringLiteral("复制账套失败：目标数据库的表 %1 没有列 %2。").arg(t.target, c.name));
            t.columns << c.name;
        }
        t.order = fromDialect.keptOrder(from, table);
        QSqlQuery count(from);
        // A count or read failure names the source table in the message.
        if (!count.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoted(table))) || !count.next())
            throw LxError(QStringLiteral("复制账套失败：读取表 %1 出错：%2").arg(table, count.lastError().text()));
        t.rows = count.value(0).toLongLong();
        plan << t;
    }
    return plan;
}

// How often a copy tells how far it is.
constexpr qint64 kProgressRows = 1000;

// Progress is reported as (0, total) first, then after every 1000 rows, after each table, and
// finally as (total, total).
void copyRows(const QSqlDatabase& from, QSqlDatabase& to, const QList<TableCopy>& plan, const CopyProgress& progress)
{
    qint64 total = 0;
    for (const TableCopy& t : plan)
        total += t.rows;
    qint64 done = 0;
    if (progress)
        progress(0, total);
    for (const TableCopy& t : plan) {
        if (t.columns.isEmpty())
            continue;
        QStringList cols;
        for (const QString& c : t.columns)
            cols << quoted(c);
        QSqlQuery read(from);
        // Forward-only, so the driver need not keep the rows it has already passed.
        read.setForwardOnly(true);
        const QString select = QStringLiteral("SELECT %1 FROM %2%3")
                                   .arg(cols.join(QLatin1Char(',')), quoted(t.source),
                                       t.order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + t.order);
        if (!read.exec(select))
            throw LxError(QStringLiteral("复制账套失败：读取表 %1 出错：%2").arg(t.source, read.lastError().text()));
        // The engine's own words come after the table they happened in.
        const auto write = [&](const auto& step) {
            try {
                step();
            } catch (const LxError& e) {
                throw LxError(QStringLiteral("复制账套失败：写入表 %1 出错：%2").arg(t.target, e.message()));
            }
        };
        std::unique_ptr<Dialect::RowLoader> loader;
        write([&] { loader = DialectOf(to).rowLoader(to, quoted(t.target), t.columns); });
        while (read.next()) {
            write([&] { loader->add(read); });
            if (++done % kProgressRows == 0 && progress)
                progress(done, total);
        }
        // next() returns false both at the end and on a read error. The error check tells the two
        // apart before the table is finished.
        if (read.lastError().isValid())
            throw LxError(QStringLiteral("复制账套失败：读取表 %1 出错：%2").arg(t.source, read.lastError().text()));
        write([&] { loader->finish(); });
        if (progress)
            progress(done, total);
    }
    if (progress)
        progress(total, total);
}

} // namespace

void CopyBooks(const QSqlDatabase& from, QSqlDatabase& to, const CopyProgress& progress)
{
    const int version = SchemaVersion(from);
    // A set made by a newer program is refused, since its layout version has no migration here.
    if (version > LatestSchemaVersion())
        throw LxError(NewerSchemaMessage(from.databaseName(), version));
    // Only a target with no tables is accepted, so existing data is never mixed with the copy.
    if (!DialectOf(to).tableNames(to).isEmpty())
        throw LxError(
            QStringLiteral("复制账套失败：目标数据库 %1 不是空的，不会覆盖其中的数据。").arg(to.databaseName()));
    if (!to.transaction())
        throw LxError(QStringLiteral("复制账套失败：") + to.lastError().text());
    try {
        QSqlQuery pre(to);
        for (const QString& statement : DialectOf(to).layoutPreamble())
            if (!pre.exec(statement))
                throw LxError(QStringLiteral("复制账套失败：") + pre.lastError().text());
        RunSqlScript(to, resourceText(QStringLiteral("schema.sql")));
        // The target is migrated to the source's version, not the latest, so every source column
        // has a match.
        MigrateSchema(to, version, true);
        LoadIntoBareTables(
            to, [&] { copyRows(from, to, planCopy(from, to), progress); }, QStringLiteral("复制账套失败："));
        // This runs after every row is loaded and before the commit, inside the same transaction.
        DialectOf(to).resumeSerials(to);
        if (!to.commit())
            throw LxError(QStringLiteral("复制账套失败：") + to.lastError().text());
        // Freshly loaded tables have no statistics until the server's own
        // housekeeping comes round; till then postings and lists would be
        // planned as if the tables were empty.
        QSqlQuery stats(to);
        // ANALYZE runs after the commit, and its failure is reported with its own message.
        if (!stats.exec(QStringLiteral("ANALYZE")))
            throw LxError(QStringLiteral("复制账套后更新统计信息失败：") + stats.lastError().text());
    } catch (...) {
        to.rollback();
        throw;
    }
}

// Unlike CopyBooks, this needs no emptiness check because buildFile always starts on a new file.
// The whole copy runs inside buildFile's transaction.
void CopyBooksToFile(const QSqlDatabase& from, const QString& path, const CopyProgress& progress)
{
    const int version = SchemaVersion(from);
    if (version > LatestSchemaVersion())
        throw LxError(NewerSchemaMessage(from.databaseName(), version));
    buildFile(path, [&](QSqlDatabase& db) {
        RunSqlScript(db, resourceText(QStringLiteral("schema.sql")));
        MigrateSchema(db, version, true);
        LoadIntoBareTables(
            db, [&] { copyRows(from, db, planCopy(from, db), progress); }, QStringLiteral("复制账套失败："));
    });
}
