/*
 * Answers two settlement questions in SQL over the bill kinds' tables. The first is whether any
 * line of a money bill kind names a given business bill. The second is which posted business bills
 * of a unit still have an open part. NamedBySettlement checks that the kind settles before it
 * touches the database, and it reads only that kind's line table. OpenBusinessBillsQuery builds
 * one UNION ALL statement over every kind the money kind settles and returns it unexecuted, with
 * the unit bound.
 */
#include "bills/BillSettlement.h"

#include "common/Common.h"
#include "common/LxError.h"
#include "db/Sql.h"

bool NamedBySettlement(BillKindId settling, const QString& code)
{
    const BillKind& k = BillKindOf(settling);
    // Only a settlement kind has a line table with BusBillCode, so any other kind is refused here
    // instead of reaching a failing statement.
    if (!k.isSettlement())
        throw LxError(QStringLiteral("%1 不是收付款单据。").arg(kindText(k.table)));
    return sql::exists(
        QStringLiteral("SELECT 1 FROM %1 WHERE BusBillCode=:code LIMIT 1").arg(QuotedIdent(kindText(k.lineTable))),
        {{QStringLiteral(":code"), code.trimmed()}});
}

std::optional<BoundQuery> OpenBusinessBillsQuery(const QString& side, const QString& unitCode)
{
    const BillKind* money = MoneyKindBySide(side);
    if (!money)
        return std::nullopt;
    // Open means the rounded difference is not zero: REAL columns can hold a
    // residue like 1e-12 after many settlements, which is settled in full.
    QStringList parts;
    for (const BillKind* k : SettledKinds(*money)) {
        // For kinds with a negative settleSign, every amount column becomes 0-(…). A return of 100
        // then lists as -100 beside the bills that settle the other way.
        const QString neg = k->settleSign < 0 ? QStringLiteral("0-") : QString();
        parts << QStringLiteral(
            "SELECT BillCode AS 单据编号,dDate AS 业务日期,UnitCode AS 往来单位简码,TheUnit AS 往来单位,"
            "%1 AS 经手人,DBillCode AS 订单号,%3(BillMoney) AS 单据金额,%3(COALESCE(GetedMoney,0)) AS 已结金额,"
            "%3(BillMoney-COALESCE(GetedMoney,0)) AS 未结金额,%2 AS 备注 FROM %4 "
            "WHERE IsSH=1 AND UnitCode=:unit AND ROUND(BillMoney-COALESCE(GetedMoney,0),4)<>0")
                     .arg(QLatin1String(k->manColumn), QLatin1String(k->noteColumn), neg, QLatin1String(k->table));
    }
    // Every arm uses the same :unit name, so one binding of the trimmed unit code serves all of
    // them.
    return BoundQuery{parts.join(QStringLiteral(" UNION ALL ")), {{QStringLiteral(":unit"), unitCode.trimmed()}}};
}
