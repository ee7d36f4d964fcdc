/*
 * Builds the SQL for sales summaries grouped by day, month, year or customer, and the date periods
 * offered by the month and year quick-pick lists. SalesSummaryColumns names the key and total
 * columns for each kind, and SalesSummaryQuery uses those names as aliases. The query joins the
 * bill header table to its line table, filters by the ReportFilter and groups by the key
 * expressions; the number of keys and of key names match for every kind. The preset functions turn
 * a chosen item into a DatePeriod, or nothing for an unknown item.
 */
#include "SalesSummaries.h"

#include "bills/BillKinds.h"
#include "common/Common.h"

namespace {

QString dateText(const QDate& d)
{
    return d.toString(QLatin1String(kShortDateFormat));
}

// Exact sum of a REAL column in ten-thousandths, negated for returns.
QString exactSum(const QString& column, bool negate)
{
    // Each value is rounded to an integer count of ten-thousandths before summing. So 0.1 + 0.2
    // sums as 1000 + 2000 = 3000 and divides back to exactly 0.3. The "0-" prefix negates the
    // whole quotient for returns.
    return (negate ? QStringLiteral("0-") : QString())
        + QStringLiteral("SUM(CAST(ROUND(%1*10000) AS BIGINT))/10000.0").arg(column);
}

} // namespace

// Customer falls out of the switch to the final return, which carries two key columns, code and
// name; every other kind has one.
SummaryColumns SalesSummaryColumns(SummaryKind kind)
{
    switch (kind) {
    case SummaryKind::Day:
        return {{QStringLiteral("日期")}, QStringLiteral("总销售数量"), QStringLiteral("总销售金额")};
    case SummaryKind::Month:
        return {{QStringLiteral("月份")}, QStringLiteral("总销售数量"), QStringLiteral("总销售金额")};
    case SummaryKind::Year:
        return {{QStringLiteral("年份")}, QStringLiteral("总销售数量"), QStringLiteral("总销售金额")};
    case SummaryKind::Customer:
        break;
    }
    return {
        {QStringLiteral("客户简码"), QStringLiteral("客户名称")}, QStringLiteral("销售量"), QStringLiteral("销售额")};
}

ReportQuery SalesSummaryQuery(SummaryKind kind, bool returns, const ReportFilter& f)
{
    // `returns` picks the other bill kind, whose tables and man column then feed the query.
    const BillKind& bill = BillKindOf(returns ? btSXTH : btSXCH);
    const SummaryColumns cols = SalesSummaryColumns(kind);

    // The key expressions; substr keeps a stored time of day out of the key.
    QStringList keys;
    switch (kind) {
    case SummaryKind::Day:
        keys << QStringLiteral("substr(a.dDate,1,10)");
        break;
    case SummaryKind::Month:
        keys << QStringLiteral("substr(a.dDate,1,7)");
        break;
    case SummaryKind::Year:
        keys << QStringLiteral("substr(a.dDate,1,4)");
        break;
    case SummaryKind::Customer:
        keys << QStringLiteral("a.UnitCode") << QStringLiteral("a.TheUnit");
        break;
    }
    QStringList select;
    for (int i = 0; i < keys.size(); ++i)
        select << keys[i] + QStringLiteral(" AS ") + cols.keys[i];
    select << exactSum(QStringLiteral("b.SpQty"), returns) + QStringLiteral(" AS ") + cols.quantity;
    select << exactSum(QStringLiteral("b.SpMoney"), returns) + QStringLiteral(" AS ") + cols.amount;

    // The date range comes first and compares the bare column, so the
    // header's date index drives the join.
    ReportQuery q;
    QStringList where;
    if (f.from.isValid()) {
        where << QStringLiteral("a.dDate >= :from");
        q.binds.insert(QStringLiteral(":from"), dateText(f.from));
    }
    // The upper bound is the day after `to` with a strict less-than, so rows on the last day count
    // even when a time of day is stored. A `to` on the 31st admits everything before the 1st of
    // the next month.
    if (f.to.isValid()) {
        where << QStringLiteral("a.dDate < :dayAfterTo");
        q.binds.insert(QStringLiteral(":dayAfterTo"), dateText(f.to.addDays(1)));
    }
    // Blank filters add no condition. Others must match exactly after trimming, so a partial code
    // or name finds nothing.
    auto add = [&](const QString& text, const QString& column, const QString& name) {
        if (text.trimmed().isEmpty())
            return;
        where << column + QStringLiteral(" = ") + name;
        q.binds.insert(name, text.trimmed());
    };
    add(f.unitCode, QStringLiteral("a.UnitCode"), QStringLiteral(":unit"));
    add(f.man, QStringLiteral("a.") + QLatin1String(bill.manColumn), QStringLiteral(":man"));
    add(f.spCode, QStringLiteral("b.SpCode"), QStringLiteral(":spCode"));
    add(f.spName, QStringLiteral("b.SpName"), QStringLiteral(":spName"));
    add(f.spKg, QStringLiteral("b.SpKg"), QStringLiteral(":spKg"));
    // over is optional: unset adds no condition, and set compares with 1 or 0.
    if (f.over) {
        where << QStringLiteral("a.IsOver = :over");
        q.binds.insert(QStringLiteral(":over"), *f.over ? 1 : 0);
    }
    if (f.posted != PostedFilter::All) {
        where << QStringLiteral("a.IsSH = :posted");
        q.binds.insert(QStringLiteral(":posted"), f.posted == PostedFilter::Posted ? 1 : 0);
    }

    q.sql = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
        + QLatin1String(bill.table) + QStringLiteral(" a JOIN ") + QLatin1String(bill.lineTable)
        + QStringLiteral(" b ON b.BillCode = a.BillCode");
    if (!where.isEmpty())
        q.sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    // Customer groups by both code and name, so one code stored with two spellings of its name
    // gives two rows.
    q.sql += QStringLiteral(" GROUP BY ") + keys.join(QStringLiteral(", "));
    return q;
}

// The last day is the first of the next month less one day, so February ends on the 28th or the
// 29th as the year has it.
DatePeriod MonthOf(const QDate& day)
{
    const QDate first(day.year(), day.month(), 1);
    return {first, first.addMonths(1).addDays(-1)};
}

DatePeriod YearOf(const QDate& day)
{
    return {QDate(day.year(), 1, 1), QDate(day.year(), 12, 31)};
}

QStringList MonthPresetItems()
{
    return {QStringLiteral("本月"), QStringLiteral("上月"), QStringLiteral("下月"), QStringLiteral("近2月"),
        QStringLiteral("近6月"), QStringLiteral("今年"), QStringLiteral("上半年"), QStringLiteral("下半年")};
}

// 上月 and 下月 step from the month of currentTo, not today, so choosing them again moves one month
// further each time. 近2月 and 近6月 both end with this month and start one and five months earlier.
std::optional<DatePeriod> MonthPreset(const QString& item, const QDate& today, const QDate& currentTo)
{
    const DatePeriod month = MonthOf(today);
    const int year = today.year();
    // QDate::addMonths crosses year ends by itself.
    if (item == QStringLiteral("本月"))
        return month;
    if (item == QStringLiteral("上月"))
        return MonthOf(MonthOf(currentTo).from.addMonths(-1));
    if (item == QStringLiteral("下月"))
        return MonthOf(MonthOf(currentTo).from.addMonths(1));
    if (item == QStringLiteral("近2月"))
        return DatePeriod{month.from.addMonths(-1), month.to};
    if (item == QStringLiteral("近6月"))
        return DatePeriod{month.from.addMonths(-5), month.to};
    if (item == QStringLiteral("今年"))
        return YearOf(today);
    if (item == QStringLiteral("上半年"))
        return DatePeriod{QDate(year, 1, 1), QDate(year, 6, 30)};
    if (item == QStringLiteral("下半年"))
        return DatePeriod{QDate(year, 7, 1), QDate(year, 12, 31)};
    return std::nullopt;
}

QStringList YearPresetItems()
{
    QStringList items = {QStringLiteral("今年"), QStringLiteral("去年")};
    for (int n = 2; n <= 10; ++n)
        items << QStringLiteral("近%1年").arg(n);
    return items;
}

// 近N年 covers N whole calendar years ending with this one: 近3年 runs from 1 January two years back
// to 31 December this year.
std::optional<DatePeriod> YearPreset(const QString& item, const QDate& today)
{
    const int year = today.year();
    if (item == QStringLiteral("今年"))
        return YearOf(today);
    if (item == QStringLiteral("去年"))
        return DatePeriod{QDate(year - 1, 1, 1), QDate(year - 1, 12, 31)};
    for (int n = 2; n <= 10; ++n)
        if (item == QStringLiteral("近%1年").arg(n))
            return DatePeriod{QDate(year - (n - 1), 1, 1), QDate(year, 12, 31)};
    return std::nullopt;
}
