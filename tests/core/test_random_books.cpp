/*
 * Tests the random-testing support against the real core: DeltaDebug shrinking on a plain list of
 * integers, a fixed operation sequence replayed by Runner, and long seeded random runs. billOp and
 * line build Op values with a fixed date and clerk, so scripted sequences stay short. A Runner
 * works in a scratch folder with an ifZeroStock setting, and replay or generate return a Failure;
 * a failed random run is described by FailureReport.
 */
#include "RandomBooks.h"

#include "bills/BillKinds.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace randombooks;

// Random operations against the real core beside a model of the books
// (tests/support/RandomBooks). LANXU_BOOKS_SEED chooses the run (printed),
// LANXU_BOOKS_OPS its length; bench/random_books runs 100,000.
class TestRandomBooks : public QObject {
    Q_OBJECT

    static Op billOp(
        Op::Type type, TBillType kind, const QString& code, const QString& unit = {}, QList<BillLine> lines = {})
    {
        // Only kind, code and unit differ between scripted bills; date and clerk are fixed so
        // replays stay comparable.
        Op op;
        op.type = type;
        op.bill.kind = kind;
        op.bill.header.code = code;
        op.bill.header.date = QDate(2026, 12, 1);
        op.bill.header.man = QStringLiteral("张伟");
        op.bill.header.unitCode = unit;
        op.bill.lines = std::move(lines);
        return op;
    }

    // The fourth argument decides how the third is read: a text starting with 销售 or 采购 names the
    // bill a settlement line refers to, so the third is its amount; anything else makes them
    // quantity and price.
    static BillLine line(int sh, const QString& item, const QString& quantityOrAmount, const QString& priceOrType)
    {
        BillLine l;
        l.sh = sh;
        l.item = item;
        l.itemName = item;
        if (priceOrType.startsWith(QStringLiteral("销售")) || priceOrType.startsWith(QStringLiteral("采购"))) {
            l.billType = priceOrType;
            l.amount = quantityOrAmount;
        } else {
            l.quantity = quantityOrAmount;
            l.price = priceOrType;
        }
        return l;
    }

private slots:
    // Each row names the items the test predicate needs; shrinking the list 0 to 99 must return
    // exactly those, in order.
    void deltaDebuggingKeepsWhatTheFailureNeeds_data()
    {
        QTest::addColumn<QList<int>>("needed");
        QTest::newRow("two far apart") << QList<int>{13, 57};
        QTest::newRow("the last one") << QList<int>{99};
        QTest::newRow("a run") << QList<int>{40, 41, 42, 43};
        QTest::newRow("first and last") << QList<int>{0, 99};
    }
    void deltaDebuggingKeepsWhatTheFailureNeeds()
    {
        QFETCH(QList<int>, needed);
        QList<int> items;
        for (int i = 0; i < 100; ++i)
            items << i;
        int calls = 0;
        // The predicate counts its calls, so the check below caps how many tests the shrink
        // spends, under 400 for 100 items.
        const QList<int> shortest = DeltaDebug<int>(
            items,
            [&](const QList<int>& l) {
                ++calls;
                return std::all_of(needed.begin(), needed.end(), [&](int n) { return l.contains(n); });
            },
            10000);
        QCOMPARE(shortest, needed);
        QVERIFY2(calls < 400, qPrintable(QString::number(calls)));
    }

    // Settling a draft used to take its amount off the balance twice (now,
    // and again as a smaller open part when the draft was posted): the model
    // expects the refusal and the books to stay as they were.
    void settlingADraftIsRefused()
    {
        QTemporaryDir dir(ScratchRoot() + QStringLiteral("/lanxu-random-XXXXXX"));
        Runner runner(dir.path(), 0);
        // A sale and a receipt against it are created, the receipt is posted while the sale is
        // still a draft, then the sale is posted, the receipt again, and the sale unposted; replay
        // reports a failure when core and model disagree at any step.
        const QList<Op> ops{
            billOp(Op::Create, btSXCH, QStringLiteral("SX.D1"), QStringLiteral("C1"),
                {line(1, QStringLiteral("P1"), QStringLiteral("2"), QStringLiteral("50"))}),
            billOp(Op::Create, btSXSK, QStringLiteral("SK.D1"), QStringLiteral("C1"),
                {line(3, QStringLiteral("SX.D1"), QStringLiteral("30"), QStringLiteral("销售出货单"))}),
            billOp(Op::Post, btSXSK, QStringLiteral("SK.D1")),
            billOp(Op::Post, btSXCH, QStringLiteral("SX.D1")),
            billOp(Op::Post, btSXSK, QStringLiteral("SK.D1")),
            billOp(Op::Unpost, btSXCH, QStringLiteral("SX.D1")),
        };
        const Failure f = runner.replay(ops);
        QVERIFY2(!f.failed(), qPrintable(QStringLiteral("%1: %2").arg(f.op).arg(f.message)));
    }

    void randomOperations_data()
    {
        QTest::addColumn<int>("ifZeroStock");
        QTest::addColumn<int>("share"); // of LANXU_BOOKS_OPS, in per cent
        QTest::newRow("negative stock allowed") << 0 << 100;
        QTest::newRow("stock clamped at zero") << 1 << 20;
    }
    void randomOperations()
    {
        QFETCH(int, ifZeroStock);
        QFETCH(int, share);
        // run carries the seed and the operation count, share per cent of the LANXU_BOOKS_OPS
        // length, per the data column.
        const ChosenRun run = ChooseRun("LANXU_BOOKS_OPS", 20000, share);

        QTemporaryDir dir(ScratchRoot() + QStringLiteral("/lanxu-random-XXXXXX"));
        Runner runner(dir.path(), ifZeroStock);
        QList<Op> ops;
        // ops receives each generated operation, so a failure can be shrunk and reported together
        // with the seed.
        const Failure f = runner.generate(run.seed, run.count, &ops);
        if (f.failed())
            QFAIL(qPrintable(FailureReport(runner, run.seed, f, ops, 400)));
    }
};

QTEST_GUILESS_MAIN(TestRandomBooks)
#include "test_random_books.moc"
