/*
 * Drives the bill layer against a small test database of its own. Most tests call shop() for two
 * products and two units, build Bill values with the static helpers bill, goods and money, and
 * store them through stored() or InsertBill. They then call post, unpost, ReplaceDraft,
 * DeleteDraft, CheckBill and the master-data deletes, and read stock, balances and settled amounts
 * back with value(). A DumpBooks snapshot taken before an action and compared after it shows that
 * a refused or failed action left every table as it was. inTransaction() checks show that no guard
 * stays open. Each data-driven slot reads, by column name with QFETCH, the rows that its _data
 * slot adds.
 */
#include "BookDump.h"
#include "TestEnv.h"

#include "bills/BillKinds.h"
#include "bills/BillSettlement.h"
#include "bills/BillStore.h"
#include "bills/Posting.h"
#include "accounts/Maintenance.h"
#include "db/BooksChanged.h"
#include "db/Sql.h"
#include "db/Tdm.h"
#include "db/Transaction.h"
#include "masterdata/Employees.h"
#include "masterdata/Products.h"
#include "masterdata/TradingUnits.h"
#include "settings/RunTime.h"

#include <QSqlError>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

// The bill layer on a small shop: two products, a customer and a supplier,
// both owing 100.
class TestBills : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;

    // Replaces env with a new TestEnv, which drops the database of the previous test function or
    // data row. P1 starts at the given stock and P2 at zero. Both units owe 100 on each side, and
    // that is the baseline the posting rows and the un-posting checks return to.
    void shop(double stock = 0)
    {
        env = std::make_unique<TestEnv>();
        // Stored bills take this user as their operator; storeRoundTrip reads it back as
        // header.operMan.
        rt().CurUserName = QStringLiteral("测试员");
        // Only P1's stock is bound from the argument, through the single placeholder; P2's stock
        // is fixed at 0 and its state is the same as P1's.
        env->exec("INSERT INTO ZlSpInfo(SpCode,SpName,SpKg,SpDw,SpPrice,SpOutPrice,SpCount,SpState) "
                  "VALUES('P1','中性笔','K35','支',1,1.5,?,'启用'),('P2','复印纸','A4','包',18,24,0,'启用')",
            {stock});
        // U1 is the customer and U2 the supplier. Each starts at 100 in both YsMoney and YfMoney,
        // so a test can see which side a posting moved and that the other side stayed.
        env->exec("INSERT INTO ZlCustom(CusCode,CusName,CusType,YsMoney,YfMoney) "
                  "VALUES('U1','明德中学','客户',100,100),('U2','得力文具','供应商',100,100)");
    }

    double value(const QString& sql, const QVariantList& binds = {}) const
    {
        return env->scalar(sql, binds).toDouble();
    }
    double stock(const char* sp = "P1") const { return value("SELECT SpCount FROM ZlSpInfo WHERE SpCode=?", {sp}); }
    // A column name cannot be bound, so it is spliced into the SQL text; only the unit code is
    // bound. Callers pass fixed column names.
    double balance(const char* column, const char* unit = "U1") const
    {
        return value(QStringLiteral("SELECT %1 FROM ZlCustom WHERE CusCode=?").arg(QLatin1String(column)), {unit});
    }

    // Quantity and price stay text, as a window would hand them over, so the store's own number
    // parsing and rounding run. The default price of 2.5 is what the posting rows assume: 5 pieces
    // give 12.5.
    static BillLine goods(int sh, const QString& sp, const QString& qty, const QString& price = QStringLiteral("2.5"))
    {
        BillLine l;
        l.sh = sh;
        l.item = sp;
        l.itemName = QStringLiteral("商品") + sp;
        l.unit = QStringLiteral("支");
        l.quantity = qty;
        l.price = price;
        return l;
    }

    // For fee kinds item is the fee name. For settlement kinds it is the code of the settled bill,
    // and billType is the business text of that bill's kind; a text that does not match the bill's
    // kind keeps the line out of that bill's settled part, as
    // settlementMovesBusinessBillsAndBalance shows.
    static BillLine money(int sh, const QString& item, const QString& amount, const QString& billType = {})
    {
        BillLine l;
        l.sh = sh;
        l.item = item;
        l.billType = billType;
        l.amount = amount;
        return l;
    }

    // Every bill gets the same fixed date and handler name. The lines are moved in, so the
    // caller's list is given up.
    static Bill bill(
        TBillType kind, const QString& code, QList<BillLine> lines, const QString& unit = QStringLiteral("U1"))
    {
        Bill b;
        b.kind = kind;
        b.header.code = code;
        b.header.date = QDate(2026, 12, 1);
        b.header.man = QStringLiteral("张伟");
        // Kinds whose catalogue entry has no unit keep the unit fields empty, so one helper builds
        // stock-only kinds as well.
        if (BillKindOf(kind).hasUnit()) {
            b.header.unitCode = unit;
            b.header.unitName = QStringLiteral("单位") + unit;
        }
        b.lines = std::move(lines);
        return b;
    }

    // Stores a new bill and ends the whole run with qFatal when that fails, so later steps can
    // rely on the draft existing. It returns the requested code rather than r.code, so it is used
    // only with codes the store keeps as given.
    static QString stored(const Bill& b)
    {
        const BillResult r = InsertBill(BooksContext::current(), b);
        if (!r.ok())
            qFatal("store failed: %s", qPrintable(r.message));
        return b.header.code;
    }

    // One stored draft of the kind; money bills settle a posted business
    // bill of the same unit made here.
    QString sample(TBillType kind)
    {
        // The line shape chosen in the catalogue decides the line type, so one helper serves every
        // kind in postingTwiceIsRefused and the announcement test.
        const BillKind& k = BillKindOf(kind);
        const QString code = QLatin1String(k.prefix) + QStringLiteral("20261201-00001");
        switch (k.shape) {
        case LineShape::Trade:
        case LineShape::Warehouse:
            // Trade and warehouse kinds take 2 of P1 at 3; callers that post this sample give P1 a
            // stock of 50 or 10, so no row depends on clamping.
            return stored(bill(kind, code, {goods(1, "P1", "2", "3")}));
        case LineShape::Fee:
            // A single fee line of 50 is enough for income and expense bills.
            return stored(bill(kind, code, {money(1, "房租", "50")}));
        // The first settled kind is used. That business bill is posted before the money bill is
        // stored, because posting a settlement of a draft is refused, as
        // settlementOfAnotherUnitIsRefused shows.
        case LineShape::Settlement: {
            const BillKind& bus = *SettledKinds(k).first();
            const QString busCode = stored(bill(
                bus.type, QLatin1String(bus.prefix) + QStringLiteral("20261130-00001"), {goods(1, "P2", "1", "40")}));
            // Posting failure here is fatal, since every later check on this sample would be
            // meaningless.
            if (!post(BooksContext::current(), bus.type, busCode).ok())
                qFatal("cannot post the business bill");
            // The line settles the whole business bill: 1 × 40 = 40. It names the bill's kind
            // through its business text.
            return stored(bill(kind, code, {money(1, busCode, "40", QString::fromUtf8(bus.businessText))}));
        }
        }
        // Reached only for a shape outside the four handled ones; the empty code then fails the
        // caller's post.
        return {};
    }

private slots:
    // QtTest calls cleanup after each test function and after each data row, so dropping env gives
    // the next run an empty database.
    void cleanup() { env.reset(); }

    // Every name of the catalogue is a table or column of the schema, so a
    // typo there cannot hide until a window first uses it.
    void catalogueMatchesTheSchema()
    {
        shop();
        // The catalogue holds exactly eleven kinds; a new kind must change this count as well.
        QCOMPARE(int(BillKinds().size()), 11);
        auto hasColumn = [&](const char* table, const char* column) {
            return env->scalar("SELECT COUNT(*) FROM pragma_table_info(?) WHERE name=? COLLATE NOCASE",
                          {QLatin1String(table), QLatin1String(column)})
                       .toInt()
                == 1;
        };
        // For each kind, FindBillKind must return this very entry, by address. The header needs
        // the posting flag IsSH and the line table the grid row SH.
        for (const BillKind& k : BillKinds()) {
            QCOMPARE(FindBillKind(k.type), &k);
            QVERIFY2(hasColumn(k.table, "IsSH") && hasColumn(k.lineTable, "SH"), k.table);
            // Optional columns are null pointers for kinds that lack them and are skipped; the
            // text of a failing name becomes the failure message.
            for (const char* c : {k.manColumn, k.noteColumn, k.remarkColumn, k.totalColumn})
                QVERIFY2(!c || hasColumn(k.table, c), c);
            if (k.balanceColumn)
                QVERIFY(hasColumn("ZlCustom", k.balanceColumn));
            QCOMPARE(GridTitles(k).first(), QStringLiteral("序号"));
            // With SQLite, prepare fails on an unknown table or column, so a misspelt print query
            // fails here and not at print time.
            QVERIFY(QSqlQuery(env->db()).prepare(QString::fromUtf8(k.printLines)));
            // The number proposal for an empty table must begin with the kind's prefix; only the
            // first three characters are compared.
            QCOMPARE(env->data().GetBillCode(k.table, "BillCode", k.prefix).left(3), QLatin1String(k.prefix));
        }
        QCOMPARE(BillKindByPickCode("st")->type, btSXTH);
        QCOMPARE(BillKindByBusinessText("采购退货单")->type, btCKTH);
        // Collections settle two kinds. settlementMovesBusinessBillsAndBalance treats the first as
        // the forward bill and the second as its return.
        QCOMPARE(SettledKinds(BillKindOf(btSXSK)).size(), 2);
    }

    // One row per posting case: the starting stock of P1, the quantity text, the IfZeroStock
    // setting, the stock after posting and after un-posting, and both balances after posting.
    void postingMovesStockAndBalance_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("before");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<int>("clamp");
        QTest::addColumn<double>("posted");
        QTest::addColumn<double>("unposted");
        QTest::addColumn<double>("ys"); // balances after posting; 100 before
        // In the first row below, a receipt of 5 onto 2 leaves 7, and the supplier side gains 5 ×
        // 2.5 = 12.5, giving 112.5.
        QTest::addColumn<double>("yf");
        // 2.5 a piece; receipts and returns move the whole total.
        QTest::newRow("receipt") << int(btCKJH) << 2.0 << "5" << 0 << 7.0 << 2.0 << 100.0 << 112.5;
        // With clamping, -8 + 5 = -3 is raised to 0. Un-posting then takes 5 off 0 and clamps
        // again to 0, so the -8 is not restored.
        QTest::newRow("receipt onto negative, clamped")
            << int(btCKJH) << -8.0 << "5" << 1 << 0.0 << 0.0 << 100.0 << 112.5;
        // Without clamping both directions are plain sums: -8 + 5 = -3, and back to -8.
        QTest::newRow("receipt onto negative") << int(btCKJH) << -8.0 << "5" << 0 << -3.0 << -8.0 << 100.0 << 112.5;
        // Returns reverse the trade: stock 10 - 3 = 7, and the supplier side falls by 3 × 2.5 =
        // 7.5, to 92.5.
        QTest::newRow("purchase return") << int(btCKTH) << 10.0 << "3" << 0 << 7.0 << 10.0 << 100.0 << 92.5;
        // A shipment may drive stock below zero when not clamped: 4 - 10 = -6. The customer side
        // grows by 10 × 2.5 = 25.
        QTest::newRow("shipment below zero") << int(btSXCH) << 4.0 << "10" << 0 << -6.0 << 4.0 << 125.0 << 100.0;
        // Clamped, 4 - 10 becomes 0, and un-posting adds the full 10 back, so stock ends at 10 and
        // not at the 4 it started with.
        QTest::newRow("shipment clamped") << int(btSXCH) << 4.0 << "10" << 1 << 0.0 << 10.0 << 125.0 << 100.0;
        // A fractional quantity works through: 1 + 2.5 = 3.5, and the customer side falls by 2.5 ×
        // 2.5 = 6.25, to 93.75.
        QTest::newRow("sales return") << int(btSXTH) << 1.0 << "2.5" << 0 << 3.5 << 1.0 << 93.75 << 100.0;
        // Four decimals of quantity survive posting: 1 + 0.0001 = 1.0001. Warehouse kinds move no
        // balance.
        QTest::newRow("stock-in") << int(btSPRK) << 1.0 << "0.0001" << 0 << 1.0001 << 1.0 << 100.0 << 100.0;
        // A stock-out of 5 from 0 is clamped to 0, and un-posting adds 5, ending at 5.
        QTest::newRow("stock-out") << int(btSPCK) << 0.0 << "5" << 1 << 0.0 << 5.0 << 100.0 << 100.0;
        // Stocktaking quantities are signed changes: -3 takes 10 to 7, and 2 takes it to 12 in the
        // next row.
        QTest::newRow("stocktaking loss") << int(btKCPD) << 10.0 << "-3" << 0 << 7.0 << 10.0 << 100.0 << 100.0;
        QTest::newRow("stocktaking gain") << int(btKCPD) << 10.0 << "2" << 0 << 12.0 << 10.0 << 100.0 << 100.0;
        // Unclamped, a loss of 12 from 10 leaves -2; un-posting restores 10.
        QTest::newRow("stocktaking loss beyond stock")
            << int(btKCPD) << 10.0 << "-12" << 0 << -2.0 << 10.0 << 100.0 << 100.0;
        // Clamped, 10 - 12 becomes 0 and un-posting adds 12, giving 12.
        QTest::newRow("stocktaking loss beyond stock, clamped")
            << int(btKCPD) << 10.0 << "-12" << 1 << 0.0 << 12.0 << 100.0 << 100.0;
    }
    void postingMovesStockAndBalance()
    {
        QFETCH(int, kind);
        QFETCH(double, before);
        QFETCH(QString, qty);
        QFETCH(int, clamp);
        QFETCH(double, posted);
        QFETCH(double, unposted);
        QFETCH(double, ys);
        QFETCH(double, yf);
        shop(before);
        // IfZeroStock is a run-time setting read when posting, so it must be set before post is
        // called.
        rt().IfZeroStock = clamp;
        const TBillType t = TBillType(kind);
        // Kinds whose balance is YfMoney use the supplier U2 and all others use the customer U1.
        // Reading both balances then also proves that the other unit was left alone.
        const QString unit
            = BillKindOf(t).balanceColumn && QLatin1String(BillKindOf(t).balanceColumn) == QLatin1String("YfMoney")
            ? "U2"
            : "U1";
        // A code in no proposed form is stored as given, so the "B-1" passed here is the code that
        // gets posted.
        const QString code = stored(bill(t, "B-1", {goods(1, "P1", qty)}, unit));
        QCOMPARE(stock(), before); // saving never moves stock

        // A successful post reports the kind's own posted text as its message.
        BillResult r = post(BooksContext::current(), t, code);
        QVERIFY2(r.ok(), qPrintable(r.message));
        QCOMPARE(r.message, kindText(BillKindOf(t).texts.posted));
        QCOMPARE(stock(), posted);
        QCOMPARE(balance("YsMoney", "U1"), ys);
        QCOMPARE(balance("YfMoney", "U2"), yf);
        // The query has no WHERE, which works because this bill is the only one in its table.
        QCOMPARE(value("SELECT IsSH FROM " + QLatin1String(BillKindOf(t).table)), 1.0);

        // Un-posting must return both balances to exactly 100. Stock returns to the unposted
        // value, which differs from before only where clamping cut a step.
        r = unpost(BooksContext::current(), t, code);
        QVERIFY2(r.ok(), qPrintable(r.message));
        QCOMPARE(stock(), unposted);
        QCOMPARE(balance("YsMoney", "U1"), 100.0);
        QCOMPARE(balance("YfMoney", "U2"), 100.0);
        // Post and unpost each close their own transaction, whether it commits or not.
        QVERIFY(!env->data().inTransaction());
    }

    // Lines of one product apply one after the other, each clamped.
    void clampAppliesLineByLine()
    {
        shop(1);
        // Clamping is on, and the two lines of P1 sit at rows 2 and 7, so they are applied one
        // after the other.
        rt().IfZeroStock = 1;
        const QString code = stored(bill(btKCPD, "PD-1", {goods(2, "P1", "-5"), goods(7, "P1", "3")}));
        QVERIFY(post(BooksContext::current(), btKCPD, code).ok());
        QCOMPARE(stock(), 3.0); // 1-5 clamps to 0, then +3; the sum alone would give 0
    }

    // One data row per catalogue kind, named by the kind's header table.
    void postingTwiceIsRefused_data()
    {
        QTest::addColumn<int>("kind");
        for (const BillKind& k : BillKinds())
            QTest::newRow(k.table) << int(k.type);
    }
    void postingTwiceIsRefused()
    {
        QFETCH(int, kind);
        // A P1 stock of 50 covers the 2 pieces a goods sample moves, so no sample depends on
        // clamping.
        shop(50);
        const BillKind& k = BillKindOf(TBillType(kind));
        const QString code = sample(k.type);
        QVERIFY(post(BooksContext::current(), k.type, code).ok());
        // The snapshot is taken after the first post, so the refused second post must leave the
        // posted state exactly as it was.
        const QString books = DumpBooks(env->db());
        BillResult r = post(BooksContext::current(), k.type, code);
        QCOMPARE(r.status, BillResult::Refused);
        QCOMPARE(r.message, kindText(k.texts.alreadyPosted));
        QCOMPARE(DumpBooks(env->db()), books);
        // A posted bill cannot be stored over or deleted.
        std::optional<Bill> b = LoadBill(k.type, code);
        // LoadBill reports the posted flag, and the bill it returns is passed back to ReplaceDraft
        // unchanged.
        QVERIFY(b && b->header.posted);
        // Storing over a posted bill is Failed, while deleting one is Refused with the kind's
        // text; the two calls report differently.
        QCOMPARE(ReplaceDraft(BooksContext::current(), *b).status, BillResult::Failed);
        r = DeleteDraft(BooksContext::current(), k.type, code);
        QCOMPARE(r.status, BillResult::Refused);
        QCOMPARE(r.message, kindText(k.texts.deletePosted));
        QCOMPARE(DumpBooks(env->db()), books);

        // After un-posting, a second unpost is Refused with the kind's already-draft text.
        QVERIFY(unpost(BooksContext::current(), k.type, code).ok());
        r = unpost(BooksContext::current(), k.type, code);
        QCOMPARE(r.status, BillResult::Refused);
        QCOMPARE(r.message, kindText(k.texts.alreadyDraft));
        // A draft deletes with one fixed message, the same for every kind.
        QCOMPARE(
            DeleteDraft(BooksContext::current(), k.type, code).message, QStringLiteral("已成功删除本张单据信息。"));
        // Deleting also removes the bill's lines, so this kind's line table is empty again.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(k.lineTable))), 0.0);
    }

    // The four trade kinds, each with the exact refusal text it gives when a settlement names it.
    void unpostingASettledTradeBillIsRefused_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("CKJH") << int(btCKJH) << "单据去审失败，已发生付款记录，此单据不能去审。";
        QTest::newRow("CKTH") << int(btCKTH) << "单据去审失败，已有付款记录，不能去审。";
        QTest::newRow("SXCH") << int(btSXCH) << "单据去审失败，已有收款记录，不能去审。";
        QTest::newRow("SXTH") << int(btSXTH) << "单据去审失败，已有收款记录，不能去审。";
    }
    void unpostingASettledTradeBillIsRefused()
    {
        QFETCH(int, kind);
        QFETCH(QString, refusal);
        // P1 gets a stock of 50, so the return kinds do not go negative.
        shop(50);
        const BillKind& k = BillKindOf(TBillType(kind));
        const QString code = stored(bill(k.type, "T-1", {goods(1, "P1", "2")}));
        QVERIFY(post(BooksContext::current(), k.type, code).ok());
        // Even a draft settlement line blocks.
        const QString settlement
            = stored(bill(k.settledBy, "M-1", {money(4, code, "1", QString::fromUtf8(k.businessText))}));
        // The settlement draft is already stored when the snapshot is taken, so the snapshot shows
        // that the refused unpost changed nothing.
        const QString books = DumpBooks(env->db());
        const BillResult r = unpost(BooksContext::current(), k.type, code);
        QCOMPARE(r.status, BillResult::Refused);
        QCOMPARE(r.message, refusal);
        QCOMPARE(DumpBooks(env->db()), books);
        // With the blocking settlement line deleted, the same trade bill un-posts.
        QVERIFY(DeleteDraft(BooksContext::current(), k.settledBy, settlement).ok());
        QVERIFY(unpost(BooksContext::current(), k.type, code).ok());
    }

    // Both money kinds that settle business bills: a collection from a customer and a payment to a
    // supplier.
    void settlementMovesBusinessBillsAndBalance_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("collection") << int(btSXSK);
        QTest::newRow("payment") << int(btCKFK);
    }
    void settlementMovesBusinessBillsAndBalance()
    {
        QFETCH(int, kind);
        shop(100);
        const BillKind& k = BillKindOf(TBillType(kind));
        // The first settled kind is the forward trade and the second its return; the catalogue
        // test checks that a collection settles two kinds.
        const BillKind& forward = *SettledKinds(k)[0];
        const BillKind& back = *SettledKinds(k)[1];
        // The forward bill totals 1 × 100 and the return 1 × 20.
        const QString ship = stored(bill(forward.type, "F-1", {goods(1, "P1", "1", "100")}));
        const QString ret = stored(bill(back.type, "R-1", {goods(1, "P1", "1", "20")}));
        QVERIFY(post(BooksContext::current(), forward.type, ship).ok());
        QVERIFY(post(BooksContext::current(), back.type, ret).ok());
        // Pretends 30 of the forward bill was settled before; F-1 is the only row in that table.
        env->exec(QStringLiteral("UPDATE %1 SET GetedMoney=30").arg(QLatin1String(forward.table)));
        const double start = balance(k.balanceColumn);

        // The first line settles 70 of the forward bill. The second settles the return with a
        // negative amount. The third names the forward bill but carries a business text that does
        // not match its kind.
        const QString code = stored(bill(k.type, "M-1",
            {money(1, ship, "70", QString::fromUtf8(forward.businessText)),
                money(3, ret, "-20", QString::fromUtf8(back.businessText)),
                money(5, ship, "5", QStringLiteral("其它单据"))}));
        // The header total is 70 - 20 + 5 = 55, exact and not rounded.
        QCOMPARE(value(QStringLiteral("SELECT GetedMoney FROM %1").arg(QLatin1String(k.table))),
            55.0); // exact sum of the lines
        QVERIFY(post(BooksContext::current(), k.type, code).ok());
        // The forward bill goes from 30 to 30 + 70 = 100; the line with the other text is not
        // added to it.
        QCOMPARE(value(QStringLiteral("SELECT GetedMoney FROM %1").arg(QLatin1String(forward.table))), 100.0);
        // The -20 line is booked on the return as a settled 20, so a return's settled part is kept
        // positive.
        QCOMPARE(value(QStringLiteral("SELECT GetedMoney FROM %1").arg(QLatin1String(back.table))), 20.0);
        QCOMPARE(balance(k.balanceColumn), start - 55); // the line of another kind text still counts in the total
        // Posting a settlement leaves NotGetMoney at the bill's total of 100; only GetedMoney
        // moves.
        QCOMPARE(value(QStringLiteral("SELECT NotGetMoney FROM %1").arg(QLatin1String(forward.table))), 100.0);

        QVERIFY(unpost(BooksContext::current(), k.type, code).ok());
        // Un-posting takes off exactly what posting added, so the 30 set by hand remains.
        QCOMPARE(value(QStringLiteral("SELECT GetedMoney FROM %1").arg(QLatin1String(forward.table))), 30.0);
        QCOMPARE(value(QStringLiteral("SELECT GetedMoney FROM %1").arg(QLatin1String(back.table))), 0.0);
        QCOMPARE(balance(k.balanceColumn), start);
    }

    // Initialization can empty the business bills and keep the money bills:
    // un-posting such a payment passes over the vanished lines and still
    // gives the unit its balance back.
    void unpostingPassesOverVanishedBusinessBills()
    {
        shop(100);
        // Both business bills belong to the supplier U2, since payments settle supplier bills.
        const QString ship = stored(bill(btCKJH, "F-1", {goods(1, "P1", "1", "100")}, "U2"));
        const QString ret = stored(bill(btCKTH, "R-1", {goods(1, "P1", "1", "30")}, "U2"));
        QVERIFY(post(BooksContext::current(), btCKJH, ship).ok());
        QVERIFY(post(BooksContext::current(), btCKTH, ret).ok());
        const double start = balance("YfMoney", "U2");
        // The payment nets 60 - 10 = 50, which is the amount YfMoney falls by below.
        const QString code = stored(
            bill(btCKFK, "M-1", {money(1, ship, "60", "采购入库单"), money(2, ret, "-10", "采购退货单")}, "U2"));
        QVERIFY(post(BooksContext::current(), btCKFK, code).ok());
        QCOMPARE(balance("YfMoney", "U2"), start - 50);
        // Deletes the receipt header directly, leaving the payment naming a bill that no longer
        // exists.
        env->exec("DELETE FROM CKJH WHERE BillCode='F-1'");

        // Un-posting still succeeds when a settled bill is missing.
        const BillResult r = unpost(BooksContext::current(), btCKFK, code);
        QVERIFY2(r.ok(), qPrintable(r.message));
        // The balance gets back the whole 50, including the line whose bill is gone.
        QCOMPARE(balance("YfMoney", "U2"), start);
        QCOMPARE(value("SELECT GetedMoney FROM CKTH WHERE BillCode='R-1'"),
            0.0); // the line that still has its bill is undone
        // The payment is a draft again; JHFK holds its header.
        QCOMPARE(value("SELECT IsSH FROM JHFK WHERE BillCode='M-1'"), 0.0);
    }

    // A settlement line naming a bill of another unit, a draft, or a bill
    // that is gone, stops the posting with nothing changed.
    void settlementOfAnotherUnitIsRefused()
    {
        shop(100);
        // The shipment belongs to U2, but the collection below is for U1.
        const QString ship = stored(bill(btSXCH, "F-1", {goods(1, "P1", "1", "100")}, "U2"));
        QVERIFY(post(BooksContext::current(), btSXCH, ship).ok());
        const QString code = stored(bill(btSXSK, "M-1", {money(1, ship, "10", "销售出货单")}, "U1"));
        QString books = DumpBooks(env->db());
        // A wrong unit is Refused, not Failed, and the message names the offending bill code.
        BillResult r = post(BooksContext::current(), btSXSK, code);
        QCOMPARE(r.status, BillResult::Refused);
        QVERIFY2(
            r.message.startsWith(QStringLiteral("单据审核失败。")) && r.message.contains(ship), qPrintable(r.message));
        QCOMPARE(DumpBooks(env->db()), books);

        // A draft has moved no balance yet; settling it would take the
        // amount off twice once the draft is posted.
        const QString draft = stored(bill(btSXCH, "F-2", {goods(1, "P1", "1", "100")}, "U1"));
        // This collection settles the draft shipment F-2 stored just above.
        const QString early = stored(bill(btSXSK, "M-3", {money(2, draft, "40", "销售出货单")}, "U1"));
        // The snapshot is retaken because the two new drafts changed the books.
        books = DumpBooks(env->db());
        r = post(BooksContext::current(), btSXSK, early);
        QCOMPARE(r.status, BillResult::Refused);
        QVERIFY2(
            r.message.startsWith(QStringLiteral("单据审核失败。")) && r.message.contains(draft), qPrintable(r.message));
        QCOMPARE(DumpBooks(env->db()), books);
        // Once F-2 is posted, the same collection goes through: the balance moves +100 for the
        // shipment and -40 for the collection.
        const double before = balance("YsMoney");
        QVERIFY(post(BooksContext::current(), btSXCH, draft).ok());
        QVERIFY(post(BooksContext::current(), btSXSK, early).ok());
        QCOMPARE(balance("YsMoney"), before + 100 - 40);

        // No bill "SX.gone" was ever stored.
        const QString lost = stored(bill(btSXSK, "M-2", {money(1, "SX.gone", "10", "销售出货单")}, "U1"));
        books = DumpBooks(env->db());
        r = post(BooksContext::current(), btSXSK, lost);
        // A missing bill is Failed, where the wrong unit and the draft above were Refused; the
        // message still starts with the posting-failure text.
        QCOMPARE(r.status, BillResult::Failed);
        QVERIFY2(r.message.startsWith(QStringLiteral("单据审核失败。")), qPrintable(r.message));
        QCOMPARE(DumpBooks(env->db()), books);
    }

    // The picker offers the posted bills of the unit with an open part,
    // returns negated, over-settled ones included (their open part is
    // negative); the side is matched in any letter case.
    void businessBillPicker()
    {
        shop(100);
        // Stores and posts a one-line bill of 1 × price for the unit; failure here is fatal.
        auto posted = [&](TBillType t, const char* code, const char* price, const char* unit = "U1") {
            const QString c = stored(bill(t, code, {goods(1, "P1", "1", price)}, unit));
            if (!post(BooksContext::current(), t, c).ok())
                qFatal("cannot post %s", code);
        };
        // Between them these bills cover every case the picker handles: open, a return, fully
        // settled, over-settled, another unit, the other side and a draft.
        posted(btSXCH, "S-open", "100");
        posted(btSXTH, "R-open", "20");
        posted(btSXCH, "S-done", "10");
        posted(btSXCH, "S-over", "100");
        posted(btSXCH, "S-other", "10", "U2");
        posted(btCKJH, "J-open", "10");
        stored(bill(btSXCH, "S-draft", {goods(1, "P1", "1", "10")}));
        // S-open has 100 - 30 = 70 open.
        env->exec("UPDATE SXCH SET GetedMoney=30 WHERE BillCode='S-open'");
        // S-done is missing from the expected rows, so a residue this small counts as fully
        // settled.
        env->exec("UPDATE SXCH SET GetedMoney=10.00000001 WHERE BillCode='S-done'"); // a residue below the 4th decimal
        // S-over is settled 150 of 100, so its open part is -50, and it is still offered.
        env->exec("UPDATE SXCH SET GetedMoney=150 WHERE BillCode='S-over'");

        // Runs the query from OpenBusinessBillsQuery with its named binds and formats each row as
        // code, amount, settled and open. An empty optional, meaning an unknown side, becomes the
        // single marker "none".
        auto rows = [&](const QString& side, const QString& unit) {
            const std::optional<BoundQuery> q = OpenBusinessBillsQuery(side, unit);
            if (!q)
                return QStringList{QStringLiteral("none")};
            QSqlQuery r(env->db());
            r.prepare(q->sql);
            for (auto it = q->binds.begin(); it != q->binds.end(); ++it)
                r.bindValue(it.key(), it.value());
            if (!r.exec())
                qFatal("%s", qPrintable(r.lastError().text()));
            QStringList out;
            while (r.next())
                out << QStringLiteral("%1 %2 %3 %4")
                           .arg(r.value(QStringLiteral("单据编号")).toString())
                           .arg(r.value(QStringLiteral("单据金额")).toDouble())
                           .arg(r.value(QStringLiteral("已结金额")).toDouble())
                           .arg(r.value(QStringLiteral("未结金额")).toDouble());
            // Sorting makes the comparison independent of the query's row order.
            out.sort();
            return out;
        };
        // The return shows as -20 amount, 0 settled and -20 open. S-other of U2, the draft and
        // S-done do not appear.
        const QStringList sales{"R-open -20 0 -20", "S-open 100 30 70", "S-over 100 150 -50"};
        QCOMPARE(rows("OUT", "U1"), sales);
        // Surrounding spaces and letter case in the side are ignored.
        QCOMPARE(rows(" out ", "U1"), sales);
        // The other side lists only the purchase receipt.
        QCOMPARE(rows("in", "U1"), QStringList{"J-open 10 0 10"});
        // The unit travels as a bound value, so this text matches no unit and the result is empty
        // rather than every row.
        QCOMPARE(rows("OUT", "U1' OR '1'='1"), QStringList());
        // An empty or unknown side gives no query at all.
        QCOMPARE(rows("", "U1"), QStringList{"none"});
        QCOMPARE(rows("X", "U1"), QStringList{"none"});
    }

    // Over-settlement is allowed: the business bill's settled part passes
    // its amount and the balance falls by the whole line.
    void overSettlementIsAllowed()
    {
        shop(100);
        const QString ship = stored(bill(btSXCH, "F-1", {goods(1, "P1", "1", "100")}));
        QVERIFY(post(BooksContext::current(), btSXCH, ship).ok());
        const double start = balance("YsMoney");
        // 150.0001 against a bill of 100: the line is not capped, and its four decimals are kept.
        const QString code = stored(bill(btSXSK, "M-1", {money(1, ship, "150.0001", "销售出货单")}));
        QVERIFY(post(BooksContext::current(), btSXSK, code).ok());
        // The settled part takes the whole line, exceeding the bill's amount.
        QCOMPARE(value("SELECT GetedMoney FROM SXCH"), 150.0001);
        QCOMPARE(balance("YsMoney"), start - 150.0001);
        // Un-posting undoes the over-settlement exactly, leaving 0 settled and the starting
        // balance.
        QVERIFY(unpost(BooksContext::current(), btSXSK, code).ok());
        QCOMPARE(value("SELECT GetedMoney FROM SXCH"), 0.0);
        QCOMPARE(balance("YsMoney"), start);
    }

    // Posting an income or expense bill flips its flag and nothing else.
    void feePostingTouchesOnlyTheFlag_data()
    {
        // The two fee kinds, which touch no stock or balance.
        QTest::addColumn<int>("kind");
        QTest::newRow("income") << int(btSRDJ);
        QTest::newRow("expense") << int(btZCDJ);
    }
    void feePostingTouchesOnlyTheFlag()
    {
        QFETCH(int, kind);
        shop(100);
        const BillKind& k = BillKindOf(TBillType(kind));
        // Amounts at rows 1 and 4 keep four decimals: 0.0001 + 12.3456 = 12.3457.
        const QString code = stored(bill(k.type, "F-1", {money(1, "房租", "0.0001"), money(4, "水电", "12.3456")}));
        QCOMPARE(value(QStringLiteral("SELECT %1 FROM %2").arg(QLatin1String(k.totalColumn), QLatin1String(k.table))),
            12.3457);
        // The snapshot is taken after the store, so only what posting changes can differ.
        const QString books = DumpBooks(env->db());
        QVERIFY(post(BooksContext::current(), k.type, code).ok());
        QCOMPARE(value(QStringLiteral("SELECT IsSH FROM %1").arg(QLatin1String(k.table))), 1.0);
        // Clearing the flag by hand must restore the snapshot exactly; any other change made by
        // posting would show in the dump.
        env->exec(QStringLiteral("UPDATE %1 SET IsSH=0").arg(QLatin1String(k.table)));
        QCOMPARE(DumpBooks(env->db()), books);
    }

    // Each spoil is SQL run after the store and before the post, to make the posting fail part
    // way; an empty spoil instead holds a second transaction open.
    void failureInTheMiddleChangesNothing_data()
    {
        QTest::addColumn<QString>("spoil");
        QTest::addColumn<int>("status");
        // P2 is on the second line, so the first line's P1 change would already be applied before
        // this failure.
        QTest::newRow("product gone") << "DELETE FROM ZlSpInfo WHERE SpCode='P2'" << int(BillResult::Failed);
        // The quantity of the row-3 line, P2's, becomes text in the line table.
        QTest::newRow("quantity stored as text") << "UPDATE SXCH_2 SET SpQty='-' WHERE SH=3" << int(BillResult::Failed);
        QTest::newRow("stock stored as text")
            << "UPDATE ZlSpInfo SET SpCount='x' WHERE SpCode='P2'" << int(BillResult::Failed);
        // Busy comes from the guard held by the test, not from bad data.
        QTest::newRow("busy") << "" << int(BillResult::Busy);
    }
    void failureInTheMiddleChangesNothing()
    {
        QFETCH(QString, spoil);
        QFETCH(int, status);
        // P1 has 10 in stock, so the P1 line alone would post without trouble.
        shop(10);
        // P1 comes first and P2 second, so a failure on P2 shows whether the P1 change was rolled
        // back.
        const QString code = stored(bill(btSXCH, "S-1", {goods(1, "P1", "1"), goods(3, "P2", "1")}));
        if (!spoil.isEmpty())
            env->exec(spoil);
        // The snapshot is taken after the spoil, so it must match exactly after the failed post.
        const QString books = DumpBooks(env->db());
        std::optional<Transaction> other;
        // Holding a Transaction here makes the post's own guard find one already open.
        if (spoil.isEmpty())
            other.emplace(env->data());
        const BillResult r = post(BooksContext::current(), btSXCH, code);
        QCOMPARE(int(r.status), status);
        if (status == BillResult::Busy) {
            // Busy carries the shared kBusyListText message rather than the posting-failure text.
            QCOMPARE(r.message, kBusyListText);
            other.reset(); // rolled back by the guard
        } else {
            QVERIFY2(r.message.startsWith(QStringLiteral("单据审核失败。")), qPrintable(r.message));
        }
        // After any outcome no transaction remains, and the books match the snapshot.
        QVERIFY(!env->data().inTransaction());
        QCOMPARE(DumpBooks(env->db()), books);
    }

    // A save replaces all the bill's lines: an emptied row goes, the rows
    // keep their grid numbers with gaps, and header and lines agree.
    void storeRoundTrip()
    {
        shop();
        // Rows 1, 3 and 7 leave gaps. Line amounts are 2 × 3.456 = 6.912, then 1.1 and 1, for a
        // total of 9.01.
        Bill b = bill(
            btCKJH, "JH-1", {goods(1, "P1", "2", "3.456"), goods(3, "P2", "1", "1.1"), goods(7, "P1", "1", "1")});
        b.header.orderNo = QStringLiteral("DD-9");
        b.header.note = QStringLiteral("月初补货");
        QVERIFY(InsertBill(BooksContext::current(), b).ok());
        // The code is found despite the surrounding spaces.
        std::optional<Bill> got = LoadBill(btCKJH, " JH-1 ");
        QVERIFY(got);
        QCOMPARE(got->lines.size(), 3);
        // The computed amount 6.912 is kept as 6.91.
        QCOMPARE(got->lines[0].amount, QStringLiteral("6.91"));
        QCOMPARE(got->lines[2].sh, 7);
        QCOMPARE(got->header.total.toString(), QStringLiteral("9.01"));
        QCOMPARE(got->header.orderNo, QStringLiteral("DD-9"));
        // The operator comes from rt().CurUserName, set in shop, and not from the header passed
        // in.
        QCOMPARE(got->header.operMan, QStringLiteral("测试员"));
        // A new business bill's NotGetMoney equals its total.
        QCOMPARE(value("SELECT NotGetMoney FROM CKJH"), 9.01);

        // The replacement keeps only rows 3 and 5, so rows 1 and 7 must vanish and row 5 is added.
        b.lines = {goods(3, "P2", "4", "1.1"), goods(5, "P1", "1", "2")};
        b.header.note = QStringLiteral("改");
        QVERIFY(ReplaceDraft(BooksContext::current(), b).ok());
        got = LoadBill(btCKJH, "JH-1");
        QCOMPARE(got->lines.size(), 2);
        QCOMPARE(got->lines[0].sh, 3);
        QCOMPARE(got->lines[0].quantity, QStringLiteral("4"));
        QCOMPARE(got->lines[1].sh, 5);
        // 4 × 1.1 + 1 × 2 = 6.4.
        QCOMPARE(got->header.total.toString(), QStringLiteral("6.4"));
        QCOMPARE(got->header.note, QStringLiteral("改"));
        // The header total equals the sum of the stored line amounts after a replace.
        QCOMPARE(value("SELECT SUM(SpMoney) FROM CKJH_2"), value("SELECT BillMoney FROM CKJH"));

        // An unknown code gives an empty optional.
        QVERIFY(!LoadBill(btCKJH, "JH-2"));
    }

    // A number the program proposed only holds a place: when another bill
    // took it since (another counter saved first), the new bill is stored
    // under the next free number of that day. A number of any other form
    // is the operator's own and a taken one is refused. The window's check
    // agrees: it refuses only what the store refuses.
    void takenNumbers_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("storedAs"); // empty: refused
        // On that day 00001 and 00007 are taken, so a clash goes to 00008, one past the highest,
        // and not to the gap at 00002. The 00009 of another day plays no part.
        QTest::newRow("proposed, another day") << "JH.20261130-00001"
                                               << "JH.20261130-00008";
        // Spaces are trimmed and the prefix is matched in any case; the stored code has the
        // upper-case prefix.
        QTest::newRow("proposed, small letters") << " jh.20261130-00001"
                                                 << "JH.20261130-00008";
        // A free proposed number is stored unchanged.
        QTest::newRow("proposed, free") << "JH.20261130-00002"
                                        << "JH.20261130-00002";
        QTest::newRow("typed") << "JH-1"
                               << "";
        // Another kind's prefix is not a proposal for this kind, so the taken number is the
        // operator's and is refused.
        QTest::newRow("another kind's header") << "TH.20261130-00001"
                                               << "";
        // An impossible month makes the text no day, so it is not a proposed number.
        QTest::newRow("no day") << "JH.20261399-00001"
                                << "";
        // A four-digit counter is not the proposed form either.
        QTest::newRow("four digits") << "JH.20261130-0001"
                                     << "";
    }
    void takenNumbers()
    {
        QFETCH(QString, code);
        QFETCH(QString, storedAs);
        shop();
        // Seven receipts occupy every number the rows try, plus one on another day.
        for (const char* taken : {"JH.20261130-00001", "JH.20261130-00007", "JH-1", "TH.20261130-00001",
                 "JH.20261399-00001", "JH.20261130-0001", "JH.20261201-00009"})
            stored(bill(btCKJH, taken, {goods(1, "P1", "1", "1")}));
        const QString books = DumpBooks(env->db());
        // The new bill carries 2 of P2, so the stored row can be told apart from the occupants of
        // P1.
        const Bill b = bill(btCKJH, code, {goods(1, "P2", "2", "3")});

        // With true, CheckBill also reports a code already in use, as the "stored" row of
        // checkBillInOrder shows. For a proposed number it stays silent, since the store
        // renumbers.
        const std::optional<BillCheck> check = CheckBill(b, true);
        const BillResult r = InsertBill(BooksContext::current(), b);
        if (storedAs.isEmpty()) {
            QVERIFY(check);
            QCOMPARE(check->message, QStringLiteral("本单据已经保存，请新增另一张单据。"));
            QCOMPARE(r.status, BillResult::Refused);
            // The store's refusal names the trimmed code, unlike the check's generic already-saved
            // text.
            QCOMPARE(r.message, QStringLiteral("单据编号“%1”已被另一张单据使用，请换一个编号。").arg(code.trimmed()));
            QCOMPARE(DumpBooks(env->db()), books);
        } else {
            QVERIFY(!check);
            QVERIFY2(r.ok(), qPrintable(r.message));
            // r.code reports the number actually used, which differs from the requested one when
            // it was renumbered.
            QCOMPARE(r.code, storedAs);
            QCOMPARE(value("SELECT SpQty FROM CKJH_2 WHERE BillCode=?", {storedAs}), 2.0);
            // Seven bills were stored before, so eight header rows mean exactly one new bill.
            QCOMPARE(value("SELECT COUNT(*) FROM CKJH"), 8.0);
        }
        QVERIFY(!env->data().inTransaction());
    }

    // raw is the Money value with four implied decimals, so 2 parses to 20000.
    void badNumbersFailTheStore_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("raw");
        // Exponents, repeated signs or points, blanks and 12 integer digits are all rejected.
        for (const char* bad : {"-", ".", "1.2.3", "1e3", "abc", "", " ", "--1", "100000000000"})
            QTest::newRow(bad) << bad << false << qint64(0);
        QTest::newRow("2") << "2" << true << qint64(20000);
        QTest::newRow("-3") << "-3" << true << qint64(-30000);
        // A leading sign and a missing integer part are accepted: +.5 parses to 5000.
        QTest::newRow("+.5") << "+.5" << true << qint64(5000);
        QTest::newRow("1.") << "1." << true << qint64(10000);
        // Half of the smallest unit rounds up: 0.00005 becomes 1.
        QTest::newRow("0.00005") << "0.00005" << true << qint64(1);
        // Eleven integer digits and four decimals is the largest value accepted.
        QTest::newRow("max") << "99999999999.9999" << true << qint64(999999999999999);
    }
    void badNumbersFailTheStore()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, raw);
        Money m;
        QCOMPARE(ParseBillNumber(text, m), ok);
        if (ok)
            QCOMPARE(m.raw(), raw);
        shop();
        // A valid draft exists, so the bad replacement can be checked against it.
        const QString code = stored(bill(btKCPD, "PD-1", {goods(1, "P1", "1")}));
        const QString books = DumpBooks(env->db());
        // The bad number sits on the later line, after a valid one, so a partial write would show
        // in the dump.
        const Bill bad = bill(btKCPD, code, {goods(2, "P2", "1"), goods(4, "P1", text)});
        const BillResult r = ReplaceDraft(BooksContext::current(), bad);
        QCOMPARE(r.ok(), ok);
        if (!ok) {
            QCOMPARE(r.status, BillResult::Failed);
            QCOMPARE(DumpBooks(env->db()), books);
            // Inserting the same lines as a new bill fails too and leaves no header behind.
            QCOMPARE(InsertBill(BooksContext::current(), bill(btKCPD, "PD-2", bad.lines)).status, BillResult::Failed);
            QVERIFY(!LoadBill(btKCPD, "PD-2"));
        }
        QVERIFY(!env->data().inTransaction());
    }

    void linesMustFitTheGrid_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<bool>("ok");
        // Rows 1 to 19 are accepted. The twenty-line case repeats row 19, so it breaks both the
        // count and the rule against duplicates.
        QList<int> nineteen, twenty;
        for (int i = 1; i <= 19; ++i)
            nineteen << i;
        twenty = nineteen;
        twenty << 19;
        QTest::newRow("19 lines") << nineteen << true;
        QTest::newRow("20 lines") << twenty << false;
        // Row 20 is out of the grid even with only two lines.
        QTest::newRow("row 20") << QList<int>{1, 20} << false;
        QTest::newRow("row 0") << QList<int>{0} << false;
        QTest::newRow("same row twice") << QList<int>{4, 4} << false;
    }
    void linesMustFitTheGrid()
    {
        QFETCH(QList<int>, rows);
        QFETCH(bool, ok);
        shop();
        QList<BillLine> lines;
        for (int r : rows)
            lines << goods(r, "P1", "1");
        QCOMPARE(InsertBill(BooksContext::current(), bill(btSPRK, "RK-1", lines)).ok(), ok);
        // A refused store writes no lines at all; an accepted one writes each row.
        QCOMPARE(value("SELECT COUNT(*) FROM SPRK_2"), ok ? double(rows.size()) : 0.0);
    }

    // Each row spoils one thing in an otherwise valid bill and gives the message and the field the
    // first failing check reports, so the row order shows which check runs first.
    void checkBillInOrder_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("spoil");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("field");
        QTest::newRow("no code") << int(btCKJH) << "code"
                                 << "单据编号不能为空。" << int(BillField::Code);
        QTest::newRow("no handler") << int(btSXCH) << "man"
                                    << "请选择经手人。" << int(BillField::Man);
        QTest::newRow("no supplier") << int(btCKTH) << "unit"
                                     << "请选择待退货的供应商名称。" << int(BillField::Unit);
        QTest::newRow("no customer") << int(btSXSK) << "unit"
                                     << "请选择待收款的客户名称。" << int(BillField::Unit);
        QTest::newRow("zero total") << int(btCKJH) << "price"
                                    << "本次发生的合计金额为0,请您认真填写好商品的【单价】或【数量】。"
                                    << int(BillField::Total);
        QTest::newRow("stored") << int(btSPCK) << "stored"
                                << "本单据已经保存，请新增另一张单据。" << int(BillField::Code);
        QTest::newRow("line without name") << int(btSPRK) << "name"
                                           << "表格中的商品资料填写不完整。" << int(BillField::Lines);
        QTest::newRow("no lines") << int(btZCDJ) << "lines"
                                  << "本次发生的单据金额为0,请您认真填写好商品的单价或数量。" << int(BillField::Total);
        // A business bill emptied by initialization shows no amounts: refused at the save, not at posting.
        QTest::newRow("settled bill gone") << int(btSXSK) << "vanished"
                                           << "表格中的业务单据信息填写不完整。" << int(BillField::Lines);
        QTest::newRow("fee without amount") << int(btSRDJ) << "amount"
                                            << "表格中的费用项目资料填写不完整。" << int(BillField::Lines);
        // Typed texts that would break a list or a printed bill, checked before the total.
        QTest::newRow("control character in the remark") << int(btSPRK) << "remark"
                                                         << "摘要说明不能包含控制字符。" << int(BillField::Text);
        QTest::newRow("line break in a line note") << int(btSRDJ) << "line note"
                                                   << "第1行的备注不能包含控制字符。" << int(BillField::Text);
        QTest::newRow("order number too long") << int(btCKJH) << "order"
                                               << "订货单号不能超过50个字符。" << int(BillField::Text);
        QTest::newRow("bill number too long") << int(btSPRK) << "long code"
                                              << "单据编号不能超过50个字符。" << int(BillField::Text);
        // A number that is not one is named before the total it spoils.
        QTest::newRow("quantity not a number")
            << int(btSXCH) << "quantity"
            << "第1行的数量“77777777777777777777…”不是数字。" << int(BillField::Lines);
        // Exponent notation is not a number here, as in badNumbersFailTheStore.
        QTest::newRow("amount not a number") << int(btZCDJ) << "amount text"
                                             << "第1行的金额“1e30”不是数字。" << int(BillField::Lines);
        // A line beyond what the books hold is refused, not thrown.
        QTest::newRow("amount beyond range") << int(btSXCH) << "huge"
                                             << "金额或数量超出范围。" << int(BillField::Total);
    }
    void checkBillInOrder()
    {
        QFETCH(int, kind);
        QFETCH(QString, spoil);
        QFETCH(QString, message);
        QFETCH(int, field);
        shop();
        const TBillType t = TBillType(kind);
        const BillKind& k = BillKindOf(t);
        // Settlement kinds need a posted bill of U1 to name, so one is inserted directly.
        if (k.isSettlement())
            env->exec("INSERT INTO SXCH(BillCode,UnitCode,IsSH,BillMoney) VALUES('F-9','U1',1,5)");
        // Goods kinds get one line of P1. Money kinds get a line of 5 naming F-9 for settlements
        // or a fee item otherwise.
        Bill b = bill(t, "C-1",
            {k.isGoods() ? goods(1, "P1", "1") : money(1, k.isSettlement() ? "F-9" : "房租", "5", "销售出货单")});
        // Storing first makes the code taken, which the check with true then reports.
        if (spoil == "stored")
            stored(b);
        // With false the unspoiled bill must pass, so each failure below comes from its spoil
        // alone.
        QVERIFY(!CheckBill(b, false));
        // The unit spoil rebuilds the header from only code, date and handler. The comma-operator
        // branches change two things at once: a second line whose name is cleared, or an emptied
        // first amount next to a complete second line.
        if (spoil == "code")
            b.header.code = " ";
        else if (spoil == "man")
            b.header.man.clear();
        else if (spoil == "unit")
            b.header = BillHeader{b.header.code, b.header.date, b.header.man};
        else if (spoil == "price")
            b.lines[0].price = "0";
        else if (spoil == "name")
            b.lines << goods(2, "P2", "1"), b.lines[1].itemName.clear();
        else if (spoil == "lines")
            b.lines.clear();
        else if (spoil == "amount")
            b.lines[0].amount.clear(), b.lines << money(2, "水电费", "3");
        else if (spoil == "remark")
            b.header.remark = "月底\x01盘点";
        else if (spoil == "line note")
            b.lines[0].note = "第一行\n第二行";
        else if (spoil == "order")
            b.header.orderNo = QString(51, QLatin1Char('9'));
        else if (spoil == "long code")
            b.header.code = QString(51, QLatin1Char('R'));
        else if (spoil == "quantity")
            b.lines[0].quantity = QString(10000, QLatin1Char('7'));
        else if (spoil == "amount text")
            b.lines[0].amount = "1e30";
        else if (spoil == "vanished")
            env->exec("DELETE FROM SXCH");
        else if (spoil == "huge")
            b.lines[0].quantity = b.lines[0].price = "99999999999";
        // The check runs with true, so the code-in-use case of the "stored" row is reported.
        const std::optional<BillCheck> c = CheckBill(b, true);
        QVERIFY(c);
        QCOMPARE(c->message, message);
        QCOMPARE(int(c->field), field); // The store runs the same text checks: no caller stores what a window refuses.
        // Only the text-check rows also go to InsertBill, which must fail with the very same
        // message.
        if (field == int(BillField::Text)) {
            const BillResult r = InsertBill(BooksContext::current(), b);
            QCOMPARE(r.status, BillResult::Failed);
            QCOMPARE(r.message, message);
        }
    }

    // The demo shop opens with real books: drafts and posted bills of every
    // trade kind, stock and balances as their posting made them.
    void demoSetHasPostedBooks()
    {
        // Demo data replaces shop(); cleanup drops it like any other env.
        env = std::make_unique<TestEnv>(TestEnv::Data::Demo);
        // Each trade kind has both posted bills and drafts.
        for (const char* t : {"CKJH", "CKTH", "SXCH", "SXTH"}) {
            QVERIFY2(value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IsSH=1").arg(QLatin1String(t))) > 0, t);
            QVERIFY2(value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IsSH=0").arg(QLatin1String(t))) > 0, t);
        }
        QCOMPARE(stock("6901234500011"), 400.0); // 600 bought, 200 sold
        QCOMPARE(balance("YsMoney", "KH001"), 737.0); // 775 shipped, 38 returned
        QCOMPARE(balance("YfMoney", "GYS01"), 1186.0); // 1205 received, 19 returned
        // Posting the demo left no product with negative stock.
        QCOMPARE(value("SELECT COUNT(*) FROM ZlSpInfo WHERE SpCount < 0"), 0.0);
        // Every receipt is recorded under one operator name.
        QCOMPARE(value("SELECT COUNT(*) FROM CKJH WHERE OperMan<>'超级管理员'"), 0.0);
    }

    // Master records named on any bill kind the catalogue lists stay; the
    // check runs again inside the delete's own transaction, so a caller that
    // skipped it (or a bill stored since) cannot remove them.
    void masterDataNamedOnBillsStays_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("record");
        QTest::newRow("product on a stock-out") << int(btSPCK) << "product";
        QTest::newRow("product on a sales return") << int(btSXTH) << "product";
        QTest::newRow("unit on a payment") << int(btCKFK) << "unit";
        QTest::newRow("unit on a purchase return") << int(btCKTH) << "unit";
        QTest::newRow("handler of a collection") << int(btSXSK) << "employee";
    }
    // Each row stores a draft naming one master record and tries to delete that record.
    void masterDataNamedOnBillsStays()
    {
        QFETCH(int, kind);
        QFETCH(QString, record);
        shop();
        // The employee has left but has the same name that bill() writes as handler.
        env->exec("INSERT INTO ZlEmployee(EmpCode,EmpName,EmpState) VALUES('E1','张伟','离职')");
        env->exec("INSERT INTO ZlCustom(CusCode,CusName,CusState,YsMoney,YfMoney) VALUES('U3','停用单位','停用',0,0)");
        // Every product, the unit and the employee are inactive, so activity does not protect a
        // record; only being named on a bill does.
        env->exec("UPDATE ZlSpInfo SET SpState='停用'");
        const TBillType t = TBillType(kind);
        const BillKind& k = BillKindOf(t);
        // Goods kinds name P2, money kinds a placeholder line. The unit is U3 for kinds that have
        // one.
        stored(bill(t, "B-1", {k.isGoods() ? goods(1, "P2", "1") : money(1, "X-1", "1", "其它")}, "U3"));
        // Picks the delete for this row's record; the lambdas run later, once blocked and once
        // allowed.
        const std::function<void()> remove = record == "product" ? std::function<void()>([] { Products::Delete("P2"); })
            : record == "unit" ? std::function<void()>([] { TradingUnits::Delete("U3"); })
                               : std::function<void()>([] { Employees::Delete("E1"); });
        const QString books = DumpBooks(env->db());
        // The delete throws LxError, leaves no transaction open and changes nothing.
        QVERIFY_THROWS_EXCEPTION(LxError, remove());
        QVERIFY(!env->data().inTransaction());
        QCOMPARE(DumpBooks(env->db()), books);
        // With the naming draft gone, the same delete succeeds and changes the books.
        QVERIFY(DeleteDraft(BooksContext::current(), t, "B-1").ok());
        remove();
        QVERIFY(DumpBooks(env->db()) != books);
    }

    // The guard rolls back on every way out, and a second one while it
    // lives is "busy"; updateOne insists on exactly one row.
    void transactionGuardAndUpdateOne()
    {
        shop();
        try {
            // The guard lives only inside the try, so leaving by the exception must roll back the
            // update.
            Transaction tx;
            env->exec("UPDATE ZlSpInfo SET SpCount=5");
            // A second guard while one lives throws TransactionBusy.
            QVERIFY_THROWS_EXCEPTION(TransactionBusy, Transaction{});
            // No row matches, so updateOne throws LxError carrying the given message "gone".
            sql::updateOne("UPDATE ZlSpInfo SET SpCount=6 WHERE SpCode=:c", {{":c", "nothing"}}, "gone");
            QFAIL("updateOne accepted a change of no row");
        } catch (const LxError& e) {
            QCOMPARE(e.message(), QStringLiteral("gone"));
        }
        QVERIFY(!env->data().inTransaction());
        // The SpCount=5 update was rolled back, leaving 0.
        QCOMPARE(stock(), 0.0);
        // Both products match, so updateOne throws, yet without a guard the update stays: P1 now
        // reads 1.
        QVERIFY_THROWS_EXCEPTION(LxError, sql::updateOne("UPDATE ZlSpInfo SET SpCount=1", {}));
        QCOMPARE(stock(), 1.0); // outside a transaction the change stands: callers hold a guard
        // Exactly one matching row is accepted.
        sql::updateOne("UPDATE ZlSpInfo SET SpCount=2 WHERE SpCode=:c", {{":c", "P1"}});
        QCOMPARE(stock(), 2.0);
    }

    // The open windows hear of a change of the books once it is committed,
    // never of one rolled back or refused; everything one action commits
    // reaches them as one signal, from the event loop after the action.
    void changesAreAnnouncedAfterTheirCommit_data()
    {
        // Each row names one action and whether it commits a change.
        QTest::addColumn<QString>("write");
        QTest::addColumn<bool>("announced");
        QTest::newRow("draft stored") << "store" << true;
        QTest::newRow("stored and posted in one action") << "store+post" << true;
        QTest::newRow("posted") << "post" << true;
        QTest::newRow("un-posted") << "unpost" << true;
        QTest::newRow("draft deleted") << "delete" << true;
        QTest::newRow("posting a posted bill, refused") << "post twice" << false;
        QTest::newRow("deleting a posted bill, refused") << "delete posted" << false;
        QTest::newRow("guard left without commit") << "rollback" << false;
        QTest::newRow("master record added") << "employee" << true;
        QTest::newRow("table emptied") << "empty" << true;
    }
    void changesAreAnnouncedAfterTheirCommit()
    {
        QFETCH(QString, write);
        QFETCH(bool, announced);
        shop(10);
        // A posted stock-out from sample; P1's stock of 10 covers its 2 pieces.
        const QString posted = sample(btSPCK);
        QVERIFY(post(BooksContext::current(), btSPCK, posted).ok());
        // A stock-in draft, stored beforehand only for the rows that post or delete it.
        const Bill draft = bill(btSPRK, QStringLiteral("RK.20261201-00001"), {goods(1, "P1", "2")});
        if (write == QLatin1String("post") || write == QLatin1String("delete"))
            stored(draft);
        // Delivers the signal queued by the setup's own commits, so the spy counts only the action
        // under test.
        QCoreApplication::sendPostedEvents(); // what the set-up announced
        QSignalSpy heard(&BooksChanged::instance(), &BooksChanged::changed);
        // The generation counter is read now to see whether the action moved it.
        const quint64 before = BooksChanged::generation();
        const QString books = DumpBooks(env->db());

        if (write == QLatin1String("store")) {
            QVERIFY(InsertBill(BooksContext::current(), draft).ok());
        } else if (write == QLatin1String("store+post")) {
            QVERIFY(InsertBill(BooksContext::current(), draft).ok());
            QVERIFY(post(BooksContext::current(), btSPRK, draft.header.code).ok());
        } else if (write == QLatin1String("post")) {
            QVERIFY(post(BooksContext::current(), btSPRK, draft.header.code).ok());
        } else if (write == QLatin1String("unpost")) {
            QVERIFY(unpost(BooksContext::current(), btSPCK, posted).ok());
        } else if (write == QLatin1String("delete")) {
            QVERIFY(DeleteDraft(BooksContext::current(), btSPRK, draft.header.code).ok());
        } else if (write == QLatin1String("post twice")) {
            QVERIFY(!post(BooksContext::current(), btSPCK, posted).ok());
        } else if (write == QLatin1String("delete posted")) {
            QVERIFY(!DeleteDraft(BooksContext::current(), btSPCK, posted).ok());
        } else if (write == QLatin1String("rollback")) {
            // The guard goes out of scope without a commit, so the update is rolled back.
            Transaction tx;
            env->exec("UPDATE ZlSpInfo SET SpCount=99");
        } else if (write == QLatin1String("employee")) {
            EmployeeInput e;
            e.code = QStringLiteral("E9");
            e.name = QStringLiteral("王五");
            e.sex = QStringLiteral("男性");
            e.state = Employees::kEmployed;
            e.inDate = QDate(2026, 12, 1);
            Employees::Insert(e);
        } else if (write == QLatin1String("empty")) {
            // Emptying a table counts as a committed change of the books.
            EmptyTable(QStringLiteral("SPCK"));
        }

        // The books change exactly in the rows expected to announce.
        QCOMPARE(DumpBooks(env->db()) != books, announced);
        // The generation rises at the commit itself, before any event is delivered.
        QCOMPARE(BooksChanged::generation() > before, announced);
        // The signal has not been sent yet: it waits for the event loop.
        QCOMPARE(heard.count(), 0); // not in the middle of the action
        QCoreApplication::sendPostedEvents();
        // The store-and-post row commits twice, yet one delivery brings a single signal.
        QCOMPARE(heard.count(), announced ? 1 : 0);
        QCoreApplication::sendPostedEvents();
        // A further delivery brings nothing more, so one action yields exactly one signal.
        QCOMPARE(heard.count(), announced ? 1 : 0);
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, which the posted-event delivery
// above needs.
QTEST_GUILESS_MAIN(TestBills)
#include "test_bills.moc"
