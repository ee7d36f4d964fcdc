#include "Dialect.h"

#include "common/Common.h"
#include "common/LxError.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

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

QSqlQuery runOrThrow(const QSqlDatabase& db, const QString& text)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(text))
        throw LxError(q.lastError().text());
    return q;
}

class SqliteDialect final : public Dialect {
public:
    QSqlDatabase fileConnection(const QString& connection, const QString& path, Access access) const override
    {
        QSqlDatabase db = QSqlDatabase::contains(connection)
            ? QSqlDatabase::database(connection, false)
            : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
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
        QSqlQuery q = runOrThrow(db,
            QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' "
                           "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
        return names;
    }

    QString tableName(const QSqlDatabase& db, const QString& name) const override
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name=:n COLLATE NOCASE"));
        q.bindValue(QStringLiteral(":n"), name.trimmed());
        if (!q.exec())
            throw LxError(q.lastError().text());
        return q.next() ? q.value(0).toString() : QString();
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

    QString insertionOrder() const override { return QStringLiteral("rowid"); }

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

} // namespace

const Dialect& DialectOf(const QSqlDatabase& db)
{
    if (db.driverName() == QLatin1String("QSQLITE"))
        return sqlite();
    throw LxError(QStringLiteral("不支持的数据库类型“%1”。").arg(db.driverName()));
}

const Dialect& FileDialect()
{
    return sqlite();
}
