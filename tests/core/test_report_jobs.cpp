#include "BillFixtures.h"
#include "TestEnv.h"

#include "common/LxError.h"
#include "reports/ReportJobs.h"

#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What a workbook says: its sheet and its shared texts.
QString xlsxText(const QString& file)
{
    QString text;
    for (const char* part : {"xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"}) {
        QProcess p;
        p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QLatin1String(part)});
        p.waitForFinished(30000);
        text += QString::fromUtf8(p.readAllStandardOutput());
    }
    return text;
}

} // namespace

// Every report kind runs without its window: in the program (the rows its
// template and export get) and from the command line.
class TestReportJobs : public QObject {
    Q_OBJECT
private slots:
    void everyReportKindRuns()
    {
        TestEnv env(TestEnv::Data::Demo);
        BillFixtures::insertBills(env);
        QSet<QString> names;
        for (int n = kFirstReportKind; n < kPrintKindCount; ++n) {
            const PrintKind kind = *PrintKind::fromNumber(n);
            const ReportJob* job = FindReportJob(kind);
            QVERIFY2(job, qPrintable(PrintKindName(kind)));
            QVERIFY2(!names.contains(job->name), qPrintable(job->name));
            names.insert(job->name);
            QCOMPARE(FindReportJob(job->name), job);
            QCOMPARE(FindReportJob(PrintKindName(kind).toUpper()), job);
            const ReportFilter f = ReportJobFilter(*job, QDate(2026, 12, 1), QDate(2026, 12, 31), QString());
            ReportDataSet rows;
            try {
                rows = RunReportJob(*job, f);
            } catch (const LxError& e) {
                QFAIL(qPrintable(job->name + QStringLiteral("：") + e.message()));
            }
            QStringList titles;
            for (const ReportColumn& c : job->columns())
                titles << c.title;
            QCOMPARE(rows.fields(), titles);
        }
        QVERIFY(!FindReportJob(QStringLiteral("btCKJH"))); // a bill prints by its number
        const ReportJob* day = FindReportJob(QStringLiteral("日销售报表"));
        QVERIFY(day);
        const ReportDataSet rows = RunReportJob(
            *day, ReportJobFilter(*day, QDate(2026, 12, 5), QDate(2026, 12, 5), QStringLiteral("KH001")));
        QCOMPARE(rows.rowCount(), 1);
        QCOMPARE(rows.value(0, rows.fieldIndex(QStringLiteral("总销售金额"))).toDouble(), 1339.6);
    }

    void commandLine()
    {
        TestEnv env(TestEnv::Data::Demo);
        BillFixtures::insertBills(env);
        BillFixtures::installTemplates(env);
        const QString exe = qEnvironmentVariable("LANXU_STAGE") + QStringLiteral("/lanxu");
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
        const QString xlsx = dir.filePath(QStringLiteral("r.xlsx"));
        QString err;
        auto run = [&](const QStringList& args) {
            QProcess p;
            p.start(exe,
                QStringList{QStringLiteral("--home"), env.home(), QStringLiteral("--set"), QStringLiteral("默认账套"),
                    QStringLiteral("--report")}
                    + args);
            p.waitForFinished(60000);
            err = QString::fromLocal8Bit(p.readAllStandardError());
            return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        };

        // --help names every kind with its Chinese name.
        QProcess help;
        help.start(exe, {QStringLiteral("--help")});
        help.waitForFinished(30000);
        const QString usage = QString::fromUtf8(help.readAllStandardOutput()).remove(QRegularExpression("\\s"));
        for (int n = 0; n < kPrintKindCount; ++n) {
            const PrintKind kind = *PrintKind::fromNumber(n);
            const ReportJob* job = FindReportJob(kind);
            const QString chinese = job ? job->name : QFileInfo(ReportFileName(kind)).completeBaseName();
            QVERIFY2(usage.contains(PrintKindName(kind) + QStringLiteral("（") + chinese + QStringLiteral("）")),
                qPrintable(PrintKindName(kind)));
        }

        QCOMPARE(run({"btSXDetail", "--from", "2026-12-01", "--to", "2026-12-31", "--pdf", pdf}), 0);
        const QString text = BillFixtures::pdfText(pdf);
        for (const char* s : {"销售出库明细报表", "2026-12-01 至 2026-12-31", "SX.20261205-00001", "杭州明德中学"})
            QVERIFY2(text.contains(QString::fromUtf8(s)), s);

        QCOMPARE(
            run({"日销售报表", "--from", "2026-12-01", "--to", "2026-12-31", "--unit", "KH001", "--xlsx", xlsx}), 0);
        const QString sheet = xlsxText(xlsx);
        for (const char* s : {"日期", "总销售金额", "2026-12-05", "1339.6"})
            QVERIFY2(sheet.contains(QString::fromUtf8(s)), s);

        QFile::remove(pdf);
        QFile::remove(xlsx);
        const struct {
            QStringList args;
            int exit;
            const char* says;
        } refused[] = {
            {{"btNothing", "--pdf", pdf}, 2, "btNothing"},
            {{"btDayReport", "--from", "2026-13-01", "--pdf", pdf}, 2, "2026-13-01"},
            {{"btDayReport", "--from", "2026-12-31", "--to", "2026-12-01", "--pdf", pdf}, 2, "晚于"},
            {{"btStockView", "--unit", "KH001", "--pdf", pdf}, 2, "--unit"},
            {{"btStockView", "--from", "2026-12-01", "--xlsx", xlsx}, 2, "--from"},
            {{"btDayReport", "--pdf", pdf, "--xlsx", xlsx}, 2, "--pdf"},
            {{"btDayReport", "--bill", "SX.20261205-00001", "--pdf", pdf}, 2, "--bill"},
            {{"btCKJH", "--bill", "JH.20261201-00001", "--xlsx", xlsx}, 2, "PDF"},
            {{"btDayReport", "--unit", "NOPE", "--xlsx", xlsx}, 1, "NOPE"},
            {{"btDayReport", "--from", "2001-01-01", "--to", "2001-01-31", "--pdf", pdf}, 1, "没有数据"},
        };
        for (const auto& c : refused) {
            QCOMPARE(run(c.args), c.exit);
            QVERIFY2(err.contains(QString::fromUtf8(c.says)), qPrintable(err));
            QVERIFY(!QFile::exists(pdf) && !QFile::exists(xlsx));
        }
    }
};

QTEST_MAIN(TestReportJobs)
#include "test_report_jobs.moc"
