/*
 * Tests the fixed-point Money type and the helpers around it under Qt Test. Amounts are held as a
 * raw integer with four decimal places, so 3.456 is raw 34560 and the largest raw value, kMaxRaw,
 * reads 99,999,999,999.9999. Most checks are data-driven: a _data slot fills a table and its
 * partner slot reads each row with QFETCH. Other slots cover the portable 128-bit arithmetic
 * behind products, range failures, storage in a SQLite REAL column, display masks and the
 * SmallToBig text form.
 */
#include "bills/BillStore.h"
#include "money/Money.h"
#include "money/Wide.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

class TestMoney : public QObject {
    Q_OBJECT
private slots:
    // The portable wide product and division against the compiler's own
    // 128-bit type, over the corners where halves carry into each other.
    void wideArithmeticMatchesNative()
    {
        // The values 0xffffffff and 0x100000000 sit on either side of the 32-bit half boundary. ~0
        // and ~0 - 1 force the largest carries. Every ordered pair is tried, which makes 121
        // products, each divided by 4 divisors.
        const uint64_t values[] = {0, 1, 2, 999999, 1000000, 0xffffffffu, 0x100000000ull, 0x123456789abcdefull,
            uint64_t(std::numeric_limits<int64_t>::max()), ~uint64_t(0), ~uint64_t(0) - 1};
        for (uint64_t a : values)
            for (uint64_t b : values) {
                // The native product is the reference; only the portable wide::mul and
                // wide::divmod are under test.
                const unsigned __int128 native = static_cast<unsigned __int128>(a) * b;
                const wide::U128 p = wide::mul(a, b);
                QCOMPARE(p.hi, uint64_t(native >> 64));
                QCOMPARE(p.lo, uint64_t(native));
                for (uint32_t d : {1u, 7u, 1000000u, 0xffffffffu}) {
                    uint32_t rest = 0;
                    // The remainder comes back through the pointer, so rest is reset for each
                    // divisor before the call.
                    const wide::U128 q = wide::divmod(p, d, &rest);
                    QCOMPARE(q.hi, uint64_t((native / d) >> 64));
                    QCOMPARE(q.lo, uint64_t(native / d));
                    QCOMPARE(rest, uint32_t(native % d));
                }
            }
    }

    // quantity × price rounded half away from zero to whole cents, signs in
    // every combination, and amounts past what money holds and past 64 bits.
    void lineAmount_data()
    {
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<qint64>("price");
        // Quantity and price are raw four-decimal values, while the expected amount is rounded to
        // whole cents. Row "half cent up" is 1.0 × 0.105 = raw 1050, which rounds to 0.11, raw
        // 1100.
        QTest::addColumn<qint64>("amount"); // raw, or -1 for out of range
        QTest::newRow("plain") << qint64(30000) << qint64(25000) << qint64(75000); // 3 × 2.5
        QTest::newRow("half cent up") << qint64(10000) << qint64(1050) << qint64(1100); // 0.105 → 0.11
        QTest::newRow("below half") << qint64(10000) << qint64(1049) << qint64(1000); // 0.1049 → 0.10
        QTest::newRow("negative half") << qint64(-10000) << qint64(1050) << qint64(-1100);
        QTest::newRow("both negative") << qint64(-10000) << qint64(-1050) << qint64(1100);
        // 0.0001 × 0.0001 is 0.00000001, far below half a cent, so the result is 0.
        QTest::newRow("tiny") << qint64(1) << qint64(1) << qint64(0);
        // 99,999,999,999 × 1 gives raw 999999999990000, which is kMaxRaw - 9999 and still in
        // range. Doubling it in the next row leaves the money range.
        QTest::newRow("largest") << qint64(999999999990000) << qint64(10000) << qint64(999999999990000);
        QTest::newRow("largest negative") << qint64(-999999999990000) << qint64(10000) << qint64(-999999999990000);
        QTest::newRow("past the money range") << qint64(999999999990000) << qint64(20000) << qint64(-1);
        // kMaxRaw squared is about 1e30, well past the roughly 1.8e19 that 64 bits hold, so only
        // the wide product can see the overflow.
        QTest::newRow("past 64 bits") << qint64(Money::kMaxRaw) << qint64(Money::kMaxRaw) << qint64(-1);
    }
    void lineAmount()
    {
        QFETCH(qint64, quantity);
        QFETCH(qint64, price);
        QFETCH(qint64, amount);
        // The -1 sentinel can never be a real expected amount here, because every in-range row
        // above is either positive or much further below zero.
        if (amount == -1) {
            QVERIFY_THROWS_EXCEPTION(std::range_error, LineAmount(Money::fromRaw(quantity), Money::fromRaw(price)));
            return;
        }
        // The sign of the result follows the usual product rule, and rounding is applied to the
        // magnitude, so -0.105 becomes -0.11 rather than -0.10.
        QCOMPARE(LineAmount(Money::fromRaw(quantity), Money::fromRaw(price)).raw(), amount);
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("raw");
        QTest::addColumn<bool>("ok");
        QTest::newRow("decimal") << "3.456" << qint64(34560) << true;
        QTest::newRow("blank") << "" << qint64(0) << false;
        QTest::newRow("letters") << "abc" << qint64(0) << false;
        QTest::newRow("spaces") << "  12.5 " << qint64(125000) << true;
        // -0.00005 is half of one raw unit and rounds away from zero to raw -1.
        QTest::newRow("negative") << "-0.00005" << qint64(-1) << true;
        QTest::newRow("fifth decimal rounds half away") << "1.00005" << qint64(10001) << true;
        // A thousands separator is accepted only before the point, in groups of exactly three
        // after a first group of one to three digits. The rows that follow break each part of that
        // rule.
        QTest::newRow("thousands") << "1,234.5" << qint64(12345000) << true;
        QTest::newRow("thousands, two groups") << "-1,234,567" << qint64(-12345670000) << true;
        QTest::newRow("separators out of groups") << "1,2,3" << qint64(0) << false;
        QTest::newRow("group of two") << "12,34" << qint64(0) << false;
        QTest::newRow("first group of four") << "1234,567" << qint64(0) << false;
        QTest::newRow("leading separator") << ",123" << qint64(0) << false;
        QTest::newRow("separator in decimals") << "1.234,5" << qint64(0) << false;
        // Exponent notation is rejected even when the value would fit, so only plain decimal text
        // parses.
        QTest::newRow("exponent") << "9.3e14" << qint64(0) << false;
        QTest::newRow("huge exponent") << "1e30" << qint64(0) << false;
        QTest::newRow("not a number") << "nan" << qint64(0) << false;
        QTest::newRow("sign alone") << "-" << qint64(0) << false;
        QTest::newRow("point alone") << "." << qint64(0) << false;
        QTest::newRow("two points") << "1.2.3" << qint64(0) << false;
        QTest::newRow("blank inside") << "1 000" << qint64(0) << false;
        QTest::newRow("plus and bare fraction") << "+.5" << qint64(5000) << true;
        QTest::newRow("trailing point") << "7." << qint64(70000) << true;
        QTest::newRow("leading zeros") << "000000000000012" << qint64(120000) << true;
        QTest::newRow("largest") << "99,999,999,999.9999" << qint64(Money::kMaxRaw) << true;
        QTest::newRow("smallest") << "-99999999999.9999" << qint64(-Money::kMaxRaw) << true;
        QTest::newRow("one past the largest") << "100000000000" << qint64(0) << false;
        // 99999999999.99995 rounds up to 100000000000.0000, which is one raw unit past kMaxRaw.
        QTest::newRow("rounds past the largest") << "99999999999.99995" << qint64(0) << false;
        QTest::newRow("many whole digits") << "123456789012345678901234" << qint64(0) << false;
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(qint64, raw);
        QFETCH(bool, ok);
        // The flag starts at the opposite of the expected outcome, so the test proves parse writes
        // it on success as well as on failure. Every failing row also expects a raw value of 0.
        bool good = !ok;
        QCOMPARE(Money::parse(text, &good).raw(), raw);
        QCOMPARE(good, ok);
    }

    void withoutOkOnlyBlankReadsAsZero()
    {
        // Without an ok pointer, blank text still yields zero, but malformed or out-of-range text
        // throws instead of returning a silent 0.
        QCOMPARE(Money::parse(QStringLiteral("  ")).raw(), qint64(0));
        QVERIFY_THROWS_EXCEPTION(MoneyRangeError, Money::parse(QStringLiteral("1e30")));
        QVERIFY_THROWS_EXCEPTION(MoneyRangeError, Money::parse(QStringLiteral("abc")));
    }

    // Every way into and out of range: either a value or a loud failure,
    // never a wrapped or zeroed number.
    void outOfRangeFails()
    {
        const Money max = Money::max();
        const Money tick = Money::fromRaw(1);
        QCOMPARE(max.raw(), Money::kMaxRaw);
        // Stepping down one raw unit and back up lands exactly on the limit, with no intermediate
        // overflow.
        QCOMPARE((max - tick + tick).raw(), Money::kMaxRaw);
        QVERIFY_THROWS_EXCEPTION(MoneyRangeError, max + tick);
        QVERIFY_THROWS_EXCEPTION(MoneyRangeError, -max - tick);
        Money sum = max;
        QVERIFY_THROWS_EXCEPTION(MoneyRangeError, sum += tick);
        // The failed += leaves the left-hand value unchanged.
        QCOMPARE(sum, max);
        QVERIFY_THROWS_EXCEPTION(MoneyRangeError, Money::fromRaw(Money::kMaxRaw + 1));
        // Rounding the largest amount to zero decimals gives 100,000,000,000, which is past the
        // limit, so rounded throws. format with the same precision in the display check below does
        // not.
        QVERIFY_THROWS_EXCEPTION(MoneyRangeError, max.rounded(0));
        // 10,000,000,000 × 1000 is 1e13, three orders of magnitude past the limit.
        QVERIFY_THROWS_EXCEPTION(MoneyRangeError, Money::parse(QStringLiteral("10000000000")).times(1000));
        QVERIFY_THROWS_EXCEPTION(MoneyRangeError, max.times(max));
        QVERIFY_THROWS_EXCEPTION(MoneyRangeError, max.times(-max));
        // The partial product fits, the rounded total just does not.
        QVERIFY_THROWS_EXCEPTION(MoneyRangeError,
            Money::parse(QStringLiteral("12345678.9012")).times(Money::parse(QStringLiteral("8100.0001"))));
        // 1e11 as a double is exactly 100,000,000,000, one whole unit past the largest whole
        // amount that fits.
        QVERIFY_THROWS_EXCEPTION(MoneyRangeError, Money::fromDouble(1e11));
        QVERIFY_THROWS_EXCEPTION(MoneyRangeError, Money::fromVariant(QVariant(qlonglong(100000000000))));
        QVERIFY_THROWS_EXCEPTION(MoneyRangeError, tick.times(qQNaN()));
        // A display never fails: the largest amount shows rounded.
        QCOMPARE(max.format(QStringLiteral("#,##0.")), QStringLiteral("100,000,000,000"));

        // With an ok pointer, each of these returns raw 0 and clears ok instead of throwing. The
        // string "1e5" fails for the same reason exponents fail in parse.
        const QList<QVariant> bad{QVariant(1e30), QVariant(qInf()), QVariant(qQNaN()), QVariant(-1e11),
            QVariant(qlonglong(-100000000000)), QVariant(QStringLiteral("1e5")), QVariant(QStringLiteral("x"))};
        for (const QVariant& v : bad) {
            bool ok = true;
            QCOMPARE(Money::fromVariant(v, &ok).raw(), qint64(0));
            QVERIFY2(!ok, qPrintable(v.toString()));
        }
        bool ok = false;
        // An integer variant is read as whole units and scaled by kScale. 99999999999 is the
        // largest whole amount that fits.
        QCOMPARE(Money::fromVariant(QVariant(qlonglong(99999999999)), &ok).raw(), qint64(99999999999) * Money::kScale);
        QVERIFY(ok);
    }

    void timesIsTheExactDecimalProduct_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("product");
        QTest::newRow("plain") << "0.95"
                               << "3"
                               << "2.85";
        // 0.0001 × 0.5 is 0.00005, exactly half a raw unit, so it rounds away from zero to 0.0001.
        QTest::newRow("half rounds up") << "0.0001"
                                        << "0.5"
                                        << "0.0001";
        QTest::newRow("below half rounds down") << "0.0001"
                                                << "0.4999"
                                                << "0";
        // -3.3333 × 0.0015 is -0.00499995, which rounds to raw -50. toString drops trailing zeros
        // and shows it as -0.005.
        QTest::newRow("negative half away") << "-3.3333"
                                            << "0.0015"
                                            << "-0.005";
        QTest::newRow("both negative") << "-2.5"
                                       << "-4"
                                       << "10";
        QTest::newRow("near the largest") << "7777777.7777"
                                          << "12857.1428"
                                          << "99999999554.5556";
        QTest::newRow("largest times one") << "99999999999.9999"
                                           << "1"
                                           << "99999999999.9999";
    }
    void timesIsTheExactDecimalProduct()
    {
        QFETCH(QString, price);
        QFETCH(QString, quantity);
        QFETCH(QString, product);
        // Both operand orders are checked, so the rounding must not depend on which amount is the
        // receiver.
        QCOMPARE(Money::parse(price).times(Money::parse(quantity)).toString(), product);
        QCOMPARE(Money::parse(quantity).times(Money::parse(price)).toString(), product);
    }

    // The range is chosen so that every amount survives a REAL column.
    void realColumnKeepsEveryAmount()
    {
        // A named connection keeps this database apart from the default connection. The in-memory
        // database disappears when it is closed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("real"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE t(v REAL)")));
        QList<qint64> raws;
        // Powers of 7 run from 1 to 7^16, because 7^17 already exceeds kMaxRaw / 7. That gives 17
        // steps and 51 raw values near the top, at the top divided down, and small. The loop stops
        // before step could overflow.
        for (qint64 step = 1; step <= Money::kMaxRaw / 7; step *= 7)
            raws << Money::kMaxRaw - step + 1 << Money::kMaxRaw / step << step;
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO t(v) VALUES(?)")));
        for (qint64 raw : raws) {
            // Amounts are stored negated, so the sign also has to survive the round trip.
            q.addBindValue(Money::fromRaw(-raw).toVariant());
            QVERIFY(q.exec());
        }
        // Ordering by rowid reads the rows back in insertion order, matching the raws list.
        QVERIFY(q.exec(QStringLiteral("SELECT v FROM t ORDER BY rowid")));
        for (qint64 raw : raws) {
            QVERIFY(q.next());
            QCOMPARE(Money::fromVariant(q.value(0)).raw(), -raw);
        }
        // The active query is finished before the connection is closed.
        q.finish();
        db.close();
    }

    void arithmeticIsExact()
    {
        // A default-constructed Money is zero. Ten additions of 0.1 land exactly on 1, which
        // repeated double additions do not.
        Money sum;
        for (int i = 0; i < 10; ++i)
            sum += Money::parse(QStringLiteral("0.1"));
        QCOMPARE(sum, Money::parse(QStringLiteral("1")));
        QCOMPARE(Money::parse(QStringLiteral("0.95")).times(3).raw(), qint64(28500));
        // 1.2345 * 0.5 = 0.61725 -> 0.6173 (half away from zero)
        QCOMPARE(Money::parse(QStringLiteral("1.2345")).times(0.5).raw(), qint64(6173));
        QCOMPARE(Money::parse(QStringLiteral("-1.2345")).times(0.5).raw(), qint64(-6173));
        // The nearest double to 2.675 lies slightly below it. fromDouble still yields raw 26750,
        // which the mask then rounds half away from zero to 2.68.
        QCOMPARE(Money::fromDouble(2.675).format(QStringLiteral("0.00")), QStringLiteral("2.68"));
        // An empty variant reads as zero rather than as a failure.
        QCOMPARE(Money::fromVariant(QVariant()).raw(), qint64(0));
    }

    void format_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("shown");
        QTest::newRow("two") << "1234.5"
                             << "0.00"
                             << "1234.50";
        QTest::newRow("none") << "1234.5"
                              << "0."
                              << "1235";
        QTest::newRow("four") << "3.14159"
                              << "0.0000"
                              << "3.1416";
        QTest::newRow("half away negative") << "-2.5"
                                            << "0."
                                            << "-3";
        QTest::newRow("grouped") << "1234567.891"
                                 << "#,##0.00"
                                 << "1,234,567.89";
        // A negative value that rounds to zero is shown without a minus sign.
        QTest::newRow("negative zero") << "-0.001"
                                       << "0.00"
                                       << "0.00";
    }
    void format()
    {
        QFETCH(QString, value);
        QFETCH(QString, mask);
        QFETCH(QString, shown);
        QCOMPARE(Money::parse(value).format(mask), shown);
        // FormatFloat on the plain double must agree with Money::format for every row.
        QCOMPARE(FormatFloat(mask, value.toDouble()), shown);
    }

    void smallToBig_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("1234.5") << 1234.5 << QStringLiteral("壹千贰佰叁拾肆元伍角零分");
        QTest::newRow("100") << 100.0 << QStringLiteral("壹佰零拾零元零角零分");
        QTest::newRow("0") << 0.0 << QStringLiteral("零元零角零分");
        QTest::newRow("0.05") << 0.05 << QStringLiteral("零元零角伍分");
        QTest::newRow("-12.3") << -12.3 << QStringLiteral("负壹拾贰元叁角零分");
        QTest::newRow("1e9") << 1000000000.0 << QStringLiteral("壹十零亿零千零佰零拾零万零千零佰零拾零元零角零分");
        // Here the negative sign is kept even though the amount rounds to zero, unlike format.
        QTest::newRow("negative rounding to zero") << -0.001 << QStringLiteral("负零元零角零分");
        QTest::newRow("0.005 rounds up") << 0.005 << QStringLiteral("零元零角壹分");
        QTest::newRow("largest") << 999999999999.99
                                 << QStringLiteral("玖千玖佰玖十玖亿玖千玖佰玖拾玖万玖千玖佰玖拾玖元玖角玖分");
        // Out-of-range input and non-finite input each produce their own fixed message,
        // kSmallToBigTooLarge and kSmallToBigInvalid, rather than text.
        QTest::newRow("too large") << 1e12 << kSmallToBigTooLarge;
        // 999999999999.999 rounds to 1e12 at two decimals, so it falls into the too-large case.
        QTest::newRow("rounds into too large") << 999999999999.999 << kSmallToBigTooLarge;
        QTest::newRow("NaN") << qQNaN() << kSmallToBigInvalid;
        QTest::newRow("infinity") << qInf() << kSmallToBigInvalid;
        QTest::newRow("minus infinity") << -qInf() << kSmallToBigInvalid;
    }
    void smallToBig()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(SmallToBig(amount), text);
    }
};

// Runs the slots without a GUI application object. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestMoney)
#include "test_money.moc"
