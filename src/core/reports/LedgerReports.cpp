/*
 * Builds the SQL text and binds for the gross-profit, stock-value and stock-card reports, and
 * reads the home-page figures. Stored REAL numbers are turned into integer ten-thousandths with
 * tt() inside the SQL and summed as integers. They are divided by 10000.0 only in the outermost
 * select. Table names and kind captions from BillKinds and BillKindOf are written into the SQL
 * text, while dates, codes and classes are bound. Date ranges use an inclusive start and an
 * exclusive bound on the day after the end, and costs come from StockLedger rows chosen by
 * costRows().
 */
#include "LedgerReports.h"

#include "bills/BillKinds.h"
#include "bills/StockLedger.h"
#include "common/Common.h"
#include "common/LxError.h"
#include "db/Sql.h"
#include "db/Tdm.h"

namespace {

QString q(const char* s)
{
    return QString::fromLatin1(s);
}

QString dateText(const QDate& d)
{
    return d.toString(QLatin1String(kShortDateFormat));
}

// A stored number in whole ten-thousandths, so sums stay exact.
QString tt(const QString& expr)
{
    return QStringLiteral("CAST(ROUND(COALESCE(%1,0)*10000) AS INTEGER)").arg(expr);
}

// Rows that make up a line's cost: the rows of its posting and their
// reversals; adjustments are the stock's, not the sale's.
QString costRows()
{
    // Adjustment, clamp and unpost-adjust rows are left out, so stock corrections do not change a
    // sale's cost.
    return QStringLiteral("RowType IN (%1,%2)").arg(int(LedgerRow::Line)).arg(int(LedgerRow::Reversal));
}

// The kind of a ledger row's bill as the operator knows it.
QString kindTextCase(const QString& column)
{
    QString out = QStringLiteral("CASE %1").arg(column);
    for (const BillKind& k : BillKinds())
        if (k.stockSign != 0)
            out += QStringLiteral(" WHEN '%1' THEN '%2'")
                       .arg(q(k.table), kindText(k.businessText ? k.businessText : k.movementText));
    return out + QStringLiteral(" ELSE '' END");
}

} // namespace

QStringList GrossProfitByItems()
{
    return {QStringLiteral("按单据"), QStringLiteral("按商品"), QStringLiteral("按客户"), QStringLiteral("按日"),
        QStringLiteral("按月")};
}

// Each name must pair with the key expression at the same index in GrossProfitQuery. Month leaves
// the switch, so any value outside the listed cases also gets the month caption.
QStringList GrossProfitKeyColumns(GrossProfitBy by)
{
    switch (by) {
    case GrossProfitBy::Bill:
        return {
            QStringLiteral("单据编号"), QStringLiteral("单据类型"), QStringLiteral("日期"), QStringLiteral("客户名称")};
    case GrossProfitBy::Product:
        return {QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("规格型号")};
    case GrossProfitBy::Customer:
        return {QStringLiteral("客户简码"), QStringLiteral("客户名称")};
    case GrossProfitBy::Day:
        return {QStringLiteral("日期")};
    case GrossProfitBy::Month:
        break;
    }
    return {QStringLiteral("月份")};
}

// One UNION ALL arm per bill kind, shipments and returns. Each arm selects the key expressions as
// k0..kN along with signed ten-thousandths n (quantity), a (amount) and c (cost). The outer query
// groups by the k columns and scales the sums back. Both arms share the same filters, and only
// posted bills (IsSH=1) count.
ReportQuery GrossProfitQuery(GrossProfitBy by, const ReportFilter& f)
{
    ReportQuery out;
    QStringList keys; // expressions of each arm, in the order of GrossProfitKeyColumns
    switch (by) {
    case GrossProfitBy::Bill:
        // '%KIND%' is replaced in each arm with that kind's caption, so one grouping can hold both
        // kinds of bill.
        keys << QStringLiteral("a.BillCode") << QStringLiteral("'%KIND%'") << QStringLiteral("substr(a.dDate,1,10)")
             << QStringLiteral("a.TheUnit");
        break;
    case GrossProfitBy::Product:
        keys << QStringLiteral("b.SpCode") << QStringLiteral("b.SpName") << QStringLiteral("b.SpKg");
        break;
    case GrossProfitBy::Customer:
        keys << QStringLiteral("a.UnitCode") << QStringLiteral("a.TheUnit");
        break;
    case GrossProfitBy::Day:
        keys << QStringLiteral("substr(a.dDate,1,10)");
        break;
    case GrossProfitBy::Month:
        keys << QStringLiteral("substr(a.dDate,1,7)");
        break;
    }
    const QStringList names = GrossProfitKeyColumns(by);
    QStringList where{QStringLiteral("a.IsSH=1")};
    // The from date is inclusive. The end binds the following day with '<', so every row of the
    // last day counts even when dDate carries more than the day.
    if (f.from.isValid()) {
        where << QStringLiteral("a.dDate >= :from");
        out.binds.insert(QStringLiteral(":from"), dateText(f.from));
    }
    if (f.to.isValid()) {
        where << QStringLiteral("a.dDate < :dayAfterTo");
        out.binds.insert(QStringLiteral(":dayAfterTo"), dateText(f.to.addDays(1)));
    }
    if (!f.unitCode.trimmed().isEmpty()) {
        where << QStringLiteral("a.UnitCode = :unit");
        out.binds.insert(QStringLiteral(":unit"), f.unitCode.trimmed());
    }
    if (!f.spCode.trimmed().isEmpty()) {
        where << QStringLiteral("b.SpCode = :spCode");
        out.binds.insert(QStringLiteral(":spCode"), f.spCode.trimmed());
    }

    // Shipments count, returns count against; the cost is the negated value
    // of the line's ledger rows (goods out: a negative value).
    QStringList arms;
    for (const BillKindId id : {btSXCH, btSXTH}) {
        const BillKind& k = BillKindOf(id);
        // The outbound kind counts +1 and the other −1. Example: a returned line of 2 units for 10
        // adds n −20000 and a −100000.
        const int sign = k.stockSign < 0 ? 1 : -1;
        QStringList select;
        for (int i = 0; i < keys.size(); ++i)
            select << QString(keys[i]).replace(QStringLiteral("%KIND%"), kindText(k.businessText))
                    + QStringLiteral(" AS k%1").arg(i);
        select << QStringLiteral("%1*%2 AS n").arg(sign).arg(tt(QStringLiteral("b.SpQty")));
        select << QStringLiteral("%1*%2 AS a").arg(sign).arg(tt(QStringLiteral("b.SpMoney")));
        // Sums the line's cost rows matched by BillCode, the kind's table name and SH, then
        // negates them. A shipment ledger amount of −60 gives c +600000, and a return's +60 gives
        // −600000.
        select << QStringLiteral("-(SELECT %1 FROM StockLedger x WHERE x.BillCode=b.BillCode AND x.BillKind='%2' "
                                 "AND x.SH=b.SH AND x.%3) AS c")
                      .arg(QStringLiteral("COALESCE(SUM(%1),0)").arg(tt(QStringLiteral("x.Amount"))), q(k.table),
                          costRows());
        arms << QStringLiteral("SELECT %1 FROM %2 a JOIN %3 b ON b.BillCode=a.BillCode WHERE %4")
                    .arg(select.join(QStringLiteral(", ")), q(k.table), q(k.lineTable),
                        where.join(QStringLiteral(" AND ")));
    }
    QStringList outer, group;
    for (int i = 0; i < names.size(); ++i) {
        outer << QStringLiteral("k%1 AS %2").arg(i).arg(names[i]);
        group << QStringLiteral("k%1").arg(i);
    }
    // Example: a 1000000 and c 600000 give a profit of 40 and a margin of 40.00. The margin is
    // NULL when the sales sum is zero, so there is no division by zero.
    outer << QStringLiteral("SUM(n)/10000.0 AS 数量") << QStringLiteral("SUM(a)/10000.0 AS 销售金额")
          << QStringLiteral("SUM(c)/10000.0 AS 销售成本") << QStringLiteral("(SUM(a)-SUM(c))/10000.0 AS 毛利")
          << QStringLiteral("CASE WHEN SUM(a)<>0 THEN ROUND(100.0*(SUM(a)-SUM(c))/SUM(a),2) END AS 毛利率");
    // The same k list is used for both GROUP BY and ORDER BY.
    out.sql = QStringLiteral("SELECT %1 FROM (%2) t GROUP BY %3 ORDER BY %3")
                  .arg(outer.join(QStringLiteral(", ")), arms.join(QStringLiteral(" UNION ALL ")),
                      group.join(QStringLiteral(", ")));
    return out;
}

// The per-product quantity q and value v come from one of two sources. With a date, they are the
// sums of ledger rows before the following day. Without one, they are SpCount and the ValueAfter
// of the product's latest ledger row (highest Seq). Products whose q and v are both zero are
// dropped, and byClass folds the rest into classes.
ReportQuery StockValueQuery(const QDate& asOf, bool byClass, const QString& productClass)
{
    ReportQuery out;
    QString stock;
    if (asOf.isValid()) {
        // Rows of bills dated up to the day; opening rows carry no date and
        // so come before every day. Grouped by +SpCode: grouping along the
        // product index would fetch every row from the table at random,
        // several times slower than one pass over it.
        stock = QStringLiteral("SELECT SpCode, SUM(%1) AS q, SUM(%2) AS v FROM StockLedger WHERE dDate < :dayAfter "
                               "GROUP BY +SpCode")
                    .arg(tt(QStringLiteral("Qty")), tt(QStringLiteral("Amount")));
        out.binds.insert(QStringLiteral(":dayAfter"), dateText(asOf.addDays(1)));
    } else {
        // The LEFT JOIN keeps products that have no ledger rows, and tt turns their missing value
        // into 0.
        stock = QStringLiteral("SELECT p.SpCode, %1 AS q, %2 AS v FROM ZlSpInfo p LEFT JOIN StockLedger l "
                               "ON l.Seq=(SELECT MAX(Seq) FROM StockLedger WHERE SpCode=p.SpCode)")
                    .arg(tt(QStringLiteral("p.SpCount")), tt(QStringLiteral("l.ValueAfter")));
    }
    QString where = QStringLiteral("(s.q<>0 OR s.v<>0)");
    if (!productClass.trimmed().isEmpty()) {
        where += QStringLiteral(" AND p.SpClass = :cls");
        out.binds.insert(QStringLiteral(":cls"), productClass.trimmed());
    }
    if (byClass) {
        // COALESCE puts a NULL class into the same group as ''. ORDER BY 1 sorts by class.
        out.sql = QStringLiteral("SELECT COALESCE(p.SpClass,'') AS 所属类别, COUNT(*) AS 商品种数, SUM(s.q)/10000.0 AS "
                                 "库存数量, SUM(s.v)/10000.0 AS 库存金额 FROM ZlSpInfo p JOIN (%1) s ON "
                                 "s.SpCode=p.SpCode WHERE %2 GROUP BY COALESCE(p.SpClass,'') ORDER BY 1")
                      .arg(stock, where);
    } else {
        // Both q and v are in ten-thousandths, so their ratio is already the unit cost. Example: v
        // 600000 and q 20000 give 30. A product with zero or negative quantity has no average.
        out.sql = QStringLiteral("SELECT p.SpCode AS 商品编码, p.SpName AS 商品名称, p.SpKg AS 规格型号, p.SpClass AS "
                                 "所属类别, p.SpDw AS 计量单位, s.q/10000.0 AS 库存数量, CASE WHEN s.q>0 THEN "
                                 "ROUND(1.0*s.v/s.q,4) END AS 平均成本, s.v/10000.0 AS 库存金额 FROM ZlSpInfo p "
                                 "JOIN (%1) s ON s.SpCode=p.SpCode WHERE %2 ORDER BY p.SpCode")
                      .arg(stock, where);
    }
    return out;
}

QStringList StockValueGroupings()
{
    return {QStringLiteral("按商品"), QStringLiteral("按类别")};
}

// An invalid date means current stock, the same as StockValueQuery's undated branch.
QString StockValueDayText(const QDate& asOf)
{
    return asOf.isValid() ? QStringLiteral("截止 ") + dateText(asOf) : QStringLiteral("当前库存");
}

ReportQuery StockCardQuery(const QString& spCode, const QDate& from, const QDate& to)
{
    ReportQuery out;
    out.binds.insert(QStringLiteral(":sp"), spCode.trimmed());
    out.binds.insert(QStringLiteral(":from"), dateText(from));
    out.binds.insert(QStringLiteral(":dayAfterTo"), dateText(to.addDays(1)));
    // RowType values that are not listed, such as opening rows, fall to ELSE. Adjust and
    // UnpostAdjust share one caption.
    const QString note = QStringLiteral(
        "CASE RowType WHEN %1 THEN '审核' WHEN %2 THEN '成本尾差调整' WHEN %3 THEN '负库存归零' WHEN %4 THEN "
        "'去审冲销' WHEN %5 THEN '成本尾差调整' ELSE '期初库存' END")
                             .arg(int(LedgerRow::Line))
                             .arg(int(LedgerRow::Adjust))
                             .arg(int(LedgerRow::Clamp))
                             .arg(int(LedgerRow::Reversal))
                             .arg(int(LedgerRow::UnpostAdjust));
    // Running figures over every row up to the period's end, in business
    // date order (posting order within a day), so the rows before the period
    // make the opening.
    const QString rows
        = QStringLiteral("SELECT dDate, Seq, BillKind, BillCode, RowType, Qty, Cost, Amount, "
                         "SUM(%1) OVER (ORDER BY dDate, Seq) AS rq, SUM(%2) OVER (ORDER BY dDate, Seq) AS rv "
                         "FROM StockLedger WHERE SpCode = :sp AND dDate < :dayAfterTo")
              .arg(tt(QStringLiteral("Qty")), tt(QStringLiteral("Amount")));
    // Three parts, sorted by o: the opening (o 0, sums before from), the period rows (o 1, by
    // dDate then Seq) and the closing (o 2, sums before the day after to). The running sums in
    // rows cover every row before the end, and the date filter applies afterwards, so earlier rows
    // carry in. Example: an opening of 10 units followed by +5 shows a balance of 15. Qty goes to
    // the in column or the out column by its sign.
    out.sql = QStringLiteral(
        "SELECT 日期, 摘要, 单据类型, 单据编号, 入库数量, 出库数量, 单位成本, 发生金额, 结存数量, 结存金额 FROM ("
        "SELECT 0 AS o, '' AS d, 0 AS s, '' AS 日期, '期初' AS 摘要, '' AS 单据类型, '' AS 单据编号, NULL AS 入库数量, "
        "NULL AS 出库数量, NULL AS 单位成本, NULL AS 发生金额, COALESCE(SUM(%1),0)/10000.0 AS 结存数量, "
        "COALESCE(SUM(%2),0)/10000.0 AS 结存金额 FROM StockLedger WHERE SpCode = :sp AND dDate < :from "
        "UNION ALL SELECT 1, dDate, Seq, dDate, %3, %4, BillCode, CASE WHEN Qty>0 THEN Qty END, "
        "CASE WHEN Qty<0 THEN -Qty END, Cost, Amount, rq/10000.0, rv/10000.0 FROM (%5) r WHERE dDate >= :from "
        "UNION ALL SELECT 2, '', 0, '', '期末', '', '', NULL, NULL, NULL, NULL, COALESCE(SUM(%1),0)/10000.0, "
        "COALESCE(SUM(%2),0)/10000.0 FROM StockLedger WHERE SpCode = :sp AND dDate < :dayAfterTo"
        ") c ORDER BY o, d, s")
                  .arg(tt(QStringLiteral("Qty")), tt(QStringLiteral("Amount")), note,
                      kindTextCase(QStringLiteral("BillKind")), rows);
    return out;
}

HomeFigures ReadHomeFigures(const QSqlDatabase& db, const QDate& today)
{
    // For any day of a month, :month and :nextMonth bind that month's first day and the next
    // month's first day, and :today and :tomorrow bind the day itself and the day after.
    const QDate monthStart(today.year(), today.month(), 1);
    const sql::Binds days{{QStringLiteral(":month"), dateText(monthStart)}, {QStringLiteral(":today"), dateText(today)},
        {QStringLiteral(":tomorrow"), dateText(today.addDays(1))},
        {QStringLiteral(":nextMonth"), dateText(monthStart.addMonths(1))}};
    // Every column is already an integer sum in ten-thousandths, so it is read with fromRaw, which
    // throws MoneyRangeError if a total exceeds kMaxRaw.
    const auto raw = [](const QVariant& v) { return Money::fromRaw(v.toLongLong()); };
    HomeFigures h;
    // Shipments less returns: each header table read over its date index.
    QSqlQuery r = sql::run(db,
        QStringLiteral(
            "SELECT (SELECT COALESCE(SUM(%1),0) FROM SXCH WHERE IsSH=1 AND dDate >= :today AND dDate < :tomorrow) "
            "- (SELECT COALESCE(SUM(%1),0) FROM SXTH WHERE IsSH=1 AND dDate >= :today AND dDate < :tomorrow), "
            "(SELECT COALESCE(SUM(%1),0) FROM SXCH WHERE IsSH=1 AND dDate >= :month AND dDate < :nextMonth) "
            "- (SELECT COALESCE(SUM(%1),0) FROM SXTH WHERE IsSH=1 AND dDate >= :month AND dDate < :nextMonth), "
            "(SELECT COALESCE(SUM(%2),0) FROM StockLedger WHERE BillKind IN ('SXCH','SXTH') AND dDate >= :month "
            "AND dDate < :nextMonth AND %3), "
            "(SELECT COALESCE(SUM(%4),0) FROM ZlCustom), (SELECT COALESCE(SUM(%5),0) FROM ZlCustom), "
            "(SELECT COALESCE(SUM(%6),0) FROM ZlSpInfo p), "
            "(SELECT COUNT(*) FROM ZlSpInfo WHERE SpLow IS NOT NULL AND SpCount < SpLow)")
            .arg(tt(QStringLiteral("BillMoney")), tt(QStringLiteral("Amount")), costRows(),
                tt(QStringLiteral("YsMoney")), tt(QStringLiteral("YfMoney")),
                tt(QStringLiteral("(SELECT ValueAfter FROM StockLedger l WHERE l.SpCode=p.SpCode ORDER BY Seq DESC "
                                  "LIMIT 1)"))),
        days);
    // Without a result row, h is returned as default-constructed.
    if (!r.next())
        return h;
    h.todaySales = raw(r.value(0));
    h.monthSales = raw(r.value(1));
    // Goods out carry negative values: the month's cost of sales is their negation.
    h.monthProfit = h.monthSales + raw(r.value(2));
    h.receivable = raw(r.value(3));
    h.payable = raw(r.value(4));
    // The sum of each product's latest ValueAfter. Products with no ledger rows add 0 through tt's
    // COALESCE.
    h.stockValue = raw(r.value(5));
    // Counts products that have a low limit set and whose SpCount is below it.
    h.belowLow = r.value(6).toInt();
    return h;
}

// Uses the connection held by dm(), and throws LxError when no data module exists or it is not
// connected.
HomeFigures ReadHomeFigures(const QDate& today)
{
    if (!dm() || !dm()->isConnected())
        throw LxError(QStringLiteral("没有打开账套。"));
    return ReadHomeFigures(dm()->db(), today);
}
