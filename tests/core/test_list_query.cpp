/*
 * Tests the paged list query against SQLite tables filled by TestEnv. It checks that pages read,
 * dropped from the cache and read again keep one total order, set by the sort column and then the
 * key columns. It checks that typed search text never appears in the statement, and that a column
 * which is not a plain name throws LxError. It also checks that bill-list conditions filter by
 * date range, posting state and text, and that footer sums and measures come out exact. The two
 * helpers open a list and read it to its end, and print totals in full when a comparison fails.
 */
#include "TestEnv.h"
#include "bills/BillListFilter.h"
#include "common/LxError.h"
#include "db/ListQuery.h"
#include "masterdata/MasterLists.h"

#include <QtTest>

namespace {

// The codes a list gives, read to its end.
QStringList codesOf(ListQuery& list, const QString& column)
{
    // A failed open ends the whole test run through qFatal with the list's last error. Otherwise
    // readAll makes rowsRead cover every row before the loop.
    if (!list.open())
        qFatal("open: %s", qPrintable(list.lastError()));
    list.readAll();
    QStringList codes;
    // The column's position is looked up once, and each row's code is read at that index.
    const int c = list.fieldIndex(column);
    for (int r = 0; r < list.rowsRead(); ++r)
        codes << list.row(r)->value(c).toString();
    return codes;
}

// Totals with every digit a double holds, for a failure's message.
QByteArray exact(const QVariantList& values)
{
    QStringList out;
    for (const QVariant& v : values)
        out << QString::number(v.toDouble(), 'g', 17);
    return out.join(QLatin1Char(' ')).toUtf8();
}

} // namespace

class TestListQuery : public QObject {
    Q_OBJECT
private slots:
    // Gives four data rows: the text column and the real column, each sorted up and down, named
    // such as "SpName up". The direction travels as an int.
    void sortedPagesFollowOneTotalOrder_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("direction");
        for (const char* col : {"SpName", "SpQty"})
            for (Qt::SortOrder o : {Qt::AscendingOrder, Qt::DescendingOrder})
                QTest::addRow("%s %s", col, o == Qt::AscendingOrder ? "up" : "down")
                    << QString::fromLatin1(col) << int(o);
    }
    void sortedPagesFollowOneTotalOrder()
    {
        // Lines of bills: bill number and line number tell them apart. The
        // sort values repeat across every page boundary, hold Nulls, and
        // differ only in letter case, so every page starts inside a run of
        // ties that only the two keys order. More pages than the list keeps.
        QFETCH(QString, column);
        QFETCH(int, direction);
        // Four pages more than the cache holds, plus a short final page of 37 rows, so reading to
        // the end must drop early pages.
        constexpr int kRows = (ListQuery::kCachedPages + 4) * ListQuery::kPageRows + 37;
        TestEnv env;
        env.exec(QStringLiteral("CREATE TABLE Lines (BillCode TEXT COLLATE NOCASE, SH INTEGER,"
                                " SpName TEXT COLLATE NOCASE, SpQty REAL)"));
        // BillCode is printf of (i × 7919) mod 4001, so codes repeat and are out of insert order;
        // for example, i = 2 gives B03835, SH 2, SpName 'a2', SpQty 2. SpName is Null on every
        // 13th row and otherwise only four values under NOCASE; SpQty is Null on every 11th row.
        env.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                "INSERT INTO Lines SELECT printf('B%05d', (i * 7919) % 4001), i % 3,"
                                " CASE WHEN i % 13 = 0 THEN NULL"
                                " ELSE (CASE i % 2 WHEN 0 THEN 'a' ELSE 'A' END) || (i % 4) END,"
                                " CASE WHEN i % 11 = 0 THEN NULL ELSE i % 5 END FROM n")
                     .arg(kRows));
        const QString dir = direction == Qt::AscendingOrder ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
        QStringList expected;
        {
            QSqlQuery q(env.db());
            // SQLite itself gives the expected order: the sort column, with Nulls first going up
            // and last going down, then both keys in the same direction.
            QVERIFY(q.exec(QStringLiteral("SELECT BillCode, SH FROM Lines ORDER BY %1%2 NULLS %3, BillCode%2, SH%2")
                               .arg(column, dir, direction == Qt::AscendingOrder ? "FIRST" : "LAST")));
            while (q.next())
                expected << q.value(0).toString() + QLatin1Char('.') + q.value(1).toString();
        }
        QCOMPARE(expected.size(), kRows);

        ListQuery list;
        list.setBase(QStringLiteral("SELECT BillCode, SpName, SH, SpQty FROM Lines"));
        // The two keys break the ties that the sort column leaves, so one order exists for every
        // row.
        list.setKeyColumns({QStringLiteral("BillCode"), QStringLiteral("SH")});
        list.setOrder(column, Qt::SortOrder(direction));
        // Columns 0 and 2 are BillCode and SH, as listed in the base SELECT. A row the list cannot
        // give becomes an empty string and so fails the comparison.
        const auto at = [&list](int r) {
            const ListQuery::Row* row = list.row(r);
            return row ? row->value(0).toString() + QLatin1Char('.') + row->value(2).toString() : QString();
        };
        QVERIFY(list.open());
        // Opening reads exactly one page.
        QCOMPARE(list.rowsRead(), ListQuery::kPageRows);
        // The first pages one by one, then a read lost on the way (another
        // window's restore), then one pass to the end.
        QVERIFY(list.readMore(5));
        // ReleaseAllReads is static and so also drops this list's read. The following readMore and
        // readAll must still continue without gaps or repeats, which the row-by-row check proves.
        ListQuery::ReleaseAllReads();
        QVERIFY(list.readMore(2));
        QVERIFY(list.readAll());
        QCOMPARE(list.rowsRead(), kRows);
        QVERIFY(!list.hasMore() && !list.incomplete());
        // Even with every row read, the held rows stay within the cache, so rowsRead counts rows
        // seen, not rows kept.
        QVERIFY(list.cachedRowCount() <= ListQuery::kCachedPages * ListQuery::kPageRows);

        // Every row where the order puts it: the early pages were dropped
        // and are read again after their neighbours' last rows.
        for (int r = 0; r < kRows; ++r)
            QVERIFY2(at(r) == expected[r],
                qPrintable(QStringLiteral("row %1: %2, expected %3").arg(r).arg(at(r), expected[r])));
        // Jumps back and forth to dropped pages, and the export's own pass.
        for (int r : {ListQuery::kPageRows * 5 + 1, 3, kRows - 1, ListQuery::kPageRows * 20 - 1})
            QCOMPARE(at(r), expected[r]);
        // walk is a separate forward pass that must yield exactly the expected order and leave the
        // list not incomplete.
        RowWalk rows;
        QVERIFY(list.walk(rows));
        QStringList walked;
        while (rows.next())
            walked << rows.value(0).toString() + QLatin1Char('.') + rows.value(2).toString();
        QCOMPARE(walked, expected);
        QVERIFY(!list.incomplete());
    }

    void searchesBindWhatTheOperatorTyped_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("how");
        QTest::addColumn<QStringList>("codes");
        const int contains = int(ColumnSearch::Contains), exact = int(ColumnSearch::Exact);
        const int day = int(ColumnSearch::Day);
        // Contains takes % and _ as plain characters: '50%' finds only '50%off', not '500 off',
        // and 'a_b' does not find 'axb'.
        QTest::newRow("percent is a percent") << "CusName"
                                              << "50%" << contains << QStringList{"U1"};
        QTest::newRow("underscore is an underscore") << "CusName"
                                                     << "a_b" << contains << QStringList{"U3"};
        QTest::newRow("quote") << "CusName"
                               << "O'Neil" << contains << QStringList{"U5"};
        QTest::newRow("backslash") << "CusName"
                                   << "k\\s" << contains << QStringList{"U6"};
        // Text that would change a spliced statement must simply match no name.
        QTest::newRow("statement text") << "CusName"
                                        << "x' OR '1'='1" << contains << QStringList{};
        QTest::newRow("exact whole") << "CusName"
                                     << "50%off" << exact << QStringList{"U1"};
        // Exact compares the whole value, so '50%' finds nothing.
        QTest::newRow("exact is no pattern") << "CusName"
                                             << "50%" << exact << QStringList{};
        // A day matches a stored date with or without a time. U1 and U2 fall on the typed unpadded
        // day, while U4 at 23:59:59 the day before does not.
        QTest::newRow("a day holds its time stamps") << "InputDate"
                                                     << "2026-3-1" << day << QStringList{"U1", "U2"};
    }
    void searchesBindWhatTheOperatorTyped()
    {
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(int, how);
        QFETCH(QStringList, codes);
        TestEnv env;
        const QList<QStringList> units = {{"U1", "50%off", "2026-03-01"}, {"U2", "500 off", "2026-03-01 23:59:59"},
            {"U3", "a_b", "2026-03-02"}, {"U4", "axb", "2026-02-28 23:59:59"}, {"U5", "O'Neil", "2026-03-02"},
            {"U6", "back\\slash", "2026-03-02"}};
        for (const QStringList& u : units)
            env.exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, InputDate) VALUES (?, ?, ?)"),
                {u[0], u[1], u[2]});
        ListQuery list;
        list.setBase(MasterListQuery(MasterList::TradingUnits));
        list.setConditions({ColumnSearchCondition(column, typed, ColumnSearch(how))});
        // The typed text must not appear in the generated SQL; the filter must still work, as the
        // next check shows.
        QVERIFY(!list.sql().contains(typed));
        QCOMPARE(codesOf(list, QStringLiteral("CusCode")), codes);
    }

    void aColumnThatIsNoNameIsRefused()
    {
        // An expression, a trailing semicolon and an empty name must all be refused.
        for (const QString& column :
            {QStringLiteral("CusName = CusName OR 1"), QStringLiteral("CusName;"), QString()}) {
            QVERIFY_THROWS_EXCEPTION(LxError, ColumnSearchCondition(column, QStringLiteral("a"), ColumnSearch::Exact));
            // The bill search gets each bad name with an 'x' appended, so even the empty case
            // becomes 'x'. None of these is TheUnit, the one column allowed, and each must throw
            // LxError.
            BillListSearch s{QDate(2026, 3, 1), QDate(2026, 3, 31), column + QStringLiteral("x"), QStringLiteral("a")};
            QVERIFY_THROWS_EXCEPTION(LxError, BillListConditions(s, {QStringLiteral("TheUnit")}));
        }
    }

    void billListConditions_data()
    {
        using State = BillListSearch::State;
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("like");
        QTest::addColumn<int>("state");
        QTest::addColumn<QStringList>("codes");
        // March, its last day whole whatever time a date holds.
        QTest::newRow("range") << ""
                               << "" << false << int(State::All) << QStringList{"B1", "B2", "B3", "B4"};
        QTest::newRow("posted") << ""
                                << "" << false << int(State::Posted) << QStringList{"B1", "B3"};
        QTest::newRow("drafts") << ""
                                << "" << false << int(State::Drafts) << QStringList{"B2", "B4"};
        // like true searches part of the name with % taken literally, so B2's '500 off' is left
        // out.
        QTest::newRow("part of a name, percent literal") << "TheUnit"
                                                         << "50%" << true << int(State::All) << QStringList{"B1"};
        // The lower-case column name still selects TheUnit, and Posted leaves only B3.
        QTest::newRow("part of a name, quote") << "theunit"
                                               << "O'" << true << int(State::Posted) << QStringList{"B3"};
        // like false compares the whole code, and the lower-case 'b2' still finds B2.
        QTest::newRow("whole number") << "BillCode"
                                      << "b2" << false << int(State::All) << QStringList{"B2"};
        // Text without a column adds no text condition, so only the range decides.
        QTest::newRow("text but no column") << ""
                                            << "50%" << true << int(State::All) << QStringList{"B1", "B2", "B3", "B4"};
    }
    void billListConditions()
    {
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(bool, like);
        QFETCH(int, state);
        QFETCH(QStringList, codes);
        TestEnv env;
        // B0 lies one second before the range and B5 one day after it, so both are left out. B3 at
        // 18:00 on the last day must stay; IsSH 1 marks a posted bill.
        const QList<QVariantList> bills
            = {{"B0", "2026-02-28 23:59:59", "50%off", 1}, {"B1", "2026-03-01", "50%off", 1},
                {"B2", "2026-03-15", "500 off", 0}, {"B3", "2026-03-31 18:00:00", "O'Neil", 1},
                {"B4", "2026-03-31", "a_b", 0}, {"B5", "2026-04-01", "50%off", 1}};
        for (const QVariantList& b : bills)
            env.exec(QStringLiteral("INSERT INTO SXCH (BillCode, dDate, TheUnit, IsSH) VALUES (?, ?, ?, ?)"), b);
        // The fields are, in order: from, to, column, text, like and state. The second argument of
        // BillListConditions lists the columns a search may name.
        BillListSearch s{QDate(2026, 3, 1), QDate(2026, 3, 31), column, typed, like, BillListSearch::State(state)};
        ListQuery list;
        list.setBase(QStringLiteral("SELECT * FROM SXCH"));
        list.setConditions(BillListConditions(s, {QStringLiteral("BillCode"), QStringLiteral("TheUnit")}));
        list.setOrder(QStringLiteral("BillCode"), Qt::AscendingOrder);
        // An empty typed text is skipped, since every string contains the empty string.
        QVERIFY(typed.isEmpty() || !list.sql().contains(typed));
        QCOMPARE(codesOf(list, QStringLiteral("BillCode")), codes);
    }

    void footerSumsAreExact()
    {
        // Amounts computed by the books carry binary tails (0.1 + 0.2 is not
        // 0.3), and large ones leave few digits for the fraction; a Null
        // counts for nothing.
        TestEnv env;
        for (int i = 0; i < 10; ++i)
            env.exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, YsMoney, YfMoney)"
                                    " VALUES (?, CASE WHEN ? THEN 0.1 + 0.2 ELSE 0.1 END, ?)"),
                {QStringLiteral("T%1").arg(i), i < 3, i == 0 ? QVariant() : QVariant(0.7)});
        env.exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, YsMoney, YfMoney) VALUES ('T10', 1234.5678, -0.0001)"));
        env.exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, YsMoney, YfMoney) VALUES ('U1', 5, 99999999.9999)"));
        // Only the three 0.1 + 0.2 values lie between 0.2 and 1. Their plain SQLite sum differs
        // from 0.9, so the data really carries binary tails.
        QVERIFY(
            env.scalar(QStringLiteral("SELECT SUM(YsMoney) FROM ZlCustom WHERE YsMoney BETWEEN 0.2 AND 1")).toDouble()
            != 0.9);

        ListQuery list;
        list.setBase(MasterListQuery(MasterList::TradingUnits));
        const QStringList both{QStringLiteral("YsMoney"), QStringLiteral("YfMoney")};
        QVERIFY(list.aggregates(both, ListQuery::Aggregate::Sum).isEmpty()); // not open
        QVERIFY(list.open());
        const QVariantList sums = list.aggregates(both, ListQuery::Aggregate::Sum);
        // YsMoney: 3 × 0.3 + 7 × 0.1 + 1234.5678 + 5 = 1241.1678. YfMoney: 9 × 0.7 − 0.0001 +
        // 99999999.9999 = 100000006.2998, with T0's Null adding nothing.
        QVERIFY2(sums.value(0).toDouble() == 1241.1678 && sums.value(1).toDouble() == 100000006.2998,
            exact(sums).constData());
        // Count skips Nulls: there are 12 YsMoney values but 11 YfMoney values.
        QCOMPARE(list.aggregates(both, ListQuery::Aggregate::Count), (QVariantList{12, 11}));
        // The measure that sizes a report's columns gives the same totals in
        // whole ten-thousandths.
        QVariantList measured;
        QVERIFY(list.measure(
            {{list.fieldIndex(both[0]), ListQuery::Measure::Sum}, {list.fieldIndex(both[1]), ListQuery::Measure::Sum}},
            measured));
        // Each sum times 10000 as a 64-bit integer; for example, 1241.1678 gives 12411678.
        QCOMPARE(measured, (QVariantList{12411678LL, 1000000062998LL}));
        // The footer sums only what the conditions let through.
        list.setConditions(
            {ColumnSearchCondition(QStringLiteral("CusCode"), QStringLiteral("T"), ColumnSearch::Contains)});
        // The list is opened again so that the new conditions take effect before aggregating.
        QVERIFY(list.open());
        const QVariantList some = list.aggregates(both, ListQuery::Aggregate::Sum);
        // Only T0 to T10 contain 'T', so U1's 5 and 99999999.9999 drop out, leaving 1236.1678 and
        // 6.2999.
        QVERIFY2(some.value(0).toDouble() == 1236.1678 && some.value(1).toDouble() == 6.2999, exact(some).constData());
    }
};

// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestListQuery)
#include "test_list_query.moc"
