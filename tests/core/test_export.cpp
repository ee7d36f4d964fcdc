// The xlsx writer on its own: the outcomes a window cannot easily reach.
#include "TestEnv.h"

#include "export/ExcelExport.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// Drives the xlsx writer, sheet naming and number-format mapping directly, without any window.
class TestExport : public QObject {
    Q_OBJECT
    QSqlQuery run(TestEnv& env, const QString& sql)
    {
        QSqlQuery q(env.db());
        // Forward-only; qFatal ends the whole run on a failed query rather than failing a single
        // test.
        q.setForwardOnly(true);
        if (!q.exec(sql))
            qFatal("query failed");
        return q;
    }

private slots:
    void outcomes()
    {
        TestEnv env;
        // Inserts 1200 classes named 0001 to 1200, enough rows to pass the 500-row progress steps.
        env.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
                 "INSERT INTO ZlSpClass (ClsName) SELECT printf('%04d', i) FROM n");
        QTemporaryDir dir;
        const QList<ExportColumn> cols{{QStringLiteral("ClsName"), QStringLiteral("分类"), ExportKind::Text, {}}};

        // A query with no rows writes nothing and creates no file.
        QSqlQuery empty = run(env, "SELECT ClsName FROM ZlSpClass WHERE 1 = 0");
        QCOMPARE(ExportQueryToXlsx(empty, cols, "s", dir.filePath("e.xlsx")), ExportResult::NothingToExport);
        QVERIFY(!QFile::exists(dir.filePath("e.xlsx")));

        QSqlQuery blankName = run(env, "SELECT ClsName FROM ZlSpClass");
        // A blank target path is treated as nothing to export.
        QCOMPARE(ExportQueryToXlsx(blankName, cols, "s", "  "), ExportResult::NothingToExport);

        // Cancelling part way leaves no file behind.
        QSqlQuery q = run(env, "SELECT ClsName FROM ZlSpClass");
        QList<qint64> seen;
        // Receives the rows written so far and returns whether to go on. It is called every 500
        // rows, so returning false at 1000 cancels there.
        const auto cancelAt = [&](qint64 rows) {
            seen << rows;
            return rows < 1000;
        };
        QCOMPARE(ExportQueryToXlsx(q, cols, "s", dir.filePath("c.xlsx"), cancelAt), ExportResult::Cancelled);
        QVERIFY(!QFile::exists(dir.filePath("c.xlsx")));
        QCOMPARE(seen, (QList<qint64>{500, 1000}));

        QSqlQuery all = run(env, "SELECT ClsName FROM ZlSpClass");
        QString error;
        // The sheet name is passed with surrounding blanks and must still export.
        QVERIFY(ExportDataSetToExcel(all, cols, " 商品分类 ", dir.filePath("ok.xlsx"), {}, &error));
        QVERIFY(QFile(dir.filePath("ok.xlsx")).size() > 0);
    }

    void names_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("trimmed") << "  商品资料管理 "
                                 << "商品资料管理";
        // Each of / : * ? [ ] becomes an underscore.
        QTest::newRow("forbidden characters") << "a/b:c*d?[e]"
                                              << "a_b_c_d__e_";
        QTest::newRow("blank") << "   "
                               << "Sheet1";
        // Forty characters are cut to 31.
        QTest::newRow("long") << QString(40, QChar(0x5546)) << QString(31, QChar(0x5546));
    }
    void names()
    {
        QFETCH(QString, given);
        QFETCH(QString, sheet);
        QCOMPARE(ExcelSheetName(given), sheet);
    }

    void numberFormats()
    {
        // A trailing point alone drops to "0"; an empty pattern yields a null string.
        QCOMPARE(ExcelNumberFormat("0."), QStringLiteral("0"));
        QCOMPARE(ExcelNumberFormat("0.00"), QStringLiteral("0.00"));
        QCOMPARE(ExcelNumberFormat("#,##0.0000"), QStringLiteral("#,##0.0000"));
        QCOMPARE(ExcelNumberFormat(""), QString());
    }
};

QTEST_MAIN(TestExport)
#include "test_export.moc"
