/*
 * Tests the books check: builds a small shop through InsertBill and post, confirms CheckBooks
 * reports agreement with no notes, then spoils one figure at a time with raw SQL and expects a
 * report line naming it. It also covers generated and demo data, the negative-stock clamp, and the
 * exit codes of the command-line check. Every test builds its own TestEnv in the shared env
 * member, which cleanup drops afterwards. Helpers that store bills must run only after env exists.
 */
#include "TestEnv.h"

#include "accounts/DataGenerator.h"
#include "bills/BillKinds.h"
#include "bills/BillStore.h"
#include "bills/BooksCheck.h"
#include "bills/Posting.h"
#include "settings/RunTime.h"

#include <QProcess>
#include <QtTest>

// The books check on a small shop whose bills were stored and posted through
// the program, then spoilt one figure at a time.
class TestBooksCheck : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;

    // The third argument fills both quantity and amount, and the fourth fills both price and
    // billType, so one helper serves goods lines (quantity, price) and money lines (amount,
    // settled bill type).
    static BillLine line(int sh, const QString& item, const QString& a, const QString& b = {})
    {
        BillLine l;
        l.sh = sh;
        l.item = item;
        l.itemName = item;
        l.quantity = a;
        l.price = b;
        l.amount = a;
        l.billType = b;
        return l;
    }

    // Builds a bill with a fixed date, operator and unit, inserts it and, unless posting is false,
    // posts it; any failure stops the whole run with qFatal, naming the bill code and the message.
    static void store(
        TBillType kind, const QString& code, const QString& unit, QList<BillLine> lines, bool posting = true)
    {
        Bill b;
        b.kind = kind;
        b.header.code = code;
        b.header.date = QDate(2026, 12, 1);
        b.header.man = QStringLiteral("张伟");
        b.header.unitCode = unit;
        b.lines = std::move(lines);
        BillResult r = InsertBill(BooksContext::current(), b);
        // Posting runs only after a successful insert, so r carries whichever step failed first.
        if (r.ok() && posting)
            r = post(BooksContext::current(), kind, code);
        if (!r.ok())
            qFatal("cannot store %s: %s", qPrintable(code), qPrintable(r.message));
    }

    // Every product and unit starts at zero, so each balance below comes only from the posted
    // bills.
    void shop()
    {
        env = std::make_unique<TestEnv>();
        rt().CurUserName = QStringLiteral("测试员");
        env->exec("INSERT INTO ZlSpInfo(SpCode,SpName,SpCount,SpState) "
                  "VALUES('P1','中性笔',0,'启用'),('P2','复印纸',0,'启用')");
        env->exec("INSERT INTO ZlCustom(CusCode,CusName,CusType,YsMoney,YfMoney) "
                  "VALUES('C1','明德中学','客户',0,0),('S1','得力文具','供应商',0,0)");
        // JH.1 totals 10×2 plus 5×3.333 = 16.665, kept as 16.67, giving 36.67, the figures the
        // "line amount" row relies on.
        store(btCKJH, "JH.1", "S1", {line(1, "P1", "10", "2"), line(2, "P2", "5", "3.333")});
        // JH.2 and SX.2 stay unposted; the spoil rows use them as drafts.
        store(btCKJH, "JH.2", "S1", {line(1, "P1", "1", "1")}, false);
        store(btSXCH, "SX.1", "C1", {line(3, "P1", "3", "5.5")});
        store(btSXCH, "SX.2", "C1", {line(1, "P1", "1", "7")}, false);
        store(btSXTH, "ST.1", "C1", {line(1, "P1", "1", "5.5")});
        store(btSPRK, "RK.1", {}, {line(1, "P2", "2")});
        store(btSPCK, "CK.1", {}, {line(1, "P2", "1")});
        // P1 stock ends at 10 − 3 + 1 − 0.5 = 7.5, and P2 at 5 + 2 − 1 = 6.
        store(btKCPD, "PD.1", {}, {line(1, "P1", "-0.5")});
        store(btSRDJ, "SR.1", {}, {line(1, "房租", "100")});
        store(btZCDJ, "ZC.1", {}, {line(1, "运费", "20.5")});
        // Receives SX.1 in full and nets the ST.1 return: 16.5 − 5.5 = 11, leaving C1's receivable
        // at 0.
        store(btSXSK, "SK.1", "C1", {line(1, "SX.1", "16.5", "销售出货单"), line(2, "ST.1", "-5.5", "销售退货单")});
        // Pays 10 + 1 against JH.1, leaving S1's payable at 36.67 − 11 = 25.67.
        store(btCKFK, "FK.1", "S1", {line(1, "JH.1", "10", "采购入库单"), line(2, "JH.1", "1", "其它单据")});
    }

    // True only when a single report line holds every word; words spread over several lines do not
    // count, and an empty report never matches.
    static bool mentions(const QStringList& lines, const QStringList& words)
    {
        for (const QString& l : lines)
            if (std::all_of(words.begin(), words.end(), [&](const QString& w) { return l.contains(w); }))
                return true;
        return false;
    }

private slots:
    // Runs after every test function, so each one starts from a fresh TestEnv.
    void cleanup() { env.reset(); }

    void bookedThroughTheProgramTheBooksAgree()
    {
        shop();
        BooksCheckResult r = CheckBooks(env->db(), 0);
        QVERIFY2(r.ok(), qPrintable(r.disagreements.join('\n')));
        QVERIFY(r.notes.isEmpty());
        // Posting finds codes trimmed and in any letter case; so does the check.
        env->exec("UPDATE SXSK_2 SET BusBillCode=' sx.1 ', BillType=' 销售出货单' WHERE SH=1");
        env->exec("UPDATE CKJH_2 SET SpCode='p1 ' WHERE BillCode='JH.1' AND SH=1");
        env->exec("UPDATE SXCH SET UnitCode=' c1' WHERE BillCode='SX.1'");
        // After the edits the check must still agree, matching codes the way posting does.
        r = CheckBooks(env->db(), 0);
        QVERIFY2(r.ok(), qPrintable(r.disagreements.join('\n')));
    }

    // Generated books must read as posting made them, whichever way the
    // negative-stock switch stands (the generator never goes below zero).
    void generatedAndDemoSetsAgree()
    {
        env = std::make_unique<TestEnv>();
        DataVolume v;
        v.products = 40;
        v.units = 12;
        v.bills = 500;
        v.lines = 2000;
        v.seed = 11;
        v.lastDay = QDate(2026, 3, 31);
        GenerateAccountData(env->db(), v);
        // Generated stock never goes below zero, so the check must agree with the clamp switch
        // both off (0) and on (1).
        for (int clamp : {0, 1}) {
            const BooksCheckResult r = CheckBooks(env->db(), clamp);
            // Only the first ten disagreements go into the failure message.
            QVERIFY2(r.ok(), qPrintable(r.disagreements.mid(0, 10).join('\n')));
        }
        env.reset(); // one data module at a time: they share the connection
        env = std::make_unique<TestEnv>(TestEnv::Data::Demo);
        const BooksCheckResult demo = CheckBooks(env->db(), 0);
        QVERIFY2(demo.ok(), qPrintable(demo.disagreements.join('\n')));
    }

    void everySpoiltFigureIsNamed_data()
    {
        // Each row holds SQL statements applied in order, followed by words the report must show.
        QTest::addColumn<QStringList>("spoil");
        QTest::addColumn<QStringList>("words"); // all in one line of the report
        QTest::newRow("stock") << QStringList{"UPDATE ZlSpInfo SET SpCount=SpCount+1 WHERE SpCode='P1'"}
                               << QStringList{"P1", "8.5", "7.5"};
        QTest::newRow("receivable by a ten-thousandth")
            << QStringList{"UPDATE ZlCustom SET YsMoney=YsMoney+0.0001 WHERE CusCode='C1'"}
            << QStringList{"C1", "YsMoney", "0.0001", "0"};
        QTest::newRow("payable") << QStringList{"UPDATE ZlCustom SET YfMoney=0 WHERE CusCode='S1'"}
                                 << QStringList{"S1", "YfMoney", "0", "25.67"};
        QTest::newRow("settled part") << QStringList{"UPDATE SXCH SET GetedMoney=16 WHERE BillCode='SX.1'"}
                                      << QStringList{"SX.1", "16", "16.5"};
        QTest::newRow("draft with a settled part")
            << QStringList{"UPDATE CKJH SET GetedMoney=5 WHERE BillCode='JH.2'"} << QStringList{"JH.2", "未审核", "5"};
        QTest::newRow("header total") << QStringList{"UPDATE SRDJ SET BillMoney=100.01"}
                                      << QStringList{"SR.1", "100.01", "100"};
        QTest::newRow("money bill total")
            << QStringList{"UPDATE SXSK SET GetedMoney=12"} << QStringList{"SK.1", "12", "明细合计 11"};
        // The header total is lowered to 20 + 16.66 = 36.66 as well, so only the line amount
        // disagrees with its quantity times price.
        QTest::newRow("line amount") << QStringList{"UPDATE CKJH_2 SET SpMoney=16.66 WHERE BillCode='JH.1' AND SH=2",
            "UPDATE CKJH SET BillMoney=36.66 WHERE BillCode='JH.1'"}
                                     << QStringList{"JH.1", "第2行", "16.66", "16.67"};
        // Foreign keys are switched off so that a line can exist without its header.
        QTest::newRow("line without header") << QStringList{"PRAGMA foreign_keys=OFF",
            "INSERT INTO SPRK_2(BillCode,SH,SpCode,SpQty) VALUES('RK.GONE',1,'P1',0)"}
                                             << QStringList{"RK.GONE", "没有单据头"};
        QTest::newRow("line number") << QStringList{"UPDATE SPRK_2 SET SH=20"} << QStringList{"RK.1", "20"};
        QTest::newRow("posted flag") << QStringList{"UPDATE ZCDJ SET IsSH=2"} << QStringList{"ZC.1", "2"};
        QTest::newRow("text for a number")
            << QStringList{"UPDATE SPCK_2 SET SpQty='abc'"} << QStringList{"CK.1", "SpQty", "abc"};
        // The settled part moves from SX.1 to the draft SX.2, so that only the draft status is
        // left to report.
        QTest::newRow("settled draft") << QStringList{"UPDATE SXSK_2 SET BusBillCode='SX.2' WHERE SH=1",
            "UPDATE SXCH SET GetedMoney=0 WHERE BillCode='SX.1'",
            "UPDATE SXCH SET GetedMoney=16.5 WHERE BillCode='SX.2'"}
                                       << QStringList{"SK.1", "SX.2", "未审核"};
        // SX.1's settled part is zeroed as well, so that the missing bill is the remaining fault.
        QTest::newRow("settled bill gone") << QStringList{"UPDATE SXSK_2 SET BusBillCode='SX.GONE' WHERE SH=1",
            "UPDATE SXCH SET GetedMoney=0 WHERE BillCode='SX.1'"}
                                           << QStringList{"SK.1", "SX.GONE", "不存在"};
        QTest::newRow("unit gone") << QStringList{"UPDATE CKJH SET UnitCode='GONE' WHERE BillCode='JH.1'"}
                                   << QStringList{"JH.1", "GONE"};
        QTest::newRow("product gone") << QStringList{"UPDATE SPRK_2 SET SpCode='PGONE'"}
                                      << QStringList{"RK.1", "PGONE"};
    }
    void everySpoiltFigureIsNamed()
    {
        QFETCH(QStringList, spoil);
        QFETCH(QStringList, words);
        // The shop is rebuilt for every data row, so each row spoils otherwise agreeing books.
        shop();
        for (const QString& s : spoil)
            env->exec(s);
        const BooksCheckResult r = CheckBooks(env->db(), 0);
        // The report must disagree, and one of its lines must name every expected word.
        QVERIFY(!r.ok());
        QVERIFY2(mentions(r.disagreements, words), qPrintable(r.disagreements.join('\n')));
    }

    // With the switch on, the stock ledger records each clamp as a row of
    // its own, so stock is judged as with the switch off.
    void clampedStockIsJudgedFromTheLedger()
    {
        env = std::make_unique<TestEnv>();
        env->exec("INSERT INTO ZlSpInfo(SpCode,SpName,SpCount,SpState) VALUES('P1','中性笔',0,'启用')");
        env->exec("INSERT INTO ZlCustom(CusCode,CusName,CusType) VALUES('C1','明德中学','客户')");
        // Switches negative-stock clamping on before the sale is posted.
        rt().IfZeroStock = 1;
        store(btSXCH, "SX.1", "C1", {line(1, "P1", "5", "2")}); // 0 - 5, written as 0
        // Stock was stored as 0, not 5 below zero.
        QCOMPARE(env->scalar("SELECT SpCount FROM ZlSpInfo").toDouble(), 0.0);
        // The ledger holds the clamp as its own row, so both switch settings expect 0 and agree.
        for (int clamp : {0, 1}) {
            const BooksCheckResult r = CheckBooks(env->db(), clamp);
            QVERIFY2(r.ok(), qPrintable(r.disagreements.join('\n')));
            QVERIFY(r.notes.isEmpty());
        }
        // With −5 written, the clamped check still expects 0 and must report both figures.
        env->exec("UPDATE ZlSpInfo SET SpCount=-5");
        QVERIFY(mentions(CheckBooks(env->db(), 1).disagreements, {"P1", "-5", "0"}));
        // The sale of 5 at 2 makes the expected receivable 10 against the stored 1.
        env->exec("UPDATE ZlCustom SET YsMoney=1");
        QVERIFY(mentions(CheckBooks(env->db(), 1).disagreements, {"C1", "1", "10"}));
    }

    // lanxu --check: 0 and one line when the books agree, 1 with every
    // disagreement, 2 when it cannot run.
    void commandLine()
    {
        shop();
        // The program is found in the directory named by LANXU_STAGE.
        const QString exe = qEnvironmentVariable("LANXU_STAGE") + QStringLiteral("/lanxu");
        auto run = [&](const QStringList& args, QString* out, QString* err) {
            QProcess p;
            p.start(exe, args);
            // Waits up to sixty seconds for the child process.
            p.waitForFinished(60000);
            *out = QString::fromUtf8(p.readAllStandardOutput());
            *err = QString::fromUtf8(p.readAllStandardError());
            // A crashed or killed child gives −1, distinct from the check's own codes 0, 1 and 2.
            return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        };
        const QStringList job{QStringLiteral("--home"), env->home(), QStringLiteral("--set"),
            QStringLiteral("默认账套"), QStringLiteral("--check")};
        QString out, err;
        QCOMPARE(run(job, &out, &err), 0);
        // A successful check prints exactly one line, starting with OK.
        QVERIFY2(out.startsWith(QStringLiteral("OK")) && out.count('\n') == 1, qPrintable(out + err));

        // Adding one to every product's stock and to C1's receivable spoils two products and one
        // unit, hence the three output lines.
        env->exec("UPDATE ZlSpInfo SET SpCount=SpCount+1");
        env->exec("UPDATE ZlCustom SET YsMoney=YsMoney+1 WHERE CusCode='C1'");
        QCOMPARE(run(job, &out, &err), 1);
        QCOMPARE(out.count('\n'), 3); // two products and one unit
        QVERIFY2(out.contains(QStringLiteral("P2")) && out.contains(QStringLiteral("C1")), qPrintable(out));

        // An unknown book set cannot be opened, so the exit code is 2 and stderr names the set.
        QCOMPARE(run({QStringLiteral("--home"), env->home(), QStringLiteral("--set"), QStringLiteral("无此账套"),
                         QStringLiteral("--check")},
                     &out, &err),
            2);
        QVERIFY2(err.contains(QStringLiteral("无此账套")), qPrintable(err));
        // An unknown option also exits with 2 and is named on stderr.
        QCOMPARE(run({QStringLiteral("--check"), QStringLiteral("--bogus")}, &out, &err), 2);
        QVERIFY(err.contains(QStringLiteral("--bogus")));
    }
};

// Runs the tests with no GUI application object.
QTEST_GUILESS_MAIN(TestBooksCheck)
#include "test_books_check.moc"
