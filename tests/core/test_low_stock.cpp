/*
 * Tests the stock-limit features. These are product lower and upper limits as stored and checked
 * on input, the stock view's below-low and above-high filters, the low-stock alarm text, and the
 * reorder suggestion with the purchase drafts made from it. The helpers insert products and
 * one-line posted or draft purchase receipts straight into the tables. books() gives the drafts an
 * operator and a fixed clock. Each test builds its own TestEnv, except alarmText, which works on
 * strings alone.
 */
#include "TestEnv.h"

#include "bills/BillStore.h"
#include "bills/LowStock.h"
#include "common/LxError.h"
#include "db/Sql.h"
#include "masterdata/Products.h"
#include "reports/StockQueries.h"
#include "settings/RunTime.h"

#include <QSqlQuery>
#include <QtTest>

namespace {

// Product codes a statement gives in its first column named `column`.
QStringList codesOf(const ReportQuery& q, const QString& column = QStringLiteral("SpCode"))
{
    // Runs the report's statement with its binds, then sorts the codes so that checks do not
    // depend on the report's row order.
    QSqlQuery rows = sql::run(q.sql, q.binds);
    QStringList out;
    while (rows.next())
        out << rows.value(column).toString();
    out.sort();
    return out;
}

// Products with stock and limits (NULL: none).
void products(const TestEnv& env, const QList<QVariantList>& rows)
{
    // Each row gives code, name, price, stock, lower limit, upper limit and state; the
    // specification and the unit are fixed.
    for (const QVariantList& r : rows)
        env.exec(QStringLiteral("INSERT INTO ZlSpInfo(SpCode,SpName,SpKg,SpDw,SpPrice,SpCount,SpLow,SpHi,SpState) "
                                "VALUES(?,?,'K','支',?,?,?,?,?)"),
            r);
}

// A purchase receipt of one line.
void receipt(const TestEnv& env, const QString& code, const QString& day, const QString& unit, const QString& sp,
    double price, bool posted = true)
{
    // The unit name is '单位' followed by the code, and the bill total equals the single line's
    // money. posted sets IsSH to 1, otherwise to 0.
    env.exec(QStringLiteral("INSERT INTO CKJH(BillCode,dDate,UnitCode,TheUnit,BillMoney,IsSH) VALUES(?,?,?,?,?,?)"),
        {code, day, unit, QStringLiteral("单位") + unit, price, posted ? 1 : 0});
    // One line with SH 1 and quantity 1, whose name is the product code.
    env.exec(
        QStringLiteral("INSERT INTO CKJH_2(BillCode,SH,SpCode,SpName,SpQty,SpPrice,SpMoney) VALUES(?,1,?,?,1,?,?)"),
        {code, sp, sp, price, price});
}

BooksContext books(const TestEnv& env)
{
    BooksContext b;
    // Drafts are written into this test's own data.
    b.data = &const_cast<TestEnv&>(env).data();
    b.operatorName = QStringLiteral("测试员");
    // A fixed clock makes the drafts' header date predictable.
    b.clock = [] { return QDateTime(QDate(2026, 12, 20), QTime(9, 0)); };
    return b;
}

} // namespace

class TestLowStock : public QObject {
    Q_OBJECT
private slots:
    // A limit is a quantity or blank; the upper one is not below the lower.
    void productLimits()
    {
        TestEnv env;
        env.exec(QStringLiteral("INSERT INTO ZlSpClass(ClsName) VALUES('文具')"));
        ProductInput p;
        p.code = QStringLiteral("P1");
        p.name = QStringLiteral("中性笔");
        p.kg = QStringLiteral("K35");
        p.cls = QStringLiteral("文具");
        p.state = Products::kInUse;
        p.low = QStringLiteral("10");
        p.high = QStringLiteral("25.5");
        Products::Insert(p);
        QCOMPARE(Products::Load(QStringLiteral("P1"))->low, QStringLiteral("10"));
        QCOMPARE(Products::Load(QStringLiteral("P1"))->high, QStringLiteral("25.5"));
        // Clearing the upper limit must store Null, not an empty string, and load back as empty.
        p.high.clear();
        Products::Update(p);
        QVERIFY(env.scalar(QStringLiteral("SELECT SpHi FROM ZlSpInfo")).isNull());
        QCOMPARE(Products::Load(QStringLiteral("P1"))->high, QString());

        const struct {
            const char* low;
            const char* high;
            const char* control; // refused there, or nullptr
        } cases[] = {
            {"", "", nullptr},
            {"5", "5", nullptr},
            {"0", "", nullptr},
            {"6", "5", "edtHigh"},
            {"-1", "", "edtLow"},
            {"", "abc", "edtHigh"},
        };
        // An empty CheckResult means the input is accepted; otherwise control names the refused
        // field. Equal limits and a zero lower limit pass; 6 over 5 fails on the upper field, and
        // -1 fails on the lower.
        for (const auto& c : cases) {
            ProductInput in = p;
            in.low = QString::fromUtf8(c.low);
            in.high = QString::fromUtf8(c.high);
            const CheckResult r = Products::CheckInput(in, false);
            QCOMPARE(r ? r->control : QString(), QString::fromLatin1(c.control));
        }
    }

    // The stock view's options: below the lower and above the upper limit,
    // never for a product without that limit, and not at the limit itself.
    void limitsFilter()
    {
        TestEnv env;
        products(env,
            {
                {"A", "无限", 1, 0, QVariant(), QVariant(), "启用"},
                {"B", "低", 1, 2.5, 3, QVariant(), "启用"},
                {"C", "等于下限", 1, 3, 3, 8, "启用"},
                {"D", "高", 1, 9, 3, 8, "启用"},
                {"E", "等于上限", 1, 8, 3, 8, "启用"},
                {"F", "负库存", 1, -1, 0, QVariant(), "停用"},
            });
        // B (2.5 < 3) and F (−1 < 0) are below their lower limit, while C at exactly 3 is not.
        // Only D (9 > 8) is above its upper limit, while E at 8 is not.
        QCOMPARE(codesOf(stockview::BelowLow()), QStringList({"B", "F"}));
        QCOMPARE(codesOf(stockview::AboveHigh()), QStringList({"D"}));
        // The alarm leaves products no longer in use alone.
        const QList<lowstock::ShortProduct> alarm = lowstock::ShortProducts();
        // Of B and F, only B is in use, so one product is named.
        QCOMPARE(alarm.size(), 1);
        QCOMPARE(alarm.first().name, QStringLiteral("低"));
    }

    void alarmText()
    {
        QStringList twelve;
        for (int i = 1; i <= 12; ++i)
            twelve << QStringLiteral("商品%1").arg(i);
        // An empty list gives an empty string, not a sentence.
        QCOMPARE(lowstock::AlarmText({}), QString());
        QCOMPARE(lowstock::AlarmText({QStringLiteral("铅笔"), QStringLiteral("橡皮")}),
            QStringLiteral("以下商品库存低于下限：铅笔、橡皮。"));
        QCOMPARE(lowstock::AlarmText(twelve.mid(0, 10)),
            QStringLiteral("以下商品库存低于下限：") + twelve.mid(0, 10).join(QStringLiteral("、"))
                + QStringLiteral("。"));
        // Past ten names, only the first ten are listed, and the sentence ends with the total
        // count, 12.
        QCOMPARE(lowstock::AlarmText(twelve),
            QStringLiteral("以下商品库存低于下限：") + twelve.mid(0, 10).join(QStringLiteral("、"))
                + QStringLiteral(" 等 12 种商品。"));
    }

    // The suggestion fills to the upper limit, or to the lower one without
    // an upper; the supplier and price are the latest posted receipt's.
    // Drafts: one per supplier, the never bought together without one.
    void reorderDrafts()
    {
        TestEnv env;
        env.exec(QStringLiteral("INSERT INTO ZlCustom(CusCode,CusName,CusPhone,CusType) VALUES"
                                "('G1','得力文具','0574-1','供应商'),('G2','晨光文具','021-2','供应商')"));
        products(env,
            {
                {"P1", "中性笔", 0.8, 2, 10, 50, "启用"}, {"P2", "复印纸", 18, 1.5, 4, QVariant(), "启用"},
                {"P3", "订书机", 12, 0, 1, 3, "启用"}, {"P4", "长尾夹", 3, 7, 5, 9, "启用"}, // not short
            });
        receipt(env, QStringLiteral("JH.20261101-00001"), QStringLiteral("2026-11-01"), QStringLiteral("G2"),
            QStringLiteral("P1"), 0.9);
        receipt(env, QStringLiteral("JH.20261102-00001"), QStringLiteral("2026-11-02"), QStringLiteral("G1"),
            QStringLiteral("P1"), 0.95);
        // A draft names no supplier yet.
        receipt(env, QStringLiteral("JH.20261201-00001"), QStringLiteral("2026-12-01"), QStringLiteral("G2"),
            QStringLiteral("P1"), 1.2, false);
        receipt(env, QStringLiteral("JH.20261103-00001"), QStringLiteral("2026-11-03"), QStringLiteral("G1"),
            QStringLiteral("P2"), 17.5);

        const ReportQuery q = lowstock::ReorderQuery();
        QSqlQuery rows = sql::run(q.sql, q.binds);
        QStringList seen;
        while (rows.next())
            seen << QStringLiteral("%1 %2 %3 %4")
                        .arg(rows.value(QStringLiteral("商品编码")).toString(),
                            rows.value(QStringLiteral("建议采购数量")).toString(),
                            rows.value(QStringLiteral("供应商编码")).toString(),
                            rows.value(QStringLiteral("最近进价")).toString());
        // P1: 50 − 2 = 48, at G1's 0.95 from the later posted receipt; the newer draft at 1.2 is
        // ignored. P2 has no upper limit: 4 − 1.5 = 2.5. P3 was never bought, so its supplier and
        // price are empty. P4 holds 7, above its lower 5, and is absent.
        QCOMPARE(seen, QStringList({"P1 48 G1 0.95", "P2 2.5 G1 17.5", "P3 3  "}));

        // The chosen list starts with P3 and includes P4, which is not short.
        const lowstock::ReorderResult r = lowstock::MakeReorderDrafts(
            books(env), {QStringLiteral("P3"), QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P4")});
        QVERIFY2(r.result.ok(), qPrintable(r.result.message));
        // Numbered as the entry window numbers a new bill today.
        const QString day = QStringLiteral("JH.") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        // G1's draft comes first, then the one without a supplier, for P3 alone.
        QCOMPARE(r.bills, QStringList({day + QStringLiteral("-00001"), day + QStringLiteral("-00002")}));
        const std::optional<Bill> g1 = LoadBill(btCKJH, r.bills[0]);
        QVERIFY(g1 && !g1->header.posted);
        QCOMPARE(g1->header.unitCode, QStringLiteral("G1"));
        QCOMPARE(g1->header.unitName, QStringLiteral("得力文具"));
        // The header date comes from the books' clock, while the bill number uses today's date.
        QCOMPARE(g1->header.date, QDate(2026, 12, 20));
        QCOMPARE(g1->lines.size(), 2);
        QCOMPARE(g1->lines[0].item, QStringLiteral("P1"));
        QCOMPARE(Money::parse(g1->lines[0].quantity), Money::parse(QStringLiteral("48")));
        QCOMPARE(Money::parse(g1->lines[0].price), Money::parse(QStringLiteral("0.95")));
        QCOMPARE(g1->header.total, Money::parse(QStringLiteral("89.35"))); // 45.60 + 43.75
        // Never bought: no supplier, the preset purchase price.
        const std::optional<Bill> none = LoadBill(btCKJH, r.bills[1]);
        QVERIFY(none && none->header.unitCode.isEmpty());
        QCOMPARE(none->lines.size(), 1);
        // 12 is P3's SpPrice from products().
        QCOMPARE(Money::parse(none->lines[0].price), Money::parse(QStringLiteral("12")));

        // Nothing short among the chosen: refused, nothing stored.
        const int before = env.scalar(QStringLiteral("SELECT count(*) FROM CKJH")).toInt();
        const lowstock::ReorderResult again = lowstock::MakeReorderDrafts(books(env), {QStringLiteral("P4")});
        QCOMPARE(again.result.status, BillResult::Refused);
        QVERIFY(again.bills.isEmpty());
        QCOMPARE(env.scalar(QStringLiteral("SELECT count(*) FROM CKJH")).toInt(), before);
    }

    // The latest receipts are found through the line table's product index,
    // for the short products only, not by reading every receipt line.
    void reorderReadsLinesByProduct()
    {
        TestEnv env;
        const ReportQuery q = lowstock::ReorderQuery();
        // Column 3 of SQLite's query-plan rows is the readable detail of each step.
        QSqlQuery plan = sql::run(QStringLiteral("EXPLAIN QUERY PLAN ") + q.sql, q.binds);
        QStringList steps;
        while (plan.next())
            steps << plan.value(3).toString();
        // Expects a step that reaches the table aliased b through ixCKJH_2Sp. On failure the whole
        // plan is printed.
        QVERIFY2(steps.join('\n').contains(QStringLiteral("b USING INDEX ixCKJH_2Sp")), qPrintable(steps.join('\n')));
    }

    // A supplier with more products than a bill has lines gets more bills.
    void reorderSplitsLongBills()
    {
        TestEnv env;
        QStringList codes;
        // Each product has stock 0 below a lower limit of 1 and one receipt from G1, so all of
        // them are short at one supplier.
        for (int i = 1; i <= kMaxBillLines + 2; ++i) {
            const QString code = QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'));
            codes << code;
            products(env, {{code, code, 1, 0, 1, QVariant(), "启用"}});
            receipt(env, QStringLiteral("JH.20261101-%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("2026-11-01"),
                QStringLiteral("G1"), code, 1);
        }
        const lowstock::ReorderResult r = lowstock::MakeReorderDrafts(books(env), codes);
        QVERIFY2(r.result.ok(), qPrintable(r.result.message));
        // One full bill, then a second of two lines whose line numbers start again at 1.
        QCOMPARE(r.bills.size(), 2);
        QCOMPARE(LoadBill(btCKJH, r.bills[0])->lines.size(), kMaxBillLines);
        QCOMPARE(LoadBill(btCKJH, r.bills[1])->lines.size(), 2);
        QCOMPARE(LoadBill(btCKJH, r.bills[1])->lines[0].sh, 1);
    }
};

// Runs the slots under a full QApplication.
QTEST_MAIN(TestLowStock)
#include "test_low_stock.moc"
