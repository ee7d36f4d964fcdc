/*
 * Qt Test cases that drive the report designer and the product list through their public calls and
 * named child widgets, while ScriptedPrompt answers file choosers, questions and modal dialogs in
 * the order they are queued. Each case builds its own TestEnv and installs the templates. The
 * checks then read back what the saved template produces: draw items on the prepared page, text
 * pulled from an exported PDF, and the bar code decoded from a rendered image of that PDF. The
 * helpers set property spin boxes by object name, save window pictures only when a folder is
 * given, and turn a PDF into scanned bar code text.
 */
#include "BillFixtures.h"
#include "ScriptedPrompt.h"
#include "TestEnv.h"

#include "masterdata/ProductWindows.h"
#include "reports/ProductLabels.h"
#include "reports/ReportEngine.h"
#include "reports/ReportKinds.h"
#include "reports/ReportRender.h"
#include "reports/TfrmReport.h"
#include "reports/TfrmReportDesigner.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {
// The bill the from-scratch form prints; the bar code scanned from its PDF must read back exactly
// this text after the symbology prefix.
const QString kBill = QStringLiteral("SX.20261205-00001");

void maybeGrab(QWidget* w, const char* name)
{
    // Pictures of the windows for a person to look at, when asked for.
    const QString dir = qEnvironmentVariable("LANXU_SCREENSHOTS");
    // An unset or empty variable turns this into a no-op, so ordinary runs open no extra windows.
    if (dir.isEmpty())
        return;
    // The widget is shown and given a short wait so its layout and pending paints are done before
    // grab() copies it.
    w->show();
    QTest::qWait(50);
    w->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// Reads the whole file so a test can compare bytes before and after the designer closes.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Sets a property box the way typing a value and pressing Enter does.
void setSpin(QWidget* w, const char* name, double value)
{
    // The box is found by object name; if it is missing, QVERIFY fails the test and returns from
    // this helper only.
    auto* s = w->findChild<QDoubleSpinBox*>(QLatin1String(name));
    QVERIFY(s);
    s->setValue(value);
}

// Renders the PDF with pdftoppm, then reads it with zbarimg. -singlefile writes only the first
// page, to dir/scan.png, and -r 300 renders it at 300 dpi.
QString scan(const QString& pdf, const QString& dir)
{
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
            dir + QStringLiteral("/scan")});
    // Each external tool gets at most 60 seconds; a tool that is missing or slow leaves empty
    // output, so the comparison fails and does not hang.
    render.waitForFinished(60000);
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), dir + QStringLiteral("/scan.png")});
    zbar.waitForFinished(60000);
    // zbarimg -q prints each symbol as TYPE:data, for example CODE-128: followed by the bill
    // number; trimming drops the trailing newline.
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}
} // namespace

// QTEST_MAIN below creates the application and runs each private slot as its own test case.
class TestReportDesigner : public QObject {
    Q_OBJECT
private slots:
    // A bill form from scratch: a logo, a ruled table of data fields and a
    // bar code of the bill number, drawn with the designer's own tools,
    // saved, and printed from the saved file.
    void newBillFormFromScratch()
    {
        // Demo data plus the inserted bills, so LoadBillData finds kBill.
        TestEnv env(TestEnv::Data::Demo);
        BillFixtures::insertBills(env);
        BillFixtures::installTemplates(env);
        // The designer saves to this copy, so the installed bill template stays as it was.
        const QString path = env.home() + QStringLiteral("Reports/自制出货单.fr3");
        QVERIFY(QFile::copy(env.home() + ReportFileName(btSXCH), path));
        QTemporaryDir dir;
        const QString logo = dir.filePath(QStringLiteral("logo.svg"));
        {
            QFile f(logo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A small SVG logo; the queued file answer hands it to addPicture.
            f.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\">"
                    "<rect width=\"40\" height=\"20\" fill=\"#2f6fb5\"/><circle cx=\"10\" cy=\"10\" r=\"7\" "
                    "fill=\"#fff\"/></svg>");
        }
        // This engine carries the bill's master and detail data for the designer's field list, and
        // the row count for the standard variables.
        ReportEngine data;
        ReportDataSet master, detail;
        LoadBillData(btSXCH, kBill, master, detail);
        data.setDataSet(ReportEngine::kMaster, master, true);
        data.setDataSet(ReportEngine::kDetail, detail, false);
        SetStandardReportVariables(data, detail.rowCount());

        // The prompt is created before the designer so every question, file choice and refusal
        // goes through it.
        ScriptedPrompt prompt;
        TfrmReportDesigner designer(path, &data);
        designer.resize(1300, 820);
        designer.show();
        // newTemplate replaces the loaded layout with a blank one of three bands; the test takes
        // band 0 as the header and band 1 as the repeated rows.
        designer.newTemplate();
        // t is a reference into the designer's template, so later reads see each edit.
        const auto& t = designer.reportTemplate();
        QCOMPARE(t.bands.size(), 3);
        const int header = 0, rows = 1;

        // Selecting a band with object -1 picks the band itself; each add below is preceded by
        // this, so the new object goes into that band and becomes the one the spin boxes edit.
        designer.selectObject(header, -1);
        prompt.file(logo);
        designer.addPicture();
        setSpin(&designer, "spnX", 0);
        setSpin(&designer, "spnY", 0);
        setSpin(&designer, "spnW", 30);
        setSpin(&designer, "spnH", 15);
        designer.selectObject(header, -1);
        designer.addText();
        designer.setSelectedText(QStringLiteral("[CompanyName] 出货单"));
        setSpin(&designer, "spnX", 40);
        setSpin(&designer, "spnW", 100);
        designer.selectObject(header, -1);
        designer.addObject(ReportObject::Kind::Barcode);
        designer.setSelectedText(QStringLiteral("[主表.\"BillCode\"]"));
        setSpin(&designer, "spnX", 150);
        setSpin(&designer, "spnW", 70);
        setSpin(&designer, "spnH", 18);
        // A size that would make it vanish is refused and shown.
        setSpin(&designer, "spnH", 0);
        QCOMPARE(prompt.lastText(), QStringLiteral("对象的宽和高都必须大于 0"));
        QCOMPARE(t.bands[header].objects.last().h, 18.0);
        // A band height of 20 leaves room for the 18-high bar code.
        designer.setBandHeight(20);

        // The table: a line under each row and one between the columns.
        designer.selectObject(rows, -1);
        designer.addObject(ReportObject::Kind::Line, 200, 0);
        setSpin(&designer, "spnY", 6);
        for (double x : {0.0, 60.0, 200.0}) {
            designer.selectObject(rows, -1);
            designer.addObject(ReportObject::Kind::Line, 0, 6);
            setSpin(&designer, "spnX", x);
        }
        auto* fields = designer.findChild<QListWidget*>(QStringLiteral("lstFields"));
        // Each field is chosen in lstFields before addField, and exactly one entry must match. The
        // x values 1 and 61 put the text just right of the lines at 0 and 60.
        for (const auto& [field, x] : {std::pair{"从表.\"商品名称\"", 1.0}, std::pair{"从表.\"金额\"", 61.0}}) {
            const auto found = fields->findItems(QString::fromUtf8(field), Qt::MatchExactly);
            QCOMPARE(found.size(), 1);
            fields->setCurrentItem(found.first());
            designer.selectObject(rows, -1);
            designer.addField();
            setSpin(&designer, "spnX", x);
        }
        maybeGrab(&designer, "designerNewForm");
        // Saved through the toolbar action as a user would save; isModified turning false shows
        // the save completed.
        designer.findChild<QAction*>(QStringLiteral("actSave"))->trigger();
        QVERIFY(!designer.isModified());
        // Any entry left in problems fails the test, with all entries joined one per line.
        QVERIFY2(prompt.problems.isEmpty(), qPrintable(prompt.problems.join('\n')));
        designer.reject();

        // A fresh engine loads the saved file from disk, so the form printed comes from the file
        // and not from the designer's memory.
        ReportEngine e;
        e.loadTemplate(path);
        e.setDataSet(ReportEngine::kMaster, master, true);
        e.setDataSet(ReportEngine::kDetail, detail, false);
        SetStandardReportVariables(e, detail.rowCount());
        e.prepare();
        const ReportPage& page = e.page(0);
        int pictures = 0, lines = 0;
        // Each bool adds 1 to its count when the kind matches.
        for (const DrawItem& it : page.items) {
            pictures += it.kind == DrawItem::Kind::Picture;
            lines += it.kind == DrawItem::Kind::Line;
        }
        QCOMPARE(pictures, 1);
        // The rows band repeats once per detail row and draws its four lines each time, for
        // example 3 rows give 12 lines on page 0.
        QCOMPARE(lines, 4 * detail.rowCount());
        const QString pdf = dir.filePath(QStringLiteral("form.pdf"));
        ExportReportPdf(e, pdf);
        const QString text = BillFixtures::pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("出货单"))
                && text.contains(detail.value(0, detail.fieldIndex("商品名称")).toString()),
            qPrintable(text));
        // The bar code drawn from the BillCode field must decode as CODE-128 carrying the bill
        // number.
        QCOMPARE(scan(pdf, dir.path()), QStringLiteral("CODE-128:") + kBill);
    }

    // Closing with changes asks 是/否/取消: 取消 stays with the changes, 是
    // saves them.
    void closeQuestionHasCancel()
    {
        TestEnv env;
        BillFixtures::installTemplates(env);
        // The original bytes, kept to prove that Cancel leaves the file untouched.
        const QString path = env.home() + ReportFileName(btZCDJ);
        const QByteArray before = fileBytes(path);
        ScriptedPrompt prompt;
        TfrmReportDesigner designer(path, nullptr);
        designer.show();
        // Deleting the first object of the first band marks the template modified, so closing must
        // ask.
        designer.selectObject(0, 0);
        designer.deleteSelected();
        // The Cancel answer is queued before reject() raises the save question.
        prompt.cancel();
        designer.reject();
        QCOMPARE(prompt.lastText(), QStringLiteral("报表模板已修改，是否保存？"));
        QVERIFY(designer.isVisible());
        QVERIFY(designer.isModified());
        QCOMPARE(fileBytes(path), before);
        // Yes saves and closes. The file then holds exactly the template's toXml output.
        prompt.yes();
        designer.reject();
        QVERIFY(!designer.isVisible());
        QCOMPARE(fileBytes(path), designer.reportTemplate().toXml());
        QVERIFY2(prompt.problems.isEmpty(), qPrintable(prompt.problems.join('\n')));
    }

    // The field list offers what this template's data has, and nothing a
    // print would refuse: every entry prints.
    void fieldListOffersOnlyTheDataFields()
    {
        TestEnv env;
        BillFixtures::installTemplates(env);
        // The master and detail columns define which fields the designer may offer; the detail
        // holds text, a number, an empty note and a row number.
        ReportDataSet master({QStringLiteral("BillCode"), QStringLiteral("dDate")});
        master.appendRow({QStringLiteral("SR.20261201-00001"), QStringLiteral("2026-12-01")});
        ReportDataSet detail(
            {QStringLiteral("费用项目"), QStringLiteral("收入金额"), QStringLiteral("备注"), QStringLiteral("序号")});
        detail.appendRow({QStringLiteral("房租"), 1200.0, QString(), 1});
        ReportEngine data;
        data.setDataSet(ReportEngine::kMaster, master, true);
        data.setDataSet(ReportEngine::kDetail, detail, false);
        SetStandardReportVariables(data, detail.rowCount());
        ScriptedPrompt prompt;
        TfrmReportDesigner designer(env.home() + ReportFileName(btSRDJ), &data);
        const QStringList entries = designer.fieldEntries();
        // 金额 is absent from this data and 费用项目 holds text, so neither may be summed. The numeric
        // 收入金额 is offered wrapped in SmallToBig(SUM(...)).
        QVERIFY(!entries.contains(QStringLiteral("SUM(从表.\"金额\")")));
        QVERIFY(entries.contains(QStringLiteral("SmallToBig(SUM(从表.\"收入金额\"))")));
        QVERIFY(!entries.contains(QStringLiteral("SUM(从表.\"费用项目\")")));
        QVERIFY(entries.contains(QStringLiteral("主表.\"dDate\"")));
        // Each entry becomes a bracketed expression in a text object on a blank template.
        // prepare() throws LxError for anything it cannot resolve, and QFAIL then names the
        // failing entry.
        for (const QString& entry : entries) {
            // A copy of the data engine per entry, so each check starts from the same data with
            // its own template.
            ReportEngine e = data;
            ReportTemplate t = BlankReportTemplate(QString());
            ReportObject o;
            o.text = QLatin1Char('[') + entry + QLatin1Char(']');
            t.bands[0].objects << o;
            e.setTemplate(t, QStringLiteral("收入单.fr3"));
            try {
                e.prepare();
            } catch (const LxError& err) {
                QFAIL(qPrintable(entry + QStringLiteral(": ") + err.message()));
            }
        }
    }

    // The product list prints labels of the products chosen, as many of
    // each as asked, through the print window.
    void productListPrintsLabels()
    {
        TestEnv env;
        BillFixtures::installTemplates(env);
        // Three products, so the list has three rows to choose from.
        for (const char* code : {"6901234567892", "P-1001", "P-1002"})
            env.exec(QStringLiteral("INSERT INTO ZlSpInfo(SpCode,SpName,SpDw,SpOutPrice,SpState) "
                                    "VALUES(?,'商品','个',3.5,'启用')"),
                {QString::fromLatin1(code)});
        ScriptedPrompt prompt;
        TfrmZlSp list;
        list.show();
        QVERIFY(list.btnLabel && list.btnLabel->isVisible());
        auto* view = list.DBGrid->view();
        // Rows 0 and 2 are selected, and SelectedCodes must return the first and third codes in
        // row order.
        view->selectionModel()->clearSelection();
        for (int row : {0, 2})
            view->selectionModel()->select(
                view->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(list.SelectedCodes(), QStringList({"6901234567892", "P-1002"}));
        maybeGrab(&list, "productList");

        // A count of 0 is queued before the click; the window refuses it with the range message
        // and prints nothing.
        prompt.input(QStringLiteral("0"));
        QTest::mouseClick(list.btnLabel, Qt::LeftButton);
        QCOMPARE(prompt.lastText(), QStringLiteral("标签张数要是 1 到 999 之间的整数。"));

        int labels = 0, pages = 0;
        // A count of 3 for two chosen products gives 6 labels. The engine is read inside the
        // handler, after btnYes, while the print window is still open.
        prompt.input(QStringLiteral("3"));
        prompt.dialog([&](QDialog* d) {
            auto* frm = qobject_cast<TfrmReport*>(d);
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("btnYes")), Qt::LeftButton);
            // The check on engine() keeps a window that built no engine from crashing the test;
            // labels and pages then stay 0 and the comparisons fail.
            if (frm->engine()) {
                labels = frm->engine()->evaluate(QStringLiteral("RecordCount")).toInt();
                pages = frm->engine()->pageCount();
            }
            return d->result();
        });
        // The preview that follows is only pictured, then closed.
        prompt.dialog([&](QDialog* d) {
            maybeGrab(d, "labelPreview");
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(list.btnLabel, Qt::LeftButton);
        QVERIFY2(prompt.problems.isEmpty(), qPrintable(prompt.problems.join('\n')));
        // The names run show that the labels went through the print window and then the preview,
        // in that order.
        QCOMPARE(prompt.dialogsRun, QStringList({"frmReport", "frmPreview"}));
        QCOMPARE(labels, 6);
        // Six labels on six pages means one label per page.
        QCOMPARE(pages, 6);
    }
};

QTEST_MAIN(TestReportDesigner)
#include "test_report_designer.moc"
