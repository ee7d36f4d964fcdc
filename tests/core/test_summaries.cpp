/*
 * Checks the sales summary queries and the period presets against a SQLite test database. Each
 * `figures` row gets a fresh `TestEnv`, which is filled by `insertSales`. The row then builds a
 * `SalesSummaryQuery` from its kind, returns flag and `ReportFilter`, runs it through `rows` and
 * compares the sorted text rows. `usesDateIndex` reads SQLite's query plan instead of data. The
 * preset tests call `MonthPreset` and `YearPreset` with fixed "today" dates so that year ends,
 * leap Februaries and half years land on known dates.
 */
#include "TestEnv.h"
#include "db/Tdm.h"
#include "reports/SalesSummaries.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

// Registering `ReportFilter` with the meta-type system lets `QTest::addColumn<ReportFilter>` and
// `QFETCH` carry it through the data table.
Q_DECLARE_METATYPE(ReportFilter)

namespace {

// Shipments and returns of a few days around March 2026. Bill 2 is a draft,
// bill 4 is settled in full, bill 5 lies on the last day of March and bill 6
// just after it.
void insertSales(const TestEnv& env)
{
    const QString head = QStringLiteral("INSERT INTO %1(BillCode,dDate,SXMan,UnitCode,TheUnit,BillMoney,IsSH,IsOver) "
                                        "VALUES(?,?,?,?,?,?,?,?)");
    const QString line = QStringLiteral("INSERT INTO %1(BillCode,SH,SpCode,SpName,SpKg,SpQty,SpPrice,SpMoney) "
                                        "VALUES(?,?,?,?,?,?,?,?)");
    // Each bill becomes one header row plus exactly one detail line (SH = 1), so a bill's qty and
    // money are also its line's qty and money.
    struct Bill {
        const char* table;
        const char* code;
        const char* date;
        const char* man;
        const char* unit;
        int posted;
        int over;
        const char* sp;
        double qty;
        double money;
    };
    const Bill bills[] = {
        {"SXCH", "SX.20260310-00001", "2026-03-10", "刘芳", "KH001", 1, 0, "P01", 3, 30.00},
        {"SXCH", "SX.20260310-00002", "2026-03-10", "王伟", "KH002", 0, 0, "P02", 2, 25.00},
        {"SXCH", "SX.20260228-00001", "2026-02-28", "刘芳", "KH001", 1, 0, "P01", 1, 10.00},
        {"SXCH", "SX.20260315-00001", "2026-03-15", "刘芳", "KH001", 1, 1, "P02", 4, 0.05},
        {"SXCH", "SX.20260331-00001", "2026-03-31", "刘芳", "KH002", 1, 0, "P01", 1, 12.3456},
        {"SXCH", "SX.20260401-00001", "2026-04-01", "刘芳", "KH001", 1, 0, "P01", 9, 90.00},
        {"SXCH", "SX.20251231-00001", "2025-12-31", "刘芳", "KH001", 1, 0, "P01", 2, 20.00},
        {"SXTH", "ST.20260310-00001", "2026-03-10", "刘芳", "KH001", 1, 0, "P01", 1, 10.00},
    };
    for (const Bill& b : bills) {
        const QString t = QLatin1String(b.table);
        env.exec(head.arg(t),
            {b.code, b.date, QString::fromUtf8(b.man), b.unit, QStringLiteral("客户") + QLatin1String(b.unit), b.money,
                b.posted, b.over});
        // Detail rows go to the table named after the header's with "_2" appended. The unit price
        // is derived as money / qty, e.g. 0.05 / 4 = 0.0125 for bill 4.
        env.exec(line.arg(t + QStringLiteral("_2")),
            {b.code, 1, b.sp, QStringLiteral("商品") + QLatin1String(b.sp),
                QStringLiteral("规格") + QLatin1String(b.sp), b.qty, b.money / b.qty, b.money});
    }
}

// The rows as "key|qty|amount" sorted by key.
QStringList rows(const ReportQuery& rq)
{
    QSqlQuery q(dm()->db());
    if (!q.prepare(rq.sql))
        qFatal("%s", qPrintable(q.lastError().text()));
    // Binds are matched by key, so the query's placeholders must carry the same names as the map.
    for (auto it = rq.binds.cbegin(); it != rq.binds.cend(); ++it)
        q.bindValue(it.key(), it.value());
    // Any prepare or exec failure aborts the whole test run through `qFatal` rather than failing
    // one row.
    if (!q.exec())
        qFatal("%s", qPrintable(q.lastError().text()));
    QStringList out;
    const int n = q.record().count();
    while (q.next()) {
        QStringList parts;
        for (int i = 0; i < n; ++i)
            parts << q.value(i).toString();
        out << parts.join(QLatin1Char('|'));
    }
    out.sort();
    return out;
}

// Returns a filter spanning March 1 to 31 of 2026 inclusive, with only the posted state set.
ReportFilter march(PostedFilter posted = PostedFilter::All)
{
    ReportFilter f;
    f.from = QDate(2026, 3, 1);
    f.to = QDate(2026, 3, 31);
    f.posted = posted;
    return f;
}

} // namespace

class TestSummaries : public QObject {
    Q_OBJECT
private slots:
    void figures_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("returns");
        QTest::addColumn<ReportFilter>("filter");
        QTest::addColumn<QStringList>("expected");

        // The 03-10 row adds bill 1 and bill 2: qty 3 + 2 = 5 and money 30 + 25 = 55. The 02-28
        // and 04-01 bills fall outside the period.
        const auto day = int(SummaryKind::Day);
        // Two shipments of one day add up; drafts count without the posted
        // filter; the period's last day is in, the day after it out.
        QTest::newRow("day") << day << false << march()
                             << QStringList{"2026-03-10|5|55", "2026-03-15|4|0.05", "2026-03-31|1|12.3456"};
        // The only return in March (qty 1, money 10) comes back with its sign flipped.
        QTest::newRow("day returns negated") << day << true << march() << QStringList{"2026-03-10|-1|-10"};
        // Dropping draft bill 2 leaves 03-10 with bill 1 alone: 3|30.
        QTest::newRow("day posted only") << day << false << march(PostedFilter::Posted)
                                         << QStringList{"2026-03-10|3|30", "2026-03-15|4|0.05", "2026-03-31|1|12.3456"};
        QTest::newRow("day drafts only") << day << false << march(PostedFilter::Drafts)
                                         << QStringList{"2026-03-10|2|25"};

        ReportFilter settled = march();
        settled.over = true;
        // Only bill 4 has IsOver = 1, so the settled filter keeps just its 4|0.05.
        QTest::newRow("settled") << day << false << settled << QStringList{"2026-03-15|4|0.05"};
        ReportFilter open = march();
        open.over = false;
        QTest::newRow("not settled") << day << false << open << QStringList{"2026-03-10|5|55", "2026-03-31|1|12.3456"};
        ReportFilter narrow = march();
        narrow.unitCode = QStringLiteral("KH001");
        narrow.man = QStringLiteral("刘芳");
        narrow.spCode = QStringLiteral("P01");
        narrow.spName = QStringLiteral("商品P01");
        narrow.spKg = QStringLiteral("规格P01");
        // KH001, 刘芳 and P01 together match bills 1, 3, 6 and 7. Only bill 1 lies in March.
        QTest::newRow("unit, handler, product") << day << false << narrow << QStringList{"2026-03-10|3|30"};
        ReportFilter quoted = march();
        quoted.man = QStringLiteral("O'Brien");
        // The name with an apostrophe must still run without error, since `rows` would abort
        // otherwise. It matches nothing.
        QTest::newRow("a quote is a value") << day << false << quoted << QStringList{};

        ReportFilter all;
        all.from = QDate(2025, 1, 1);
        all.to = QDate(2026, 12, 31);
        all.posted = PostedFilter::All;
        // From 2025 to 2026, March sums 3 + 2 + 4 + 1 = 10 and 30 + 25 + 0.05 + 12.3456 = 67.3956.
        QTest::newRow("months") << int(SummaryKind::Month) << false << all
                                << QStringList{"2025-12|2|20", "2026-02|1|10", "2026-03|10|67.3956", "2026-04|9|90"};
        // 2026 adds February, March and April: 1 + 10 + 9 = 20 and 10 + 67.3956 + 90 = 167.3956.
        QTest::newRow("years") << int(SummaryKind::Year) << false << all
                               << QStringList{"2025|2|20", "2026|20|167.3956"};
        // Customer rows carry the code, then the unit name, then the sums. For example, KH001 gets
        // bills 1 and 4: 3 + 4 = 7 and 30 + 0.05 = 30.05.
        QTest::newRow("customers") << int(SummaryKind::Customer) << false << march()
                                   << QStringList{"KH001|客户KH001|7|30.05", "KH002|客户KH002|3|37.3456"};
        QTest::newRow("customer returns")
            << int(SummaryKind::Customer) << true << march() << QStringList{"KH001|客户KH001|-1|-10"};
    }
    void figures()
    {
        QFETCH(int, kind);
        QFETCH(bool, returns);
        QFETCH(ReportFilter, filter);
        QFETCH(QStringList, expected);
        TestEnv env;
        insertSales(env);
        QCOMPARE(rows(SalesSummaryQuery(SummaryKind(kind), returns, filter)), expected);
    }

    // The period drives the query through the header's date index (a unit
    // or product filter may rather take its own index, which narrows more).
    void usesDateIndex()
    {
        // No sales are inserted, because only the plan is read, not any result rows.
        TestEnv env;
        // Walks every kind from 0 up to `SummaryKind::Customer`, which relies on those enum values
        // being consecutive.
        for (int kind = 0; kind <= int(SummaryKind::Customer); ++kind) {
            for (bool returns : {false, true}) {
                ReportFilter f = march(PostedFilter::Posted);
                f.over = false;
                const ReportQuery rq = SalesSummaryQuery(SummaryKind(kind), returns, f);
                QSqlQuery q(env.db());
                // Binds are still applied, since the plan statement carries the same placeholders
                // as the query.
                QVERIFY(q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + rq.sql));
                for (auto it = rq.binds.cbegin(); it != rq.binds.cend(); ++it)
                    q.bindValue(it.key(), it.value());
                QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
                QString plan;
                while (q.next())
                    plan += q.value(3).toString() + QLatin1Char('\n');
                const QString index = returns ? QStringLiteral("ixSXTHDate") : QStringLiteral("ixSXCHDate");
                QVERIFY2(plan.contains(index), qPrintable(plan));
            }
        }
    }

    void monthPresets_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("shownTo");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        // Presets that work from "today" ignore the shown end date, so this fixed date fills that
        // column.
        const QDate none(2026, 5, 31);
        // February 2024 is a leap month, so the month ends on the 29th.
        QTest::newRow("本月") << "本月" << QDate(2024, 2, 10) << none << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        // Two months counted back from January 2011 cross into December 2010.
        QTest::newRow("近2月 in January")
            << "近2月" << QDate(2011, 1, 15) << none << QDate(2010, 12, 1) << QDate(2011, 1, 31);
        // Six months include the current one: October 2010 through March 2011.
        QTest::newRow("近6月 in March") << "近6月" << QDate(2011, 3, 2) << none << QDate(2010, 10, 1)
                                        << QDate(2011, 3, 31);
        QTest::newRow("近6月 in August") << "近6月" << QDate(2011, 8, 20) << none << QDate(2011, 3, 1)
                                         << QDate(2011, 8, 31);
        // 上月 and 下月 step from the shown end date, not from today. A shown January 2026 therefore
        // gives December 2025.
        QTest::newRow("上月 from January shown")
            << "上月" << QDate(2026, 7, 1) << QDate(2026, 1, 31) << QDate(2025, 12, 1) << QDate(2025, 12, 31);
        QTest::newRow("下月 from December shown")
            << "下月" << QDate(2026, 7, 1) << QDate(2025, 12, 31) << QDate(2026, 1, 1) << QDate(2026, 1, 31);
        QTest::newRow("下月 into February")
            << "下月" << QDate(2026, 7, 1) << QDate(2024, 1, 31) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("今年") << "今年" << QDate(2026, 7, 1) << none << QDate(2026, 1, 1) << QDate(2026, 12, 31);
        // The half-year presets give the same half whatever half today falls in.
        QTest::newRow("上半年") << "上半年" << QDate(2026, 9, 1) << none << QDate(2026, 1, 1) << QDate(2026, 6, 30);
        QTest::newRow("下半年") << "下半年" << QDate(2026, 3, 1) << none << QDate(2026, 7, 1) << QDate(2026, 12, 31);
    }
    void monthPresets()
    {
        QFETCH(QString, item);
        QFETCH(QDate, today);
        QFETCH(QDate, shownTo);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        const auto p = MonthPreset(item, today, shownTo);
        QVERIFY(p);
        QCOMPARE(p->from, from);
        QCOMPARE(p->to, to);
    }

    void yearPresets_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::newRow("今年") << "今年" << QDate(2011, 1, 1) << QDate(2011, 12, 31);
        QTest::newRow("去年") << "去年" << QDate(2010, 1, 1) << QDate(2010, 12, 31);
        // 近N年 spans N whole years ending with the current one, e.g. 近2年 in 2011 runs from
        // 2010-01-01 to 2011-12-31.
        QTest::newRow("近2年") << "近2年" << QDate(2010, 1, 1) << QDate(2011, 12, 31);
        QTest::newRow("近6年") << "近6年" << QDate(2006, 1, 1) << QDate(2011, 12, 31);
        QTest::newRow("近10年") << "近10年" << QDate(2002, 1, 1) << QDate(2011, 12, 31);
    }
    void yearPresets()
    {
        QFETCH(QString, item);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        const auto p = YearPreset(item, QDate(2011, 6, 15));
        QVERIFY(p);
        QCOMPARE(p->from, from);
        QCOMPARE(p->to, to);
    }

    void presetLists()
    {
        const QDate today(2026, 6, 15);
        // Every listed item must resolve to a period, or the failure message names that item.
        for (const QString& item : MonthPresetItems())
            QVERIFY2(MonthPreset(item, today, today), qPrintable(item));
        for (const QString& item : YearPresetItems())
            QVERIFY2(YearPreset(item, today), qPrintable(item));
        QCOMPARE(YearPresetItems().size(), 11);
        // A label not among the presets yields no period.
        QVERIFY(!MonthPreset(QStringLiteral("近3月"), today, today));
    }
};

// Builds `main` on a `QCoreApplication`, because these tests open no windows.
QTEST_GUILESS_MAIN(TestSummaries)
#include "test_summaries.moc"
