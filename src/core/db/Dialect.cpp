#include "Dialect.h"
#include "RowLoaders.h"

#include "common/Common.h"
#include "common/LxError.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <sqlite3.h>

namespace {

// How long a write waits for another program's write on the same books
// before the operator is told the system is busy.
constexpr int kBusyWaitMs = 4000;
constexpr int kBusyStepMs = 25;

// SQLite calls this while another connection (the program on another
// counter) holds the write lock. The wait shows the wait cursor, put back
// once control returns to the event loop, i.e. after the statement ended.
int busyWait(void*, int count)
{
    if (count * kBusyStepMs >= kBusyWaitMs)
        return 0;
    if (count == 0 && qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        && QThread::currentThread() == QCoreApplication::instance()->thread()) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        QTimer::singleShot(0, [] { QGuiApplication::restoreOverrideCursor(); });
    }
    QThread::msleep(kBusyStepMs);
    return 1;
}

} // namespace

QSqlDatabase ReusedConnection(const QString& driver, const QString& connection)
{
    if (QSqlDatabase::contains(connection)) {
        {
            QSqlDatabase db = QSqlDatabase::database(connection, false);
            if (db.driverName() == driver)
                return db;
            db.close();
        }
        // The same books connection now goes to the other engine.
        QSqlDatabase::removeDatabase(connection);
    }
    return QSqlDatabase::addDatabase(driver, connection);
}

namespace {

QSqlQuery runOrThrow(const QSqlDatabase& db, const QString& text)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(text))
        throw LxError(q.lastError().text());
    return q;
}

// The first column of every row of a catalogue statement.
QStringList firstColumn(const QSqlDatabase& db, const QString& text)
{
    QSqlQuery q = runOrThrow(db, text);
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// The stored name of a table named without regard to letter case, by a
// catalogue statement binding :n; empty when there is none.
QString storedName(const QSqlDatabase& db, const QString& text, const QString& name)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(text);
    q.bindValue(QStringLiteral(":n"), name.trimmed());
    if (!q.exec())
        throw LxError(q.lastError().text());
    return q.next() ? q.value(0).toString() : QString();
}

class SqliteDialect final : public Dialect {
public:
    QSqlDatabase fileConnection(const QString& connection, const QString& path, Access access) const override
    {
        QSqlDatabase db = ReusedConnection(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.setConnectOptions(access == Access::ReadOnly ? QStringLiteral("QSQLITE_OPEN_READONLY") : QString());
        return db;
    }

    QSqlDatabase scratchConnection(const QString& connection) const override
    {
        return fileConnection(connection, QStringLiteral(":memory:"), Access::ReadWrite);
    }

    void enforceForeignKeys(const QSqlDatabase& db) const override
    {
        runOrThrow(db, QStringLiteral("PRAGMA foreign_keys=ON"));
    }

    bool configureSession(const QSqlDatabase& db) const override
    {
        // Write-ahead logging: a list being read on one counter never blocks
        // a save on the other.
        QSqlQuery q(db);
        const bool ok = q.exec(QStringLiteral("PRAGMA foreign_keys=ON"))
            && q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) && q.next()
            && q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0
            && q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
        if (!ok)
            return false;
        const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
            if (auto* handle = *static_cast<sqlite3* const*>(h.constData()))
                sqlite3_busy_handler(handle, &busyWait, nullptr);
        return true;
    }

    void relaxDurability(const QSqlDatabase& db) const override
    {
        runOrThrow(db, QStringLiteral("PRAGMA synchronous=OFF"));
    }

    QStringList beginWrite() const override { return {QStringLiteral("BEGIN IMMEDIATE")}; }

    bool listenToOthers(const QSqlDatabase&, QObject*, std::function<void()>) const override { return false; }
    void tellOthers(const QSqlDatabase&) const override { }

    bool isBusy(const QSqlError& error) const override
    {
        bool ok = false;
        const int code = error.nativeErrorCode().toInt(&ok);
        // SQLITE_BUSY and SQLITE_LOCKED, with their extended codes.
        return ok && ((code & 0xff) == 5 || (code & 0xff) == 6);
    }

    QString layoutStatement(const QString& statement) const override { return statement; }
    QStringList layoutPreamble() const override { return {}; }

    // AUTOINCREMENT continues after the largest key by itself.
    void resumeSerials(const QSqlDatabase&) const override { }

    QString copyTo(const QSqlDatabase& db, const QString& target) const override
    {
        // Reads one snapshot, so a set being written by another counter is
        // copied as it was at one moment.
        QSqlQuery q(db);
        q.prepare(QStringLiteral("VACUUM INTO :target"));
        q.bindValue(QStringLiteral(":target"), target);
        return q.exec() ? QString() : q.lastError().text();
    }

    QString compact(const QSqlDatabase& db) const override
    {
        QSqlQuery q(db);
        return q.exec(QStringLiteral("VACUUM")) ? QString() : q.lastError().text();
    }

    QStringList integrityProblems(const QSqlDatabase& db) const override
    {
        QSqlQuery q = runOrThrow(db, QStringLiteral("PRAGMA quick_check"));
        QStringList found;
        while (q.next())
            found << q.value(0).toString();
        if (q.lastError().isValid())
            throw LxError(q.lastError().text());
        if (found == QStringList{QStringLiteral("ok")})
            return {};
        return found.isEmpty() ? QStringList{QStringLiteral("integrity check gave no answer")} : found;
    }

    QStringList tableNames(const QSqlDatabase& db) const override
    {
        return firstColumn(db,
            QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' "
                           "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
    }

    QString tableName(const QSqlDatabase& db, const QString& name) const override
    {
        return storedName(
            db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name=:n COLLATE NOCASE"), name);
    }

    QList<ColumnInfo> columns(const QSqlDatabase& db, const QString& table) const override
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT name, \"notnull\", dflt_value, pk FROM pragma_table_info(:t)"));
        q.bindValue(QStringLiteral(":t"), table);
        if (!q.exec())
            throw LxError(q.lastError().text());
        QList<ColumnInfo> out;
        while (q.next()) {
            // "DEFAULT NULL" reads back as the text NULL: no default.
            const QVariant def = q.value(2);
            const bool noDefault
                = def.isNull() || def.toString().trimmed().compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0;
            out << ColumnInfo{q.value(0).toString(), q.value(1).toInt() != 0, !noDefault, q.value(3).toInt() != 0};
        }
        return out;
    }

    QList<IndexInfo> secondaryIndexes(const QSqlDatabase& db) const override
    {
        // Indexes the engine makes for a UNIQUE or PRIMARY KEY have no statement.
        QSqlQuery q = runOrThrow(
            db, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type='index' AND sql IS NOT NULL"));
        QList<IndexInfo> out;
        while (q.next())
            out << IndexInfo{q.value(0).toString(), q.value(1).toString()};
        return out;
    }

    // A line's reference is one lookup in its bill's primary key, in the
    // same process: nothing to gain from checking them later.
    QList<ReferenceInfo> checkedReferences(const QSqlDatabase&) const override { return {}; }

    std::unique_ptr<RowLoader> rowLoader(
        const QSqlDatabase& db, const QString& table, const QStringList& columns) const override
    {
        return BatchInsertLoader(db, table, columns);
    }

    QString tempTable(const QString& quotedName) const override { return QStringLiteral("temp.") + quotedName; }

    QStringList snapshotStatements(const QSqlDatabase&, const QString& name, const QStringList& columns,
        const QSqlRecord&, const QString& select, const QString& seq) const override
    {
        // No declared types: SQLite stores every value as the statement gave
        // it. The position is the row id, so reading in its order costs no sort.
        const QString list = columns.join(QStringLiteral(", "));
        return {QStringLiteral("CREATE TEMP TABLE %1 (%2%3%4 INTEGER PRIMARY KEY)")
                    .arg(name, list, columns.isEmpty() ? QString() : QStringLiteral(", "), seq),
            QStringLiteral("INSERT INTO %1 (%2) SELECT * FROM (%3) LxQuery").arg(tempTable(name), list, select)};
    }

    // Bytes of UTF-8 plus characters: 3 + 1 for a Chinese character, 1 + 1 otherwise.
    QString textWidthTwice(const QString& expr) const override
    {
        return QStringLiteral("(LENGTH(CAST(%1 AS BLOB)) + LENGTH(%1))").arg(expr);
    }
    QString textLength(const QString& expr) const override { return QStringLiteral("LENGTH(%1)").arg(expr); }

    QString insertionOrder() const override { return QStringLiteral("rowid"); }

    QString keptOrder(const QSqlDatabase&, const QString&) const override { return insertionOrder(); }

    QString caseBlind(const QString& expr) const override { return expr + QStringLiteral(" COLLATE NOCASE"); }

    QString storedNotNumber(const QString& expr) const override
    {
        return QStringLiteral("typeof(%1) NOT IN ('integer','real','null')").arg(expr);
    }

    QString storedNotInteger(const QString& expr) const override
    {
        return QStringLiteral("typeof(%1)<>'integer'").arg(expr);
    }

    QString matchesNumber(const QString& upperExpr, const QString& param) const override
    {
        return upperExpr + QStringLiteral(" GLOB ") + param;
    }

    QString numberPattern(const QString& upperPrefix, int digits) const override
    {
        static const QRegularExpression globSpecial(QStringLiteral("[*?\\[\\]]"));
        if (upperPrefix.contains(globSpecial))
            return {};
        return upperPrefix + QStringLiteral("-") + QStringLiteral("[0-9]").repeated(digits);
    }
};

const SqliteDialect& sqlite()
{
    static const SqliteDialect d;
    return d;
}

// PostgreSQL: codes compare without letter case through the citext type,
// money and quantities are numeric(19,4), and a write that meets another's
// lock waits a few seconds before it is answered busy.
class PostgresDialect final : public Dialect {
public:
    QSqlDatabase fileConnection(const QString&, const QString& path, Access) const override
    {
        throw LxError(QStringLiteral("服务器上的账套不是文件，不能按文件 %1 打开。").arg(path));
    }

    QSqlDatabase scratchConnection(const QString& connection) const override
    {
        // Layouts are compared in the file engine, whatever the set's engine.
        return sqlite().scratchConnection(connection);
    }

    void enforceForeignKeys(const QSqlDatabase&) const override { }

    bool configureSession(const QSqlDatabase& db) const override
    {
        QSqlQuery q(db);
        return q.exec(QStringLiteral("SET lock_timeout = '%1ms'").arg(kBusyWaitMs))
            && q.exec(QStringLiteral("SET client_min_messages = warning"))
            && q.exec(QStringLiteral("SET synchronous_commit = on"));
    }

    void relaxDurability(const QSqlDatabase& db) const override
    {
        runOrThrow(db, QStringLiteral("SET synchronous_commit = off"));
    }

    // One writer at a time, as on a file: a lock of the whole books held to
    // the end of the transaction. Small shops write in milliseconds; what
    // this buys is that no posting can lose another's change.
    QStringList beginWrite() const override
    {
        return {QStringLiteral("BEGIN"), QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kWriteLock)};
    }

    bool listenToOthers(const QSqlDatabase& db, QObject* context, std::function<void()> heard) const override
    {
        QSqlDriver* driver = db.driver();
        if (!driver || !driver->subscribeToNotification(QLatin1String(kChannel)))
            return false;
        const QString self = ownPayload();
        // A connection opened again keeps its driver: one hearing per news.
        QObject::disconnect(driver, &QSqlDriver::notification, context, nullptr);
        QObject::connect(driver, &QSqlDriver::notification, context,
            [self, heard = std::move(heard)](
                const QString& name, QSqlDriver::NotificationSource, const QVariant& payload) {
                if (name == QLatin1String(kChannel) && payload.toString() != self)
                    heard();
            });
        return true;
    }

    void tellOthers(const QSqlDatabase& db) const override
    {
        QSqlQuery q(db);
        q.exec(QStringLiteral("NOTIFY %1, '%2'").arg(QLatin1String(kChannel), ownPayload()));
    }

    bool isBusy(const QSqlError& error) const override
    {
        // Serialization failure, deadlock, a lock not granted in time.
        static const QStringList busy = {QStringLiteral("40001"), QStringLiteral("40P01"), QStringLiteral("55P03")};
        return busy.contains(error.nativeErrorCode());
    }

    QString layoutStatement(const QString& statement) const override
    {
        static const QRegularExpression caseBlindText(
            QStringLiteral("\\bTEXT\\s+COLLATE\\s+NOCASE\\b"), QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression collate(
            QStringLiteral("\\s+COLLATE\\s+NOCASE\\b"), QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression real(QStringLiteral("\\bREAL\\b"), QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression serial(QStringLiteral("\\bINTEGER\\s+PRIMARY\\s+KEY\\s+AUTOINCREMENT\\b"),
            QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression integer(
            QStringLiteral("\\bINTEGER\\b"), QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression blob(QStringLiteral("\\bBLOB\\b"), QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression now(QStringLiteral("datetime\\(\\s*'now'\\s*,\\s*'localtime'\\s*\\)"),
            QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression orderedTable(
            QStringLiteral("^\\s*CREATE\\s+TABLE\\s+(ZlUserInfo|ZlUserModule)\\s*\\("),
            QRegularExpression::CaseInsensitiveOption);
        QString out = statement;
        out.replace(caseBlindText, QStringLiteral("citext"));
        out.replace(collate, QString());
        out.replace(serial, QStringLiteral("bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"));
        out.replace(integer, QStringLiteral("bigint"));
        out.replace(real, QStringLiteral("numeric(19,4)"));
        out.replace(blob, QStringLiteral("bytea"));
        out.replace(now, QStringLiteral("to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS')"));
        // The engine keeps no order of insertion; the tables shown in it
        // carry a serial that gives it.
        const QRegularExpressionMatch m = orderedTable.match(out);
        if (m.hasMatch())
            out.insert(m.capturedEnd(), QStringLiteral("%1 bigint GENERATED BY DEFAULT AS IDENTITY, ").arg(kRowNumber));
        return out;
    }

    // citext is a trusted extension: the owner of the database may add it.
    QStringList layoutPreamble() const override { return {QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext")}; }

    void resumeSerials(const QSqlDatabase& db) const override
    {
        QSqlQuery q = runOrThrow(db,
            QStringLiteral("SELECT table_name, column_name FROM information_schema.columns "
                           "WHERE table_schema = current_schema() AND is_identity = 'YES'"));
        QList<std::pair<QString, QString>> serials;
        while (q.next())
            serials.append({q.value(0).toString(), q.value(1).toString()});
        for (const auto& [table, column] : serials) {
            const QString t = QStringLiteral("\"%1\"").arg(table);
            const QString c = QStringLiteral("\"%1\"").arg(column);
            runOrThrow(db,
                QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), COALESCE(MAX(%3), 0) + 1, false) "
                               "FROM %1")
                    .arg(t, column, c));
        }
    }

    QString copyTo(const QSqlDatabase&, const QString&) const override
    {
        return QStringLiteral("服务器上的账套由数据库管理员备份（pg_dump），本程序不复制它。");
    }

    QString compact(const QSqlDatabase& db) const override
    {
        QSqlQuery q(db);
        return q.exec(QStringLiteral("VACUUM ANALYZE")) ? QString() : q.lastError().text();
    }

    QStringList integrityProblems(const QSqlDatabase& db) const override
    {
        // The server keeps its pages sound itself; what can be checked from
        // here is that the books answer.
        runOrThrow(db, QStringLiteral("SELECT 1"));
        return {};
    }

    QStringList tableNames(const QSqlDatabase& db) const override
    {
        return firstColumn(db,
            QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema() "
                           "AND table_type = 'BASE TABLE'"));
    }

    QString tableName(const QSqlDatabase& db, const QString& name) const override
    {
        return storedName(db,
            QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema() "
                           "AND table_type = 'BASE TABLE' AND lower(table_name) = lower(:n)"),
            name);
    }

    QList<ColumnInfo> columns(const QSqlDatabase& db, const QString& table) const override
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral(
            "SELECT c.column_name, c.is_nullable = 'NO', c.column_default IS NOT NULL OR c.is_identity = 'YES', "
            "EXISTS (SELECT 1 FROM information_schema.table_constraints t JOIN information_schema.key_column_usage k "
            "ON k.constraint_name = t.constraint_name AND k.table_schema = t.table_schema "
            "WHERE t.table_schema = c.table_schema AND t.table_name = c.table_name "
            "AND t.constraint_type = 'PRIMARY KEY' AND k.column_name = c.column_name) "
            "FROM information_schema.columns c WHERE c.table_schema = current_schema() AND c.table_name = :t "
            "ORDER BY c.ordinal_position"));
        q.bindValue(QStringLiteral(":t"), table);
        if (!q.exec())
            throw LxError(q.lastError().text());
        QList<ColumnInfo> out;
        while (q.next())
            out << ColumnInfo{q.value(0).toString(), q.value(1).toBool(), q.value(2).toBool(), q.value(3).toBool()};
        return out;
    }

    QList<IndexInfo> secondaryIndexes(const QSqlDatabase& db) const override
    {
        // Indexes behind a primary key or a unique constraint go with it.
        QSqlQuery q = runOrThrow(db,
            QStringLiteral("SELECT i.indexname, i.indexdef FROM pg_indexes i WHERE i.schemaname = current_schema() "
                           "AND NOT EXISTS (SELECT 1 FROM pg_constraint c WHERE c.conname = i.indexname)"));
        QList<IndexInfo> out;
        while (q.next())
            out << IndexInfo{q.value(0).toString(), q.value(1).toString()};
        return out;
    }

    QList<ReferenceInfo> checkedReferences(const QSqlDatabase& db) const override
    {
        // Each line's reference is a query of its own, run by a trigger, that
        // looks the bill up and locks it; added again over a full table the
        // whole check is one join.
        QSqlQuery q = runOrThrow(db,
            QStringLiteral("SELECT c.conrelid::regclass::text, quote_ident(c.conname), pg_get_constraintdef(c.oid) "
                           "FROM pg_constraint c WHERE c.contype = 'f' "
                           "AND c.connamespace = current_schema()::regnamespace ORDER BY c.conname"));
        QList<ReferenceInfo> out;
        while (q.next()) {
            const QString table = q.value(0).toString();
            const QString name = q.value(1).toString();
            out << ReferenceInfo{QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2").arg(table, name),
                QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 %3").arg(table, name, q.value(2).toString())};
        }
        return out;
    }

    std::unique_ptr<RowLoader> rowLoader(
        const QSqlDatabase& db, const QString& table, const QStringList& columns) const override
    {
        return PostgresCopyLoader(db, table, columns);
    }

    QString tempTable(const QString& quotedName) const override { return QStringLiteral("pg_temp.") + quotedName; }

    QStringList snapshotStatements(const QSqlDatabase& db, const QString& name, const QStringList& columns,
        const QSqlRecord& shape, const QString& select, const QString& seq) const override
    {
        // The server prepares only reads and writes, never CREATE TABLE ...
        // AS, so the table is made first with the result's own types (the
        // driver gives each column's type number) and then filled by a
        // prepared INSERT that carries the bound values.
        QStringList numbers;
        for (int i = 0; i < shape.count(); ++i)
            numbers << QString::number(shape.field(i).typeID());
        QHash<QString, QString> names;
        if (!numbers.isEmpty()) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (!q.exec(QStringLiteral("SELECT oid, format_type(oid, NULL) FROM pg_type WHERE oid IN (%1)")
                            .arg(numbers.join(QLatin1Char(',')))))
                throw LxError(q.lastError().text());
            while (q.next())
                names.insert(q.value(0).toString(), q.value(1).toString());
        }
        QStringList declared;
        for (int i = 0; i < columns.size(); ++i) {
            const QString type = names.value(numbers.value(i));
            if (type.isEmpty())
                throw LxError(QStringLiteral("查询结果第%1列的类型无法识别。").arg(i + 1));
            declared << columns[i] + QLatin1Char(' ') + type;
        }
        declared << seq + QStringLiteral(" bigint PRIMARY KEY");
        return {QStringLiteral("CREATE TEMP TABLE %1 (%2)").arg(name, declared.join(QStringLiteral(", "))),
            QStringLiteral("INSERT INTO %1 SELECT LxQuery.*, ROW_NUMBER() OVER () FROM (%2) LxQuery")
                .arg(tempTable(name), select)};
    }

    QString textWidthTwice(const QString& expr) const override
    {
        return QStringLiteral("(OCTET_LENGTH(CAST(%1 AS text)) + LENGTH(CAST(%1 AS text)))").arg(expr);
    }
    QString textLength(const QString& expr) const override
    {
        return QStringLiteral("LENGTH(CAST(%1 AS text))").arg(expr);
    }

    QString insertionOrder() const override { return QLatin1String(kRowNumber); }

    QString keptOrder(const QSqlDatabase& db, const QString& table) const override
    {
        for (const ColumnInfo& c : columns(db, table))
            if (c.name.compare(QLatin1String(kRowNumber), Qt::CaseInsensitive) == 0)
                return insertionOrder();
        return {};
    }

    QString caseBlind(const QString& expr) const override { return QStringLiteral("CAST(%1 AS citext)").arg(expr); }

    // Columns are typed: a text cannot slip into a number column.
    QString storedNotNumber(const QString&) const override { return QStringLiteral("FALSE"); }
    QString storedNotInteger(const QString& expr) const override
    {
        return QStringLiteral("(%1 IS NOT NULL AND %1 <> TRUNC(%1))").arg(expr);
    }

    QString matchesNumber(const QString& upperExpr, const QString& param) const override
    {
        return upperExpr + QStringLiteral(" ~ ") + param;
    }

    QString numberPattern(const QString& upperPrefix, int digits) const override
    {
        QString escaped;
        for (const QChar c : upperPrefix) {
            if (QStringLiteral("\\.^$|?*+()[]{}-").contains(c))
                escaped += QLatin1Char('\\');
            escaped += c;
        }
        return QStringLiteral("^%1-[0-9]{%2}$").arg(escaped).arg(digits);
    }

private:
    static constexpr const char* kRowNumber = "LxRowNo";
    static constexpr const char* kChannel = "lanxu_books";
    static constexpr qint64 kWriteLock = 0x4C616E7875; // "Lanxu"

    // Who announced: this program's own announcements are not news to it.
    static QString ownPayload()
    {
        static const QString id = QUuid::createUuid().toString(QUuid::Id128);
        return id;
    }
};

const PostgresDialect& postgres()
{
    static const PostgresDialect d;
    return d;
}

} // namespace

const Dialect& DialectOf(const QSqlDatabase& db)
{
    if (db.driverName() == QLatin1String("QSQLITE"))
        return sqlite();
    if (db.driverName() == QLatin1String("QPSQL"))
        return postgres();
    throw LxError(QStringLiteral("不支持的数据库类型“%1”。").arg(db.driverName()));
}

const Dialect& FileDialect()
{
    return sqlite();
}

const Dialect& ServerDialect()
{
    return postgres();
}

void LoadIntoBareTables(const QSqlDatabase& db, const std::function<void()>& load, const QString& failure)
{
    const Dialect& dialect = DialectOf(db);
    const QList<Dialect::ReferenceInfo> references = dialect.checkedReferences(db);
    const QList<Dialect::IndexInfo> indexes = dialect.secondaryIndexes(db);
    QSqlQuery ddl(db);
    const auto run = [&](const QString& statement) {
        if (!ddl.exec(statement))
            throw LxError(failure + ddl.lastError().text());
    };
    for (const Dialect::ReferenceInfo& r : references)
        run(r.dropStatement);
    for (const Dialect::IndexInfo& index : indexes)
        run(QStringLiteral("DROP INDEX ") + QuotedIdent(index.name));
    load();
    for (const Dialect::IndexInfo& index : indexes)
        run(index.createStatement);
    for (const Dialect::ReferenceInfo& r : references)
        run(r.addStatement);
}
