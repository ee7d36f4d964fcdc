/*
 * Tests report templates from editing to print: ReportDesign edits bands and objects with undo and
 * redo, ReportTemplate loads and saves XML, and ReportEngine lays pages out from a template and
 * named data sets. Helpers build objects, a small PNG and template text, and read back which bands
 * each page prints or the texts on a page. An engine gets its template and data sets and then
 * prepare lays out the pages; errors come as LxError naming the file and the problem. The label
 * test renders a PDF and scans it with the external pdftoppm and zbarimg tools.
 */
#include "BillFixtures.h"
#include "TestEnv.h"

#include "common/LxError.h"
#include "reports/ProductLabels.h"
#include "reports/ReportBarcode.h"
#include "reports/ReportDesign.h"
#include "reports/ReportEngine.h"
#include "reports/ReportKinds.h"
#include "reports/ReportRender.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QtTest>

namespace {

using Ref = ReportDesign::ObjectRef;

// Object of the given kind at x, y with size w by h; every other field keeps its default.
ReportObject box(ReportObject::Kind kind, double x, double y, double w, double h)
{
    ReportObject o;
    o.kind = kind;
    o.x = x;
    o.y = y;
    o.w = w;
    o.h = h;
    return o;
}

// 8 by 4 dark blue PNG bytes, used to check that a picture survives copying byte for byte.
QByteArray png()
{
    QImage img(8, 4, QImage::Format_RGB32);
    img.fill(Qt::darkBlue);
    QByteArray data;
    QBuffer buf(&data);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return data;
}

// Wraps band XML in a report with a 100 by 100 page; after is appended past </report> to test what
// may follow the document.
QString xmlWith(const QString& bands, const QString& after = QString())
{
    return QStringLiteral(
        "<?xml version=\"1.0\"?>\n<report version=\"1\"><page width=\"100\" height=\"100\"/>%1</report>%2")
        .arg(bands, after);
}

// The bands each page prints, e.g. "GroupHeader:0 DetailData:0 | …", with
// group bands numbered by level.
QString planText(ReportEngine& e)
{
    QStringList pages;
    for (int p = 0; p < e.pageCount(); ++p) {
        QStringList bands;
        for (const ReportEngine::Placement& pl : e.pagePlan(p)) {
            QString name = BandTypeName(pl.band);
            if (pl.band == ReportBand::Type::GroupHeader || pl.band == ReportBand::Type::GroupFooter) {
                // The level is the count of bands of the same type placed before this one in the
                // template, so the first GroupHeader is 0 and the next is 1; footers are counted
                // the same way.
                int level = 0;
                for (int i = 0; i < pl.index; ++i)
                    level += e.reportTemplate().bands[i].type == pl.band;
                name += QString::number(level);
            }
            // Bands with no data row have row -1 and print as the bare name, e.g. DetailFooter.
            bands << (pl.row >= 0 ? QStringLiteral("%1:%2").arg(name).arg(pl.row) : name);
        }
        pages << bands.join(QLatin1Char(' '));
    }
    return pages.join(QStringLiteral(" | "));
}

// Joins the non-empty texts of one page with /, in the order the engine placed them.
QString pageText(ReportEngine& e, int index)
{
    QStringList texts;
    for (const DrawItem& it : e.page(index).items)
        if (it.kind == DrawItem::Kind::Text && !it.text.isEmpty())
            texts << it.text;
    return texts.join(QLatin1Char('/'));
}

// What zbarimg reads off each page of a PDF rendered at 300 dpi.
QStringList decodedPages(const QString& pdf, const QString& dir)
{
    // pdftoppm writes one PNG per page with the prefix page, which the listing below picks up.
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), pdf, dir + QStringLiteral("/page")});
    // A failed render gives a single marker entry, so the comparison that follows fails and shows
    // why.
    if (!render.waitForFinished(60000) || render.exitCode() != 0)
        return {QStringLiteral("pdftoppm failed")};
    QStringList out;
    // Sorted by name to keep the page order.
    const QStringList images = QDir(dir).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    for (const QString& img : images) {
        QProcess scan;
        scan.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), dir + QLatin1Char('/') + img});
        scan.waitForFinished(60000);
        // zbarimg -q prints each symbol as type:value, e.g. EAN-13:6901234567892; an unreadable
        // page adds an empty string.
        out << QString::fromUtf8(scan.readAllStandardOutput()).trimmed();
    }
    return out;
}

} // namespace

class TestReportDesign : public QObject {
    Q_OBJECT
private slots:
    // Bands are added, retyped, reordered and removed only into a template
    // that can still print; every change is undone and redone whole.
    void bandOperations()
    {
        ReportDesign d(BlankReportTemplate(QStringLiteral("新单据")));
        const int before = int(d.reportTemplate().bands.size());
        // Each refusal returns a message and changes nothing, so no undo step exists yet: a second
        // page header, a group header with no condition, and a group footer with no header.
        QVERIFY(d.addBand(ReportBand::Type::PageHeader).contains(QStringLiteral("已经有一个“页眉”数据带")));
        QVERIFY(d.addBand(ReportBand::Type::GroupHeader).contains(QStringLiteral("分组条件")));
        QVERIFY(d.addBand(ReportBand::Type::GroupFooter).contains(QStringLiteral("分组尾数据带比分组头多")));
        QVERIFY(!d.canUndo());

        int outer = -1, inner = -1, title = -1;
        // The condition is accepted both with and without square brackets.
        QCOMPARE(d.addBand(ReportBand::Type::GroupHeader, QStringLiteral("[从表.\"类别\"]"), &outer), QString());
        QCOMPARE(d.addBand(ReportBand::Type::GroupHeader, QStringLiteral("从表.\"品牌\""), &inner), QString());
        QCOMPARE(inner, outer + 1); // a new level is the innermost
        QCOMPARE(d.addBand(ReportBand::Type::ReportTitle, QString(), &title), QString());
        QCOMPARE(title, 0); // bands stand in the order they print
        // The brand becomes the outer level.
        int brand = -1;
        // The title inserted at 0 moved both group headers down by one, so inner + 1 is the
        // brand's header; moving it by -1 puts it above the category, at outer + 1.
        QCOMPARE(d.moveBand(inner + 1, -1, &brand), QString());
        QCOMPARE(brand, outer + 1);
        QCOMPARE(d.reportTemplate().bands[brand].condition, QStringLiteral("从表.\"品牌\""));
        QCOMPARE(d.reportTemplate().bands[brand + 1].condition, QStringLiteral("[从表.\"类别\"]"));
        // The title can't swap with a group header: only group bands of the same type move past
        // each other.
        QVERIFY(d.moveBand(0, 1).contains(QStringLiteral("只有同类的分组数据带")));

        // Retyping moves the band to its type's place and keeps its objects.
        int at = -1;
        QCOMPARE(d.addObject(0, box(ReportObject::Kind::Text, 0, 0, 30, 6), &at), QString());
        ReportBand props = d.reportTemplate().bands[0];
        props.type = ReportBand::Type::ReportSummary;
        int moved = -1;
        // Retyping the title as a summary moves it to the last place, and its one text object goes
        // with it.
        QCOMPARE(d.changeBand(0, props, &moved), QString());
        QCOMPARE(d.reportTemplate().bands[moved].type, ReportBand::Type::ReportSummary);
        QCOMPARE(d.reportTemplate().bands[moved].objects.size(), 1);
        QCOMPARE(moved, int(d.reportTemplate().bands.size()) - 1);
        props.type = ReportBand::Type::DetailData;
        // A second detail band is refused, so the summary keeps its type.
        QVERIFY(d.changeBand(moved, props).contains(QStringLiteral("已经有一个“明细数据”数据带")));

        const QByteArray full = d.reportTemplate().toXml();
        // Removes from the front until one band is left; removing the last one is refused.
        while (d.reportTemplate().bands.size() > 1)
            QCOMPARE(d.removeBand(0), QString());
        QVERIFY(d.removeBand(0).contains(QStringLiteral("至少要有一个数据带")));
        // Undoing removals until the count is three above the start, two group headers and the
        // summary, gives back the exact XML saved before.
        while (d.reportTemplate().bands.size() < before + 3)
            QVERIFY(d.undo());
        QCOMPARE(d.reportTemplate().toXml(), full);
        // Undoing every step returns to the blank template and clears the modified flag; a single
        // redo sets it again.
        while (d.undo()) { }
        QCOMPARE(int(d.reportTemplate().bands.size()), before);
        QVERIFY(!d.isModified());
        QVERIFY(d.redo());
        QVERIFY(d.isModified());
    }

    // An object never gets a size that makes it vanish from the page; a line
    // needs a length only.
    void sizesThatVanishAreRefused_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("h");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("text of zero width") << int(ReportObject::Kind::Text) << 0.0 << 5.0 << false;
        QTest::newRow("text of negative height") << int(ReportObject::Kind::Text) << 20.0 << -2.0 << false;
        QTest::newRow("rectangle turned inside out") << int(ReportObject::Kind::Rect) << -10.0 << 10.0 << false;
        QTest::newRow("bar code without height") << int(ReportObject::Kind::Barcode) << 40.0 << 0.0 << false;
        // A line is judged by its length, so only w and h both zero is refused; a negative size
        // just gives its direction.
        QTest::newRow("line of no length") << int(ReportObject::Kind::Line) << 0.0 << 0.0 << false;
        QTest::newRow("vertical line") << int(ReportObject::Kind::Line) << 0.0 << 12.0 << true;
        QTest::newRow("diagonal line upwards") << int(ReportObject::Kind::Line) << 30.0 << -8.0 << true;
    }
    void sizesThatVanishAreRefused()
    {
        QFETCH(int, kind);
        QFETCH(double, w);
        QFETCH(double, h);
        QFETCH(bool, accepted);
        ReportDesign d(BlankReportTemplate(QString()));
        const ReportObject bad = box(ReportObject::Kind(kind), 2, 2, w, h);
        // The same object is tried three ways: added, set on a valid object, where a refusal must
        // leave the XML untouched, and loaded from XML, where it throws LxError.
        QCOMPARE(d.addObject(0, bad).isEmpty(), accepted);
        // Nor by changing or resizing an object that is fine.
        ReportDesign e(BlankReportTemplate(QString()));
        QCOMPARE(e.addObject(0, box(ReportObject::Kind(kind), 2, 2, 10, 10)), QString());
        const QByteArray before = e.reportTemplate().toXml();
        QCOMPARE(e.changeObject({0, 0}, bad).isEmpty(), accepted);
        if (!accepted)
            QCOMPARE(e.reportTemplate().toXml(), before);
        // Nor in a file.
        ReportTemplate t = BlankReportTemplate(QString());
        t.bands[0].objects << bad;
        if (accepted)
            QCOMPARE(ReportTemplate::fromXml(t.toXml(), QStringLiteral("t")).bands[0].objects.size(), 1);
        else
            QVERIFY_THROWS_EXCEPTION(LxError, ReportTemplate::fromXml(t.toXml(), QStringLiteral("t")));
    }

    // Well over fifty steps back and forth; a drag or a typed text is one.
    void undoRedo()
    {
        ReportDesign d(BlankReportTemplate(QString()));
        QCOMPARE(d.addObject(1, box(ReportObject::Kind::Rect, 0, 0, 10, 5)), QString());
        // The state after adding is marked saved, so undoing every move ends as not modified.
        d.markSaved();
        const QByteArray start = d.reportTemplate().toXml();
        // Sixty moves of 1 each make 60 separate undo steps, past fifty.
        for (int i = 0; i < 60; ++i)
            QCOMPARE(d.moveObjects({{1, 0}}, 1, 0), QString());
        QCOMPARE(d.object({1, 0})->x, 60.0);
        for (int i = 0; i < 60; ++i)
            QVERIFY(d.undo());
        QCOMPARE(d.reportTemplate().toXml(), start);
        QVERIFY(!d.isModified());
        for (int i = 0; i < 60; ++i)
            QVERIFY(d.redo());
        QCOMPARE(d.object({1, 0})->x, 60.0);
        QVERIFY(!d.redo());

        // Five moves labelled drag merge into one step, so a single undo takes y from 5 back to 0.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(d.moveObjects({{1, 0}}, 0, 1, QStringLiteral("drag")), QString());
        QVERIFY(d.undo());
        QCOMPARE(d.object({1, 0})->y, 0.0);
        // A new change drops what could be redone.
        QCOMPARE(d.moveObjects({{1, 0}}, 1, 0), QString());
        QVERIFY(!d.canRedo());
    }

    // Several objects line up with, or take the size of, the first chosen;
    // copies keep everything, a picture and a bar code included.
    void alignSizeCopyPaste()
    {
        ReportDesign d(BlankReportTemplate(QString()));
        QCOMPARE(d.addObject(0, box(ReportObject::Kind::Text, 10, 2, 40, 6)), QString());
        QCOMPARE(d.addObject(0, box(ReportObject::Kind::Rect, 25, 9, 20, 8)), QString());
        ReportObject pic = box(ReportObject::Kind::Picture, 70, 1, 16, 9);
        pic.picture = png();
        QCOMPARE(d.addObject(0, pic), QString());
        const QVector<Ref> all{{0, 0}, {0, 1}, {0, 2}};

        // Left takes the first chosen object's x, which is 10.
        QCOMPARE(d.align(all, ReportDesign::Align::Left), QString());
        QCOMPARE(d.object({0, 1})->x, 10.0);
        QCOMPARE(d.object({0, 2})->x, 10.0);
        // The first object's bottom is 2 + 6 = 8, so the rectangle's y + h becomes 8.
        QCOMPARE(d.align(all, ReportDesign::Align::Bottom), QString());
        QCOMPARE(d.object({0, 1})->y + d.object({0, 1})->h, 8.0);
        // The centre is 10 + 40 / 2 = 30, so the rectangle of width 20 moves to x 20.
        QCOMPARE(d.align(all, ReportDesign::Align::HCenter), QString());
        QCOMPARE(d.object({0, 1})->x, 20.0);
        // Both sizes take the first's 40 by 6, the picture's 16 by 9 included.
        QCOMPARE(d.sameSize(all, true, true), QString());
        QCOMPARE(QSizeF(d.object({0, 2})->w, d.object({0, 2})->h), QSizeF(40, 6));
        QVERIFY(d.align({{0, 0}}, ReportDesign::Align::Top).contains(QStringLiteral("至少两个对象")));

        ReportObject line = box(ReportObject::Kind::Line, 0, 0, 0, 10);
        QCOMPARE(d.addObject(0, line), QString());
        // The line of width 0 comes first, so the rectangle would take width 0 and the change is
        // refused.
        QVERIFY(!d.sameSize({{0, 3}, {0, 1}}, true, false).isEmpty()); // a rectangle of no width

        ReportObject code = box(ReportObject::Kind::Barcode, 0, 10, 50, 15);
        code.text = QStringLiteral("[从表.\"商品编码\"]");
        code.barcode = QStringLiteral("ean13");
        code.showText = false;
        // A round trip through the clipboard XML must keep the picture bytes and every bar code
        // setting.
        const QVector<ReportObject> copied{*d.object({0, 2}), code};
        const QVector<ReportObject> back = ReportObjectsFromXml(ReportObjectsToXml(copied));
        QCOMPARE(back.size(), 2);
        QCOMPARE(back[0].picture, pic.picture);
        QCOMPARE(back[1].text, code.text);
        QCOMPARE(back[1].barcode, QStringLiteral("ean13"));
        QCOMPARE(back[1].showText, false);
        QVector<Ref> added;
        // Pasted into band 2; the bar code's y of 10 comes out 12, shifted by 2.
        QCOMPARE(d.paste(2, back, 2, 2, &added), QString());
        QCOMPARE(added.size(), 2);
        QCOMPARE(d.object(added[1])->y, 12.0);
        // Clipboard text that isn't object XML throws rather than pasting nothing.
        QVERIFY_THROWS_EXCEPTION(LxError, ReportObjectsFromXml("剪贴板里的一段话"));
    }

    // The loader takes nothing it would print wrong.
    void loaderRefuses_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("problem");
        const QString band = QStringLiteral("<band type=\"PageHeader\" height=\"10\"><text>甲</text></band>");
        // Text or a second report after </report> is refused with the same message.
        QTest::newRow("text after the report")
            << xmlWith(band, QStringLiteral("多余的文字")) << "</report> 之后还有内容";
        QTest::newRow("a second report") << xmlWith(band, QStringLiteral("<report/>")) << "</report> 之后还有内容";
        QTest::newRow("object of no width")
            << xmlWith(QStringLiteral("<band type=\"PageHeader\" height=\"10\"><rect w=\"0\" h=\"3\"/></band>"))
            << "宽和高都必须大于 0";
        QTest::newRow("group without condition") << xmlWith(
            QStringLiteral("<band type=\"GroupHeader\" height=\"5\"/><band type=\"DetailData\" height=\"5\"/>"))
                                                 << "缺少分组条件";
        QTest::newRow("group footer alone") << xmlWith(
            QStringLiteral("<band type=\"DetailData\" height=\"5\"/><band type=\"GroupFooter\" height=\"5\"/>"))
                                            << "分组尾数据带比分组头多";
        QTest::newRow("unknown bar code") << xmlWith(
            QStringLiteral("<band type=\"PageHeader\" height=\"20\"><barcode type=\"qr\">1</barcode></band>"))
                                          << "未知的条码类型“qr”";
        QTest::newRow("picture that is no base64")
            << xmlWith(QStringLiteral("<band type=\"PageHeader\" height=\"20\"><picture>%%%</picture></band>"))
            << "不是有效的 base64";
    }
    void loaderRefuses()
    {
        QFETCH(QString, xml);
        QFETCH(QString, problem);
        // Each message must name both the file and the problem.
        try {
            ReportTemplate::fromXml(xml.toUtf8(), QStringLiteral("坏.fr3"));
            QFAIL("a bad template loaded");
        } catch (const LxError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("坏.fr3")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(problem), qPrintable(e.message()));
        }
        // What may follow a report: blanks and comments.
        const QString fine = xmlWith(QStringLiteral("<band type=\"PageHeader\" height=\"10\"/>"),
            QStringLiteral("\n  <!-- 由设计器保存 -->\n\n"));
        // Whitespace and comments after the root element load without complaint.
        QCOMPARE(ReportTemplate::fromXml(fine.toUtf8(), QStringLiteral("好.fr3")).bands.size(), 1);
    }

    // Group headers print when their condition's value changes, footers
    // after a group's last row, each level inside the one before it; a
    // header never stands at the foot of a page without its first row.
    void groupBandsPrint_data()
    {
        QTest::addColumn<double>("pageHeight");
        QTest::addColumn<QString>("plan");
        QTest::newRow("one page")
            << 200.0
            << "GroupHeader0:0 GroupHeader1:0 DetailData:0 GroupFooter1:0 GroupHeader1:1 DetailData:1 "
               "GroupFooter1:1 GroupFooter0:1 GroupHeader0:2 GroupHeader1:2 DetailData:2 GroupFooter1:2 "
               "GroupFooter0:2 DetailFooter";
        // 40 mm of room, which the first group fills: the second group's
        // headers, row, footers and the total go over together.
        QTest::newRow("page break")
            << 60.0
            << "GroupHeader0:0 GroupHeader1:0 DetailData:0 GroupFooter1:0 GroupHeader1:1 DetailData:1 "
               "GroupFooter1:1 GroupFooter0:1 | GroupHeader0:2 GroupHeader1:2 DetailData:2 GroupFooter1:2 "
               "GroupFooter0:2 DetailFooter";
    }
    void groupBandsPrint()
    {
        QFETCH(double, pageHeight);
        QFETCH(QString, plan);
        // Page height comes from the row, with 10 top and bottom margins; two group levels on
        // category and brand, one detail band, their two footers and a detail footer.
        const QString xml = QStringLiteral(R"(<report><page width="100" height="%1" top="10" bottom="10"/>
<band type="GroupHeader" height="6" condition="[从表.&quot;类别&quot;]"><text>类别：[从表."类别"]</text></band>
<band type="GroupHeader" height="6" condition="从表.&quot;品牌&quot;"><text>品牌：[从表."品牌"]</text></band>
<band type="DetailData" height="5"><text>[从表."商品"]</text></band>
<band type="GroupFooter" height="4"><text>[从表."类别"]小计 [SUM(从表."数量")]</text></band>
<band type="GroupFooter" height="4"><text>[从表."品牌"]完</text></band>
<band type="DetailFooter" height="3"><text>合计</text></band>
</report>)")
                                .arg(pageHeight);
        // Rows arrive sorted by category; the third keeps the second's brand but starts a new
        // category.
        ReportDataSet rows(
            {QStringLiteral("类别"), QStringLiteral("品牌"), QStringLiteral("商品"), QStringLiteral("数量")});
        rows.appendRow({QStringLiteral("文具"), QStringLiteral("晨光"), QStringLiteral("铅笔"), 1.0});
        rows.appendRow({QStringLiteral("文具"), QStringLiteral("得力"), QStringLiteral("橡皮"), 2.0});
        rows.appendRow({QStringLiteral("纸品"), QStringLiteral("得力"), QStringLiteral("信封"), 3.0});
        ReportEngine e;
        e.setTemplate(ReportTemplate::fromXml(xml.toUtf8(), QStringLiteral("分组.fr3")));
        // The last argument sets whether the set is the master, true, or the detail, false.
        e.setDataSet(ReportEngine::kDetail, rows, false);
        e.prepare();
        QCOMPARE(planText(e), plan);
        const QString first = pageText(e, 0);
        QVERIFY2(first.startsWith(QStringLiteral("类别：文具/品牌：晨光/铅笔/晨光完/品牌：得力/橡皮/得力完/文具小计")),
            qPrintable(first));
        // The outer level's change starts the inner one again though the brand stays.
        const QString all = first + QLatin1Char('/') + pageText(e, e.pageCount() - 1);
        QVERIFY2(all.contains(QStringLiteral("类别：纸品/品牌：得力/信封/得力完/纸品小计")), qPrintable(all));

        ReportTemplate bad = ReportTemplate::fromXml(xml.toUtf8(), QStringLiteral("分组.fr3"));
        // A condition on a field missing from the data set loads fine; only prepare finds it and
        // names the field.
        bad.bands[0].condition = QStringLiteral("从表.\"颜色\"");
        e.setTemplate(bad, QStringLiteral("分组.fr3"));
        try {
            e.prepare();
            QFAIL("a group on a field the data lacks prepared");
        } catch (const LxError& err) {
            QVERIFY2(err.message().contains(QStringLiteral("未知字段 从表.\"颜色\"")), qPrintable(err.message()));
        }
    }

    // A date under a date mask; a number mask leaves dates alone.
    void dateFormat()
    {
        ReportTemplate t = BlankReportTemplate(QString());
        ReportObject o = box(ReportObject::Kind::Text, 0, 0, 80, 6);
        o.text = QStringLiteral("[主表.\"dDate\"]");
        // mm here gives the month, as the expected 2026年12月05日 shows.
        o.format = QStringLiteral("yyyy年mm月dd日");
        t.bands[0].objects << o;
        // A number mask on the same date field must print the value unchanged.
        o.format = QStringLiteral("#,##0.00");
        t.bands[0].objects << o;
        ReportDataSet master({QStringLiteral("dDate")});
        master.appendRow({QStringLiteral("2026-12-05")});
        ReportEngine e;
        e.setTemplate(t);
        e.setDataSet(ReportEngine::kMaster, master, true);
        e.setDataSet(ReportEngine::kDetail, ReportDataSet({QStringLiteral("x")}), false);
        e.prepare();
        // Both objects print in band order, the masked date first.
        QCOMPARE(pageText(e, 0), QStringLiteral("2026年12月05日/2026-12-05"));
    }

    // The shipped label template prints each chosen product N times, its
    // code as EAN-13 where the code is a valid one and Code 128 otherwise;
    // a scanner reads them back off the printed page.
    void productLabelsScan()
    {
        QVERIFY(IsValidEan13(QStringLiteral("6901234567892")));
        // Twelve digits plus a check digit; only the correct last digit passes.
        QVERIFY(!IsValidEan13(QStringLiteral("6901234567890"))); // wrong check digit
        QVERIFY(!IsValidEan13(QStringLiteral("690123456789"))); // twelve digits
        // A full-width digit is refused even though it looks like a 9.
        QVERIFY(!IsValidEan13(QStringLiteral("69012345678９2"))); // a full-width digit

        TestEnv env;
        BillFixtures::installTemplates(env);
        for (const auto& [code, name] : {std::pair{"6901234567892", "得力订书机"}, std::pair{"P-1001", "晨光中性笔"},
                 std::pair{"6901234567890", "无名胶带"}})
            env.exec(QStringLiteral("INSERT INTO ZlSpInfo(SpCode,SpName,SpKg,SpDw,SpOutPrice,SpState) "
                                    "VALUES(?,?,'0.5mm','个',12.5,'启用')"),
                {QString::fromUtf8(code), QString::fromUtf8(name)});
        // Four codes with two copies each; the unknown code is skipped, giving 3 × 2 = 6 rows.
        const ReportDataSet data = ProductLabelData({QStringLiteral("6901234567892"), QStringLiteral("P-1001"),
                                                        QStringLiteral("无此商品"), QStringLiteral("6901234567890")},
            2);
        QCOMPARE(data.rowCount(), 6);

        ReportEngine e;
        e.loadTemplate(env.home() + kProductLabelFile);
        e.setDataSet(ReportEngine::kMaster, data, true);
        e.setDataSet(ReportEngine::kDetail, data, false);
        // Sets the report's standard variables for the 6 rows before printing.
        SetStandardReportVariables(e, data.rowCount());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
        ExportReportPdf(e, pdf);
        // Each label page must measure 60 by 40 mm.
        QCOMPARE(BillFixtures::pdfPageMm(pdf), QSize(60, 40));
        const QStringList scanned = decodedPages(pdf, dir.path());
        // 6901234567890 fails the check digit, so it falls back to Code 128 although it is all
        // digits.
        QCOMPARE(scanned,
            QStringList({"EAN-13:6901234567892", "EAN-13:6901234567892", "CODE-128:P-1001", "CODE-128:P-1001",
                "CODE-128:6901234567890", "CODE-128:6901234567890"}));
        // Page 1 must carry the product name and the price with two decimals.
        const QString text = BillFixtures::pdfText(pdf, 1);
        QVERIFY2(
            text.contains(QStringLiteral("得力订书机")) && text.contains(QStringLiteral("12.50")), qPrintable(text));

        // A value the symbology cannot hold fails the print with the value named.
        ReportTemplate t = e.reportTemplate();
        // Forcing EAN-13 on the last object, the bar code, makes P-1001 unprintable, so prepare
        // throws, naming the value and the symbology.
        t.bands[0].objects.last().barcode = QStringLiteral("ean13");
        e.setTemplate(t, QStringLiteral("标签.fr3"));
        try {
            e.prepare();
            QFAIL("a code EAN-13 cannot hold printed");
        } catch (const LxError& err) {
            QVERIFY2(
                err.message().contains(QStringLiteral("条码“P-1001”无法生成（EAN-13）")), qPrintable(err.message()));
        }
    }
};

QTEST_MAIN(TestReportDesign)
#include "test_report_design.moc"
