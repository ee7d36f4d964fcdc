/*
 * Tests for the report engine. They cover expression evaluation in template text, error messages
 * for bad templates and files, page layout with fill rows and footers, text fitting, paper
 * selection, PDF export and the command-line printer. Most tests build a ReportEngine, give it a
 * template, master and detail data sets and the standard variables, then call prepare() before
 * reading pages, plans or evaluated values. The template is built in code by setUp or
 * gridTemplate, or loaded from the shipped resources/stage files. Tests on stored bills first
 * create a demo TestEnv and insert fixture bills, which LoadBillData then reads back. PDF output
 * is checked through BillFixtures' text extraction and page count, so comparisons allow for the
 * spacing extraction adds.
 */
#include "BillFixtures.h"
#include "TestEnv.h"

#include "common/LxError.h"
#include "db/Tdm.h"
#include "reports/ReportEngine.h"
#include "reports/ReportKinds.h"
#include "reports/ReportRender.h"
#include "settings/RunTime.h"

#include <QPageLayout>
#include <QPainter>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

namespace {

// Detail rows numbered from 1, where line i has quantity i and amount 1234.5 × i. Three lines
// therefore sum to 7407 in amount (1234.5 + 2469 + 3703.5), 6 in quantity and 3 at most, the
// figures the expectations below use. The remark column stays empty in every row.
ReportDataSet lines(int count)
{
    ReportDataSet ds(
        {QStringLiteral("商品名称"), QStringLiteral("数量"), QStringLiteral("金额"), QStringLiteral("备注")});
    for (int i = 1; i <= count; ++i)
        ds.appendRow({QStringLiteral("商品%1").arg(i), double(i), 1234.5 * i, QString()});
    return ds;
}

// Three master rows with the second made current, so field references are expected to read
// SX.20261201-00002. Its unit name holds a quote and brackets that must print as they are and not
// be read as an expression.
ReportDataSet header()
{
    ReportDataSet ds({QStringLiteral("BillCode"), QStringLiteral("TheUnit")});
    ds.appendRow({QStringLiteral("SX.20261201-00001"), QStringLiteral("甲")});
    ds.appendRow({QStringLiteral("SX.20261201-00002"), QStringLiteral("O'Neil [VIP] 商行")});
    ds.appendRow({QStringLiteral("SX.20261201-00003"), QStringLiteral("丙")});
    ds.setCurrentRow(1);
    return ds;
}

// An engine with the standard variables, a three-row bill and one text
// object per expression to try.
void setUp(ReportEngine& e, const QString& text, int rows = 3)
{
    // One band holding one object, so the first draw item of page 0 is that object's text, which
    // printed() reads.
    ReportTemplate t;
    t.name = QStringLiteral("测试");
    ReportBand b;
    b.type = ReportBand::Type::PageHeader;
    b.height = 10;
    ReportObject o;
    o.text = text;
    b.objects << o;
    t.bands << b;
    // This file name is the one error messages must name, as badTemplates checks.
    e.setTemplate(t, QStringLiteral("测试.fr3"));
    // The master goes in with `true` and the detail with `false`; evaluates expects the master to
    // hold only one row afterwards.
    e.setDataSet(ReportEngine::kMaster, header(), true);
    const ReportDataSet d = lines(rows);
    e.setDataSet(ReportEngine::kDetail, d, false);
    // Standard variables are set from the detail row count; with three rows the test table expects
    // RecordCount 3 and SumRow 10.
    SetStandardReportVariables(e, d.rowCount());
}

QString printed(ReportEngine& e)
{
    // prepare() lays out the pages; value(0) yields a default item, and so an empty string, when
    // page 0 has no items.
    e.prepare();
    return e.page(0).items.value(0).text;
}

// A template whose bands make the arithmetic of pages easy: 100 mm of paper
// minus 10 mm margins, 10 mm page header, 5 mm detail header, 10 mm rows,
// 10 mm page footer: six rows fit the first and every later page.
ReportTemplate gridTemplate(const QString& fillTo)
{
    // With 90 mm between the margins, rows get 90 − 10 − 5 − 10 = 65 mm. Six 10 mm rows (60 mm)
    // fit, but six rows plus the 10 mm detail footer (70 mm) do not, while five plus the footer
    // (60 mm) do. The page footer starts at 5 + 90 − 10 = 85 mm, the y that layout checks.
    ReportTemplate t;
    t.pageWidth = 100;
    t.pageHeight = 100;
    t.marginTop = t.marginBottom = 5;
    // Every object is 80 mm wide and as tall as its band.
    auto band = [](ReportBand::Type type, double h, const QString& text) {
        ReportBand b;
        b.type = type;
        b.height = h;
        ReportObject o;
        o.w = 80;
        o.h = h;
        o.text = text;
        b.objects << o;
        return b;
    };
    // Band order matters: index 2 is the detail data band whose fillTo is set below.
    t.bands << band(ReportBand::Type::PageHeader, 10, QStringLiteral("[主表.\"BillCode\"] 第[Page]页/共[TotalPages]页"))
            << band(ReportBand::Type::DetailHeader, 5, QStringLiteral("商品名称"))
            << band(ReportBand::Type::DetailData, 10, QStringLiteral("[Line] [从表.\"商品名称\"]"))
            << band(ReportBand::Type::DetailFooter, 10, QStringLiteral("合计 [SUM(从表.\"数量\")]"))
            << band(ReportBand::Type::PageFooter, 10, QStringLiteral("页脚"));
    // fillTo gives how many rows the detail band is padded to; empty means no padding, as
    // layout_data shows.
    t.bands[2].fillTo = fillTo;
    return t;
}

// Nesting far past any template's, as a hostile or broken file may hold.
QString deep(const QString& open, const QString& inner, const QString& close, int levels = 4000)
{
    // With the default 4000 levels the depth is far past the 200-level limit the engine reports.
    // The closing string is empty for prefix operators such as "-" and "not ".
    return QStringLiteral("[") + open.repeated(levels) + inner + close.repeated(levels) + QStringLiteral("]");
}

// A stored bill on its shipped template, as printing loads it; returns the
// number of its lines.
int loadBill(TBillType kind, const QString& code, ReportEngine& e)
{
    // LoadBillData reads the stored bill, so the caller must have inserted it in a TestEnv first;
    // an unknown code throws LxError, as missingBill shows.
    ReportDataSet master, detail;
    LoadBillData(kind, code, master, detail);
    // ReportFileName gives a path relative to resources/stage, such as Reports/付款单.fr3.
    e.loadTemplate(BillFixtures::sourceDir() + QStringLiteral("/resources/stage/") + ReportFileName(kind));
    e.setDataSet(ReportEngine::kMaster, master, true);
    e.setDataSet(ReportEngine::kDetail, detail, false);
    SetStandardReportVariables(e, detail.rowCount());
    return detail.rowCount();
}

// A stored bill through its shipped template into a PDF.
void billPdf(TBillType kind, const QString& code, const QString& pdf)
{
    ReportEngine e;
    loadBill(kind, code, e);
    ExportReportPdf(e, pdf);
}

QString withoutSpace(QString s)
{
    // PDF text extraction puts spaces and line breaks where the layout places words, so
    // comparisons drop all whitespace.
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s;
}

QStringList pageTexts(ReportEngine& e, int page)
{
    QStringList out;
    // Texts in drawing order; layout relies on the page header's text coming first.
    for (const DrawItem& it : e.page(page).items)
        out << it.text;
    return out;
}

// The rows of the sales shipment detail report as its window hands them to
// the printer: the grid's titles, its masks (a quantity under "0.") and its
// key columns. `stretch` lengthens every code.
ReportDataSet shipmentDetail(int rows, int stretch)
{
    const QStringList titles = {"单据编号", "业务日期", "往来单位简码", "往来单位名称", "经手人", "订货单号",
        "审核状态", "商品编码", "商品名称", "规格及型号", "计量单位", "销售数量", "单价", "销售金额", "描述"};
    ReportDataSet ds(titles);
    // Appends `stretch` copies of W to every key code, so that a large stretch forces the list to
    // print smaller.
    const QString more = QString(stretch, QLatin1Char('W'));
    for (int i = 0; i < rows; ++i) {
        // 1 + i % 28 keeps the day within 1..28, always valid in October; the numbers 90000 + i
        // and 80000 + i keep each row's codes distinct.
        const QString day = QDate(2026, 10, 1 + i % 28).toString(QStringLiteral("yyyyMMdd"));
        ds.appendRow({QStringLiteral("SX.%1-%2").arg(day).arg(90000 + i) + more,
            QDate(2026, 10, 1 + i % 28).toString(QStringLiteral("yyyy-MM-dd")),
            QStringLiteral("KH%1").arg(100000 + i) + more, QStringLiteral("上海浦东新区金桥经济开发区某某贸易有限公司"),
            QStringLiteral("欧阳建国"), QStringLiteral("DH.%1-%2").arg(day).arg(80000 + i) + more,
            QStringLiteral("已审核"), QStringLiteral("69%1").arg(12345678900LL + i) + more,
            QStringLiteral("得力0.5mm黑色中性笔（按动式，12支装）"), QStringLiteral("0.5mm 按动 12支/盒"),
            QStringLiteral("盒"), 16.0, 1234.5678, 19753.0848,
            QStringLiteral("月底前送到二号仓库，收货人电话另行通知")});
    }
    // These five columns are the ones listsKeepKeysWhole treats as keys that must never be cut.
    for (const char* key : {"单据编号", "业务日期", "往来单位简码", "订货单号", "商品编码"})
        ds.setKeyField(QString::fromUtf8(key));
    ds.setFieldFormat(QStringLiteral("销售数量"), QStringLiteral("0."));
    ds.setFieldFormat(QStringLiteral("单价"), QStringLiteral("0.00"));
    ds.setFieldFormat(QStringLiteral("销售金额"), QStringLiteral("#,##0.00"));
    return ds;
}

// Millimetres a cell's text takes in its font on a device of `dpi`.
double printedWidth(const DrawItem& cell, int dpi)
{
    // A 1×1 image serves only as a paint device with the wanted resolution: 300 dpi is 300 /
    // 0.0254 ≈ 11811 dots per metre. The advance in device pixels times 25.4 / dpi converts back
    // to millimetres.
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(qRound(dpi / 0.0254));
    device.setDotsPerMeterY(qRound(dpi / 0.0254));
    return QFontMetricsF(ReportQFont(cell.font, cell.font.size), &device).horizontalAdvance(cell.text) * 25.4 / dpi;
}
} // namespace

// Qt Test runs each private slot as a test; a slot named x_data supplies the rows for slot x,
// which reads them with QFETCH.
class TestReports : public QObject {
    Q_OBJECT
private slots:
    void evaluates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("master field, current row only") << "[主表.\"BillCode\"]"
                                                        << "SX.20261201-00002";
        QTest::newRow("unquoted field, letter case") << "[主表.billcode]"
                                                     << "SX.20261201-00002";
        QTest::newRow("value with quotes and brackets") << "客户：[主表.\"TheUnit\"]"
                                                        << "客户：O'Neil [VIP] 商行";
        // RecordCount counts the three detail lines; SumRow is 10, the row count that fill
        // templates pad a bill to.
        QTest::newRow("SumRow and RecordCount") << "[RecordCount]/[SumRow]"
                                                << "3/10";
        // 1234.5 + 2469 + 3703.5 = 7407, printed without decimals since no mask is set.
        QTest::newRow("sum over detail") << "[SUM(从表.\"金额\")]"
                                         << "7407";
        // The amount in words spells every unit down to the last, zeros included, so 1234.5 ends
        // in 零分.
        QTest::newRow("SmallToBig") << "[SmallToBig(1234.5)]"
                                    << "壹千贰佰叁拾肆元伍角零分";
        QTest::newRow("SmallToBig case-insensitive of a sum") << "[smalltobig(SUM(从表.\"金额\"))]"
                                                              << "柒千肆佰零拾柒元零角零分";
        QTest::newRow("SmallToBig negative") << "[SmallToBig(-12.3)]"
                                             << "负壹拾贰元叁角零分";
        QTest::newRow("FormatFloat") << "[FormatFloat('#,##0.00', 1234.5)]"
                                     << "1,234.50";
        QTest::newRow("optional decimals") << "[FormatFloat('0.##', 3.5)]|[FormatFloat('0.##', 3)]"
                                           << "3.5|3";
        QTest::newRow("literal with doubled quote") << "['it''s']"
                                                    << "it's";
        QTest::newRow("arithmetic and concatenation") << "[1 + 2 * 3]-['a' + 'b']"
                                                      << "7-ab";
        // 0.1 + 0.2 must print 0.3 and not the double's 0.30000000000000004.
        QTest::newRow("decimal sum stays exact") << "[0.1 + 0.2]"
                                                 << "0.3";
        QTest::newRow("IIF") << "[IIF(RecordCount > 2, '多', '少')]"
                             << "多";
        // A doubled opening bracket prints a literal "[" and leaves the rest as plain text.
        QTest::newRow("escaped bracket") << "[[备注]"
                                         << "[备注]";
        QTest::newRow("page numbers") << "第[Page]页 共[TotalPages]页"
                                      << "第1页 共1页";
    }
    void evaluates()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        ReportEngine e;
        setUp(e, text);
        QCOMPARE(printed(e), expected);
        // The master set, given with `true`, holds only its current row afterwards.
        QCOMPARE(e.dataSet(ReportEngine::kMaster)->rowCount(), 1);
    }

    void companyNameWithQuotes()
    {
        TestEnv env;
        // The name holds both quote kinds. The standard variable must store it as a literal with
        // the single quote doubled and print it back unchanged.
        rt().CompanyName = QStringLiteral("老王's \"五金\" 店");
        ReportEngine e;
        setUp(e, QStringLiteral("[CompanyName]"));
        // Index 2 is where SetStandardReportVariables puts CompanyName, as this test pins.
        QCOMPARE(e.variables().at(2).expression, QStringLiteral("'老王''s \"五金\" 店'"));
        QCOMPARE(e.variables().at(2).category, QStringLiteral("企业信息"));
        QCOMPARE(printed(e), rt().CompanyName);
    }

    void displayFormat()
    {
        ReportEngine e;
        setUp(e, QStringLiteral("[SUM(从表.\"金额\")]元 [主表.\"BillCode\"]"));
        ReportTemplate t = e.reportTemplate();
        // The mask is set on a copy of the template, which is then handed back to the engine.
        t.bands[0].objects[0].format = QStringLiteral("#,##0.00");
        e.setTemplate(t);
        // The mask applies to numbers only; texts print as they are.
        QCOMPARE(printed(e), QStringLiteral("7,407.00元 SX.20261201-00002"));
    }

    void badTemplates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("problem");
        // Each problem is matched as a substring of the LxError message; unknown function names
        // appear upper-cased there.
        QTest::newRow("unknown field") << "[从表.\"单价\"]"
                                       << "未知字段 从表.\"单价\"";
        QTest::newRow("unknown source") << "[明细.\"单价\"]"
                                        << "未知的数据源“明细”";
        QTest::newRow("unknown variable") << "[CompanyTel]"
                                          << "未知变量“CompanyTel”";
        QTest::newRow("unknown function") << "[Money2Words(1)]"
                                          << "未知函数“MONEY2WORDS”";
        QTest::newRow("wrong argument count") << "[SmallToBig(1, 2)]"
                                              << "SMALLTOBIG 需要 1 个参数";
        QTest::newRow("unclosed bracket") << "合计 [SUM(从表.\"金额\")"
                                          << "没有对应的“]”";
        QTest::newRow("bad syntax") << "[1 +]"
                                    << "表达式不完整";
        QTest::newRow("unclosed parenthesis") << "[SUM(从表.\"金额\"]"
                                              << "此处应为“)”";
        // Every deep case must be refused with the nesting message, whether the depth comes from
        // parentheses, calls, prefix operators or a flat chain of 4000 additions.
        const QString tooDeep = QStringLiteral("嵌套超过 200 层");
        QTest::newRow("4000 nested parentheses") << deep("(", "1", ")") << tooDeep;
        QTest::newRow("4000 nested calls") << deep("Abs(", "1", ")") << tooDeep;
        QTest::newRow("4000 minus signs") << deep("-", "1", "") << tooDeep;
        QTest::newRow("4000 nots") << deep("not ", "1", "") << tooDeep;
        QTest::newRow("4000 additions in a row") << "[1" + QStringLiteral("+1").repeated(4000) + "]" << tooDeep;
    }
    void badTemplates()
    {
        QFETCH(QString, text);
        QFETCH(QString, problem);
        ReportEngine e;
        setUp(e, text);
        // Errors surface from prepare() and not from setTemplate(), so prepare runs inside the
        // try; reaching QFAIL means nothing was thrown.
        try {
            e.prepare();
            QFAIL("a bad template prepared");
        } catch (const LxError& err) {
            QVERIFY2(err.message().contains(QStringLiteral("测试.fr3")), qPrintable(err.message()));
            QVERIFY2(err.message().contains(problem), qPrintable(err.message()));
        }
    }

    void badFiles()
    {
        // A path inside a fresh temporary directory that is never created.
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("缺少.fr3"));
        try {
            ReportTemplate::load(missing);
            QFAIL("missing template loaded");
        } catch (const LxError& e) {
            QVERIFY(e.message().contains(QStringLiteral("缺少.fr3")));
        }
        const QString broken = dir.filePath(QStringLiteral("坏.fr3"));
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The width attribute is not a number; the message must name both the file and the
        // attribute.
        f.write("<report><page width=\"abc\"/></report>");
        f.close();
        try {
            ReportTemplate::load(broken);
            QFAIL("broken template loaded");
        } catch (const LxError& e) {
            QVERIFY(e.message().contains(broken));
            QVERIFY(e.message().contains(QStringLiteral("width")));
        }
    }

    // Every report kind ships its template (and the generic list one); what
    // the designer saves reads back the same, for every shipped template.
    void templateRoundTrip()
    {
        const QString dir = BillFixtures::sourceDir() + QStringLiteral("/resources/stage/Reports/");
        const QStringList files = QDir(dir).entryList({QStringLiteral("*.fr3")});
        // Each print kind number must map to a file present in Reports.
        for (int kind = 0; kind < kPrintKindCount; ++kind)
            QVERIFY2(files.contains(QFileInfo(ReportFileName(*PrintKind::fromNumber(kind))).fileName()),
                qPrintable(ReportFileName(*PrintKind::fromNumber(kind))));
        // Besides: the generic list and the product labels.
        QCOMPARE(files.size(), kPrintKindCount + 2);
        // Saving and reading back each template must give identical XML and the same bands, fill
        // targets and objects, compared field by field.
        for (const QString& f : files) {
            const ReportTemplate t = ReportTemplate::load(dir + f);
            const ReportTemplate again = ReportTemplate::fromXml(t.toXml(), f);
            QCOMPARE(again.toXml(), t.toXml());
            QCOMPARE(again.bands.size(), t.bands.size());
            for (int b = 0; b < t.bands.size(); ++b) {
                QCOMPARE(again.bands[b].fillTo, t.bands[b].fillTo);
                QCOMPARE(again.bands[b].objects.size(), t.bands[b].objects.size());
                for (int o = 0; o < t.bands[b].objects.size(); ++o) {
                    const ReportObject& x = t.bands[b].objects[o];
                    const ReportObject& y = again.bands[b].objects[o];
                    QCOMPARE(y.text, x.text);
                    QCOMPARE(y.font, x.font);
                    QCOMPARE(y.align, x.align);
                    QCOMPARE(y.frame, x.frame);
                    QCOMPARE(y.format, x.format);
                    QCOMPARE(y.part, x.part);
                    QCOMPARE(QRectF(y.x, y.y, y.w, y.h), QRectF(x.x, x.y, x.w, x.h));
                }
            }
        }
        // Spot checks on one known template: the sales shipment form is 241 mm wide and pads its
        // detail to SumRow rows.
        const ReportTemplate bill = ReportTemplate::load(dir + QStringLiteral("销售出货.fr3"));
        QCOMPARE(bill.pageWidth, 241.0);
        QCOMPARE(bill.band(ReportBand::Type::DetailData)->fillTo, QStringLiteral("[SumRow]"));
        // A page element with nothing in it is refused with LxError.
        QVERIFY_THROWS_EXCEPTION(LxError, ReportTemplate::fromXml("<report><page/></report>", QStringLiteral("空")));
    }

    void layout_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("fillTo");
        QTest::addColumn<int>("printedRows");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QList<int>>("rowsPerPage");
        // Three lines padded to SumRow (10) print ten rows: six fit a page and four go to the
        // next.
        QTest::newRow("3 lines filled to SumRow") << 3 << "[SumRow]" << 10 << 2 << QList<int>{6, 4};
        // Five lines take 50 mm, and the 10 mm detail footer brings them to 60 of the 65 mm, so
        // one page.
        QTest::newRow("5 lines and footer fill one page") << 5 << "" << 5 << 1 << QList<int>{5};
        // Seven lines: six on the first page, then one with the footer on the second.
        QTest::newRow("7 lines break") << 7 << "" << 7 << 2 << QList<int>{6, 1};
        // A fill target below the line count adds nothing, so 13 lines split 6, 6, 1; the target
        // is written without brackets here.
        QTest::newRow("more lines than SumRow") << 13 << "SumRow" << 13 << 3 << QList<int>{6, 6, 1};
        // With no lines and no fill a single page still prints, with zero detail rows.
        QTest::newRow("no lines, no fill") << 0 << "" << 0 << 1 << QList<int>{0};
        // Six rows fit, but not with the footer: the last row goes along
        // with it instead of the footer filling a sheet alone.
        QTest::newRow("footer keeps the last row") << 6 << "" << 6 << 2 << QList<int>{5, 1};
    }
    void layout()
    {
        QFETCH(int, rows);
        QFETCH(QString, fillTo);
        QFETCH(int, printedRows);
        QFETCH(int, pages);
        QFETCH(QList<int>, rowsPerPage);
        ReportEngine e;
        // setUp supplies the data sets and variables; the grid template then replaces its
        // one-object template.
        setUp(e, QString(), rows);
        e.setTemplate(gridTemplate(fillTo), QStringLiteral("grid.fr3"));
        e.prepare();
        QCOMPARE(e.pageCount(), pages);
        int row = 0;
        for (int p = 0; p < pages; ++p) {
            // Each plan entry gives a band type, its y in millimetres and, for data bands, the row
            // index.
            const auto& plan = e.pagePlan(p);
            // Every page opens with the page header and the detail header.
            QCOMPARE(plan.value(0).band, ReportBand::Type::PageHeader);
            QCOMPARE(plan.value(1).band, ReportBand::Type::DetailHeader);
            QCOMPARE(plan.last().band, ReportBand::Type::PageFooter);
            QCOMPARE(plan.last().y, 85.0);
            int here = 0;
            for (const auto& pl : plan) {
                if (pl.band != ReportBand::Type::DetailData)
                    continue;
                // Data rows carry consecutive indexes across pages, from 0 to printedRows − 1,
                // fill rows included.
                QCOMPARE(pl.row, row++);
                ++here;
            }
            QCOMPARE(here, rowsPerPage.value(p));
            const QStringList texts = pageTexts(e, p);
            // The page header is each page's first text: master field, page number and page total.
            QCOMPARE(texts.first(), QStringLiteral("SX.20261201-00002 第%1页/共%2页").arg(p + 1).arg(pages));
        }
        QCOMPARE(row, printedRows);
        const QStringList last = pageTexts(e, pages - 1);
        // The detail footer sums quantities 1..rows, rows × (rows + 1) / 2 (6 for three lines);
        // fill rows add nothing, and the sum must be on the last page.
        QVERIFY(last.contains(QStringLiteral("合计 %1").arg(rows * (rows + 1) / 2)));
    }

    void fillRowsAreNumberedAndEmpty()
    {
        ReportEngine e;
        setUp(e, QString(), 3);
        e.setTemplate(gridTemplate(QStringLiteral("[SumRow]")), QStringLiteral("grid.fr3"));
        e.prepare();
        QCOMPARE(e.evaluate(QStringLiteral("RecordCount")).toInt(), 3);
        QCOMPARE(e.evaluate(QStringLiteral("SumRow")).toInt(), 10);
        const QStringList first = pageTexts(e, 0);
        // Row 3 is the last real line; row 4 is the first fill row, printed with its number and an
        // empty product name.
        QVERIFY(first.contains(QStringLiteral("3 商品3")));
        QVERIFY(first.contains(QStringLiteral("4 ")));
        const QStringList second = pageTexts(e, 1);
        // With six rows to a page, fill row 10 lands on the second page.
        QVERIFY(second.contains(QStringLiteral("10 ")));
    }

    // Expressions evaluated from outside the bands, one after another, each
    // get their own sums.
    void evaluateOutsideBands()
    {
        ReportEngine e;
        setUp(e, QStringLiteral("[SUM(从表.\"金额\")]"));
        e.prepare();
        // After prepare, evaluate gives 7407, 6 and 3 from the three lines, and the band's own sum
        // still prints 7407 after these calls.
        QCOMPARE(e.evaluate(QStringLiteral("SUM(从表.\"金额\")")).toDouble(), 7407.0);
        QCOMPARE(e.evaluate(QStringLiteral("SUM(从表.\"数量\")")).toDouble(), 6.0);
        QCOMPARE(e.evaluate(QStringLiteral("MAX(从表.\"数量\")")).toDouble(), 3.0);
        QCOMPARE(printed(e), QStringLiteral("7407"));
    }

    // Every shipped bill template prints its fixture bill: the number, the
    // company, the lines and, where the bill has money, the amount in words.
    void billPdfs_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("expected");
        const QString company = QStringLiteral("杭州岚序文具商行");
        QTest::newRow("btCKJH") << int(btCKJH) << "JH.20261201-00001"
                                << QStringList{company, "采购入库单", "宁波得力文具有限公司", "A4 复印纸 70g",
                                       "1,480.00", "2,103.80", "贰千壹佰零拾叁元捌角零分", "DD-1205"};
        QTest::newRow("btCKTH") << int(btCKTH) << "TH.20261203-00001"
                                << QStringList{company, "采购退货单", "漏墨", "伍拾柒元零角零分"};
        QTest::newRow("btSXCH") << int(btSXCH) << "SX.20261205-00001"
                                << QStringList{
                                       "销售出货单", "杭州明德中学", "K35", "319.60", "壹千叁佰叁拾玖元陆角零分"};
        QTest::newRow("btSXTH") << int(btSXTH) << "ST.20261207-00001"
                                << QStringList{"销售退货单", "西湖区实验小学", "颜色不对"};
        QTest::newRow("btSPRK") << int(btSPRK) << "RK.20261208-00001"
                                << QStringList{"商品入库单", "赠品入库", "供应商随货赠送", "便利贴"};
        QTest::newRow("btSPCK") << int(btSPCK) << "CK.20261209-00001"
                                << QStringList{"商品出库单", "办公自用", "前台打印"};
        QTest::newRow("btKCPD") << int(btKCPD) << "PD.20261210-00001"
                                << QStringList{"商品盘点单", "损溢数量", "-3", "盘盈"};
        QTest::newRow("btSRDJ") << int(btSRDJ) << "SR.20261211-00001"
                                << QStringList{"收入单", "废纸箱回收", "1,250.50", "壹千贰佰伍拾零元伍角零分"};
        QTest::newRow("btZCDJ") << int(btZCDJ) << "ZC.20261212-00001"
                                << QStringList{"支出单", "房租", "4,380.00", "肆千叁佰捌拾零元零角零分"};
        QTest::newRow("btSXSK") << int(btSXSK) << "SK.20261213-00001"
                                << QStringList{"收款单", "SX.20261205-00001", "1,339.60", "壹千零佰零拾零元零角零分"};
        QTest::newRow("btCKFK") << int(btCKFK) << "FK.20261214-00001"
                                << QStringList{"付款单", "JH.20261201-00001", "结清", "贰千壹佰零拾叁元捌角零分"};
    }
    void billPdfs()
    {
        QFETCH(int, kind);
        QFETCH(QString, code);
        QFETCH(QStringList, expected);
        // Each row gets a fresh demo environment with the fixture bills inserted.
        TestEnv env(TestEnv::Data::Demo);
        BillFixtures::insertBills(env);
        ReportDataSet master, detail;
        // The code is padded with spaces on both sides, and LoadBillData is expected to find the
        // bill anyway.
        LoadBillData(TBillType(kind), QStringLiteral("  ") + code + QStringLiteral(" "), master, detail);
        ReportEngine e;
        e.loadTemplate(
            BillFixtures::sourceDir() + QStringLiteral("/resources/stage/") + ReportFileName(TBillType(kind)));
        e.setDataSet(ReportEngine::kMaster, master, true);
        e.setDataSet(ReportEngine::kDetail, detail, false);
        SetStandardReportVariables(e, detail.rowCount());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("bill.pdf"));
        ExportReportPdf(e, pdf);
        const QString text = BillFixtures::pdfText(pdf);
        QVERIFY2(text.contains(code), qPrintable(text));
        for (const QString& s : expected)
            QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
        // Ten numbered rows whatever the number of lines.
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("\\n\\s*10\\s*\\n"))));
        // Every fixture bill, lines and fill rows together, must fit one page.
        QCOMPARE(BillFixtures::pdfPages(pdf), 1);
    }

    // A PDF that cannot be written whole is never reported written: a full
    // disk (a file size limit here) or a full device fails with the reason,
    // leaves neither a truncated file nor the half copy, and an earlier file
    // of that name stays as it was.
    void pdfOnAFullDiskFails()
    {
        TestEnv env(TestEnv::Data::Demo);
        // A 60-line bill gives a PDF of at least two pages, as the last check expects.
        const QString code = BillFixtures::insertLongBill(env, 60);
        ReportEngine e;
        loadBill(btSXCH, code, e);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("bill.pdf"));
        {
            // An earlier file of the same name whose content must survive the failed exports.
            QFile old(pdf);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("earlier");
        }

        // On Linux, writes to /dev/full fail with ENOSPC, so the export must throw.
        QVERIFY_THROWS_EXCEPTION(LxError, ExportReportPdf(e, QStringLiteral("/dev/full")));

        // Writes past 8 KB fail as on a full disk (the signal ignored, the
        // write returns the error instead).
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit before{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
        rlimit small = before;
        // Only the soft limit is lowered, so the old limit can be set back afterwards.
        small.rlim_cur = 8192;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        QString error;
        try {
            ExportReportPdf(e, pdf);
        } catch (const LxError& ex) {
            error = ex.message();
        }
        // The limit is restored before any check, since a failing QVERIFY returns from the slot
        // and would otherwise leave later tests under 8 KB.
        setrlimit(RLIMIT_FSIZE, &before);
        QVERIFY2(error.startsWith(QStringLiteral("PDF文件")), qPrintable(error));
        // Hidden files are listed too, so a temporary copy beside the target would show; only
        // bill.pdf may remain.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("bill.pdf")});
        QFile kept(pdf);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("earlier"));
        kept.close();

        ExportReportPdf(e, pdf); // with room again, it is written whole
        QVERIFY(BillFixtures::pdfPages(pdf) >= 2);
    }

    void longBillBreaksAcrossPages()
    {
        TestEnv env(TestEnv::Data::Demo);
        const QString code = BillFixtures::insertLongBill(env, 100);
        ReportEngine e;
        // loadBill returns the number of detail lines, here all 100.
        QCOMPARE(loadBill(btSXCH, code, e), 100);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("long.pdf"));
        ExportReportPdf(e, pdf);
        const int pages = BillFixtures::pdfPages(pdf);
        QVERIFY2(pages >= 7, qPrintable(QString::number(pages)));
        const QString second = BillFixtures::pdfText(pdf, 2);
        QVERIFY(second.contains(code));
        QVERIFY(second.contains(QStringLiteral("商品名称")));
        // Whitespace is allowed between each part, as extraction may insert it inside the header
        // text.
        QVERIFY2(second.contains(QRegularExpression(QStringLiteral("第\\s*2\\s*页\\s*/\\s*共\\s*%1\\s*页").arg(pages))),
            qPrintable(second));
        const QString last = BillFixtures::pdfText(pdf, pages);
        QVERIFY(last.contains(QStringLiteral("测试商品100")));
        QVERIFY(last.contains(QStringLiteral("1,000.00")));
        // The first page carries no 合计 line, with any whitespace allowed between its two
        // characters; totals belong on the last page.
        QVERIFY(!BillFixtures::pdfText(pdf, 1).contains(QRegularExpression(QStringLiteral("合\\s*计"))));
    }

    // Each sheet of a bill that goes on closes with the subtotal of its own
    // lines and "续下页"; the last carries the totals and the amount in words.
    // An eleven-line bill does not leave the totals on a sheet of their own.
    void multiPageBillsCarryPageSubtotals_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QStringList>("pageSums"); // of the continued pages
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("words");
        QTest::addColumn<int>("lastPageLines");
        // With 10.00 a line, as the totals imply, eleven lines give a first sheet subtotal of
        // 100.00 and leave one line with the 110.00 total.
        QTest::newRow("11 lines") << 11 << QStringList{"100.00"} << "110.00"
                                  << "壹佰壹拾零元零角零分" << 1;
        // 25 lines split 13, 11 and 1, giving subtotals of 130.00 and 110.00 and a total of
        // 250.00.
        QTest::newRow("25 lines") << 25 << QStringList{"130.00", "110.00"} << "250.00"
                                  << "贰佰伍拾零元零角零分" << 1;
        // Ten lines fit one sheet, so no page subtotals are expected.
        QTest::newRow("10 lines fill one sheet") << 10 << QStringList{} << "100.00"
                                                 << "壹佰零拾零元零角零分" << 10;
    }
    void multiPageBillsCarryPageSubtotals()
    {
        QFETCH(int, lines);
        QFETCH(QStringList, pageSums);
        QFETCH(QString, total);
        QFETCH(QString, words);
        QFETCH(int, lastPageLines);
        TestEnv env(TestEnv::Data::Demo);
        const QString code = BillFixtures::insertLongBill(env, lines);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("bill.pdf"));
        billPdf(btSXCH, code, pdf);
        // One page per subtotal, plus the last page with the totals.
        const int pages = int(pageSums.size()) + 1;
        QCOMPARE(BillFixtures::pdfPages(pdf), pages);
        const QRegularExpression line(QStringLiteral("测试商品\\d+"));
        for (int p = 1; p < pages; ++p) {
            const QString text = BillFixtures::pdfText(pdf, p);
            // A continued page shows 本页小计, its subtotal and 续下页, in that order; it must not show
            // the grand total or the words.
            QVERIFY2(text.contains(QRegularExpression(QStringLiteral("本页小计.*%1.*续下页").arg(pageSums[p - 1]))),
                qPrintable(text));
            QVERIFY(!text.contains(total));
            QVERIFY(!text.contains(words));
        }
        const QString last = BillFixtures::pdfText(pdf, pages);
        QVERIFY2(last.contains(QRegularExpression(QStringLiteral("合\\s*计.*%1").arg(total))), qPrintable(last));
        QVERIFY(last.contains(words));
        QVERIFY(!last.contains(QStringLiteral("本页小计")));
        QVERIFY(!last.contains(QStringLiteral("续下页")));
        // Each match of 测试商品 followed by digits is one line printed on the last page.
        QCOMPARE(int(last.count(line)), lastPageLines);
        QVERIFY(last.contains(QStringLiteral("测试商品%1").arg(lines)));
    }

    // A number never loses a digit to its box; a text is cut ("…", which
    // the extracted text folds to "...") or wrapped.
    void textsFitTheirBoxes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("notShown");
        // An amount at 20 mm must shrink rather than be cut, and at 9 mm it must still appear
        // whole.
        QTest::newRow("amount shrinks") << "[123456789.12]"
                                        << "#,##0.00" << 20.0 << false << "123,456,789.12"
                                        << "...";
        QTest::newRow("amount narrowed below the least size") << "[123456789.12]"
                                                              << "#,##0.00" << 9.0 << false << "123,456,789.12"
                                                              << "...";
        QTest::newRow("number without a mask") << "[SUM(从表.\"金额\") * 1000000]"
                                               << "" << 10.0 << false << "7407000000"
                                               << "...";
        // The current row's unit, O'Neil [VIP] 商行, cut at 12 mm so that its end 商行 is gone.
        QTest::newRow("text is cut") << "[主表.\"TheUnit\"]"
                                     << "" << 12.0 << false << "..."
                                     << "商行";
        // A number inside text is cut with the text and not kept whole.
        QTest::newRow("text with a number is cut") << "合计：[SUM(从表.\"金额\") * 1000000]"
                                                   << "" << 14.0 << false << "..."
                                                   << "7407000000";
        // With wrap on, the 30 mm box shows the full text over several lines; spaces are dropped
        // before comparing.
        QTest::newRow("text wraps") << "[主表.\"TheUnit\"] 华东仓库"
                                    << "" << 30.0 << true << "O'Neil[VIP]商行华东仓库"
                                    << "...";
    }
    void textsFitTheirBoxes()
    {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(double, width);
        QFETCH(bool, wrap);
        QFETCH(QString, shown);
        QFETCH(QString, notShown);
        ReportEngine e;
        setUp(e, text);
        ReportTemplate t = e.reportTemplate();
        // The object is resized in a copy of the template, which is set back under the same file
        // name.
        ReportObject& o = t.bands[0].objects[0];
        o.w = width;
        o.h = 10;
        o.format = format;
        o.wrap = wrap;
        e.setTemplate(t, QStringLiteral("测试.fr3"));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("fit.pdf"));
        // The check reads the PDF, so it covers what the renderer draws and not only the layout.
        ExportReportPdf(e, pdf);
        const QString printed = withoutSpace(BillFixtures::pdfText(pdf));
        QVERIFY2(printed.contains(shown), qPrintable(printed));
        QVERIFY2(!printed.contains(notShown), qPrintable(printed));
    }

    // A printed list never cuts a bill number, date or code, nor a column
    // title: it turns to landscape, narrows its numbers, or prints smaller,
    // in that order. Quantities print as the grid shows them.
    void listsKeepKeysWhole_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("stretch");
        QTest::addColumn<QSizeF>("page");
        QTest::addColumn<bool>("smaller");
        // Every case ends on A4 landscape, 297 × 210 mm; only the stretched codes need a smaller
        // font.
        QTest::newRow("widest detail report") << "销售出货明细.fr3" << 0 << QSizeF(297, 210) << false;
        QTest::newRow("portrait list turns") << "通用列表.fr3" << 0 << QSizeF(297, 210) << false;
        QTest::newRow("long codes print smaller") << "销售出货明细.fr3" << 8 << QSizeF(297, 210) << true;
    }
    void listsKeepKeysWhole()
    {
        QFETCH(QString, file);
        QFETCH(int, stretch);
        QFETCH(QSizeF, page);
        QFETCH(bool, smaller);
        ReportEngine e;
        e.loadTemplate(BillFixtures::sourceDir() + QStringLiteral("/resources/stage/Reports/") + file);
        const ReportDataSet data = shipmentDetail(60, stretch);
        // The same data set serves as both master and detail.
        e.setDataSet(ReportEngine::kMaster, data, true);
        e.setDataSet(ReportEngine::kDetail, data, false);
        SetStandardReportVariables(e, data.rowCount());
        // Variable values are expressions, so text literals carry single quotes.
        e.addVariable(QStringLiteral("ReportTitle"), QStringLiteral("'销售出库明细报表'"));
        e.addVariable(QStringLiteral("ReportPeriod"), QStringLiteral("''"));
        e.prepare();
        QCOMPARE(e.pageSize(), page);

        // The detail band's first object gives the reference size: a key cell printed more than
        // 0.01 below it counts as shrunk.
        const double size = e.reportTemplate().band(ReportBand::Type::DetailData)->objects.first().font.size;
        // Each cell keeps 1.6 mm of its width free of text.
        const double inset = 1.6;
        QStringList keys = {"单据编号", "业务日期", "往来单位简码", "订货单号", "商品编码"};
        int checked = 0;
        bool shrunk = false;
        for (int p = 0; p < e.pageCount(); ++p) {
            for (const DrawItem& cell : e.page(p).items) {
                // A cell counts as a key if its text is a field title or equals any row's value in
                // a key column; the row loop stops at the first match.
                const bool caption = data.fieldIndex(cell.text) >= 0;
                bool key = caption;
                for (int r = 0; r < data.rowCount() && !key; ++r)
                    for (const QString& k : keys)
                        key = key || cell.text == data.value(r, data.fieldIndex(k)).toString();
                if (cell.text == QStringLiteral("16.00"))
                    QFAIL("a quantity of 16 printed as 16.00");
                if (!key)
                    continue;
                ++checked;
                shrunk = shrunk || cell.font.size < size - 0.01;
                // The text must fit at each of three printer resolutions, not only at one.
                for (int dpi : {300, 600, 1200})
                    QVERIFY2(printedWidth(cell, dpi) <= cell.rect.width() - inset,
                        qPrintable(QStringLiteral("%1 at %2 dpi: %3 mm in %4 mm")
                                       .arg(cell.text)
                                       .arg(dpi)
                                       .arg(printedWidth(cell, dpi))
                                       .arg(cell.rect.width() - inset)));
                QVERIFY(cell.number); // a coarse screen's preview shrinks it rather than cut it
                // No key cell may reach past the right margin, within 0.01 mm.
                QVERIFY(cell.rect.right() <= e.pageSize().width() - e.reportTemplate().marginRight + 0.01);
            }
        }
        // 60 rows × 5 key columns give at least 300 key cells, before any titles.
        QVERIFY(checked >= 60 * keys.size());
        QCOMPARE(shrunk, smaller);
        // Quantity 16.0 under mask "0." prints as 16.
        QVERIFY(pageTexts(e, 0).contains(QStringLiteral("16")));

        // Through the renderer onto paper: every bill number whole.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
        ExportReportPdf(e, pdf);
        const QString text = withoutSpace(BillFixtures::pdfText(pdf));
        // Column 0 holds the bill number, which must appear whole in the extracted text.
        for (int r = 0; r < data.rowCount(); ++r)
            QVERIFY2(text.contains(data.value(r, 0).toString()), qPrintable(data.value(r, 0).toString()));
    }

    // The printer gets the template's paper: a standard size by its name and
    // orientation, a continuous form as it is, wider than long.
    void paperFollowsTheTemplate_data()
    {
        QTest::addColumn<QSizeF>("page");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("orientation");
        // 241 × 140 mm matches no standard size, so it comes back Custom and stays Portrait
        // although it is wider than long; 297 × 210 is recognised as A4 turned.
        QTest::newRow("bill form") << QSizeF(241, 140) << int(QPageSize::Custom) << int(QPageLayout::Portrait);
        QTest::newRow("A4") << QSizeF(210, 297) << int(QPageSize::A4) << int(QPageLayout::Portrait);
        QTest::newRow("A4 landscape") << QSizeF(297, 210) << int(QPageSize::A4) << int(QPageLayout::Landscape);
    }
    void paperFollowsTheTemplate()
    {
        QFETCH(QSizeF, page);
        QFETCH(int, id);
        QFETCH(int, orientation);
        const QPageLayout layout = ReportPageLayout(page);
        QCOMPARE(int(layout.pageSize().id()), id);
        QCOMPARE(int(layout.orientation()), orientation);
        const QRectF full = layout.fullRect(QPageLayout::Millimeter);
        // The 0.5 mm tolerance allows for rounding of standard sizes.
        QVERIFY2(std::abs(full.width() - page.width()) < 0.5 && std::abs(full.height() - page.height()) < 0.5,
            qPrintable(QStringLiteral("%1 x %2").arg(full.width()).arg(full.height())));
        // The layout itself has no margins, as the template places everything.
        QCOMPARE(layout.margins(QPageLayout::Millimeter), QMarginsF());
    }

    // A bill handed to a customer shows the price and quantity the books
    // hold: 2.375 at 0.125 is 0.30, and neither may print rounded to 0.13.
    void billKeepsStoredPrecision()
    {
        TestEnv env(TestEnv::Data::Demo);
        const QString code = QStringLiteral("SX.20261221-00001");
        // The first line is 2.375 × 0.125 = 0.296875, stored as 0.3; the second is 80 × 18.5 =
        // 1480; the bill money is 1480.3.
        env.exec(QStringLiteral("INSERT INTO SXCH(BillCode,dDate,SXMan,UnitCode,TheUnit,BillMoney,IsSH,OperMan) "
                                "VALUES(?,'2026-12-21','刘芳','KH001','杭州明德中学',1480.3,0,'超级管理员')"),
            {code});
        env.exec(QStringLiteral("INSERT INTO SXCH_2(BillCode,SH,SpCode,SpName,SpDw,SpQty,SpPrice,SpMoney) VALUES"
                                "(?,1,'P1','回形针','盒',2.375,0.125,0.3),(?,2,'P2','复印纸','包',80,18.5,1480)"),
            {code, code});
        ReportDataSet master, detail;
        LoadBillData(btSXCH, code, master, detail);
        ReportEngine e;
        e.loadTemplate(BillFixtures::sourceDir() + QStringLiteral("/resources/stage/") + ReportFileName(btSXCH));
        e.setDataSet(ReportEngine::kMaster, master, true);
        e.setDataSet(ReportEngine::kDetail, detail, false);
        SetStandardReportVariables(e, detail.rowCount());
        e.prepare();
        const QStringList texts = pageTexts(e, 0);
        // Price and quantity print with their stored decimals (0.125, 2.375) and money with two
        // (0.30, 1,480.00); the totals are 2.375 + 80 = 82.375 and 0.3 + 1480 = 1,480.30.
        for (const char* s : {"0.125", "2.375", "0.30", "18.50", "80", "1,480.00", "82.375", "1,480.30"})
            QVERIFY2(texts.contains(QString::fromUtf8(s)), s);
        // 0.13 would be 0.125 rounded to two places.
        QVERIFY(!texts.contains(QStringLiteral("0.13")));
    }

    void missingBill()
    {
        TestEnv env(TestEnv::Data::Demo);
        ReportDataSet master, detail;
        // An unknown bill code and a kind LoadBillData refuses both throw.
        QVERIFY_THROWS_EXCEPTION(LxError, LoadBillData(btCKJH, QStringLiteral("JH.nothing"), master, detail));
        QVERIFY_THROWS_EXCEPTION(LxError, LoadBillData(btStockView, QStringLiteral("x"), master, detail));
    }

    void kinds()
    {
        // Kind numbers run from btCKJH at 0 to btSKDetail at 31; file names are relative to
        // resources/stage.
        QCOMPARE(int(btCKJH), 0);
        QCOMPARE(int(btSKDetail), 31);
        QCOMPARE(ReportFileName(btCKFK), QStringLiteral("Reports/付款单.fr3"));
        QCOMPARE(ReportFileName(btInOutReport), QStringLiteral("Reports/商品出入库明细报表.fr3"));
        // Kinds are looked up by their enumerator name, and an unknown name gives an empty
        // optional.
        const std::optional<PrintKind> t = PrintKindFromName(QStringLiteral("btNotPay"));
        QVERIFY(t);
        QCOMPARE(t->number(), int(btNotPay));
        QVERIFY(!PrintKindFromName(QStringLiteral("btNothing")));
    }

    // The command line prints a stored bill without a window and fails
    // loudly otherwise.
    void commandLine()
    {
        TestEnv env(TestEnv::Data::Demo);
        BillFixtures::insertBills(env);
        BillFixtures::installTemplates(env);
        // The program under test is taken from the directory in LANXU_STAGE.
        const QString exe = qEnvironmentVariable("LANXU_STAGE") + QStringLiteral("/lanxu");
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("cli.pdf"));
        // Every run writes the same PDF path. It returns the exit code, or −1 when the process did
        // not exit normally, so a crash never matches an expected code.
        auto run = [&](const QString& kind, const QString& code, QString* err = nullptr) {
            QProcess p;
            p.start(exe,
                {QStringLiteral("--home"), env.home(), QStringLiteral("--set"), QStringLiteral("默认账套"),
                    QStringLiteral("--report"), kind, QStringLiteral("--bill"), code, QStringLiteral("--pdf"), pdf});
            p.waitForFinished(60000);
            if (err)
                *err = QString::fromLocal8Bit(p.readAllStandardError());
            return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        };
        QCOMPARE(run(QStringLiteral("btZCDJ"), QStringLiteral("ZC.20261212-00001")), 0);
        QVERIFY(BillFixtures::pdfText(pdf).contains(QStringLiteral("肆千叁佰捌拾零元零角零分")));
        QString err;
        // An unknown report kind exits with 2 and a missing bill with 1; both name the bad value
        // on standard error.
        QCOMPARE(run(QStringLiteral("btNothing"), QStringLiteral("ZC.20261212-00001"), &err), 2);
        QVERIFY(err.contains(QStringLiteral("btNothing")));
        QCOMPARE(run(QStringLiteral("btZCDJ"), QStringLiteral("ZC.missing"), &err), 1);
        QVERIFY(err.contains(QStringLiteral("ZC.missing")));
        // A template nested without end is refused, not a crash.
        const QString file = env.home() + QStringLiteral("Reports/支出单.fr3");
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray xml = f.readAll();
        f.close();
        // The note field is replaced in both its XML-escaped and raw spelling, whichever the
        // installed file holds, with 4000 nested parentheses.
        xml.replace("[主表.&quot;ZCNote&quot;]", deep("(", "1", ")").toUtf8());
        xml.replace("[主表.\"ZCNote\"]", deep("(", "1", ")").toUtf8());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(xml);
        f.close();
        QCOMPARE(run(QStringLiteral("btZCDJ"), QStringLiteral("ZC.20261212-00001"), &err), 1);
        QVERIFY2(err.contains(QStringLiteral("支出单.fr3")) && err.contains(QStringLiteral("嵌套超过 200 层")),
            qPrintable(err));
        // With the installed template removed, the command still fails with 1 and names the file.
        QFile::remove(file);
        QCOMPARE(run(QStringLiteral("btZCDJ"), QStringLiteral("ZC.20261212-00001"), &err), 1);
        QVERIFY(err.contains(QStringLiteral("支出单.fr3")));
    }
};

// QTEST_MAIN generates main() for this test object, and the moc include supplies the Q_OBJECT code
// for a class defined in a .cpp file.
QTEST_MAIN(TestReports)
#include "test_reports.moc"
