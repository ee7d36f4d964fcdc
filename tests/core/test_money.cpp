#include "money/Money.h"

#include <QtTest>

class TestMoney : public QObject {
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("raw");
        QTest::addColumn<bool>("ok");
        QTest::newRow("decimal") << "3.456" << qint64(34560) << true;
        QTest::newRow("blank") << "" << qint64(0) << false;
        QTest::newRow("letters") << "abc" << qint64(0) << false;
        QTest::newRow("spaces") << "  12.5 " << qint64(125000) << true;
        QTest::newRow("negative") << "-0.00005" << qint64(-1) << true;
        QTest::newRow("fifth decimal rounds half away") << "1.00005" << qint64(10001) << true;
        QTest::newRow("thousands") << "1,234.5" << qint64(12345000) << true;
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(qint64, raw);
        QFETCH(bool, ok);
        bool good = !ok;
        QCOMPARE(Money::parse(text, &good).raw(), raw);
        QCOMPARE(good, ok);
    }

    void arithmeticIsExact()
    {
        Money sum;
        for (int i = 0; i < 10; ++i)
            sum += Money::parse(QStringLiteral("0.1"));
        QCOMPARE(sum, Money::parse(QStringLiteral("1")));
        QCOMPARE(Money::parse(QStringLiteral("0.95")).times(3).raw(), qint64(28500));
        // 1.2345 * 0.5 = 0.61725 -> 0.6173 (half away from zero)
        QCOMPARE(Money::parse(QStringLiteral("1.2345")).times(0.5).raw(), qint64(6173));
        QCOMPARE(Money::parse(QStringLiteral("-1.2345")).times(0.5).raw(), qint64(-6173));
        QCOMPARE(Money::fromDouble(2.675).format(QStringLiteral("0.00")), QStringLiteral("2.68"));
        QCOMPARE(Money::fromVariant(QVariant()).raw(), qint64(0));
    }

    void format_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("shown");
        QTest::newRow("two") << "1234.5" << "0.00" << "1234.50";
        QTest::newRow("none") << "1234.5" << "0." << "1235";
        QTest::newRow("four") << "3.14159" << "0.0000" << "3.1416";
        QTest::newRow("half away negative") << "-2.5" << "0." << "-3";
        QTest::newRow("grouped") << "1234567.891" << "#,##0.00" << "1,234,567.89";
        QTest::newRow("negative zero") << "-0.001" << "0.00" << "0.00";
    }
    void format()
    {
        QFETCH(QString, value);
        QFETCH(QString, mask);
        QFETCH(QString, shown);
        QCOMPARE(Money::parse(value).format(mask), shown);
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
        QTest::newRow("negative rounding to zero") << -0.001 << QStringLiteral("负零元零角零分");
        QTest::newRow("0.005 rounds up") << 0.005 << QStringLiteral("零元零角壹分");
        QTest::newRow("largest") << 999999999999.99 << QStringLiteral("玖千玖佰玖十玖亿玖千玖佰玖拾玖万玖千玖佰玖拾玖元玖角玖分");
        QTest::newRow("too large") << 1e12 << kSmallToBigTooLarge;
        QTest::newRow("rounds into too large") << 999999999999.999 << kSmallToBigTooLarge;
    }
    void smallToBig()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(SmallToBig(amount), text);
    }
};

QTEST_GUILESS_MAIN(TestMoney)
#include "test_money.moc"
