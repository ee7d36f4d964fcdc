#pragma once
#include "db/Dialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

// The rights of the owner's reports, the saved reports and the reorder list,
// which sets of an older layout lack.
namespace RightsFixtures {

inline void exec(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

inline const QString kOwnerKeys = QStringLiteral("405,621,622,623,624");

// Makes a set file built at an older version what the program of that
// version left: without those rows, and with a clerk the administrator gave
// every right there was.
inline void asBeforeOwnerRights(const QSqlDatabase& db)
{
    exec(db, QStringLiteral("DELETE FROM ZlUserModule WHERE MainKey IN (%1)").arg(kOwnerKeys));
    exec(db, QStringLiteral("DELETE FROM ZlFunModule WHERE MainKey IN (%1)").arg(kOwnerKeys));
    exec(db,
        QStringLiteral("INSERT INTO ZlUserInfo(UserCode,UserName,UserPassWord,UseState) "
                       "VALUES('clerk','营业员','',1)"));
    exec(db,
        QStringLiteral("INSERT INTO ZlUserModule(UserCode,MainKey,UpKey,ModuleEnName,ModuleChName,IfForm,CanPop) "
                       "SELECT 'clerk',MainKey,UpKey,ModuleEnName,ModuleChName,IfForm,1 FROM ZlFunModule "
                       "ORDER BY rowid"));
}

// Those rows of the catalogue ("*") and of each operator: who, the item,
// its group, granted or not; then how many rows of the catalogue and of
// the operators lack their group or, where the engine keeps the order rows
// were added in, come before it (the rights window builds its tree in one
// pass, so both are 0).
inline QStringList ownerRights(const QSqlDatabase& db)
{
    const auto before = [&db](const char* table) {
        const QString order = DialectOf(db).keptOrder(db, QLatin1String(table));
        return order.isEmpty() ? QString() : QStringLiteral(" AND p.%1<c.%1").arg(order);
    };
    QStringList out;
    for (const QString& sql :
        {QStringLiteral("SELECT '*', ModuleEnName, UpKey, ModuleChName FROM ZlFunModule WHERE MainKey IN (%1) "
                        "ORDER BY MainKey")
                .arg(kOwnerKeys),
            QStringLiteral("SELECT UserCode, ModuleEnName, UpKey, CanPop FROM ZlUserModule WHERE MainKey IN (%1) "
                           "ORDER BY UserCode, MainKey")
                .arg(kOwnerKeys),
            QStringLiteral("SELECT 'orphans', COUNT(*), '', '' FROM ZlFunModule c WHERE c.UpKey<>0 AND NOT EXISTS "
                           "(SELECT 1 FROM ZlFunModule p WHERE p.MainKey=c.UpKey%1)")
                .arg(before("ZlFunModule")),
            QStringLiteral("SELECT 'orphans', COUNT(*), '', '' FROM ZlUserModule c WHERE c.UpKey<>0 AND NOT EXISTS "
                           "(SELECT 1 FROM ZlUserModule p WHERE p.UserCode=c.UserCode AND p.MainKey=c.UpKey%1)")
                .arg(before("ZlUserModule"))}) {
        QSqlQuery q(db);
        if (!q.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        while (q.next())
            out << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                q.value(3).toString()}
                       .join(QLatin1Char(' '));
    }
    return out;
}

// What ownerRights says of a set whose operators are admin and the clerk.
inline QStringList expectedOwnerRights()
{
    return {QStringLiteral("* mmReorder 400 补货建议"), QStringLiteral("* mmGrossProfit 600 毛利分析"),
        QStringLiteral("* mmStockValue 600 库存金额"), QStringLiteral("* mmStockCard 600 商品库存台账"),
        QStringLiteral("* mmOpenReport 600 打开保存的报表"), QStringLiteral("admin mmReorder 400 1"),
        QStringLiteral("admin mmGrossProfit 600 1"), QStringLiteral("admin mmStockValue 600 1"),
        QStringLiteral("admin mmStockCard 600 1"), QStringLiteral("admin mmOpenReport 600 1"),
        QStringLiteral("clerk mmReorder 400 0"), QStringLiteral("clerk mmGrossProfit 600 0"),
        QStringLiteral("clerk mmStockValue 600 0"), QStringLiteral("clerk mmStockCard 600 0"),
        QStringLiteral("clerk mmOpenReport 600 0"), QStringLiteral("orphans 0  "), QStringLiteral("orphans 0  ")};
}

} // namespace RightsFixtures
