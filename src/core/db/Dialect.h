#pragma once
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QSqlQuery;

// What differs from one database engine to another, in one place: the
// statements no standard spells (a consistent copy, compaction, the
// integrity check, the catalogue, session settings) and the few expression
// forms that differ (case-blind comparison, insertion order, stored types,
// number patterns). Everything else in the core writes SQL that every
// engine the program supports reads alike: SQLite for a set kept in a file,
// PostgreSQL for a set several counters share on a server.
//
// Failures throw LxError with the engine's text unless a function says
// otherwise.
class Dialect {
public:
    virtual ~Dialect() = default;

    // ---- connections ------------------------------------------------------

    enum class Access { ReadWrite, ReadOnly };
    // The named connection (added when new, reused otherwise) set to the
    // file; the caller opens it.
    virtual QSqlDatabase fileConnection(
        const QString& connection, const QString& path, Access access = Access::ReadWrite) const = 0;
    // A private database that lives as long as its connection (layouts are
    // built there to compare against).
    virtual QSqlDatabase scratchConnection(const QString& connection) const = 0;
    // Lines go with their bill: foreign keys are enforced. Every connection
    // that writes books runs with it.
    virtual void enforceForeignKeys(const QSqlDatabase& db) const = 0;
    // What a connection to an account set runs with: readers never block a
    // writer, every commit is on the disk before it returns, and a write
    // that meets another program's write waits a few seconds (wait cursor)
    // before it is answered busy. False when the engine refused a setting.
    virtual bool configureSession(const QSqlDatabase& db) const = 0;
    // A file being built from nothing: nothing to protect until it is moved
    // into place, so commits need not wait for the disk.
    virtual void relaxDurability(const QSqlDatabase& db) const = 0;
    // The statements that open a transaction that will write: they take the
    // books' write lock at once, so two writers never interleave their reads
    // and writes (a count read for a posting is still the count when it is
    // written back). A writer that meets the lock waits a few seconds and is
    // then answered busy (isBusy).
    virtual QStringList beginWrite() const = 0;
    // Whether an error is another writer holding what this one needs (the
    // operator is told the system is busy and may try again).
    virtual bool isBusy(const QSqlError& error) const = 0;

    // Changes made at other counters: `heard` runs (from the event loop)
    // whenever another connection to the same books announced a change with
    // tellOthers(). False when the engine cannot tell (a file: other
    // programs' changes are seen when a window reads again).
    virtual bool listenToOthers(const QSqlDatabase& db, QObject* context, std::function<void()> heard) const = 0;
    virtual void tellOthers(const QSqlDatabase& db) const = 0;

    // ---- the layout -------------------------------------------------------

    // A statement of the program's layout scripts and migrations, written
    // once in the file engine's spelling, as this engine runs it: text
    // compared without letter case, exact money, serial keys.
    virtual QString layoutStatement(const QString& statement) const = 0;
    // What an empty database needs before the layout (the engine's
    // extensions); run in the same transaction.
    virtual QStringList layoutPreamble() const = 0;
    // After rows were copied in with their serial numbers, new rows take
    // numbers after them.
    virtual void resumeSerials(const QSqlDatabase& db) const = 0;

    // ---- whole-database work ----------------------------------------------

    // A consistent copy of the open database into a new file, readable by
    // the program as an account set. Empty on success, else the reason.
    virtual QString copyTo(const QSqlDatabase& db, const QString& target) const = 0;
    // Gives back the room of deleted rows. Empty on success, else the reason.
    virtual QString compact(const QSqlDatabase& db) const = 0;
    // The damage the engine finds in the file's pages and indexes; empty
    // when sound. Throws when the check cannot run at all.
    virtual QStringList integrityProblems(const QSqlDatabase& db) const = 0;

    // ---- the catalogue ----------------------------------------------------

    struct ColumnInfo {
        QString name;
        bool notNull = false;
        bool hasDefault = false;
        bool primaryKey = false;
    };
    // The program's tables (the engine's own left out), as stored.
    virtual QStringList tableNames(const QSqlDatabase& db) const = 0;
    // The stored name of a table named without regard to letter case;
    // empty when there is none.
    virtual QString tableName(const QSqlDatabase& db, const QString& name) const = 0;
    virtual QList<ColumnInfo> columns(const QSqlDatabase& db, const QString& table) const = 0;
    // The secondary indexes as their names and the statements that create
    // them again (bulk loads drop and rebuild them).
    struct IndexInfo {
        QString name;
        QString createStatement;
    };
    virtual QList<IndexInfo> secondaryIndexes(const QSqlDatabase& db) const = 0;
    // The references between tables that the engine checks row by row, as
    // statements that drop them and add them again: a bulk load into an
    // empty layout checks each once over the whole table instead of once
    // per row. Empty where the engine's check per row is cheap.
    struct ReferenceInfo {
        QString dropStatement;
        QString addStatement;
    };
    virtual QList<ReferenceInfo> checkedReferences(const QSqlDatabase& db) const = 0;

    // ---- bulk loads --------------------------------------------------------

    // Writes many rows into one table the engine's fastest way: each row is
    // the current row of a query whose columns are the given ones, in order.
    class RowLoader {
    public:
        virtual ~RowLoader() = default;
        virtual void add(const QSqlQuery& row) = 0;
        // Writes what is still held back; until then a row may not be written.
        virtual void finish() = 0;
    };
    // The table as a quoted name, the columns as the engine reads them.
    virtual std::unique_ptr<RowLoader> rowLoader(
        const QSqlDatabase& db, const QString& table, const QStringList& columns) const = 0;

    // ---- snapshots of a result ---------------------------------------------

    // A temporary table of the connection, named as statements refer to it.
    virtual QString tempTable(const QString& quotedName) const = 0;
    // The statements that make the temporary table `quotedName` hold the rows
    // of `select` (bound values apply to the last one) with their position
    // in column `quotedSeq`, cheap to read back in that order. `shape` is
    // the statement's result as a run that read no row described it, in the
    // order of `quotedColumns`. Throws LxError when the types cannot be read.
    virtual QStringList snapshotStatements(const QSqlDatabase& db, const QString& quotedName,
        const QStringList& quotedColumns, const QSqlRecord& shape, const QString& select,
        const QString& quotedSeq) const = 0;

    // ---- expression forms -------------------------------------------------

    // Twice the printed width of a value as text, in half-width units: a
    // Chinese character counts four, others two. And its length in characters.
    virtual QString textWidthTwice(const QString& expr) const = 0;
    virtual QString textLength(const QString& expr) const = 0;
    // An ORDER BY term giving rows in the order they were added (operators,
    // rights and account sets are shown so).
    virtual QString insertionOrder() const = 0;
    // The ORDER BY term giving a table's rows in the order they were added,
    // or empty when the engine keeps no such order for that table.
    virtual QString keptOrder(const QSqlDatabase& db, const QString& table) const = 0;
    // The expression compared, grouped or sorted without regard to letter
    // case, as codes are everywhere in the books.
    virtual QString caseBlind(const QString& expr) const = 0;
    // A condition true when the stored value is neither a number nor empty
    // (a text that slipped into a money column), and one true when it is not
    // a whole number.
    virtual QString storedNotNumber(const QString& expr) const = 0;
    virtual QString storedNotInteger(const QString& expr) const = 0;
    // Bill numbers of the form PREFIX-nnnnn (digits only): the condition on
    // an upper-cased expression, and the value to bind to `param` for it.
    // The pattern is empty when the prefix has characters the engine's
    // pattern cannot take literally.
    virtual QString matchesNumber(const QString& upperExpr, const QString& param) const = 0;
    virtual QString numberPattern(const QString& upperPrefix, int digits) const = 0;
};

// The dialect of a connection's engine; throws LxError for an engine the
// program does not support.
const Dialect& DialectOf(const QSqlDatabase& db);
// The engine account-set files are made with.
const Dialect& FileDialect();
// The engine of account sets on a server.
const Dialect& ServerDialect();

// Fills empty tables in bulk: `load` writes into bare tables, then the
// secondary indexes are built, and the references between tables checked,
// once over the full tables. That is far cheaper than keeping each index
// in order, and looking each line's bill up, through a million rows one by
// one. Runs inside the caller's transaction; a failure of its own throws
// LxError with `failure` before the engine's text.
void LoadIntoBareTables(const QSqlDatabase& db, const std::function<void()>& load, const QString& failure = {});

// The named connection for `driver`: the existing one when it is for that
// driver, else a new one in its place (a set on a server and one in a file
// share the program's connection name).
QSqlDatabase ReusedConnection(const QString& driver, const QString& connection);
