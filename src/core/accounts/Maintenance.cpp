#include "Maintenance.h"

#include "accounts/AutoBackup.h"
#include "bills/BillKinds.h"
#include "common/LxError.h"
#include "db/Sql.h"
#include "db/Tdm.h"
#include "db/Transaction.h"

#include <QDateTime>
#include <QDir>

QStringList ClearableTables()
{
    QStringList tables{QStringLiteral("ZlEmployee"), QStringLiteral("ZlCustom"), QStringLiteral("ZlSpClass"),
        QStringLiteral("ZlSpInfo"), QStringLiteral("ZlFeeClass")};
    for (const BillKind& kind : BillKinds())
        tables << kindText(kind.table);
    return tables;
}

QString TakeSafetyBackup(Tdm& data, const QString& backupFolder)
{
    const QString copy = FreeOpenSetBackupPath(backupFolder, QDateTime::currentDateTime());
    QString error;
    if (!CopyOpenAccountSet(data, copy, &error))
        throw LxError(QStringLiteral("备份当前账套失败，没有清除任何数据。") + error);
    return copy;
}

void EmptyTable(const QString& table)
{
    // The name goes into the statement, so only the fixed list is accepted.
    const QStringList allowed = ClearableTables();
    const qsizetype at = allowed.indexOf(table, 0);
    if (at < 0)
        throw LxError(QStringLiteral("数据表 %1 不能清除。").arg(table));
    const QString name = allowed.at(at);
    Transaction t;
    if (const BillKind* kind = BillKindByTable(name))
        sql::run(t.db(), QStringLiteral("DELETE FROM ") + kindText(kind->lineTable));
    // The stock ledger is the history of the products' stock: emptied with
    // them, it leaves no rows for a product code used again later.
    if (name == QLatin1String("ZlSpInfo"))
        sql::run(t.db(), QStringLiteral("DELETE FROM StockLedger"));
    sql::run(t.db(), QStringLiteral("DELETE FROM ") + name);
    t.commit();
}
