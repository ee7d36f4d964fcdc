/*
 * Checks that each report kind can run without its window, both through the report-job functions
 * in this process and through the built program's --report command line. Each slot builds its own
 * TestEnv. It uses either the demonstration data plus the BillFixtures bills, or an empty book
 * that buyTwiceSellOnce fills with known pen purchases and a sale. A job is found by kind or name
 * with FindReportJob and given its filter by ReportJobFilter. It may be regrouped with
 * ReportJobGrouped, then run with RunReportJob. Its rows are compared as text, rendered through
 * ReportEngine to PDF, or written by the executable to PDF or XLSX and read back.
 */
#include "BillFixtures.h"
#include "TestEnv.h"

#include "bills/BillStore.h"
#include "bills/Posting.h"
#include "common/LxError.h"
#include "reports/ReportEngine.h"
#include "reports/ReportJobs.h"
#include "reports/ReportKinds.h"
#include "reports/ReportRender.h"

#include <QSet>
#include <optional>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every goods line built here uses this code, and the jobs that need a product are filtered to it.
const QString kPen = QStringLiteral("6901234500011"); // a product of the demonstration set

// Stores and posts a one-line goods bill of the pen.
void postGoods(TBillType kind, const QString& code, const QDate& date, const QString& qty, const QString& price)
{
    Bill b;
    b.kind = kind;
    b.header.code = code;
    b.header.date = date;
    // Purchases (btCKJH) go to the supplier code and every other kind to the customer code.
    // buyTwiceSellOnce inserts both codes into ZlCustom before any bill refers to them.
    b.header.unitCode = kind == btCKJH ? QStringLiteral("GYS01") : QStringLiteral("KH001");
    b.header.unitName = b.header.unitCode;
    BillLine l;
    l.sh = 1;
    l.item = kPen;
    l.itemName = QStringLiteral("中性笔 0.5mm 黑色");
    l.model = QStringLiteral("K35");
    l.unit = QStringLiteral("支");
    l.quantity = qty;
    l.price = price;
    b.lines << l;
    // A braced list evaluates its elements left to right, so the bill is inserted and then posted,
    // and both calls run before either result is checked. Any failure ends the whole test process
    // through qFatal rather than failing one slot.
    for (const BillResult& r : {InsertBill(BooksContext::current(), b), post(BooksContext::current(), kind, code)})
        if (!r.ok())
            qFatal("%s: %s", qPrintable(code), qPrintable(r.message));
}

// The pen bought at 1.00 and at 1.50 (40 each, 2 and 3 November) and 10 of
// them sold at 2.00 on the 4th: average cost 1.25.
void buyTwiceSellOnce(const TestEnv& env)
{
    // The product row starts with a zero count. The costs checked later come from the posted
    // purchases, not from these catalog prices: 40 at 1 plus 40 at 1.5 is 100 over 80 units, an
    // average of 1.25.
    env.exec(QStringLiteral("INSERT INTO ZlSpInfo(SpCode,SpName,SpKg,SpClass,SpDw,SpPrice,SpOutPrice,SpCount,SpState) "
                            "VALUES(?,'中性笔 0.5mm 黑色','K35','书写工具','支',0.95,1.5,0,'启用')"),
        {kPen});
    env.exec("INSERT INTO ZlCustom(CusCode,CusName,CusType) VALUES('KH001','明德中学','客户'),"
             "('GYS01','得力','供应商')");
    postGoods(btCKJH, QStringLiteral("JH.T-1"), QDate(2026, 11, 2), QStringLiteral("40"), QStringLiteral("1"));
    postGoods(btCKJH, QStringLiteral("JH.T-2"), QDate(2026, 11, 3), QStringLiteral("40"), QStringLiteral("1.5"));
    // The sale of 10 at 2 gives revenue 20, cost 10 × 1.25 = 12.5, profit 7.5 and a margin of 7.5
    // / 20 = 37.5 percent. It leaves 70 in stock, worth 70 × 1.25 = 87.5.
    postGoods(btSXCH, QStringLiteral("SX.T-1"), QDate(2026, 11, 4), QStringLiteral("10"), QStringLiteral("2"));
}

// A report's rows, their cells joined by "|".
QStringList rowsText(const ReportDataSet& data)
{
    QStringList out;
    for (int r = 0; r < data.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < data.fields().size(); ++c)
            row << data.value(r, c).toString();
        out << row.join(QLatin1Char('|'));
    }
    return out;
}

// What a workbook says: its sheet and its shared texts.
QString xlsxText(const QString& file)
{
    QString text;
    // Both parts are read because text cells usually sit in the shared-string table while numbers
    // sit in the sheet itself.
    for (const char* part : {"xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"}) {
        QProcess p;
        // Needs an unzip program on the PATH; -p writes the entry to standard output. If the start
        // fails or the part is missing, nothing is added, and the caller's contains() check fails.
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
        // Demo data plus the fixture bills give every kind something to read.
        TestEnv env(TestEnv::Data::Demo);
        BillFixtures::insertBills(env);
        QSet<QString> names;
        // Kinds from kFirstReportKind up to kPrintKindCount are the reports. Each must have a job
        // with a name no other job uses, and it must be found again both by that name and by its
        // kind name in capitals.
        for (int n = kFirstReportKind; n < kPrintKindCount; ++n) {
            const PrintKind kind = *PrintKind::fromNumber(n);
            const ReportJob* job = FindReportJob(kind);
            QVERIFY2(job, qPrintable(PrintKindName(kind)));
            QVERIFY2(!names.contains(job->name), qPrintable(job->name));
            names.insert(job->name);
            QCOMPARE(FindReportJob(job->name), job);
            QCOMPARE(FindReportJob(PrintKindName(kind).toUpper()), job);
            // The unit stays empty; the pen is passed as the product so kinds that need one can
            // run.
            const ReportFilter f = ReportJobFilter(*job, QDate(2026, 12, 1), QDate(2026, 12, 31), QString(), kPen);
            ReportDataSet rows;
            try {
                // An LxError fails the slot with the job's name and message instead of escaping
                // the test.
                rows = RunReportJob(*job, f);
            } catch (const LxError& e) {
                QFAIL(qPrintable(job->name + QStringLiteral("：") + e.message()));
            }
            QStringList titles;
            for (const ReportColumn& c : job->columns())
                titles << c.title;
            // The data set's field names must equal the job's column titles, in order.
            QCOMPARE(rows.fields(), titles);
        }
        QVERIFY(!FindReportJob(QStringLiteral("btCKJH"))); // a bill prints by its number

        // The stock card cannot run without its product.
        const ReportJob* card = FindReportJob(QStringLiteral("商品库存台账"));
        QVERIFY(card);
        // This filter is built without the product argument, so RunReportJob has to throw LxError.
        QVERIFY_THROWS_EXCEPTION(
            LxError, RunReportJob(*card, ReportJobFilter(*card, QDate(2026, 12, 1), QDate(2026, 12, 31), QString())));

        const ReportJob* day = FindReportJob(QStringLiteral("日销售报表"));
        QVERIFY(day);
        // One customer and one day: the fixtures' bills collapse into a single row whose total is
        // 1339.6.
        const ReportDataSet rows = RunReportJob(
            *day, ReportJobFilter(*day, QDate(2026, 12, 5), QDate(2026, 12, 5), QStringLiteral("KH001")));
        QCOMPARE(rows.rowCount(), 1);
        QCOMPARE(rows.value(0, rows.fieldIndex(QStringLiteral("总销售金额"))).toDouble(), 1339.6);
    }

    // The ledger's reports as jobs, on two purchases at different prices and a sale.
    void ledgerReportsRunAsJobs()
    {
        TestEnv env;
        buyTwiceSellOnce(env);
        // Runs a named job over the whole month of the pen's bills. A missing name stops the
        // process with qFatal, since the lambda has to return data.
        const auto dataOf = [](const char* name, const QString& product = {}) {
            const ReportJob* job = FindReportJob(QString::fromUtf8(name));
            if (!job)
                qFatal("no job %s", name);
            return RunReportJob(*job, ReportJobFilter(*job, QDate(2026, 11, 1), QDate(2026, 11, 30), {}, product));
        };
        const auto rowsOf
            = [&](const char* name, const QString& product = {}) { return rowsText(dataOf(name, product)); };
        QCOMPARE(
            rowsOf("毛利分析"), QStringList{QStringLiteral("%1|中性笔 0.5mm 黑色|K35|10|20|12.5|7.5|37.5").arg(kPen)});
        QCOMPARE(rowsOf("库存金额"),
            QStringList{QStringLiteral("%1|中性笔 0.5mm 黑色|K35|书写工具|支|70|1.25|87.5").arg(kPen)});
        const QStringList card = rowsOf("商品库存台账", kPen);
        // Five rows: the opening balance, the two purchases, the sale and the closing balance.
        QCOMPARE(card.size(), 5);
        QCOMPARE(card.first(), QStringLiteral("|期初|||||||0|0"));
        // The sale's row carries the average cost 1.25 as its unit cost and −12.5 as the change in
        // value. It is followed by the running balance of 70 units worth 87.5.
        QCOMPARE(card[3], QStringLiteral("2026-11-04|审核|销售出货单|SX.T-1||10|1.25|-12.5|70|87.5"));
        QCOMPARE(card.last(), QStringLiteral("|期末|||||||70|87.5"));
        // Printed, the total sums what the window's footer sums: no unit
        // costs, running balances or margins.
        const QStringList totals = {QStringLiteral("商品库存台账|合计 80 10"),
            QStringLiteral("毛利分析|合计 10 20 12.5 7.5"), QStringLiteral("库存金额|合计 70 87.5")};
        // Each report is rendered with its template file from the source tree's stage resources.
        // The same data set is fed as master and detail, then exported to PDF and its text read
        // back. For the card, 80 and 10 are the units received and shipped.
        for (const QString& expected : totals) {
            const QString name = expected.section(u'|', 0, 0);
            const ReportDataSet data = dataOf(name.toUtf8().constData(), kPen);
            ReportEngine engine;
            engine.loadTemplate(BillFixtures::sourceDir() + QStringLiteral("/resources/stage/Reports/") + name
                + QStringLiteral(".fr3"));
            engine.setDataSet(ReportEngine::kMaster, data, true);
            engine.setDataSet(ReportEngine::kDetail, data, false);
            SetStandardReportVariables(engine, data.rowCount());
            SetListReportVariables(engine, name, {});
            engine.prepare();
            QTemporaryDir dir;
            ExportReportPdf(engine, dir.filePath(QStringLiteral("r.pdf")));
            QString total;
            for (const QString& line : BillFixtures::pdfText(dir.filePath(QStringLiteral("r.pdf"))).split(u'\n'))
                if (line.contains(QStringLiteral("合计")))
                    total = line.simplified();
            QCOMPARE(total, expected.section(u'|', 1));
        }
        // A product with no movements still gives the opening and closing rows, both zero.
        QCOMPARE(rowsOf("商品库存台账", QStringLiteral("6901234500028")),
            (QStringList{QStringLiteral("|期初|||||||0|0"), QStringLiteral("|期末|||||||0|0")}));
    }

    // The choices of the ledger reports' windows as a job takes them: the
    // grouping of 毛利分析 and 库存金额, the past day of 库存金额 (its period's
    // end; without one, now), the product and period of 商品库存台账.
    void ledgerJobsTakeTheWindowsChoices_data()
    {
        // Each row names the report, an optional grouping, the period and the expected rows as
        // rowsText prints them.
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("by"); // empty: as the window opens
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("rows");
        // A null date leaves that end unset; a null end asks 库存金额 for the stock as of now.
        const QDate none;
        const QDate nov1(2026, 11, 1), nov3(2026, 11, 3), nov4(2026, 11, 4), dec1(2026, 12, 1), dec31(2026, 12, 31);
        // Shared head of every 库存金额 row grouped by product; the tail is quantity, average cost and
        // value.
        const QString pen = kPen + QStringLiteral("|中性笔 0.5mm 黑色|K35|书写工具|支|");
        // With the later sale of 5 too, 80 − 10 − 5 leaves 65, worth 65 × 1.25 = 81.25.
        QTest::newRow("stock value now") << "库存金额"
                                         << "" << none << none << QStringList{pen + "65|1.25|81.25"};
        // Before the sale only the two purchases count: 80 units worth 100.
        QTest::newRow("stock value at a past day") << "库存金额"
                                                   << "" << none << nov3 << QStringList{pen + "80|1.25|100"};
        QTest::newRow("stock value the day of the sale")
            << "库存金额"
            << "按商品" << none << nov4 << QStringList{pen + "70|1.25|87.5"};
        // On this day no purchase has been posted yet, so there are no rows.
        QTest::newRow("stock value before any stock") << "库存金额"
                                                      << "" << none << nov1 << QStringList{};
        // By class there is one row per class, with its name, product count, quantity and value.
        QTest::newRow("stock value by class at a past day")
            << "库存金额"
            << "按类别" << none << nov4 << QStringList{"书写工具|1|70|87.5"};
        // By bill, each sale is its own row. Both have a margin of 37.5 because they share the
        // price and the average cost.
        QTest::newRow("gross profit by bill") << "毛利分析"
                                              << "按单据" << nov1 << dec31
                                              << QStringList{"SX.T-1|销售出货单|2026-11-04|KH001|10|20|12.5|7.5|37.5",
                                                     "SX.T-2|销售出货单|2026-12-01|KH001|5|10|6.25|3.75|37.5"};
        // Only the later period, so only the sale of 5: 10 revenue, 6.25 cost and 3.75 profit.
        QTest::newRow("gross profit by customer")
            << "毛利分析"
            << "按客户" << dec1 << dec31 << QStringList{"KH001|KH001|5|10|6.25|3.75|37.5"};
        QTest::newRow("gross profit by day")
            << "毛利分析"
            << "按日" << nov1 << dec31
            << QStringList{"2026-11-04|10|20|12.5|7.5|37.5", "2026-12-01|5|10|6.25|3.75|37.5"};
        QTest::newRow("gross profit by month")
            << "毛利分析"
            << "按月" << nov1 << dec31 << QStringList{"2026-11|10|20|12.5|7.5|37.5", "2026-12|5|10|6.25|3.75|37.5"};
        // No grouping keeps the opening one, by product: both sales together, 15 for 30 at a cost
        // of 18.75, profit 11.25.
        QTest::newRow("gross profit by product")
            << "毛利分析"
            << "" << nov1 << dec31 << QStringList{kPen + "|中性笔 0.5mm 黑色|K35|15|30|18.75|11.25|37.5"};
        // A later period opens with the balance carried in (70 worth 87.5) and closes at 65 worth
        // 81.25.
        QTest::newRow("stock card of a later period")
            << "商品库存台账"
            << "" << dec1 << dec31
            << QStringList{"|期初|||||||70|87.5", "2026-12-01|审核|销售出货单|SX.T-2||5|1.25|-6.25|65|81.25",
                   "|期末|||||||65|81.25"};
    }
    void ledgerJobsTakeTheWindowsChoices()
    {
        QFETCH(QString, report);
        QFETCH(QString, by);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, rows);
        TestEnv env;
        buyTwiceSellOnce(env);
        // A second sale, after the first period, lets the rows tell the periods apart.
        postGoods(btSXCH, QStringLiteral("SX.T-2"), QDate(2026, 12, 1), QStringLiteral("5"), QStringLiteral("2"));

        const ReportJob* named = FindReportJob(report);
        QVERIFY(named);
        // A copy, so ReportJobGrouped can replace it with a regrouped job while named keeps the
        // job as found.
        std::optional<ReportJob> job = *named;
        if (!by.isEmpty())
            job = ReportJobGrouped(*named, by);
        QVERIFY(job);
        QCOMPARE(rowsText(RunReportJob(*job, ReportJobFilter(*job, from, to, {}, kPen))), rows);
        // A grouping the report does not offer yields an empty optional rather than a job.
        QVERIFY(!ReportJobGrouped(*named, QStringLiteral("按年")));
    }

    void commandLine()
    {
        TestEnv env(TestEnv::Data::Demo);
        BillFixtures::insertBills(env);
        BillFixtures::installTemplates(env);
        // The executable comes from the directory named by LANXU_STAGE. It is pointed at this
        // test's home and the set 默认账套, and the fixtures' templates are installed first.
        const QString exe = qEnvironmentVariable("LANXU_STAGE") + QStringLiteral("/lanxu");
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
        const QString xlsx = dir.filePath(QStringLiteral("r.xlsx"));
        QString err;
        // Returns the exit code, or −1 when the exit status is not a normal exit. It keeps
        // standard error in err for the message checks.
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
        // Whitespace is stripped from the usage text so line wrapping cannot split a kind from its
        // Chinese name.
        const QString usage = QString::fromUtf8(help.readAllStandardOutput()).remove(QRegularExpression("\\s"));
        for (int n = 0; n < kPrintKindCount; ++n) {
            const PrintKind kind = *PrintKind::fromNumber(n);
            const ReportJob* job = FindReportJob(kind);
            // Kinds without a job are named by the base name of their report file.
            const QString chinese = job ? job->name : QFileInfo(ReportFileName(kind)).completeBaseName();
            QVERIFY2(usage.contains(PrintKindName(kind) + QStringLiteral("（") + chinese + QStringLiteral("）")),
                qPrintable(PrintKindName(kind)));
        }

        // And the ways of the reports that can be grouped, the opening one first.
        for (const char* ways : {"毛利分析：按商品、按单据、按客户、按日、按月", "库存金额：按商品、按类别"})
            QVERIFY2(usage.contains(QString::fromUtf8(ways)), ways);

        // A bill-kind list report to PDF: its title, period, a bill code and the customer's name
        // must appear.
        QCOMPARE(run({"btSXDetail", "--from", "2026-12-01", "--to", "2026-12-31", "--pdf", pdf}), 0);
        const QString text = BillFixtures::pdfText(pdf);
        for (const char* s : {"销售出库明细报表", "2026-12-01 至 2026-12-31", "SX.20261205-00001", "杭州明德中学"})
            QVERIFY2(text.contains(QString::fromUtf8(s)), s);

        QCOMPARE(
            run({"日销售报表", "--from", "2026-12-01", "--to", "2026-12-31", "--unit", "KH001", "--xlsx", xlsx}), 0);
        const QString sheet = xlsxText(xlsx);
        for (const char* s : {"日期", "总销售金额", "2026-12-05", "1339.6"})
            QVERIFY2(sheet.contains(QString::fromUtf8(s)), s);

        // The stock card runs without dates once it has its product.
        QCOMPARE(run({"商品库存台账", "--product", kPen, "--xlsx", xlsx}), 0);
        for (const char* s : {"期初", "期末", "结存金额"})
            QVERIFY2(xlsxText(xlsx).contains(QString::fromUtf8(s)), s);

        // The windows' choices: the past day of the stock value, the grouping.
        const struct {
            QStringList args;
            bool toPdf;
            const char* says;
            const char* saysNot;
        } chosen[] = {
            {{"库存金额", "--to", "2026-12-04"}, true, "截止 2026-12-04", "当前库存"},
            {{"库存金额"}, true, "当前库存", "截止"},
            {{"btStockValue", "--by", "按类别", "--to", "2026-12-04"}, false, "商品种数", "平均成本"},
            {{"毛利分析", "--by", "按客户", "--unit", "KH001", "--from", "2026-12-01", "--to", "2026-12-31"}, false,
                "杭州明德中学", "商品编码"},
            {{"毛利分析", "--by", "按月", "--from", "2026-12-01", "--to", "2026-12-31"}, false, "2026-12", "商品编码"},
            {{"商品库存台账", "--product", kPen, "--from", "2026-12-01", "--to", "2026-12-31"}, true,
                "2026-12-01 至 2026-12-31", "当前库存"},
        };
        for (const auto& c : chosen) {
            const QString out = c.toPdf ? pdf : xlsx;
            QCOMPARE(run(c.args + QStringList{c.toPdf ? "--pdf" : "--xlsx", out}), 0);
            const QString text = c.toPdf ? BillFixtures::pdfText(out) : xlsxText(out);
            QVERIFY2(text.contains(QString::fromUtf8(c.says)), qPrintable(c.args.join(' ') + ": " + text.left(300)));
            QVERIFY2(!text.contains(QString::fromUtf8(c.saysNot)), qPrintable(c.args.join(' ')));
            // The output is removed after each case so the next one cannot pass on a stale file.
            QFile::remove(out);
        }

        // Both outputs are removed first, so the existence check below shows that a refused run
        // wrote nothing.
        QFile::remove(pdf);
        QFile::remove(xlsx);
        // Usage errors exit with 2. These are an unknown kind, a bad or reversed date, an option
        // the kind does not take, two outputs, a bill to XLSX, a missing product and an unknown
        // grouping. A product or unit that is not found, or a period with no data, exits with 1.
        // Each message must name the offending argument.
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
            {{"btStockCard", "--xlsx", xlsx}, 2, "--product"},
            {{"btStockValue", "--product", kPen, "--xlsx", xlsx}, 2, "--product"},
            {{"btStockValue", "--from", "2026-12-01", "--xlsx", xlsx}, 2, "--from"},
            {{"btStockValue", "--to", "2026-12-32", "--xlsx", xlsx}, 2, "2026-12-32"},
            {{"btGrossProfit", "--by", "按年", "--xlsx", xlsx}, 2, "按单据、按商品、按客户、按日、按月"},
            {{"btDayReport", "--by", "按日", "--xlsx", xlsx}, 2, "--by"},
            {{"btSXCH", "--bill", "SX.20261205-00001", "--by", "按日", "--pdf", pdf}, 2, "--by"},
            {{"btSXCH", "--bill", "SX.20261205-00001", "--product", kPen, "--pdf", pdf}, 2, "--product"},
            {{"btStockCard", "--product", "NOPE", "--xlsx", xlsx}, 1, "NOPE"},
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
