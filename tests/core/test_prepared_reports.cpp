// Prepared reports kept as files, found in and laid out again on other paper.
#include "BillFixtures.h"
#include "ReportFixtures.h"
#include "TestEnv.h"

#include "common/LxError.h"
#include "export/ExcelExport.h"
#include "reports/PreparedReport.h"
#include "reports/ReportEngine.h"
#include "reports/ReportKinds.h"
#include "reports/ReportRender.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QProcess>
#include <QtEndian>
#include <QtTest>

namespace {

using ReportFixtures::setUpGrid;

// Encodes a small, half-transparent image as PNG, so that the picture item carries real image
// bytes with an alpha channel.
QByteArray png()
{
    QImage img(4, 3, QImage::Format_ARGB32);
    img.fill(QColor(10, 200, 30, 128));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

// One page holding every kind of item, each field away from its default.
ReportPage everyField()
{
    // Rects and widths are fractional, so the test checks that non-integer values survive the
    // file.
    ReportPage page;
    DrawItem text;
    text.rect = QRectF(1.5, 2.25, 30.125, 6);
    text.text = QStringLiteral("金额 ¥1,234.50\n第二行");
    text.font = ReportFont{QStringLiteral("Noto Serif CJK SC"), 11.5, true, true, true};
    text.align = Qt::AlignRight | Qt::AlignBottom;
    text.wrap = true;
    text.number = true;
    text.frame = QStringLiteral("LTB");
    text.frameWidth = 0.35;
    text.lineWidth = 0.45;
    text.fill = QColor(0xfe, 0xdc, 0xba);
    text.color = QColor(0x12, 0x34, 0x56);
    DrawItem line;
    line.kind = DrawItem::Kind::Line;
    line.rect = QRectF(0, 10, 50, 0);
    line.lineWidth = 0.6;
    DrawItem rect;
    rect.kind = DrawItem::Kind::Rect;
    rect.rect = QRectF(5, 20, 40, 15);
    rect.fill = QColor(0, 0, 255, 60);
    DrawItem picture;
    picture.kind = DrawItem::Kind::Picture;
    picture.rect = QRectF(60, 5, 20, 15);
    picture.picture = png();
    page.items << text << line << rect << picture;
    page.anchors << ReportAnchor{QStringLiteral("一号位置"), 20.5};
    return page;
}

// Overwrites the 32 bytes at offset 20 with the SHA-256 of the body and appends the body. A forged
// file then passes the checksum, and its rejection must come from the body itself.
QByteArray withHash(QByteArray head, const QByteArray& packed)
{
    head.replace(20, 32, QCryptographicHash::hash(packed, QCryptographicHash::Sha256));
    return head + packed;
}

// Compares columns, formats, key flags and every value. Null is checked on its own because
// comparing values alone need not tell a null from an empty value.
void compareRows(const ReportDataSet* a, const ReportDataSet* b)
{
    QVERIFY(a && b);
    QCOMPARE(b->fields(), a->fields());
    QCOMPARE(b->rowCount(), a->rowCount());
    for (int f = 0; f < a->fields().size(); ++f) {
        QCOMPARE(b->fieldFormat(f), a->fieldFormat(f));
        QCOMPARE(b->hasFieldFormat(f), a->hasFieldFormat(f));
        QCOMPARE(b->isKeyField(f), a->isKeyField(f));
        for (int r = 0; r < a->rowCount(); ++r) {
            QCOMPARE(b->value(r, f), a->value(r, f));
            QCOMPARE(b->value(r, f).isNull(), a->value(r, f).isNull());
        }
    }
}

// Renders each hit as "page:text" with pages counted from 1, so expected lists read like the
// report.
QStringList hitTexts(ReportEngine& e, const QVector<ReportFindHit>& hits)
{
    QStringList out;
    for (const ReportFindHit& h : hits)
        out << QStringLiteral("%1:%2").arg(h.page + 1).arg(e.page(h.page).items[h.item].text);
    return out;
}

} // namespace

class TestPreparedReports : public QObject {
    Q_OBJECT
private slots:
    // Saved and opened again, a report shows the same pages, outline and
    // rows, whoever made them.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("stored bill on its template") << "bill";
        QTest::newRow("report of several pages with an outline") << "grid";
        QTest::newRow("every kind of item and field") << "items";
    }
    void roundTrip()
    {
        QFETCH(QString, source);
        // Only the bill case needs the demo database; the optional lets the test drop it before
        // opening the file.
        std::optional<TestEnv> env;
        ReportEngine e;
        if (source == QLatin1String("bill")) {
            env.emplace(TestEnv::Data::Demo);
            BillFixtures::insertBills(*env);
            ReportDataSet master, detail;
            LoadBillData(btSXCH, QStringLiteral("SX.20261205-00001"), master, detail);
            e.loadTemplate(BillFixtures::sourceDir() + QStringLiteral("/resources/stage/") + ReportFileName(btSXCH));
            e.setDataSet(ReportEngine::kMaster, master, true);
            e.setDataSet(ReportEngine::kDetail, detail, false);
            SetStandardReportVariables(e, detail.rowCount());
            e.prepare();
        } else if (source == QLatin1String("grid")) {
            // Thirteen grid rows fill three pages and give thirteen outline entries.
            setUpGrid(e, 13);
            e.prepare();
        } else {
            ReportDataSet rows({QStringLiteral("名称")});
            rows.appendRow({QStringLiteral("甲")});
            // The standalone case has two pages, one with every item kind and one empty page, on
            // 241 by 140 paper with a single data row.
            e.setPreparedPages(QStringLiteral("样张"), QSizeF(241, 140), {everyField(), ReportPage{}}, rows);
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("报表.lxp"));
        SavePreparedReport(e, path);
        env.reset(); // the books are gone; the file is enough

        // The opened engine is standalone: it holds pages and rows but no template to prepare from
        // again.
        std::unique_ptr<ReportEngine> opened = OpenPreparedReport(path);
        QVERIFY(opened->isStandalone());
        QCOMPARE(opened->reportName(), e.reportName());
        QCOMPARE(opened->pageSize(), e.pageSize());
        QCOMPARE(opened->pageCount(), e.pageCount());
        for (int p = 0; p < e.pageCount(); ++p) {
            QCOMPARE(opened->page(p).items.size(), e.page(p).items.size());
            for (int i = 0; i < e.page(p).items.size(); ++i)
                QVERIFY2(opened->page(p).items[i] == e.page(p).items[i],
                    qPrintable(QStringLiteral("page %1 item %2: %3").arg(p).arg(i).arg(e.page(p).items[i].text)));
            QCOMPARE(opened->page(p).anchors, e.page(p).anchors);
            // Drawn the same, pixel for pixel.
            QCOMPARE(RenderReportPage(*opened, p, 4), RenderReportPage(e, p, 4));
        }
        compareRows(opened->rows(), e.rows());
        QCOMPARE(opened->outline().size(), e.outline().size());
        // Saving what was opened writes the same file again.
        QCOMPARE(PreparedReportBytes(*opened), PreparedReportBytes(e));
        // The thirteenth outline entry is on the third page, at index 2.
        if (source == QLatin1String("grid")) {
            QCOMPARE(e.outline().size(), 13);
            QCOMPARE(e.outline()[12].text, QStringLiteral("13. 商品13"));
            QCOMPARE(e.outline()[12].page, 2);
        }
        // A file that is there only in name cannot be laid out again.
        QVERIFY_THROWS_EXCEPTION(LxError, opened->prepare());
    }

    void refusesDamagedAndForeignFiles_data()
    {
        // Every bad file is derived from the bytes of one good 13-row grid report.
        ReportEngine e;
        setUpGrid(e, 13);
        const QByteArray good = PreparedReportBytes(e);
        const QString foreign = QStringLiteral("文件“x.lxp”不是岚序进销存保存的报表文件，无法打开。");
        const QString damaged = QStringLiteral("报表文件“x.lxp”已损坏，无法打开。");
        const QString newer = QStringLiteral("报表文件“x.lxp”由较新版本的岚序进销存保存，请升级本程序后再打开。");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // An empty file, a PDF and a template all lack the leading mark, so they are called
        // foreign rather than damaged.
        QTest::newRow("empty") << QByteArray() << foreign;
        QTest::newRow("a PDF") << QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj") << foreign;
        QTest::newRow("a template") << QByteArray("<?xml version=\"1.0\"?><report version=\"1\"/>") << foreign;
        // The mark alone, the first 8 bytes, is recognised but leaves the file damaged.
        QTest::newRow("mark only") << good.left(8) << damaged;
        QTest::newRow("cut short") << good.left(good.size() / 2) << damaged;
        // Extra bytes at the end are refused, so the body size is checked exactly.
        QTest::newRow("more appended") << good + QByteArray("xyz") << damaged;
        QByteArray flipped = good;
        // Flipping one bit near the end changes the body, so the stored hash no longer matches.
        flipped[flipped.size() - 20] = char(flipped[flipped.size() - 20] ^ 0x40);
        QTest::newRow("one byte changed") << flipped << damaged;
        QByteArray later = good;
        // The version is a big-endian 32-bit field at byte 8. A value of 2 is reported as newer
        // than this build reads, while 0 counts as damage.
        qToBigEndian<quint32>(2, later.data() + 8);
        QTest::newRow("newer version") << later << newer;
        QByteArray zero = good;
        qToBigEndian<quint32>(0, zero.data() + 8);
        QTest::newRow("version zero") << zero << damaged;
        // Sound on the outside, nonsense inside.
        const QByteArray nonsense = qCompress(QByteArray("not a report at all"));
        // The first 52 bytes are the header: the mark, the version, the body size as a big-endian
        // 64-bit field at byte 12, and the hash at byte 20.
        QByteArray head = good.left(52);
        qToBigEndian<quint64>(quint64(nonsense.size()), head.data() + 12);
        // qCompress output decompresses, but the content is not a report.
        QTest::newRow("body not a report") << withHash(head, nonsense) << damaged;
        const QByteArray notZip("plain bytes, no compression");
        qToBigEndian<quint64>(quint64(notZip.size()), head.data() + 12);
        // Uncompressed bytes with a matching hash and size still fail when the body is unpacked.
        QTest::newRow("body not compressed") << withHash(head, notZip) << damaged;
    }
    void refusesDamagedAndForeignFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        try {
            // The second argument is the file name that the messages quote.
            PreparedReportFromBytes(bytes, QStringLiteral("x.lxp"));
            QFAIL("accepted");
        } catch (const LxError& e) {
            QCOMPARE(e.message(), message);
        }
    }

    void fileErrorsNameTheFile()
    {
        QTemporaryDir dir;
        ReportEngine e;
        setUpGrid(e, 2);
        try {
            // A path inside a folder that does not exist makes the write fail; the message names
            // the file and gives the reason after a colon.
            SavePreparedReport(e, dir.filePath(QStringLiteral("no/such/folder/a.lxp")));
            QFAIL("saved");
        } catch (const LxError& err) {
            QVERIFY2(err.message().startsWith(QStringLiteral("报表文件“"))
                    && err.message().contains(QStringLiteral("a.lxp”无法写入：")),
                qPrintable(err.message()));
        }
        try {
            // A missing file fails on reading, again with the file named in the message.
            OpenPreparedReport(dir.filePath(QStringLiteral("missing.lxp")));
            QFAIL("opened");
        } catch (const LxError& err) {
            QVERIFY2(err.message().contains(QStringLiteral("missing.lxp”无法读取：")), qPrintable(err.message()));
        }
    }

    // Found page by page, top to bottom, letter case ignored; the same in an
    // opened file.
    void findsAcrossPages()
    {
        ReportEngine e;
        setUpGrid(e, 13);
        e.prepare();
        QCOMPARE(e.pageCount(), 3);
        // "商品1" also matches 商品10 to 商品13 but not 商品2 to 商品9; hits are listed page by page.
        const QStringList ones{"1:1 商品1", "2:10 商品10", "2:11 商品11", "2:12 商品12", "3:13 商品13"};
        QCOMPARE(hitTexts(e, FindInReport(e, QStringLiteral("商品1"))), ones);
        // A lower-case query with blanks matches the upper-case bill number in each page header,
        // so queries are trimmed and case-folded.
        QCOMPARE(hitTexts(e, FindInReport(e, QStringLiteral(" sx.20261201 "))),
            (QStringList{"1:SX.20261201-00002 第1页", "2:SX.20261201-00002 第2页", "3:SX.20261201-00002 第3页"}));
        QVERIFY(FindInReport(e, QStringLiteral("无此商品")).isEmpty());
        // A query of blanks only finds nothing, rather than every item.
        QVERIFY(FindInReport(e, QStringLiteral("  ")).isEmpty());
        // On a page, in reading order whatever order the items were made in.
        const QVector<ReportFindHit> names = FindInReport(e, QStringLiteral("商品"));
        for (int i = 1; i < names.size(); ++i)
            if (names[i].page == names[i - 1].page)
                QVERIFY(names[i].rect.top() >= names[i - 1].rect.top());
        QCOMPARE(names.first().rect, e.page(0).items[1].rect); // the detail header comes first

        // The file's bytes, opened again, give the same hits.
        auto opened = PreparedReportFromBytes(PreparedReportBytes(e), QStringLiteral("x.lxp"));
        QCOMPARE(hitTexts(*opened, FindInReport(*opened, QStringLiteral("商品1"))), ones);
    }

    // Paper chosen in page setup lays the report out again: the pages, the
    // margins and the width of the objects follow it; without a choice the
    // template's own paper holds.
    void chosenPaperLaysOutAgain()
    {
        ReportEngine e;
        setUpGrid(e, 13);
        e.prepare();
        // The grid template uses 100 by 100 mm paper and makes three pages.
        QCOMPARE(e.pageSize(), QSizeF(100, 100));
        QCOMPARE(e.pageCount(), 3);

        e.setPaper(ReportPaper{QSizeF(297, 210), QMarginsF(20, 15, 20, 15)});
        e.prepare();
        QCOMPARE(e.pageSize(), QSizeF(297, 210));
        QCOMPARE(e.pageMargins(), QMarginsF(20, 15, 20, 15));
        // 210 - 30 margins - 10 footer - 15 headers: sixteen rows a page.
        QCOMPARE(e.pageCount(), 1);
        const DrawItem& header = e.page(0).items.first();
        QCOMPARE(header.rect, QRectF(20, 15, 257, 10)); // 80 of 80 mm, now all of 257
        QCOMPARE(e.page(0).items.last().rect.top(), 210 - 15 - 10.0); // the footer at the new bottom

        e.setPaper(ReportPaper{QSizeF(100, 100), QMarginsF(46, 5, 46, 5)});
        // Margins of 46 + 46 leave 8 mm of the 100 mm width, and prepare refuses to lay out on
        // that.
        QVERIFY_THROWS_EXCEPTION(LxError, e.prepare());

        // Clearing the choice goes back to the template's paper, header rect and page count.
        e.setPaper(std::nullopt);
        e.prepare();
        QCOMPARE(e.pageSize(), QSizeF(100, 100));
        QCOMPARE(e.pageCount(), 3);
        QCOMPARE(e.page(0).items.first().rect, QRectF(10, 5, 80, 10));
    }

    // A list too wide for a portrait page turns to landscape by itself, but
    // not on a portrait paper the operator chose.
    void chosenPaperIsNotTurned()
    {
        // A single columns object, 190 mm wide, on a portrait template.
        ReportTemplate t;
        t.pageWidth = 210;
        t.pageHeight = 297;
        ReportBand b;
        b.type = ReportBand::Type::DetailData;
        ReportObject o;
        o.kind = ReportObject::Kind::Columns;
        o.w = 190;
        o.part = QStringLiteral("value");
        b.objects << o;
        t.bands << b;
        QStringList fields;
        // Twelve fields of bill-number text each make the list too wide for portrait.
        for (int f = 0; f < 12; ++f)
            fields << QStringLiteral("单据编号%1").arg(f);
        ReportDataSet rows(fields);
        QVector<QVariant> row;
        for (int f = 0; f < 12; ++f)
            row << QStringLiteral("SX.20261205-%1").arg(f, 5, 10, QLatin1Char('0'));
        rows.appendRow(row);
        for (const QString& f : fields)
            rows.setKeyField(f);
        ReportEngine e;
        e.setTemplate(t, QStringLiteral("list.fr3"));
        e.setDataSet(ReportEngine::kMaster, rows, true);
        e.setDataSet(ReportEngine::kDetail, rows, false);
        e.prepare();
        // Without a chosen paper, the wide list is turned to landscape.
        QCOMPARE(e.pageSize(), QSizeF(297, 210));
        e.setPaper(ReportPaper{QSizeF(210, 297), QMarginsF(10, 10, 10, 10)});
        e.prepare();
        // A portrait paper the operator chose is kept as it is.
        QCOMPARE(e.pageSize(), QSizeF(210, 297));
    }

    // The report's rows go to Excel as typed cells: numbers under the
    // report's mask, dates as dates, codes as text, nulls empty.
    void rowsToExcel()
    {
        ReportEngine e;
        setUpGrid(e, 3);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("rows.xlsx"));
        QString error;
        QCOMPARE(
            ExportDataSetToXlsx(*e.rows(), DataSetExportColumns(*e.rows()), QStringLiteral("网格"), file, {}, &error),
            ExportResult::Exported);
        // A data set with no rows gives NothingToExport instead of Exported.
        QCOMPARE(ExportDataSetToXlsx(ReportDataSet({QStringLiteral("a")}), {{"a", "a", ExportKind::Auto, {}}},
                     QStringLiteral("s"), dir.filePath(QStringLiteral("none.xlsx"))),
            ExportResult::NothingToExport);
        QProcess py;
        // Reads the workbook back with openpyxl, using /usr/bin/python3 if it exists and otherwise
        // python3 from PATH. For each row it prints the cell values with their number formats, and
        // None for empty cells.
        py.start(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                   : QStringLiteral("python3"),
            {QStringLiteral("-c"), QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(ws.title)
for row in ws.iter_rows():
    print(repr([(c.value, c.number_format) if c.value is not None else None for c in row]))
)"),
                file});
        // Waits at most 30 seconds; stderr is shown if the script fails.
        QVERIFY(py.waitForFinished(30000));
        QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());
        const QStringList lines = QString::fromUtf8(py.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // Five lines: the sheet title, the header row and three data rows.
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[0], QStringLiteral("网格"));
        // 1.25 keeps the report's two-decimal mask, the date is a real date cell, and the code
        // '00001' is text, so its leading zeros survive. A null cell stays empty.
        QCOMPARE(lines[2],
            QStringLiteral("[('商品1', '@'), (1.25, '0.00'), (datetime.datetime(2026, 12, 2, 0, 0), 'yyyy-mm-dd'), "
                           "('00001', '@'), None]"));
        // A number without a mask in the report gets the General format.
        QCOMPARE(lines[3],
            QStringLiteral("[('商品2', '@'), (2.5, '0.00'), (datetime.datetime(2026, 12, 3, 0, 0), 'yyyy-mm-dd'), "
                           "('00002', '@'), (2, 'General')]"));
    }
};

// QTEST_MAIN provides a GUI application, which drawing text into images requires.
QTEST_MAIN(TestPreparedReports)
#include "test_prepared_reports.moc"
