/*
 * Keeps a numbered list of migrations for each kind of file, reports the version a database
 * records, and upgrades a database to a target version. MigrateSchema reads the current version
 * and refuses one newer than the target. In a single transaction, its own or the caller's, it then
 * runs each migration above the current version up to the target, in list order. Each migration
 * runs its statements through the dialect's layout translation, then its build function, writes
 * the version it reached and calls the step hook. Any exception rolls back a transaction it began
 * and is rethrown.
 */
#include "Migrations.h"

#include "db/Dialect.h"

#include "bills/StockLedger.h"
#include "common/Common.h"

#include "common/LxError.h"
#include "security/Rights.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {

// Entries must rise by `to` along each list: LatestSchemaVersion takes the last entry's, and
// MigrateSchema runs them in list order.
struct Migration {
    int to; // the version it reaches
    QList<const char*> steps; // statements, in order
    // Work no statement can do, run after them in the same transaction.
    void (*build)(const QSqlDatabase& db) = nullptr;
};

// Fits BuildStockLedger to the plain function pointer of Migration::build, stamping the ledger
// with the current time.
void buildStockLedger(const QSqlDatabase& db)
{
    BuildStockLedger(db, CurrentTimestamp());
}

// Append only; see the header.
const QList<Migration>& migrations(SchemaKind kind)
{
    // Function-local statics build each list once on first use. The rights inserts of the
    // owner-rights step only add a row when its parent group row exists and the row itself is
    // absent. Per operator, CanPop is 1 only for a user code that trims and lowercases to 'admin'.
    static const QList<Migration> books = {
        // 2: the set records its layout version.
        {2, {"CREATE TABLE LxSchema (Version INTEGER NOT NULL)", "INSERT INTO LxSchema(Version) VALUES(1)"}},
        // 3: the stock ledger with moving-average cost, built from the posted goods bills.
        {kStockLedgerVersion,
            {"CREATE TABLE StockLedger (Seq INTEGER NOT NULL PRIMARY KEY, PostTime TEXT NOT NULL, "
             "dDate TEXT NOT NULL DEFAULT '', BillKind TEXT NOT NULL DEFAULT '', "
             "BillCode TEXT COLLATE NOCASE NOT NULL DEFAULT '', SH INTEGER NOT NULL DEFAULT 0, "
             "SpCode TEXT COLLATE NOCASE NOT NULL, RowType INTEGER NOT NULL, Qty REAL NOT NULL, Cost REAL NOT NULL, "
             "Amount REAL NOT NULL, QtyAfter REAL NOT NULL, ValueAfter REAL NOT NULL, RevOf INTEGER)",
                "CREATE INDEX ixLedgerSp ON StockLedger(SpCode, Seq)",
                "CREATE INDEX ixLedgerBill ON StockLedger(BillCode, BillKind, SH)",
                "CREATE INDEX ixLedgerKindDate ON StockLedger(BillKind, dDate, RowType, Amount)"},
            buildStockLedger},
        // 4: rights for the owner's reports (gross profit and stock value show
        // cost), the saved reports and the reorder list. Sets built after
        // them have the rows from the seed; an older set gets them under its
        // groups, granted to the built-in administrator and withheld from
        // every other operator until the administrator grants them.
        {kOwnerRightsVersion,
            {"INSERT INTO ZlFunModule(MainKey,UpKey,ModuleEnName,ModuleChName,IfForm) "
             "SELECT 405,400,'mmReorder','补货建议',1 FROM ZlFunModule g WHERE g.MainKey=400 "
             "AND NOT EXISTS (SELECT 1 FROM ZlFunModule c WHERE c.MainKey=405)",
                "INSERT INTO ZlFunModule(MainKey,UpKey,ModuleEnName,ModuleChName,IfForm) "
                "SELECT 621,600,'mmGrossProfit','毛利分析',1 FROM ZlFunModule g WHERE g.MainKey=600 "
                "AND NOT EXISTS (SELECT 1 FROM ZlFunModule c WHERE c.MainKey=621)",
                "INSERT INTO ZlFunModule(MainKey,UpKey,ModuleEnName,ModuleChName,IfForm) "
                "SELECT 622,600,'mmStockValue','库存金额',1 FROM ZlFunModule g WHERE g.MainKey=600 "
                "AND NOT EXISTS (SELECT 1 FROM ZlFunModule c WHERE c.MainKey=622)",
                "INSERT INTO ZlFunModule(MainKey,UpKey,ModuleEnName,ModuleChName,IfForm) "
                "SELECT 623,600,'mmStockCard','商品库存台账',1 FROM ZlFunModule g WHERE g.MainKey=600 "
                "AND NOT EXISTS (SELECT 1 FROM ZlFunModule c WHERE c.MainKey=623)",
                "INSERT INTO ZlFunModule(MainKey,UpKey,ModuleEnName,ModuleChName,IfForm) "
                "SELECT 624,600,'mmOpenReport','打开保存的报表',1 FROM ZlFunModule g WHERE g.MainKey=600 "
                "AND NOT EXISTS (SELECT 1 FROM ZlFunModule c WHERE c.MainKey=624)",
                // Each operator gets them under the group rows he has.
                "INSERT INTO ZlUserModule(UserCode,MainKey,UpKey,ModuleEnName,ModuleChName,IfForm,CanPop) "
                "SELECT g.UserCode,f.MainKey,f.UpKey,f.ModuleEnName,f.ModuleChName,f.IfForm,"
                "CASE WHEN LOWER(TRIM(g.UserCode))='admin' THEN 1 ELSE 0 END "
                "FROM ZlUserModule g JOIN ZlFunModule f ON f.UpKey=g.MainKey "
                "WHERE f.MainKey IN (405,621,622,623,624) AND NOT EXISTS "
                "(SELECT 1 FROM ZlUserModule x WHERE x.UserCode=g.UserCode AND x.MainKey=f.MainKey) "
                "ORDER BY g.UserCode,f.MainKey"}},
    };
    // The registry numbers its own versions, so its 3 is unrelated to the books' stock ledger
    // step.
    static const QList<Migration> registry = {
        // 2: the registry records its layout version.
        {2, {"CREATE TABLE LxSchema (Version INTEGER NOT NULL)", "INSERT INTO LxSchema(Version) VALUES(1)"}},
        // 3: a set may live on a database server, named by its address.
        {3, {"ALTER TABLE MultiDBTable ADD COLUMN DBServer TEXT"}},
    };
    // Every kind other than Registry gets the books list.
    return kind == SchemaKind::Registry ? registry : books;
}

// Empty until SetMigrationStepHook sets it, so MigrateSchema calls it only when a test installed
// one; it lasts for the whole process.
std::function<void(int)>& stepHook()
{
    static std::function<void(int)> hook;
    return hook;
}

// Throwing here, rather than returning false, is what sends MigrateSchema into its rollback.
void exec(QSqlQuery& q, const QString& statement)
{
    if (!q.exec(statement))
        throw LxError(QStringLiteral("升级账套数据结构失败：") + q.lastError().text());
}

} // namespace

// An empty list means the first layout, 1; otherwise the last entry's version, e.g. 3 for the
// registry.
int LatestSchemaVersion(SchemaKind kind)
{
    return migrations(kind).isEmpty() ? 1 : migrations(kind).last().to;
}

// A database without an LxSchema table is at version 1. A failure while looking the table up is
// rethrown with the version-reading prefix.
int SchemaVersion(const QSqlDatabase& db)
{
    try {
        if (DialectOf(db).tableName(db, QStringLiteral("LxSchema")).isEmpty())
            return 1;
    } catch (const LxError& e) {
        throw LxError(QStringLiteral("读取账套数据结构版本失败：") + e.message());
    }
    QSqlQuery q(db);
    // MAX tolerates several rows, though the upgrade's UPDATE keeps every row at one value.
    if (!q.exec(QStringLiteral("SELECT MAX(Version) FROM LxSchema")) || !q.next())
        throw LxError(QStringLiteral("读取账套数据结构版本失败：") + q.lastError().text());
    bool ok = false;
    const int version = q.value(0).toInt(&ok);
    if (!ok || version < 1)
        throw LxError(QStringLiteral("账套数据结构版本“%1”无效。").arg(q.value(0).toString()));
    return version;
}

QString NewerSchemaMessage(const QString& path, int version, SchemaKind kind)
{
    return QStringLiteral("%1 %2 来自较新版本的本软件（数据结构版本 %3，本程序最高支持版本 "
                          "%4），不能打开。请使用新版本的程序，文件没有被改动。")
        .arg(kind == SchemaKind::Registry ? QStringLiteral("账套管理文件") : QStringLiteral("账套文件"),
            QDir::toNativeSeparators(path))
        .arg(version)
        .arg(LatestSchemaVersion(kind));
}

// Example: a books set at 2 with target -1 (the latest) skips the entry for 2 and runs the later
// ones in order; a set already at the target returns without opening a transaction.
void MigrateSchema(QSqlDatabase& db, int target, bool inOpenTransaction, SchemaKind kind)
{
    if (target < 0)
        target = LatestSchemaVersion(kind);
    const int from = SchemaVersion(db);
    if (from > target)
        throw LxError(NewerSchemaMessage(db.databaseName(), from, kind));
    if (from == target)
        return;
    QSqlQuery q(db);
    try {
        // With inOpenTransaction the caller owns both the begin and the commit or rollback.
        if (!inOpenTransaction)
            for (const QString& begin : DialectOf(db).beginWrite())
                exec(q, begin);
        for (const Migration& m : migrations(kind)) {
            // Entries at or below the current version are done; those above the target are left
            // for a later upgrade.
            if (m.to <= from || m.to > target)
                continue;
            for (const char* step : m.steps)
                exec(q, DialectOf(db).layoutStatement(QString::fromUtf8(step)));
            if (m.build) {
                try {
                    m.build(db);
                } catch (const LxError& e) {
                    throw LxError(QStringLiteral("升级账套数据结构失败：") + e.message());
                }
            }
            // The version is written inside the transaction after each migration, so a hook that
            // stops the process leaves none of it applied.
            exec(q, QStringLiteral("UPDATE LxSchema SET Version=%1").arg(m.to));
            if (stepHook())
                stepHook()(m.to);
        }
        if (!inOpenTransaction)
            exec(q, QStringLiteral("COMMIT"));
    } catch (...) {
        if (!inOpenTransaction)
            q.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

void SetMigrationStepHook(std::function<void(int)> hook)
{
    stepHook() = std::move(hook);
}
