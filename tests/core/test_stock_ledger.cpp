/*
 * Tests moving-average stock costing at three levels. The first is StockCost's rules on one
 * product's state, with no database. The second is the ledger rows that InsertBill, post and
 * unpost write into a TestEnv set. The third is what reads that ledger: reports, home figures, the
 * books check and the replay an upgrade runs. Most database tests start from shop() and post bills
 * through posted(). They compare SpCosPrice, the last ValueAfter and ledger rows with hand-worked
 * numbers, then call checkBooks() so CheckBooks must also accept the result.
 */
#include "TestEnv.h"

#include "accounts/AccountFiles.h"
#include "bills/BillStore.h"
#include "bills/BooksCheck.h"
#include "bills/Posting.h"
#include "bills/StockLedger.h"
#include "db/Migrations.h"
#include "db/Sql.h"
#include "reports/LedgerReports.h"
#include "db/Tdm.h"
#include "settings/RunTime.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {

// Shorthand for expected amounts written as decimal text.
Money m(const char* text)
{
    return Money::parse(QString::fromLatin1(text));
}

// A bill line whose code and name are both sp, in the unit 个; sh is the line number that the
// ledger's SH column records.
BillLine goods(int sh, const QString& sp, const QString& qty, const QString& price)
{
    BillLine l;
    l.sh = sh;
    l.item = sp;
    l.itemName = sp;
    l.unit = QStringLiteral("个");
    l.quantity = qty;
    l.price = price;
    return l;
}

} // namespace

// The stock ledger and the moving-average cost: the rules on one product's
// state, the rows posting and un-posting write, the ledger an upgraded set
// is given, and what the books check finds when a row is out of place.
class TestStockLedger : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // Never reset, so every code posted() makes stays unique across test functions even though env
    // is rebuilt.
    int serial = 0;

    // A fresh set with P1 (preset price 9) and P2 (preset 18) at zero count, plus customer C1 and
    // supplier S1; products with no cost yet go out at these preset prices below.
    void shop()
    {
        env = std::make_unique<TestEnv>();
        rt().IfZeroStock = 0;
        env->exec("INSERT INTO ZlSpInfo(SpCode,SpName,SpDw,SpPrice,SpOutPrice,SpCount,SpState) "
                  "VALUES('P1','订书机','台',9,15,0,'启用'),('P2','复印纸','包',18,24,0,'启用')");
        env->exec(
            "INSERT INTO ZlCustom(CusCode,CusName,CusType) VALUES('C1','明德中学','客户'),('S1','得力','供应商')");
    }

    // Stores and then posts one bill, aborting the whole run with qFatal if either step fails, and
    // returns its code. Kinds whose balance column is YfMoney get supplier S1; other kinds with a
    // unit get customer C1.
    QString posted(TBillType kind, QList<BillLine> lines, const QDate& date = QDate(2026, 3, 2))
    {
        const BillKind& k = BillKindOf(kind);
        Bill b;
        b.kind = kind;
        b.header.code = QLatin1String(k.prefix) + QStringLiteral("T-%1").arg(++serial);
        b.header.date = date;
        if (k.hasUnit()) {
            b.header.unitCode = k.balanceColumn && QLatin1String(k.balanceColumn) == QLatin1String("YfMoney")
                ? QStringLiteral("S1")
                : QStringLiteral("C1");
            b.header.unitName = b.header.unitCode;
        }
        b.lines = std::move(lines);
        const BillResult stored = InsertBill(BooksContext::current(), b);
        if (!stored.ok())
            qFatal("store failed: %s", qPrintable(stored.message));
        const BillResult r = post(BooksContext::current(), kind, b.header.code);
        if (!r.ok())
            qFatal("post failed: %s", qPrintable(r.message));
        return b.header.code;
    }

    Money figure(const QString& sql) const { return Money::fromVariant(env->scalar(sql)); }
    Money avg(const char* sp = "P1") const
    {
        // The product's moving average as stored on ZlSpInfo.
        return figure(QStringLiteral("SELECT SpCosPrice FROM ZlSpInfo WHERE SpCode='%1'").arg(QLatin1String(sp)));
    }
    Money stockValue(const char* sp = "P1") const
    {
        // The value after the product's latest ledger row by Seq, which is its stock worth as the
        // ledger sees it.
        return figure(QStringLiteral("SELECT ValueAfter FROM StockLedger WHERE SpCode='%1' ORDER BY Seq DESC LIMIT 1")
                          .arg(QLatin1String(sp)));
    }
    void checkBooks() const
    {
        // Uses the IfZeroStock setting that shop() chose, and prints every disagreement when the
        // check fails.
        const BooksCheckResult r = CheckBooks(env->db(), rt().IfZeroStock);
        QVERIFY2(r.ok(), qPrintable(r.disagreements.join(QLatin1Char('\n'))));
    }

private slots:
    // Drops the set after each test function, so the next one builds its own.
    void cleanup() { env.reset(); }

    // One product's state through the rules; each row's figures and the
    // average after them.
    void costRules_data()
    {
        QTest::addColumn<QString>("steps"); // in:qty@cost / out:qty / rev (last line) ; separated by spaces
        QTest::addColumn<bool>("clamp");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("avg");
        QTest::addColumn<int>("rows");
        // 10 at 10 and 10 at 12 give 100 + 120 = 220 over 20 units, average 11.
        QTest::newRow("two purchases average") << "in:10@10 in:10@12" << false << "20"
                                               << "220"
                                               << "11" << 2;
        // 5 out at 11 take 55, leaving 15 worth 165; a sale does not move the average.
        QTest::newRow("sale at the average") << "in:10@10 in:10@12 out:5" << false << "15"
                                             << "165"
                                             << "11" << 3;
        // The reversal adds one row and puts back 5 at 11, giving 220 again.
        QTest::newRow("sale reversed") << "in:10@10 in:10@12 out:5 rev" << false << "20"
                                       << "220"
                                       << "11" << 4;
        // 10 / 3 = 3.3333: selling all three leaves 0.0001, its own row.
        QTest::newRow("remainder at zero") << "in:1@10 in:2@0 out:3" << false << "0"
                                           << "0"
                                           << "3.3333" << 4;
        // Reversing both the sale row and its remainder row adds two rows and returns 3 units
        // worth 10.
        QTest::newRow("remainder reversed") << "in:1@10 in:2@0 out:3 rev" << false << "3"
                                            << "10"
                                            << "3.3333" << 6;
        // Below zero the average stays; the next line in restarts it.
        QTest::newRow("negative keeps the average") << "in:2@5 out:5" << false << "-3"
                                                    << "-15"
                                                    << "5" << 2;
        // 4 in at 8 add two rows and end at 1 worth 8, average 8, not -15 + 32 = 17.
        QTest::newRow("restart after negative") << "in:2@5 out:5 in:4@8" << false << "1"
                                                << "8"
                                                << "8" << 4;
        // With clamp on, selling 5 of 2 adds a third row that brings the state to 0 worth 0.
        QTest::newRow("clamped") << "in:2@5 out:5" << true << "0"
                                 << "0"
                                 << "5" << 3;
        // A clamp stays when the line is un-posted: the line comes back whole.
        QTest::newRow("clamped, reversed") << "in:2@5 out:5 rev" << true << "5"
                                           << "25"
                                           << "5" << 4;
    }
    void costRules()
    {
        QFETCH(QString, steps);
        QFETCH(bool, clamp);
        StockCost c;
        QList<LedgerMove> last, all;
        // Each step goes through StockCost, and its rows are kept in last, so rev undoes the step
        // just before it.
        for (const QString& step : steps.split(QLatin1Char(' '))) {
            if (step == QLatin1String("rev")) {
                // Hands back the first n rows of the last step, where n is how many of them are
                // Line or Adjust rows.
                last = c.reverse(last.mid(0,
                                     int(std::count_if(last.begin(), last.end(),
                                         [](const LedgerMove& r) {
                                             return r.type == LedgerRow::Line || r.type == LedgerRow::Adjust;
                                         }))),
                    clamp);
            } else if (step.startsWith(QLatin1String("in:"))) {
                const QStringList p = step.mid(3).split(QLatin1Char('@'));
                last = c.line(Money::parse(p[0]), Money::parse(p[1]), clamp);
            } else {
                // An out step is a negative quantity at currentCost, so a sale leaves at the
                // average.
                last = c.line(-Money::parse(step.mid(4)), c.currentCost(Money()), clamp);
            }
            all << last;
        }
        QTEST(c.state.qty.toString(), "qty");
        QTEST(c.state.value.toString(), "value");
        QTEST(c.state.avg.toString(), "avg");
        QTEST(int(all.size()), "rows");
        // Summing every row's qty and value from an empty start must match each row's own after
        // figures, so no row skips or repeats a change.
        Money q, v;
        for (const LedgerMove& r : all) {
            q += r.qty;
            v += r.value;
            QCOMPARE(r.qtyAfter, q);
            QCOMPARE(r.valueAfter, v);
        }
    }

    void averageRoundsHalfAway()
    {
        // 10 / 3 = 3.33333 rounds down to 3.3333, and 20 / 3 = 6.66666 rounds up to 6.6667.
        QCOMPARE(AverageCost(m("10"), m("3")), m("3.3333"));
        QCOMPARE(AverageCost(m("20"), m("3")), m("6.6667"));
        // -0.00005 rounds away from zero to -0.0001, not to zero.
        QCOMPARE(AverageCost(m("-0.0001"), m("2")), m("-0.0001"));
        bool refused = false;
        try {
            // A quotient too large for Money must throw MoneyRangeError rather than return a
            // figure.
            AverageCost(m("99999999999.9999"), m("0.0001"));
        } catch (const MoneyRangeError&) {
            refused = true;
        }
        QVERIFY(refused);
    }

    // A purchase at 10, one at 12 and a sale: the sale goes out at 11 and
    // keeps that cost; un-posting it restores stock, value and average.
    void postingWritesTheLedger()
    {
        shop();
        posted(btCKJH, {goods(1, "P1", "10", "10")});
        posted(btCKJH, {goods(1, "P1", "10", "12")});
        QCOMPARE(avg(), m("11"));
        // P2 rides on the same bill, so one sale writes ledger rows SH 1 and SH 2.
        const QString sale = posted(btSXCH, {goods(1, "P1", "5", "15"), goods(2, "P2", "1", "30")});
        QCOMPARE(avg(), m("11"));
        // 220 - 5 × 11 = 165, with 15 left in SpCount.
        QCOMPARE(stockValue(), m("165"));
        QCOMPARE(env->scalar("SELECT SpCount FROM ZlSpInfo WHERE SpCode='P1'").toDouble(), 15.0);
        QCOMPARE(
            figure(QStringLiteral("SELECT Cost FROM StockLedger WHERE BillCode='%1' AND SH=1").arg(sale)), m("11"));
        // P2 had no cost yet: it goes out at its preset purchase price.
        QCOMPARE(
            figure(QStringLiteral("SELECT Amount FROM StockLedger WHERE BillCode='%1' AND SH=2").arg(sale)), m("-18"));
        checkBooks();

        QVERIFY(unpost(BooksContext::current(), btSXCH, sale).ok());
        QCOMPARE(stockValue(), m("220"));
        QCOMPARE(avg(), m("11"));
        // Un-posting writes one reversal row per bill line rather than deleting the original rows.
        QCOMPARE(env->scalar(QStringLiteral("SELECT COUNT(*) FROM StockLedger WHERE BillCode='%1' AND RowType=%2")
                                 .arg(sale)
                                 .arg(int(LedgerRow::Reversal)))
                     .toInt(),
            2);
        checkBooks();
        // Posted again after a later purchase: it goes out at today's cost.
        posted(btCKJH, {goods(1, "P1", "20", "14")});
        // The same code is posted again: 20 more at 14 make 40 worth 220 + 280 = 500, so the
        // sale's newest row costs 12.5.
        QVERIFY(post(BooksContext::current(), btSXCH, sale).ok());
        QCOMPARE(figure(QStringLiteral("SELECT Cost FROM StockLedger WHERE BillCode='%1' AND SH=1 ORDER BY Seq DESC")
                            .arg(sale)),
            m("12.5"));
        checkBooks();
    }

    // Each kind moves at its cost rule: returns to the supplier at their
    // own price, the rest at the average.
    void kindsMoveAtTheirCost_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("amount"); // the ledger row's value
        QTest::addColumn<QString>("avg");
        // 2 go back at 13, leaving 194 over 18 units, so the average becomes 10.7778.
        QTest::newRow("purchase return at its price") << int(btCKTH) << "2"
                                                      << "13"
                                                      << "-26"
                                                      << "10.7778";
        // The price of 99 is ignored and the 2 come back at the average: 2 × 11 = 22.
        QTest::newRow("sales return at the average") << int(btSXTH) << "2"
                                                     << "99"
                                                     << "22"
                                                     << "11";
        QTest::newRow("stock-in at the average") << int(btSPRK) << "2"
                                                 << ""
                                                 << "22"
                                                 << "11";
        QTest::newRow("stock-out at the average") << int(btSPCK) << "2"
                                                  << ""
                                                  << "-22"
                                                  << "11";
        // The stocktaking kind takes its direction from the sign of qty.
        QTest::newRow("stocktaking loss") << int(btKCPD) << "-2"
                                          << ""
                                          << "-22"
                                          << "11";
        QTest::newRow("stocktaking gain") << int(btKCPD) << "2"
                                          << ""
                                          << "22"
                                          << "11";
    }
    void kindsMoveAtTheirCost()
    {
        QFETCH(int, kind);
        QFETCH(QString, qty);
        QFETCH(QString, price);
        shop();
        // Two lines of the same product on one bill leave 20 worth 220, average 11, before the
        // bill under test.
        posted(btCKJH, {goods(1, "P1", "10", "10"), goods(2, "P1", "10", "12")});
        const QString code
            = posted(TBillType(kind), {goods(1, "P1", qty, price.isEmpty() ? QStringLiteral("0") : price)});
        QTEST(figure(QStringLiteral("SELECT Amount FROM StockLedger WHERE BillCode='%1'").arg(code)).toString(),
            "amount");
        QTEST(avg().toString(), "avg");
        checkBooks();
        QVERIFY(unpost(BooksContext::current(), TBillType(kind), code).ok());
        // Whatever the kind, un-posting brings the value back to the 220 it started from.
        QCOMPARE(stockValue(), m("220"));
        checkBooks();
    }

    // A count changed outside posting enters the ledger as an opening row
    // before the next movement, so the ledger keeps following the count.
    void countChangedOutsideIsOpened()
    {
        shop();
        env->exec("UPDATE ZlSpInfo SET SpCount=4 WHERE SpCode='P1'");
        posted(btSXCH, {goods(1, "P1", "1", "15")});
        // The opening row is the first in the ledger; it is written when the sale posts, not when
        // the count changed.
        QCOMPARE(env->scalar("SELECT RowType FROM StockLedger ORDER BY Seq LIMIT 1").toInt(), int(LedgerRow::Opening));
        QCOMPARE(stockValue(), m("27")); // 4 at the preset 9, one gone at 9
        checkBooks();
    }

    // A full bill of products each on two lines, the second time in small
    // letters: the second line goes on from what the first left, and a
    // count changed outside is opened once.
    void manyLinesShareProducts()
    {
        shop();
        const int products = 9; // 18 lines of the 19 a bill holds
        QStringList rows;
        for (int i = 1; i <= products; ++i)
            rows << QStringLiteral("('Q%1','品%1','个',9,15,0,'启用')").arg(i, 3, 10, QLatin1Char('0'));
        env->exec(QStringLiteral("INSERT INTO ZlSpInfo(SpCode,SpName,SpDw,SpPrice,SpOutPrice,SpCount,SpState) VALUES ")
            + rows.join(QLatin1Char(',')));
        // Only Q001 has its count changed outside posting, so exactly one opening row is expected.
        env->exec("UPDATE ZlSpInfo SET SpCount=4 WHERE SpCode='Q001'");
        QList<BillLine> lines;
        for (int i = 1; i <= products; ++i) {
            const QString code = QStringLiteral("Q%1").arg(i, 3, 10, QLatin1Char('0'));
            // Each product's second line uses the lower-case code, which must still reach the same
            // product.
            lines << goods(2 * i - 1, code, QStringLiteral("1"), QStringLiteral("10"))
                  << goods(2 * i, code.toLower(), QStringLiteral("1"), QStringLiteral("14"));
        }
        const QString bill = posted(btCKJH, lines);
        // Every other product gets 1 at 10 and 1 at 14: count 2, value 24, average 12.
        QCOMPARE(
            env->scalar("SELECT COUNT(*) FROM ZlSpInfo WHERE SpCode LIKE 'Q%' AND SpCount=2").toInt(), products - 1);
        QCOMPARE(env->scalar("SELECT SpCount FROM ZlSpInfo WHERE SpCode='Q001'").toInt(), 6);
        QCOMPARE(avg("Q002"), m("12"));
        QCOMPARE(stockValue("Q002"), m("24"));
        QCOMPARE(stockValue("Q001"), m("60")); // 4 opened at 9, then 10 and 14
        QCOMPARE(
            env->scalar(
                   QStringLiteral("SELECT COUNT(*) FROM StockLedger WHERE RowType=%1").arg(int(LedgerRow::Opening)))
                .toInt(),
            1);
        checkBooks();
        // Un-posting returns the eight plain products to zero, while Q001 keeps its opening 4 × 9
        // = 36.
        QVERIFY(unpost(BooksContext::current(), btCKJH, bill).ok());
        QCOMPARE(
            env->scalar("SELECT COUNT(*) FROM ZlSpInfo WHERE SpCode LIKE 'Q%' AND SpCount=0").toInt(), products - 1);
        QCOMPARE(stockValue("Q002"), Money());
        QCOMPARE(stockValue("Q001"), m("36"));
        checkBooks();

        // Three such bills posted: replayed into an empty ledger, as an
        // upgrade builds it, they leave every product as posting did.
        QVERIFY(post(BooksContext::current(), btCKJH, bill).ok());
        posted(btCKJH, lines);
        posted(btSXCH, lines);
        // Only Q002 to Q009 are compared; Q001 is left out.
        const auto figures = [&] {
            QStringList out;
            for (int i = 2; i <= products; ++i) {
                const QByteArray code = QStringLiteral("Q%1").arg(i, 3, 10, QLatin1Char('0')).toLatin1();
                out << QStringLiteral("%1 %2 %3")
                           .arg(QString::fromLatin1(code), avg(code.constData()).toString(),
                               stockValue(code.constData()).toString());
            }
            return out;
        };
        const QStringList posting = figures();
        // An emptied ledger rebuilt with a fixed post time must give the same averages and values
        // that posting produced.
        env->exec("DELETE FROM StockLedger");
        BuildStockLedger(env->db(), QStringLiteral("2026-03-09 10:00:00"));
        QVERIFY(env->scalar("SELECT COUNT(*) FROM StockLedger").toInt() > 50);
        QCOMPARE(figures(), posting);
        checkBooks();
    }

    // An older set gets its ledger when opened: the posted goods bills
    // replayed in date order, then an opening row where the stored count
    // differs (books emptied of bills keep their counts).
    void upgradedSetCarriesALedger()
    {
        QTemporaryDir dir;
        const QString old = dir.filePath(QStringLiteral("v2.MDB"));
        // A demo set at the schema version just below the one that adds the ledger.
        CreateDemoSet(old, kStockLedgerVersion - 1);
        env = std::make_unique<TestEnv>(TestEnv::Data::Template, false);
        QFile::remove(env->setPath());
        QVERIFY(QFile::copy(old, env->setPath()));
        {
            QSqlDatabase db = OpenDatabaseFile(env->setPath(), QStringLiteral("old"));
            QSqlQuery q(db);
            // A posted receipt removed as initialization removes bills: its
            // stock stays counted, its amount leaves the supplier's balance.
            QVERIFY(q.exec(QStringLiteral("SELECT BillCode, UnitCode, BillMoney FROM CKJH WHERE IsSH=1 AND BillCode "
                                          "NOT IN (SELECT BusBillCode FROM JHFK_2) ORDER BY BillCode")));
            QVERIFY(q.next());
            const QVariantList gone = {q.value(0), q.value(1), q.value(2)};
            // finish() releases the select before the same query object is prepared again.
            q.finish();
            // Takes the bill's amount off the supplier's payable, rounded to 4 places, then
            // deletes the bill, so its stock stays counted with no bill behind it.
            q.prepare(QStringLiteral("UPDATE ZlCustom SET YfMoney=ROUND(YfMoney-?,4) WHERE CusCode=?"));
            q.addBindValue(gone[2]);
            q.addBindValue(gone[1]);
            QVERIFY(q.exec());
            q.prepare(QStringLiteral("DELETE FROM CKJH WHERE BillCode=?"));
            q.addBindValue(gone[0]);
            QVERIFY(q.exec());
            db.close();
        }
        // Closed and removed before ConnToDB opens the same file and upgrades it.
        QSqlDatabase::removeDatabase(QStringLiteral("old"));
        rt().AppPath = env->home();
        rt().CurAccountSet = QStringLiteral("默认账套");
        env->data().ConnToDB();
        QCOMPARE(SchemaVersion(env->db()), LatestSchemaVersion());
        // Row types are checked by number: more than five of type 0, at least one of type 5 with a
        // cost, and no product in stock without an average.
        QVERIFY(env->scalar("SELECT COUNT(*) FROM StockLedger WHERE RowType=0").toInt() > 5);
        QVERIFY(env->scalar("SELECT COUNT(*) FROM StockLedger WHERE RowType=5 AND Cost>0").toInt() > 0);
        QCOMPARE(env->scalar("SELECT COUNT(*) FROM ZlSpInfo p WHERE SpCount>0 AND SpCosPrice IS NULL").toInt(), 0);
        checkBooks();
        // The replay runs in date order, whatever order the rows were written.
        QCOMPARE(env->scalar("SELECT COUNT(*) FROM StockLedger a JOIN StockLedger b ON b.Seq=a.Seq+1 "
                             "WHERE a.RowType=0 AND b.RowType=0 AND b.dDate<a.dDate")
                     .toInt(),
            0);
    }

    // The rows of a report statement, each row's cells joined by '|'.
    QStringList rowsOf(const ReportQuery& r) const
    {
        // Runs the SQL with its bind values; a null cell becomes empty text.
        QSqlQuery q = sql::run(env->db(), r.sql, r.binds);
        QStringList out;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.value(i).isNull() ? QString() : NumberOrText(q.value(i)));
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    static QString NumberOrText(const QVariant& v)
    {
        bool ok = false;
        const double d = v.toDouble(&ok);
        // Numbers go through NumberText unless the value is already a string, so codes and dates
        // keep their stored text.
        return ok && v.typeId() != QMetaType::QString ? NumberText(d) : v.toString();
    }

    // Bought at 10 and at 12, 5 sold at 15 on the 5th: the reports show the
    // cost of 11, the profit of 20, the stock's worth before and after, and
    // lose the sale again when it is un-posted.
    void reportsFromTheLedger()
    {
        shop();
        posted(btCKJH, {goods(1, "P1", "10", "10")}, QDate(2026, 3, 1));
        const QString second = posted(btCKJH, {goods(1, "P1", "10", "12")}, QDate(2026, 3, 2));
        const QString sale = posted(btSXCH, {goods(1, "P1", "5", "15")}, QDate(2026, 3, 5));
        ReportFilter march;
        march.from = QDate(2026, 3, 1);
        march.to = QDate(2026, 3, 31);
        // 5 sold for 75 at a cost of 5 × 11 = 55, so profit is 20 and the margin is 20 / 75 =
        // 26.67.
        QCOMPARE(rowsOf(GrossProfitQuery(GrossProfitBy::Product, march)), QStringList{"P1|P1||5|75|55|20|26.67"});
        QCOMPARE(rowsOf(GrossProfitQuery(GrossProfitBy::Bill, march)),
            QStringList{sale + QStringLiteral("|销售出货单|2026-03-05|C1|5|75|55|20|26.67")});
        QCOMPARE(rowsOf(GrossProfitQuery(GrossProfitBy::Month, march)), QStringList{"2026-03|5|75|55|20|26.67"});
        // A return of 1 at the average takes its share back.
        posted(btSXTH, {goods(1, "P1", "1", "15")}, QDate(2026, 3, 6));
        // After the return of 1: 4 units, 60 in sales, 44 cost and 16 profit, at the same margin.
        QCOMPARE(rowsOf(GrossProfitQuery(GrossProfitBy::Customer, march)), QStringList{"C1|C1|4|60|44|16|26.67"});

        // With no date, this is stock now: 16 at 11 = 176. As of the 4th, before the sale, it is
        // 20 worth 220.
        QCOMPARE(rowsOf(StockValueQuery(QDate(), false)), QStringList{"P1|订书机|||台|16|11|176"});
        QCOMPARE(rowsOf(StockValueQuery(QDate(2026, 3, 4), false)), QStringList{"P1|订书机|||台|20|11|220"});
        // With true there is one row; on the 1st, only the first purchase of 10 at 10, worth 100,
        // is in stock.
        QCOMPARE(rowsOf(StockValueQuery(QDate(2026, 3, 1), true)), QStringList{"|1|10|100"});

        // The opening line shows 10 worth 100. The purchase of 10 at 12 brings it to 20 worth 220,
        // and the sale of 5 at 11 (-55) leaves 15 worth 165.
        QCOMPARE(rowsOf(StockCardQuery(QStringLiteral("P1"), QDate(2026, 3, 2), QDate(2026, 3, 5))),
            (QStringList{"|期初|||||||10|100",
                QStringLiteral("2026-03-02|审核|采购入库单|%1|10||12|120|20|220").arg(second),
                QStringLiteral("2026-03-05|审核|销售出货单|%1||5|11|-55|15|165").arg(sale), "|期末|||||||15|165"}));

        // Month sales of 60 and profit of 16 already net the return dated the 6th. Payable is 100
        // + 120 and receivable is 75 - 15.
        HomeFigures h = ReadHomeFigures(env->db(), QDate(2026, 3, 5));
        QCOMPARE(h.todaySales, m("75"));
        QCOMPARE(h.monthSales, m("60"));
        QCOMPARE(h.monthProfit, m("16"));
        QCOMPARE(h.stockValue, m("176"));
        QCOMPARE(h.payable, m("220"));
        QCOMPARE(h.receivable, m("60"));
        QCOMPARE(h.belowLow, 0);
        // A low limit of 20 against 16 in stock puts P1 below it.
        env->exec("UPDATE ZlSpInfo SET SpLow=20 WHERE SpCode='P1'");
        QCOMPARE(ReadHomeFigures(env->db(), QDate(2026, 3, 5)).belowLow, 1);

        QVERIFY(unpost(BooksContext::current(), btSXCH, sale).ok());
        // With the sale un-posted, only the return is left: -1 unit, -15, -11 and -4. Stock
        // becomes 21 × 11 = 231.
        QCOMPARE(rowsOf(GrossProfitQuery(GrossProfitBy::Product, march)), QStringList{"P1|P1||-1|-15|-11|-4|26.67"});
        QCOMPARE(rowsOf(StockValueQuery(QDate(), false)), QStringList{"P1|订书机|||台|21|11|231"});
        h = ReadHomeFigures(env->db(), QDate(2026, 3, 5));
        QCOMPARE(h.monthProfit, m("-4"));
        QCOMPARE(h.stockValue, m("231"));
    }

    // What the check finds when the ledger and the products part.
    void checkFindsLedgerFaults_data()
    {
        QTest::addColumn<QString>("tamper");
        QTest::addColumn<QString>("found");
        QTest::newRow("count") << "UPDATE ZlSpInfo SET SpCount=SpCount+1 WHERE SpCode='P1'"
                               << "库存台账结存";
        QTest::newRow("running value") << "UPDATE StockLedger SET ValueAfter=ValueAfter+1 WHERE Seq=1"
                                       << "不等于上一行结存";
        QTest::newRow("reversal") << "UPDATE StockLedger SET Cost=Cost+1 WHERE RowType=3"
                                  << "冲销";
        QTest::newRow("reversed twice")
            << "INSERT INTO StockLedger(PostTime,dDate,BillKind,BillCode,SH,SpCode,RowType,Qty,Cost,Amount,QtyAfter,"
               "ValueAfter,RevOf) SELECT PostTime,dDate,BillKind,BillCode,SH,SpCode,RowType,Qty,Cost,Amount,QtyAfter,"
               "ValueAfter,RevOf FROM StockLedger WHERE RowType=3"
            << "冲销";
        QTest::newRow("line not in the ledger") << "DELETE FROM StockLedger WHERE RowType=3"
                                                << "数量合计";
        QTest::newRow("average") << "UPDATE ZlSpInfo SET SpCosPrice=1 WHERE SpCode='P1'"
                                 << "成本价";
    }
    void checkFindsLedgerFaults()
    {
        QFETCH(QString, tamper);
        shop();
        // A purchase, a sale and an un-post leave both original and reversal rows for each tamper
        // to hit; checkBooks first confirms the untouched books pass.
        const QString purchase = posted(btCKJH, {goods(1, "P1", "10", "10")});
        const QString sale = posted(btSXCH, {goods(1, "P1", "4", "15")});
        QVERIFY(unpost(BooksContext::current(), btSXCH, sale).ok());
        checkBooks();
        env->exec(tamper);
        QFETCH(QString, found);
        // Whole, and narrowed to the rows and bills of the change (here all).
        BooksChecker checker(env->db());
        // Both the whole check and a checker narrowed to these two bills must report the expected
        // message.
        for (const BooksCheckResult& r : {CheckBooks(env->db(), 0), checker.check(0, LedgerScope{1, {purchase, sale}})})
            QVERIFY2(r.disagreements.join(QLatin1Char('\n')).contains(found), qPrintable(r.disagreements.join('\n')));
    }
};

QTEST_MAIN(TestStockLedger)
#include "test_stock_ledger.moc"
