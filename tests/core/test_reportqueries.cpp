/*
 * Tests the SQL built by the report-query functions by running it straight on a test database and
 * checking rows, codes, records and column sums. marchBooks inserts a small set of bills directly
 * into the tables with figures known by hand. statementsAddUpToBalances instead builds its books
 * through InsertBill and post. The run helper prepares a ReportQuery's SQL, binds its named values
 * and collects the first column, the records and Money sums of chosen columns. Further slots cover
 * RowSnapshot temporary tables, the SQL text-width expression, stopping a long query through
 * SqlProgressGuard, and the indexes each query plan picks.
 */
#include "TestEnv.h"
#include "bills/BillStore.h"
#include "bills/Posting.h"
#include "common/TextWidth.h"
#include "db/RowSnapshot.h"
#include "db/Sql.h"
#include "db/SqlProgress.h"
#include "money/Money.h"
#include "reports/ReportQueries.h"
#include "settings/RunTime.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {

struct Result {
    int rows = 0;
    QStringList codes; // first column, in order
    // Only the columns named in run's summed list get an entry. For any other column, value()
    // gives a default Money, which the tests compare with a parsed "0".
    QHash<QString, Money> sums; // by column name
    QList<QSqlRecord> records;
};

Result run(const TestEnv& env, const ReportQuery& rq, const QStringList& summed = {})
{
    QSqlQuery q(env.db());
    q.setForwardOnly(true);
    // A statement that fails to prepare or run ends the process with qFatal and prints the SQL,
    // rather than failing one slot.
    if (!q.prepare(rq.sql))
        qFatal("prepare: %s\n%s", qPrintable(q.lastError().text()), qPrintable(rq.sql));
    // Binds are named; each key of rq.binds is bound as a placeholder name.
    for (auto it = rq.binds.cbegin(); it != rq.binds.cend(); ++it)
        q.bindValue(it.key(), it.value());
    if (!q.exec())
        qFatal("exec: %s", qPrintable(q.lastError().text()));
    Result r;
    while (q.next()) {
        ++r.rows;
        // Column 0 is taken as the bill code; the tests compare these codes in order or sorted.
        r.codes << q.value(0).toString();
        r.records << q.record();
        for (const QString& c : summed)
            r.sums[c] += Money::fromVariant(q.value(c));
    }
    return r;
}

// The other fields keep their defaults, which the detail test shows select posted bills only.
ReportFilter march()
{
    ReportFilter f;
    f.from = QDate(2026, 3, 1);
    f.to = QDate(2026, 3, 31);
    return f;
}

// A small shop whose March figures are known by hand. The last day's
// shipment carries a time of day; the customer's name and the handler's
// name hold a single quote.
void marchBooks(const TestEnv& env)
{
    // SX.1 is posted on the month's last day with a time of day: 2 pens at 10 plus 1 paper at 5
    // makes 25. SX.2 is a draft worth 30. SX.3 and SX.4 fall just after and just before the month.
    env.exec("INSERT INTO SXCH(BillCode,dDate,SXMan,UnitCode,TheUnit,BillMoney,GetedMoney,IsSH) VALUES"
             "('SX.1','2026-03-31 18:20:00','O''Neil','U1','O''Brien 商行',25,0,1),"
             "('SX.2','2026-03-10','张伟','U2','明德中学',30,0,0),"
             "('SX.3','2026-04-01','张伟','U1','O''Brien 商行',7,0,1),"
             "('SX.4','2026-02-28','张伟','U1','O''Brien 商行',8,0,1)");
    env.exec("INSERT INTO SXCH_2(BillCode,SH,SpCode,SpName,SpKg,SpQty,SpPrice,SpMoney) VALUES"
             "('SX.1',1,'P1','中性笔','K35',2,10,20),('SX.1',2,'P2','复印纸','A4',1,5,5),"
             "('SX.2',1,'P1','中性笔','K35',3,10,30),('SX.3',1,'P1','中性笔','K35',1,7,7),"
             "('SX.4',1,'P1','中性笔','K35',1,8,8)");
    // A posted return of 2 pens worth 20.
    env.exec("INSERT INTO SXTH(BillCode,dDate,SXMan,UnitCode,TheUnit,BillMoney,GetedMoney,IsSH) VALUES"
             "('ST.1','2026-03-15','张伟','U1','O''Brien 商行',20,0,1)");
    env.exec(
        "INSERT INTO SXTH_2(BillCode,SH,SpCode,SpName,SpQty,SpPrice,SpMoney) VALUES('ST.1',1,'P1','中性笔',2,10,20)");
    // A posted purchase of 10 pens for 100.
    env.exec("INSERT INTO CKJH(BillCode,dDate,JhMan,UnitCode,TheUnit,BillMoney,GetedMoney,IsSH) VALUES"
             "('JH.1','2026-03-02','张伟','S1','得力文具',100,0,1)");
    env.exec(
        "INSERT INTO CKJH_2(BillCode,SH,SpCode,SpName,SpQty,SpPrice,SpMoney) VALUES('JH.1',1,'P1','中性笔',10,10,100)");
    // Posted stocktaking of −2 pens, then a draft stock-out of 1.
    env.exec("INSERT INTO KCPD(BillCode,dDate,PDMan,IsSH) VALUES('PD.1','2026-03-20','张伟',1)");
    env.exec("INSERT INTO KCPD_2(BillCode,SH,SpCode,SpName,SpQty) VALUES('PD.1',1,'P1','中性笔',-2)");
    env.exec("INSERT INTO SPCK(BillCode,dDate,CKMan,IsSH) VALUES('CK.1','2026-03-21','张伟',0)");
    env.exec("INSERT INTO SPCK_2(BillCode,SH,SpCode,SpName,SpQty) VALUES('CK.1',1,'P1','中性笔',1)");
    // Two collections: SK.1 is posted for 100 and settles 8 of SX.4; SK.2 is a draft for 50.5 and
    // settles 10.25 of SX.1.
    env.exec("INSERT INTO SXSK(BillCode,dDate,SKMan,UnitCode,TheUnit,GetedMoney,IsSH) VALUES"
             "('SK.1','2026-03-05','张伟','U1','O''Brien 商行',100,1),('SK.2','2026-03-31','张伟','U1','O''Brien "
             "商行',50.5,0)");
    env.exec("INSERT INTO SXSK_2(BillCode,SH,BusBillCode,BillType,ThisGet) VALUES"
             "('SK.1',1,'SX.4','销售出货单',8),('SK.2',1,'SX.1','销售出货单',10.25)");
    // A draft fee bill of 15 in two fee lines, 10 and 5.
    env.exec("INSERT INTO SRDJ(BillCode,dDate,SRMan,BillMoney,IsSH) VALUES('SR.1','2026-03-03','张伟',15,0)");
    env.exec("INSERT INTO SRDJ_2(BillCode,SH,FeeName,FeeMoney) VALUES('SR.1',1,'房租',10),('SR.1',2,'运费',5)");
}

} // namespace

class TestReportQueries : public QObject {
    Q_OBJECT
private slots:
    void unitCodeOfComboText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        // The code is the text before the first ')', trimmed. A parenthesis inside the name does
        // not matter, and a typed code without one is just trimmed.
        QTest::newRow("picked") << "U1)恒通商贸"
                                << "U1";
        QTest::newRow("typed code") << "  U9 "
                                    << "U9";
        QTest::newRow("name with parenthesis") << "U2)恒通(北京)"
                                               << "U2";
    }
    void unitCodeOfComboText()
    {
        QFETCH(QString, text);
        QFETCH(QString, code);
        QCOMPARE(UnitCodeOfText(text), code);
    }

    void detailFigures_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("money");
        // Each row gives a bill kind, comma-separated filter parts, the expected codes (one per
        // line), and the quantity and money sums. SX.1's lines give 2 + 1 = 3 and 20 + 5 = 25, and
        // its time on the last day still lies inside the period.
        QTest::newRow("posted by default, last day with a time")
            << int(btSXCH) << "" << QStringList{"SX.1", "SX.1"} << "3"
            << "25";
        QTest::newRow("drafts") << int(btSXCH) << "drafts" << QStringList{"SX.2"} << "3"
                                << "30";
        // Posted plus draft: 3 + 3 = 6 and 25 + 30 = 55.
        QTest::newRow("all states") << int(btSXCH) << "all" << QStringList{"SX.1", "SX.1", "SX.2"} << "6"
                                    << "55";
        QTest::newRow("handler with a quote") << int(btSXCH) << "man=O'Neil" << QStringList{"SX.1", "SX.1"} << "3"
                                              << "25";
        QTest::newRow("typed unit code") << int(btSXCH) << "unit=U1" << QStringList{"SX.1", "SX.1"} << "3"
                                         << "25";
        QTest::newRow("picked unit") << int(btSXCH) << "unit=U2)明德中学,all" << QStringList{"SX.2"} << "3"
                                     << "30";
        // Only SX.1's paper line carries P2.
        QTest::newRow("product") << int(btSXCH) << "sp=P2" << QStringList{"SX.1"} << "1"
                                 << "5";
        QTest::newRow("returns") << int(btSXTH) << "" << QStringList{"ST.1"} << "2"
                                 << "20";
        // The quantity stays −2 as stored. Money stays 0 and is never compared, since only trade
        // kinds and kinds without goods have money summed.
        QTest::newRow("stocktaking as stored") << int(btKCPD) << "" << QStringList{"PD.1"} << "-2"
                                               << "0";
        // Only the posted SK.1's line of 8 counts; the draft SK.2 is left out.
        QTest::newRow("settlement lines follow the state") << int(btSXSK) << "" << QStringList{"SK.1"} << "0"
                                                           << "8";
        // SR.1 is a draft, yet its 运费 line of 5 is listed.
        QTest::newRow("fee lines ignore the state") << int(btSRDJ) << "fee=运费" << QStringList{"SR.1"} << "0"
                                                    << "5";
    }
    void detailFigures()
    {
        QFETCH(int, kind);
        QFETCH(QString, filter);
        QFETCH(QStringList, codes);
        QFETCH(QString, qty);
        QFETCH(QString, money);
        TestEnv env;
        marchBooks(env);
        ReportFilter f = march();
        // Filter parts are drafts, all, or key=value for the handler, unit (through
        // UnitCodeOfText), product and fee name.
        for (const QString& part : filter.split(',', Qt::SkipEmptyParts)) {
            const QString v = part.section('=', 1);
            if (part == "drafts")
                f.posted = PostedFilter::Drafts;
            else if (part == "all")
                f.posted = PostedFilter::All;
            else if (part.startsWith("man="))
                f.man = v;
            else if (part.startsWith("unit="))
                f.unitCode = UnitCodeOfText(v);
            else if (part.startsWith("sp="))
                f.spCode = v;
            else if (part.startsWith("fee="))
                f.feeName = v;
        }
        const BillKind& k = BillKindOf(TBillType(kind));
        // Trade kinds sum SpMoney, fee kinds FeeMoney and the others ThisGet.
        const QString moneyColumn = k.isTrade() ? "SpMoney" : k.shape == LineShape::Fee ? "FeeMoney" : "ThisGet";
        QStringList summed;
        // Goods kinds sum quantities; money is summed only for trade kinds and kinds without
        // goods.
        if (k.isGoods())
            summed << "SpQty";
        if (!k.isGoods() || k.isTrade())
            summed << moneyColumn;
        const Result r = run(env, BillDetailQuery(TBillType(kind), f), summed);
        QStringList listed = r.codes;
        // Sorted, since only which lines come back is checked here, not their order.
        listed.sort();
        QCOMPARE(listed, codes);
        QCOMPARE(r.sums.value("SpQty"), Money::parse(qty));
        if (!k.isGoods() || k.isTrade())
            QCOMPARE(r.sums.value(moneyColumn), Money::parse(money));
        // Each record has exactly as many columns as BillDetailFields names for the kind.
        QCOMPARE(r.records.first().count(), BillDetailFields(TBillType(kind)).size());
    }

    // A snapshot holds the rows, values and order of its run whatever the
    // books do after it; it gives its table up even while another
    // snapshot is being read, which keeps SQLite from dropping a table.
    void snapshotHoldsItsRun()
    {
        TestEnv env;
        marchBooks(env);
        ReportFilter f = march();
        f.posted = PostedFilter::All;
        const ReportQuery q = BillDetailQuery(btSXCH, f);
        // The direct run is the reference; the snapshot is taken from the same SQL and binds.
        const Result direct = run(env, q);
        RowSnapshot snap;
        QString error;
        QVERIFY2(snap.take(q.sql, q.binds, &error), qPrintable(error));
        QCOMPARE(snap.fields(), BillDetailFields(btSXCH));
        // Changing and deleting rows after the take must not show in the held copy.
        env.exec("UPDATE SXCH_2 SET SpQty = SpQty + 100, SpNote = 'changed'");
        env.exec("DELETE FROM SXCH WHERE BillCode = 'SX.2'");
        // Rows are read back in kSeq order, and kSeq counts from 1 in the run's order.
        const QString inOrder = QStringLiteral(" ORDER BY ") + RowSnapshot::kSeq;
        const Result kept = run(env, {snap.selectText() + inOrder, {}});
        QCOMPARE(kept.codes, direct.codes);
        for (int r = 0; r < kept.rows; ++r) {
            for (int c = 0; c < direct.records[r].count(); ++c) {
                const QVariant was = direct.records[r].value(c), is = kept.records[r].value(c);
                // Types are compared as well as values, so a copy that turned a number into text
                // would fail.
                QCOMPARE(is.typeId(), was.typeId());
                QCOMPARE(is, was);
            }
            QCOMPARE(kept.records[r].value(RowSnapshot::kSeq).toInt(), r + 1);
        }

        auto tables
            = [&] { return env.scalar("SELECT COUNT(*) FROM sqlite_temp_master WHERE type = 'table'").toInt(); };
        RowSnapshot other;
        QVERIFY(other.take(q.sql, q.binds, &error));
        QCOMPARE(tables(), 2);
        {
            // While a read is open on the other snapshot's table, snap is taken again. The retake
            // must succeed and now sees only SX.1, since SX.2 was deleted.
            QSqlQuery reading(env.db());
            reading.setForwardOnly(true);
            QVERIFY(reading.exec(other.selectText()) && reading.next());
            QVERIFY2(snap.take(q.sql, q.binds, &error), qPrintable(error));
            QCOMPARE(run(env, {snap.selectText() + inOrder, {}}).codes, (QStringList{"SX.1", "SX.1"}));
        }
        snap.drop();
        other.drop();
        QCOMPARE(tables(), 0);
        QVERIFY(snap.selectText().isEmpty());

        // A failing statement leaves nothing held and says why.
        QVERIFY(!snap.take(QStringLiteral("SELECT Nope FROM SXCH"), {}, &error));
        QVERIFY(error.contains(QStringLiteral("Nope")));
        QVERIFY(!snap.held());
        QCOMPARE(tables(), 0);
    }

    // Collection statistics count drafts and posted bills alike.
    void moneyBillStatistics()
    {
        TestEnv env;
        marchBooks(env);
        ReportFilter f = march();
        f.posted = PostedFilter::Posted;
        // With posted-only set, the draft SK.2 still counts: 100 + 50.5 = 150.5.
        const Result r = run(env, MoneyBillCountQuery(btSXSK, f), {"GetedMoney"});
        QCOMPARE(r.codes, (QStringList{"SK.1", "SK.2"}));
        QCOMPARE(r.sums["GetedMoney"], Money::parse("150.5"));
        f.unitCode = "U2";
        // No collection belongs to U2.
        QCOMPARE(run(env, MoneyBillCountQuery(btSXSK, f)).rows, 0);
    }

    void stockMovements()
    {
        TestEnv env;
        marchBooks(env);
        ReportFilter f = march();
        f.spCode = "P1";
        // Received 10, shipped 2, returned 2, stocktaking -2; the draft
        // stock-out and April's shipment are not counted.
        Result r = run(env, StockMovementQuery(f), {"库存变动"});
        QCOMPARE(r.codes, (QStringList{"JH.1", "SX.1", "ST.1", "PD.1"}));
        // +10 − 2 + 2 − 2 = 8.
        QCOMPARE(r.sums["库存变动"], Money::parse("8"));
        QCOMPARE(r.records[1].value("单据类型").toString(), QStringLiteral("销售出货单"));
        // Outgoing kinds show a negative change.
        QCOMPARE(r.records[1].value("库存变动").toDouble(), -2.0);
        QCOMPARE(r.records[3].value("审核状态").toString(), QStringLiteral("已审核"));
        f.posted = PostedFilter::All;
        r = run(env, StockMovementQuery(f), {"库存变动"});
        // Drafts (SX.2, CK.1) join; the kinds come in the books' order.
        QCOMPARE(r.codes.first(), QStringLiteral("JH.1"));
        QCOMPARE(r.codes.last(), QStringLiteral("PD.1"));
        QStringList codes = r.codes;
        codes.sort();
        QCOMPARE(codes, (QStringList{"CK.1", "JH.1", "PD.1", "ST.1", "SX.1", "SX.2"}));
        // The drafts add −3 and −1, so 8 − 4 = 4.
        QCOMPARE(r.sums["库存变动"], Money::parse("4"));
        const QSqlRecord out = r.records[r.codes.indexOf("CK.1")];
        QCOMPARE(out.value("单据类型").toString(), QStringLiteral("其它出库单"));
        QCOMPARE(out.value("审核状态").toString(), QStringLiteral("未审核"));
        f.spCode.clear();
        f.spName = "复印纸";
        // Matching by product name picks only SX.1's paper line.
        QCOMPARE(run(env, StockMovementQuery(f)).codes, QStringList{"SX.1"});
    }

    void receivableStatement()
    {
        TestEnv env;
        marchBooks(env);
        // Settled in full, though the REAL columns differ in the last bits.
        env.exec("INSERT INTO SXCH(BillCode,dDate,SXMan,UnitCode,TheUnit,BillMoney,GetedMoney,IsSH) VALUES"
                 "('SX.5','2026-03-12','张伟','U1','O''Brien 商行',0.3,0.1+0.2,1)");
        // SX.1 has 25 billed and 10.25 received, leaving 14.75 open.
        env.exec("UPDATE SXCH SET GetedMoney=10.25 WHERE BillCode='SX.1'");
        const ReportFilter f = march();
        const Result r = run(env, StatementQuery(btSXSK, f), {"单据金额", "已收金额", "应收余额"});
        // SX.2 is a draft, SX.3 and SX.4 lie outside the month, SX.5 is settled.
        QCOMPARE(r.codes, (QStringList{"SX.1", "ST.1"}));
        QCOMPARE(r.records[0].value("应收余额").toDouble(), 14.75);
        QCOMPARE(r.records[0].value("结算状态").toString(), QStringLiteral("未结算"));
        QCOMPARE(r.records[1].value("单据类型").toString(), QStringLiteral("销售退货单"));
        // A return enters with a negative amount, so the sums are 25 − 20 = 5 billed, 10.25
        // received and 14.75 − 20 = −5.25 open.
        QCOMPARE(r.records[1].value("单据金额").toDouble(), -20.0);
        QCOMPARE(r.sums["单据金额"], Money::parse("5"));
        QCOMPARE(r.sums["已收金额"], Money::parse("10.25"));
        QCOMPARE(r.sums["应收余额"], Money::parse("-5.25"));
        ReportFilter byMan = f;
        byMan.man = "O'Neil";
        QCOMPARE(run(env, StatementQuery(btSXSK, byMan)).codes, QStringList{"SX.1"});
        // The payable statement's ninth column is 已付金额; JH.1 is its only open bill.
        QCOMPARE(StatementFields(btCKFK)[8], QStringLiteral("已付金额"));
        QCOMPARE(run(env, StatementQuery(btCKFK, f)).codes, QStringList{"JH.1"});
    }

    // After a random mix of bills posted and settled through the books'
    // own routines, each unit's open statement over all time adds up to its
    // balance.
    void statementsAddUpToBalances()
    {
        TestEnv env;
        // Posting reads these run-time settings: the current user name and IfZeroStock, set to 0.
        rt().CurUserName = QStringLiteral("测试员");
        rt().IfZeroStock = 0;
        // One product and three customers whose balances start at zero.
        env.exec("INSERT INTO ZlSpInfo(SpCode,SpName,SpDw,SpPrice,SpOutPrice,SpCount,SpState) "
                 "VALUES('P1','笔','支',1,2,0,'启用')");
        const QStringList units = {"U1", "U2", "U3"};
        for (const QString& u : units)
            env.exec("INSERT INTO ZlCustom(CusCode,CusName,CusType,YsMoney,YfMoney) VALUES(?,?,'客户',0,0)",
                {u, "单位" + u});
        // A fixed seed makes every run pick the same bills.
        QRandomGenerator rng(20261213);
        const TBillType trade[] = {btSXCH, btSXTH, btCKJH, btCKTH};
        QHash<TBillType, int> serial;
        // Codes follow each kind's prefix, the bill day and a per-kind serial that starts at 1.
        auto nextCode = [&](TBillType kind, const QDate& day) {
            return FormatBillCode(QLatin1String(BillKindOf(kind).prefix), day, ++serial[kind]);
        };
        QList<QPair<TBillType, QString>> posted;
        for (int i = 0; i < 60; ++i) {
            const QDate day = QDate(2026, 1, 1).addDays(rng.bounded(300));
            const QString unit = units[rng.bounded(units.size())];
            Bill b;
            b.header.date = day;
            b.header.man = "张伟";
            b.header.unitCode = unit;
            b.header.unitName = "单位" + unit;
            // Once a trade bill has been posted, each bill has a one-in-three chance of settling
            // one of them instead. Trade lines have 1 to 9 units at 0 to 99.99.
            const bool settle = !posted.isEmpty() && rng.bounded(3) == 0;
            if (!settle) {
                b.kind = trade[rng.bounded(4)];
                BillLine l;
                l.sh = 1;
                l.item = "P1";
                l.itemName = "笔";
                l.quantity = QString::number(1 + rng.bounded(9));
                l.price = QString::number(rng.bounded(10000) / 100.0, 'f', 2);
                b.lines << l;
            } else {
                // A settlement takes its kind from the business bill's settledBy and its unit from
                // the business bill's own row. Its one line names that bill with an amount from 0
                // to 49.99.
                const auto& [busKind, busCode] = posted[rng.bounded(posted.size())];
                const BillKind& bus = BillKindOf(busKind);
                b.kind = bus.settledBy;
                b.header.unitCode
                    = env.scalar(QStringLiteral("SELECT UnitCode FROM %1 WHERE BillCode=?").arg(bus.table), {busCode})
                          .toString();
                BillLine l;
                l.sh = 1;
                l.item = busCode;
                l.billType = QString::fromUtf8(bus.businessText);
                l.amount = QString::number(rng.bounded(5000) / 100.0, 'f', 2);
                b.lines << l;
            }
            b.header.code = nextCode(b.kind, day);
            QVERIFY2(InsertBill(BooksContext::current(), b).ok(), qPrintable(b.header.code));
            // Four bills in five are posted. Only posted trade bills can later be settled, and
            // drafts stay unposted.
            if (rng.bounded(5) != 0) {
                QVERIFY(post(BooksContext::current(), b.kind, b.header.code).ok());
                if (BillKindOf(b.kind).isTrade())
                    posted << qMakePair(b.kind, b.header.code);
            }
        }
        // A period wide enough to take every bill, so each statement covers all time.
        ReportFilter all;
        all.from = QDate(2000, 1, 1);
        all.to = QDate(2100, 12, 31);
        for (const QString& u : units) {
            all.unitCode = u;
            const Money ys = run(env, StatementQuery(btSXSK, all), {"应收余额"}).sums["应收余额"];
            const Money yf = run(env, StatementQuery(btCKFK, all), {"应付余额"}).sums["应付余额"];
            // Each unit's open amounts must add up to the YsMoney and YfMoney that posting keeps
            // in ZlCustom.
            QCOMPARE(ys, Money::fromVariant(env.scalar("SELECT YsMoney FROM ZlCustom WHERE CusCode=?", {u})));
            QCOMPARE(yf, Money::fromVariant(env.scalar("SELECT YfMoney FROM ZlCustom WHERE CusCode=?", {u})));
        }
    }

    // The database measures a text as the grid does.
    void textWidthInSql()
    {
        TestEnv env;
        for (const QString& text : {QStringLiteral("SX.20261213-00001"), QStringLiteral("O'Brien 商行"),
                 QStringLiteral("齐心长尾夹 盒装 YZ-3975"), QString()}) {
            // The expression gives twice the width; integer division by 2 must match
            // TextWidthUnits, the empty text included.
            const QVariant twice = env.scalar(
                QStringLiteral("SELECT %1 FROM (SELECT ? AS t)").arg(sql::textWidthTwiceExpr("t")), {text});
            QCOMPARE(twice.toInt() / 2, TextWidthUnits(text));
        }
    }

    // A long read stops when its watcher says so, and runs on after the
    // watch ends.
    void longReadCanBeStopped()
    {
        TestEnv env;
        // A recursive count to 3,000,000 runs long enough for the watcher to be called several
        // times.
        const QString count = QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000000) SELECT COUNT(*) FROM n");
        int ticks = 0;
        {
            // The callback counts its calls and returns false on the third, asking to stop.
            SqlProgressGuard watch(
                env.db(), [&] { return ++ticks < 3; }, 1000);
            QSqlQuery q(env.db());
            // The stopped statement fails, and the guard reports that it stopped.
            QVERIFY(!q.exec(count));
            QVERIFY(watch.stopped());
            QCOMPARE(ticks, 3);
        }
        // Outside the guard's scope the same query completes, and the callback is not called
        // again.
        QSqlQuery q(env.db());
        QVERIFY(q.exec(count) && q.next());
        QCOMPARE(q.value(0).toInt(), 3000000);
        QCOMPARE(ticks, 3);
    }

    // Each arm of each statement reads its header through the date index,
    // or its lines through the product index when a product is chosen.
    void armsUseTheirIndexes()
    {
        TestEnv env;
        auto plan = [&](const ReportQuery& rq) {
            QSqlQuery q(env.db());
            // In SQLite's EXPLAIN QUERY PLAN rows, column 3 is the detail text, which names any
            // index used.
            q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + rq.sql);
            for (auto it = rq.binds.cbegin(); it != rq.binds.cend(); ++it)
                q.bindValue(it.key(), it.value());
            if (!q.exec())
                qFatal("%s", qPrintable(q.lastError().text()));
            QStringList lines;
            while (q.next())
                lines << q.value(3).toString();
            return lines.join('\n');
        };
        const ReportFilter f = march();
        // Every bill kind's detail query must use its header table's date index, ix<table>Date.
        for (const BillKind& k : BillKinds()) {
            const QString p = plan(BillDetailQuery(k.type, f));
            QVERIFY2(p.contains(QStringLiteral("ix%1Date").arg(k.table)), qPrintable(p));
        }
        for (TBillType money : {btSXSK, btCKFK}) {
            QVERIFY(
                plan(MoneyBillCountQuery(money, f)).contains(QStringLiteral("ix%1Date").arg(BillKindOf(money).table)));
            const QString p = plan(StatementQuery(money, f));
            // A statement reads every kind its money kind settles, each through that kind's own
            // date index.
            for (const BillKind* k : SettledKinds(BillKindOf(money)))
                QVERIFY2(p.contains(QStringLiteral("ix%1Date").arg(k->table)), qPrintable(p));
        }
        QString p = plan(StockMovementQuery(f));
        ReportFilter bySp = f;
        // A long period with a product may make the planner prefer the lines' product index
        // ix<table>_2Sp over the date index; either one passes.
        bySp.from = QDate(2000, 1, 1);
        bySp.spCode = "P1";
        const QString pSp = plan(StockMovementQuery(bySp));
        for (const char* t : {"CKJH", "CKTH", "SXCH", "SXTH", "SPRK", "SPCK", "KCPD"}) {
            QVERIFY2(p.contains(QStringLiteral("ix%1Date").arg(t)), qPrintable(p));
            QVERIFY2(pSp.contains(QStringLiteral("ix%1Date").arg(t)) || pSp.contains(QStringLiteral("ix%1_2Sp").arg(t)),
                qPrintable(pSp));
        }
    }
};

QTEST_MAIN(TestReportQueries)
#include "test_reportqueries.moc"
