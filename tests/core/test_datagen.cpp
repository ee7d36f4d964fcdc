/*
 * Generates one small seeded set of books in initTestCase into the shared TestEnv database, then
 * checks it through count(), which counts rows that break a rule and expects zero. The checks
 * recompute, from posted bills (IsSH=1) alone, what posting must have produced: stock from signed
 * line quantities, receivable and payable balances, and settled amounts. Drafts must leave no
 * trace. Other tests generate into fresh template copies made by freshSet, to show that a seed
 * reproduces its books and that bad requests are refused. postingTheDraftsGivesTheSameBooks resets
 * env, so it relies on QtTest running slots in declaration order and being last.
 */
#include "BookDump.h"
#include "TestEnv.h"

#include "accounts/AccountFiles.h"
#include "accounts/DataGenerator.h"
#include "bills/Posting.h"
#include "common/LxError.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// The generated books are checked against an independent recomputation of
// what posting their posted bills does, written here in SQL from the rules
// of the books rather than taken from the generator.
class TestDataGen : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // The summary GenerateAccountData returned for the shared set; volumeIsAsAsked holds its line
    // count and dates against the tables themselves.
    GeneratedData made;

    // The volume every generation here asks for: 400 bills sharing 2000 lines, so about five lines
    // a bill, over 50 products and 20 units, ending on the given last day. Only the seed is varied
    // between runs that must differ.
    static DataVolume smallVolume(quint64 seed = 7)
    {
        DataVolume v;
        v.products = 50;
        v.units = 20;
        v.bills = 400;
        v.lines = 2000;
        v.seed = seed;
        v.lastDay = QDate(2026, 3, 31);
        return v;
    }

    // Reads the first column of a one-row query as an integer; the checks count offending rows, so
    // a failure shows how many rows broke the rule.
    int count(const QString& sql) const { return env->scalar(sql).toInt(); }

    // A fresh copy of the template on a connection of its own.
    static QSqlDatabase freshSet(const QTemporaryDir& dir, const QString& name)
    {
        // Each copy gets its own file in the temporary directory, named like its connection.
        const QString path = dir.filePath(name);
        if (!QFile::copy(TestEnv::templateFile(), path))
            qFatal("cannot copy the template");
        // Makes the copy readable and writable by its owner whatever permissions it came with,
        // since the generator writes into it.
        QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The connection carries the given name, so callers must drop every handle and then
        // removeDatabase that same name.
        return OpenDatabaseFile(path, name);
    }

    // Signed stock movement of every line of a posted goods bill.
    static QString postedMoves()
    {
        // Receipts, sales returns, stock-ins and stock counts add, while purchase returns,
        // shipments and stock-outs subtract. KCPD lines are taken as stored because count lines
        // are signed changes. Only lines of posted headers count, so a draft moves nothing.
        return QStringLiteral(
            "SELECT l.SpCode, l.SpQty AS q FROM CKJH h JOIN CKJH_2 l ON l.BillCode=h.BillCode WHERE h.IsSH=1 "
            "UNION ALL SELECT l.SpCode, -l.SpQty FROM CKTH h JOIN CKTH_2 l ON l.BillCode=h.BillCode WHERE h.IsSH=1 "
            "UNION ALL SELECT l.SpCode, -l.SpQty FROM SXCH h JOIN SXCH_2 l ON l.BillCode=h.BillCode WHERE h.IsSH=1 "
            "UNION ALL SELECT l.SpCode, l.SpQty FROM SXTH h JOIN SXTH_2 l ON l.BillCode=h.BillCode WHERE h.IsSH=1 "
            "UNION ALL SELECT l.SpCode, l.SpQty FROM SPRK h JOIN SPRK_2 l ON l.BillCode=h.BillCode WHERE h.IsSH=1 "
            "UNION ALL SELECT l.SpCode, -l.SpQty FROM SPCK h JOIN SPCK_2 l ON l.BillCode=h.BillCode WHERE h.IsSH=1 "
            "UNION ALL SELECT l.SpCode, l.SpQty FROM KCPD h JOIN KCPD_2 l ON l.BillCode=h.BillCode WHERE h.IsSH=1");
    }

private slots:
    void initTestCase()
    {
        // One generated set serves every read-only test; refusesWhatItCannotBuild later relies on
        // it already holding data.
        env = std::make_unique<TestEnv>();
        made = GenerateAccountData(env->db(), smallVolume());
    }

    void volumeIsAsAsked()
    {
        QCOMPARE(made.products, 50);
        QCOMPARE(count("SELECT COUNT(*) FROM ZlSpInfo"), 50);
        QCOMPARE(count("SELECT COUNT(*) FROM ZlCustom"), 20);
        // Each of the three unit types must appear at least once; refusesWhatItCannotBuild shows
        // that two units are too few for that.
        for (const char* type : {"客户", "供应商", "其它"})
            QVERIFY2(
                count(QStringLiteral("SELECT COUNT(*) FROM ZlCustom WHERE CusType='%1'").arg(QString::fromUtf8(type)))
                    > 0,
                type);
        QVERIFY(count("SELECT COUNT(*) FROM ZlEmployee") > 0);
        QVERIFY(count("SELECT COUNT(*) FROM ZlSpClass") > 0);
        QVERIFY(count("SELECT COUNT(*) FROM ZlFeeClass") > 0);
        // Every product's class is a catalogued class name.
        QCOMPARE(count("SELECT COUNT(*) FROM ZlSpInfo WHERE SpClass NOT IN (SELECT ClsName FROM ZlSpClass)"), 0);

        int bills = 0, lines = 0;
        // The eleven bill kinds; each has its lines in the same name with a _2 suffix.
        for (const char* t : {"CKJH", "CKTH", "SXCH", "SXTH", "SPRK", "SPCK", "KCPD", "SXSK", "JHFK", "SRDJ", "ZCDJ"}) {
            const QString table = QString::fromLatin1(t);
            // Every kind has posted bills and at least one draft, so the
            // checks below see drafts that must have no effect.
            QVERIFY2(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IsSH=1").arg(table)) > 0, t);
            QVERIFY2(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IsSH=0").arg(table)) > 0, t);
            // No header may exist without at least one line.
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 h WHERE NOT EXISTS "
                                          "(SELECT 1 FROM %1_2 l WHERE l.BillCode=h.BillCode)")
                               .arg(table)),
                0);
            bills += count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
            lines += count(QStringLiteral("SELECT COUNT(*) FROM %1_2").arg(table));
        }
        // The bill count is exact, while lines may drift from the asked 2000 by up to 100 but must
        // equal what the generator reported.
        QCOMPARE(bills, 400);
        QCOMPARE(lines, int(made.lines));
        QVERIFY2(qAbs(lines - 2000) <= 100, qPrintable(QString::number(lines)));
        // With this volume the generated period runs from 2024-04-01 to the asked last day,
        // 2026-03-31.
        QCOMPARE(made.firstDay, QDate(2024, 4, 1));
        QCOMPARE(made.lastDay, QDate(2026, 3, 31));
        // Dates are stored as yyyy-MM-dd text, so plain string comparison orders them correctly.
        QVERIFY(env->scalar("SELECT MIN(dDate) FROM SXCH").toString() >= QStringLiteral("2024-04-01"));
        QVERIFY(env->scalar("SELECT MAX(dDate) FROM SXCH").toString() <= QStringLiteral("2026-03-31"));
        QCOMPARE(count("SELECT COUNT(*) FROM pragma_foreign_key_check"), 0);
    }

    void stockEqualsPostedMovements()
    {
        // The LEFT JOIN makes a product with no posted movement need zero stock. For example,
        // posted receipts of 10, a posted shipment of 3 and a draft shipment of 5 must leave
        // SpCount at 7. The 0.00005 tolerance is half the fourth decimal.
        const QString mismatches = QStringLiteral(
            "SELECT COUNT(*) FROM ZlSpInfo s LEFT JOIN (SELECT SpCode, SUM(q) AS t FROM (%1) GROUP BY SpCode) m "
            "ON m.SpCode=s.SpCode WHERE ABS(s.SpCount - IFNULL(m.t, 0)) > 0.00005")
                                       .arg(postedMoves());
        QCOMPARE(count(mismatches), 0);
        QVERIFY(count("SELECT COUNT(*) FROM ZlSpInfo WHERE SpCount > 0") > 0);
        // Stock never needs the negative-stock rule.
        QCOMPARE(count("SELECT COUNT(*) FROM ZlSpInfo WHERE SpCount < 0"), 0);
        // Stock counts are stored with at most 4 decimals.
        QCOMPARE(count("SELECT COUNT(*) FROM ZlSpInfo WHERE SpCount <> ROUND(SpCount, 4)"), 0);
    }

    void balancesEqualPostedBills()
    {
        // Each trade bill was posted when entered, before anything settled it,
        // so posting moved its whole total; posting a collection or payment
        // took its total off again.
        const QString ys = QStringLiteral(
            "SELECT COUNT(*) FROM ZlCustom c WHERE ABS(c.YsMoney - ("
            " IFNULL((SELECT SUM(BillMoney) FROM SXCH WHERE IsSH=1 AND UnitCode=c.CusCode), 0)"
            " - IFNULL((SELECT SUM(BillMoney) FROM SXTH WHERE IsSH=1 AND UnitCode=c.CusCode), 0)"
            " - IFNULL((SELECT SUM(GetedMoney) FROM SXSK WHERE IsSH=1 AND UnitCode=c.CusCode), 0))) > 0.00005");
        // The purchase side by the same rule: posted receipts minus posted returns minus posted
        // payments give the payable YfMoney.
        const QString yf = QStringLiteral(
            "SELECT COUNT(*) FROM ZlCustom c WHERE ABS(c.YfMoney - ("
            " IFNULL((SELECT SUM(BillMoney) FROM CKJH WHERE IsSH=1 AND UnitCode=c.CusCode), 0)"
            " - IFNULL((SELECT SUM(BillMoney) FROM CKTH WHERE IsSH=1 AND UnitCode=c.CusCode), 0)"
            " - IFNULL((SELECT SUM(GetedMoney) FROM JHFK WHERE IsSH=1 AND UnitCode=c.CusCode), 0))) > 0.00005");
        QCOMPARE(count(ys), 0);
        QCOMPARE(count(yf), 0);
        // Nonzero balances on both sides keep the two checks above from passing on books whose
        // figures are all zero.
        QVERIFY(count("SELECT COUNT(*) FROM ZlCustom WHERE YsMoney <> 0") > 0);
        QVERIFY(count("SELECT COUNT(*) FROM ZlCustom WHERE YfMoney <> 0") > 0);
        QCOMPARE(
            count("SELECT COUNT(*) FROM ZlCustom WHERE YsMoney <> ROUND(YsMoney, 4) OR YfMoney <> ROUND(YfMoney, 4)"),
            0);
    }

    // Each row pairs a trade kind with the settlement kind that settles it, the BillType text its
    // settlement lines carry, and the sign its ThisGet takes: returns are settled with negative
    // amounts.
    void settledAmountsEqualPostedSettlements_data()
    {
        QTest::addColumn<QString>("trade");
        QTest::addColumn<QString>("settle");
        QTest::addColumn<QString>("billType");
        QTest::addColumn<int>("sign");
        QTest::newRow("sales shipment") << "SXCH"
                                        << "SXSK"
                                        << "销售出货单" << 1;
        QTest::newRow("sales return") << "SXTH"
                                      << "SXSK"
                                      << "销售退货单" << -1;
        QTest::newRow("purchase receipt") << "CKJH"
                                          << "JHFK"
                                          << "采购入库单" << 1;
        QTest::newRow("purchase return") << "CKTH"
                                         << "JHFK"
                                         << "采购退货单" << -1;
    }
    void settledAmountsEqualPostedSettlements()
    {
        QFETCH(QString, trade);
        QFETCH(QString, settle);
        QFETCH(QString, billType);
        QFETCH(int, sign);
        // %1 business bills, %2 settlement bills, %3 line type text, %4 sign.
        auto sql = [&](const char* text) {
            // Every occurrence of each placeholder is replaced as plain text, so a placeholder may
            // appear several times, even inside a quoted SQL literal.
            return QString::fromUtf8(text)
                .replace(QLatin1String("%1"), trade)
                .replace(QLatin1String("%2"), settle)
                .replace(QLatin1String("%3"), billType)
                .replace(QLatin1String("%4"), QString::number(sign));
        };
        // GetedMoney of a business bill: its posted settlement lines, a
        // return's lines counting with the opposite sign.
        QCOMPARE(count(sql("SELECT COUNT(*) FROM %1 b WHERE ABS(b.GetedMoney - %4 * IFNULL((SELECT SUM(l.ThisGet) "
                           "FROM %2_2 l JOIN %2 h ON h.BillCode=l.BillCode WHERE h.IsSH=1 AND "
                           "l.BusBillCode=b.BillCode), 0)) > 0.00005")),
            0);
        // Settlement lines, drafts included, name posted bills of the
        // collection's own unit, with the kind's sign, and never more than open.
        QCOMPARE(count(sql("SELECT COUNT(*) FROM %2_2 l JOIN %2 h ON h.BillCode=l.BillCode LEFT JOIN %1 b ON "
                           "b.BillCode=l.BusBillCode "
                           "WHERE l.BillType='%3' AND (b.BillCode IS NULL OR b.IsSH<>1 OR b.UnitCode<>h.UnitCode OR %4 "
                           "* l.ThisGet <= 0)")),
            0);
        // Sums all settlement lines, drafts included, so even unposted settlements cannot
        // overshoot. A 100.00 shipment with 60 posted and 50 drafted would fail.
        QCOMPARE(count(sql("SELECT COUNT(*) FROM %1 b WHERE %4 * IFNULL((SELECT SUM(l.ThisGet) FROM %2_2 l "
                           "WHERE l.BusBillCode=b.BillCode), 0) > b.BillMoney + 0.00005")),
            0);
        // Shipments and receipts: some settled, some still open (returns are
        // too few in a small set to say).
        if (sign > 0) {
            // Posted shipments and receipts must include both settled and still-open bills, so the
            // settlement checks above are not vacuous.
            QVERIFY(count(sql("SELECT COUNT(*) FROM %1 WHERE IsSH=1 AND GetedMoney > 0")) > 0);
            QVERIFY(count(sql("SELECT COUNT(*) FROM %1 WHERE IsSH=1 AND GetedMoney < BillMoney")) > 0);
        }
        // Drafts are never settled; a trade bill's opening figures stay as saved.
        QCOMPARE(count(sql("SELECT COUNT(*) FROM %1 WHERE IsSH=0 AND GetedMoney <> 0")), 0);
        QCOMPARE(count(sql("SELECT COUNT(*) FROM %1 WHERE NotGetMoney <> BillMoney OR IsOver <> 0")), 0);
    }

    void totalsEqualTheirLines()
    {
        // For goods trade bills, the header total must equal its line money, and each line's money
        // is quantity times price rounded to cents. The 0.0000001 lifts values stored a hair below
        // a half cent: 2.5049999 becomes 2.5050000 and rounds to 2.51.
        for (const char* t : {"CKJH", "CKTH", "SXCH", "SXTH"}) {
            const QString table = QString::fromLatin1(t);
            QCOMPARE(count(QStringLiteral(
                         "SELECT COUNT(*) FROM %1 h WHERE ABS(h.BillMoney - (SELECT SUM(SpMoney) FROM %1_2 l "
                         "WHERE l.BillCode=h.BillCode)) > 0.00005")
                               .arg(table)),
                0);
            QCOMPARE(
                count(QStringLiteral(
                    "SELECT COUNT(*) FROM %1_2 WHERE ABS(SpMoney - ROUND(SpQty * SpPrice + 0.0000001, 2)) > 0.00005 "
                    "OR SpQty <= 0 OR SpPrice <= 0")
                          .arg(table)),
                0);
        }
        // Income and expense bills: totals equal the FeeMoney of their lines, and every fee name
        // is catalogued in ZlFeeClass.
        for (const char* t : {"SRDJ", "ZCDJ"}) {
            const QString table = QString::fromLatin1(t);
            QCOMPARE(count(QStringLiteral(
                         "SELECT COUNT(*) FROM %1 h WHERE ABS(h.BillMoney - (SELECT SUM(FeeMoney) FROM %1_2 l "
                         "WHERE l.BillCode=h.BillCode)) > 0.00005")
                               .arg(table)),
                0);
            QCOMPARE(
                count(QStringLiteral("SELECT COUNT(*) FROM %1_2 WHERE FeeName NOT IN (SELECT FeeName FROM ZlFeeClass)")
                          .arg(table)),
                0);
        }
        // A settlement header's GetedMoney is the sum of its lines' ThisGet.
        for (const char* t : {"SXSK", "JHFK"}) {
            const QString table = QString::fromLatin1(t);
            QCOMPARE(count(QStringLiteral(
                         "SELECT COUNT(*) FROM %1 h WHERE ABS(h.GetedMoney - (SELECT SUM(ThisGet) FROM %1_2 l "
                         "WHERE l.BillCode=h.BillCode)) > 0.00005")
                               .arg(table)),
                0);
        }
        // Lines name existing products with their stored texts; KCPD lines are signed changes.
        for (const char* t : {"CKJH_2", "CKTH_2", "SXCH_2", "SXTH_2", "SPRK_2", "SPCK_2", "KCPD_2"})
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 l LEFT JOIN ZlSpInfo s ON s.SpCode=l.SpCode "
                                          "WHERE s.SpCode IS NULL OR s.SpName<>l.SpName OR s.SpDw<>l.SpDw OR l.SpQty=0")
                               .arg(QString::fromLatin1(t))),
                0);
        // Stock-in and stock-out lines hold positive quantities; the kind alone supplies the sign,
        // as in postedMoves.
        QCOMPARE(
            count("SELECT COUNT(*) FROM SPRK_2 WHERE SpQty < 0") + count("SELECT COUNT(*) FROM SPCK_2 WHERE SpQty < 0"),
            0);
        QVERIFY(count("SELECT COUNT(*) FROM KCPD_2 WHERE SpQty < 0") > 0);
        // Collections settle only sales bills and payments only purchase bills.
        QCOMPARE(count("SELECT COUNT(*) FROM SXSK_2 WHERE BillType NOT IN ('销售出货单','销售退货单')"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM JHFK_2 WHERE BillType NOT IN ('采购入库单','采购退货单')"), 0);
    }

    void billNumbersHaveTheProgramsFormat()
    {
        // Each kind with its three-character prefix. A number is prefix, eight-digit day, dash and
        // five-digit serial, e.g. SX.20250117-00003.
        const QList<QPair<QString, QString>> kinds
            = {{"CKJH", "JH."}, {"CKTH", "TH."}, {"SXCH", "SX."}, {"SXTH", "ST."}, {"SPRK", "RK."}, {"SPCK", "CK."},
                {"KCPD", "PD."}, {"SXSK", "SK."}, {"JHFK", "FK."}, {"SRDJ", "SR."}, {"ZCDJ", "ZC."}};
        QSet<QString> all;
        int total = 0;
        // substr from 4 and from 13 pick the day and the serial past the prefix and the dash. A
        // day with 3 bills and highest serial 3 passes; serials 1, 2, 4 would fail.
        for (const auto& [table, prefix] : kinds) {
            const QRegularExpression format(
                QStringLiteral("^") + QRegularExpression::escape(prefix) + QStringLiteral("(\\d{8})-(\\d{5})$"));
            QSqlQuery q(env->db());
            QVERIFY(q.exec(QStringLiteral("SELECT BillCode, dDate FROM %1").arg(table)));
            while (q.next()) {
                const QString code = q.value(0).toString();
                const auto m = format.match(code);
                QVERIFY2(m.hasMatch(), qPrintable(code));
                // The eight digits must form a real calendar date, not just any number.
                QVERIFY2(QDate::fromString(m.captured(1), QStringLiteral("yyyyMMdd")).isValid(), qPrintable(code));
                QVERIFY2(m.captured(2).toInt() >= 1, qPrintable(code));
                // Entered on its business day: the stamp is the bill's date.
                QCOMPARE(m.captured(1), q.value(1).toString().remove(QLatin1Char('-')));
                // Upper-cased so codes differing only in letter case count as repeats, as the
                // books compare codes without case.
                all.insert(code.toUpper());
                ++total;
            }
            // Serials of a day run 1, 2, 3, ... without gaps.
            QCOMPARE(
                count(QStringLiteral("SELECT COUNT(*) FROM (SELECT substr(BillCode,4,8) d, COUNT(*) n, "
                                     "MAX(CAST(substr(BillCode,13,5) AS INTEGER)) m FROM %1 GROUP BY d) WHERE n<>m")
                          .arg(table)),
                0);
        }
        // Equal sizes mean no number repeats, even across kinds.
        QCOMPARE(int(all.size()), total);
    }

    void sameSeedGivesTheSameBooks()
    {
        QTemporaryDir dir;
        // Joins product stock, unit balances, shipment headers and payment lines in key order into
        // one string, so any differing generated value changes the digest.
        auto digest = [](QSqlDatabase db) {
            QSqlQuery q(db);
            QString out;
            for (const char* sql :
                {"SELECT group_concat(SpCode||SpName||SpCount, '|') FROM (SELECT * FROM ZlSpInfo ORDER BY SpCode)",
                    "SELECT group_concat(CusCode||CusName||YsMoney||YfMoney, '|') FROM (SELECT * FROM ZlCustom ORDER "
                    "BY CusCode)",
                    "SELECT group_concat(BillCode||UnitCode||BillMoney||GetedMoney||IsSH, '|') FROM (SELECT * FROM "
                    "SXCH ORDER BY BillCode)",
                    "SELECT group_concat(BillCode||SH||BusBillCode||ThisGet, '|') FROM (SELECT * FROM JHFK_2 ORDER BY "
                    "BillCode, SH)"}) {
                if (!q.exec(QString::fromLatin1(sql)) || !q.next())
                    qFatal("%s", qPrintable(q.lastError().text()));
                out += q.value(0).toString();
            }
            return out;
        };
        // Every handle is closed and released before removeDatabase, which Qt otherwise warns
        // about as a connection still in use.
        auto generate = [&](const QString& name, quint64 seed) {
            QSqlDatabase db = freshSet(dir, name);
            GenerateAccountData(db, smallVolume(seed));
            const QString d = digest(db);
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            return d;
        };
        const QString same = generate(QStringLiteral("same"), 7);
        const QString other = generate(QStringLiteral("other"), 8);
        // Seed 7 with the same volume must reproduce the shared set built in initTestCase.
        QCOMPARE(same, digest(env->db()));
        QVERIFY(other != same);
    }

    void refusesWhatItCannotBuild()
    {
        // A set that already holds data is left alone.
        const qint64 before = count("SELECT COUNT(*) FROM SXCH");
        // The shared set already holds bills, so generation throws and the SXCH count stays the
        // same.
        QVERIFY_THROWS_EXCEPTION(LxError, GenerateAccountData(env->db(), smallVolume()));
        QCOMPARE(count("SELECT COUNT(*) FROM SXCH"), before);

        QTemporaryDir dir;
        {
            QSqlDatabase empty = freshSet(dir, QStringLiteral("empty"));
            DataVolume v = smallVolume();
            // 399 lines for 400 bills.
            v.lines = v.bills - 1; // every bill needs a line
            QVERIFY_THROWS_EXCEPTION(LxError, GenerateAccountData(empty, v));
            v = smallVolume();
            v.units = 2; // one trading unit of each type at least
            QVERIFY_THROWS_EXCEPTION(LxError, GenerateAccountData(empty, v));
            // Neither refused attempt left products in the empty set.
            QSqlQuery q(empty);
            QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM ZlSpInfo")) && q.next());
            QCOMPARE(q.value(0).toInt(), 0);
        }
        // The inner scope has destroyed the handle by now, so the connection can be removed.
        QSqlDatabase::removeDatabase(QStringLiteral("empty"));
    }

    // The generator keeps no posting rules of its own that could drift from
    // the program's: the same books written as drafts and posted one by one
    // through the posting routine give, row for row, what it wrote directly.
    void postingTheDraftsGivesTheSameBooks()
    {
        // Releases the shared environment before the direct set is built; a fresh TestEnv below
        // receives the drafts.
        env.reset();
        QTemporaryDir dir;
        QString direct;
        {
            QSqlDatabase db = freshSet(dir, QStringLiteral("direct"));
            GenerateAccountData(db, smallVolume());
            // The ledger's rows carry the moment they were written.
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("UPDATE StockLedger SET PostTime=''")));
            // The dump of the directly generated books is the expected result.
            direct = DumpBooks(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("direct"));

        env = std::make_unique<TestEnv>();
        DataVolume v = smallVolume();
        v.allDrafts = true;
        // allDrafts writes every bill unposted and lists in toPost the kind and code of each bill
        // to post.
        const GeneratedData drafts = GenerateAccountData(env->db(), v);
        // Nothing is posted yet: no posted shipments, and every stock count is still zero.
        QCOMPARE(count("SELECT COUNT(*) FROM SXCH WHERE IsSH=1"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM ZlSpInfo WHERE SpCount<>0"), 0);
        QVERIFY(drafts.toPost.size() > 300);
        // Posts each bill in the order toPost lists them, failing with the bill's code and message
        // at the first refusal.
        for (const auto& [kind, code] : drafts.toPost) {
            const BillResult r = post(BooksContext::current(), kind, code);
            QVERIFY2(r.ok(), qPrintable(code + QLatin1Char(' ') + r.message));
        }
        // Blanks the timestamps as on the direct set, so the two dumps can match row for row.
        env->exec(QStringLiteral("UPDATE StockLedger SET PostTime=''"));
        QCOMPARE(DumpBooks(env->db()), direct);
    }
};

QTEST_GUILESS_MAIN(TestDataGen)
#include "test_datagen.moc"
