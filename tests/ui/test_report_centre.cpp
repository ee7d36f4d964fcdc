/*
 * Builds a small set of books in Shop and drives three report windows over it: the sales shipment
 * detail, the receivables statement and stock movements. Shop stores bills through InsertBill and
 * posts some with post, giving a posted two-line shipment, a draft shipment and a posted return
 * for a customer whose name holds a quote. gridColumn, printedText and workbookRows read results
 * back from the grid's data set, from the prepared report pages, and from the written workbook
 * through python3 with openpyxl. The tests check rows and footers under each filter, warnings
 * before a run, opening a row's bill in view mode, and that sorting, printing and export keep the
 * last run's rows until 刷新.
 */
#include "BillFixtures.h"
#include "ScriptedPrompt.h"
#include "TestEnv.h"
#include "bills/BillStore.h"
#include "bills/Posting.h"
#include "bills/TfrmBaseBillInput.h"
#include "common/DBGridEh.h"
#include "reports/QueryReportWindows.h"
#include "reports/ReportEngine.h"
#include "reports/TfrmReport.h"
#include "settings/RunTime.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// A customer with a quote in its name, a posted shipment of two lines, a
// draft shipment, a posted return, all of today.
struct Shop : TestEnv {
    QString shipped, draft, returned;

    Shop()
    {
        // These runtime settings fix the user and the money and count formats that the footer
        // texts below depend on.
        rt().CurUserCode = QStringLiteral("admin");
        rt().CurUserName = QStringLiteral("超级管理员");
        rt().IfZeroStock = 0;
        rt().MoneySet = QStringLiteral("#,##0.00");
        rt().CountSet = QStringLiteral("0.00");
        BillFixtures::installTemplates(*this);
        exec("INSERT INTO ZlEmployee(EmpCode,EmpName,EmpSex,EmpState) VALUES('E01','张伟','男性','在职')");
        // The quote in O'Brien is doubled inside the SQL literal.
        exec("INSERT INTO ZlCustom(CusCode,CusName,CusType,CusState,YsMoney,YfMoney) VALUES('U1','O''Brien "
             "商行','客户','启用',0,0)");
        exec("INSERT INTO ZlSpInfo(SpCode,SpName,SpDw,SpPrice,SpOutPrice,SpCount,SpState) "
             "VALUES('P1','中性笔','支',2,3,100,'启用'),"
             "('P2','复印纸','包',18,24,100,'启用')");
        // The shipment's totals: P1 2 × 3 = 6 and P2 1 × 24 = 24, so quantity 3 and money 30.
        shipped = store(btSXCH, 1, {{"P1", "2", "3"}, {"P2", "1", "24"}}, true);
        draft = store(btSXCH, 2, {{"P1", "5", "3"}}, false);
        returned = store(btSXTH, 1, {{"P1", "1", "3"}}, true);
    }

    // Builds a bill dated today, with its code made from the kind's prefix, the date and the
    // serial, and numbers its lines from 1. Quantities and prices are given as text. A failed
    // insert or post stops the whole run through qFatal, and otherwise the bill code is returned.
    QString store(TBillType kind, int serial, const QList<QStringList>& lines, bool postIt)
    {
        Bill b;
        b.kind = kind;
        b.header.code = FormatBillCode(QLatin1String(BillKindOf(kind).prefix), QDate::currentDate(), serial);
        b.header.date = QDate::currentDate();
        b.header.man = QStringLiteral("张伟");
        b.header.unitCode = QStringLiteral("U1");
        b.header.unitName = QStringLiteral("O'Brien 商行");
        int sh = 0;
        for (const QStringList& l : lines) {
            BillLine line;
            line.sh = ++sh;
            line.item = l[0];
            line.itemName = l[0] == "P1" ? QStringLiteral("中性笔") : QStringLiteral("复印纸");
            line.quantity = l[1];
            line.price = l[2];
            b.lines << line;
        }
        if (!InsertBill(BooksContext::current(), b).ok()
            || (postIt && !post(BooksContext::current(), kind, b.header.code).ok()))
            qFatal("bill not stored");
        return b.header.code;
    }
};

QStringList gridColumn(DBGridEh* grid, const QString& field)
{
    LxDataSet* ds = grid->dataSet();
    // Fetches every row first, then reads the raw value of field in each row.
    ds->fetchAll();
    QStringList values;
    for (int r = 0; r < ds->rowCount(); ++r)
        values << ds->rawValue(r, ds->fieldIndex(field)).toString();
    return values;
}

// Every text the printed report shows, page after page.
QString printedText(ScriptedPrompt& prompt, const std::function<void()>& print)
{
    QString text;
    prompt.dialog([&](QDialog* d) {
        auto* report = qobject_cast<TfrmReport*>(d);
        if (!report)
            return -1;
        report->findChild<QRadioButton*>(QStringLiteral("btnPrv"))->setChecked(true);
        report->btnYesClick();
        ReportEngine* e = report->engine();
        if (!e)
            return -1;
        for (int p = 0; p < e->pageCount(); ++p)
            for (const DrawItem& item : e->page(p).items)
                text += item.text + QLatin1Char('\n');
        return int(QDialog::Accepted);
    });
    prompt.dialog([](QDialog*) { return int(QDialog::Rejected); }); // the preview
    print();
    return text;
}

// The rows of a written workbook, through an independent reader.
QStringList workbookRows(const QString& file)
{
    // The script prints the sheet title first, then each row with its cells joined by '|' and
    // empty cells blank.
    QProcess py;
    py.start(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                               : QStringLiteral("python3"),
        {QStringLiteral("-c"), QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(ws.title)
for row in ws.iter_rows(values_only=True):
    print('|'.join('' if v is None else str(v) for v in row))
)"),
            file});
    // On a timeout after 30 s or on a non-zero exit, the single returned row is stderr, so a
    // failed comparison shows why.
    if (!py.waitForFinished(30000) || py.exitCode() != 0)
        return {QString::fromUtf8(py.readAllStandardError())};
    return QString::fromUtf8(py.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

class TestReportCentre : public QObject {
    Q_OBJECT
private slots:
    void detailReport()
    {
        Shop shop;
        ScriptedPrompt prompt;
        TfrmSXCHDetail w;
        QCOMPARE(w.objectName(), QStringLiteral("frmSXCHDetail"));
        QCOMPARE(w.windowTitle(), QStringLiteral("销售出库明细报表"));
        // Nothing run yet: the three warnings and nothing else.
        w.btnView->click();
        w.btnExcel->click();
        w.btnPrint->click();
        QCOMPARE(prompt.texts(), (QStringList{"没有数据可查看。", "没有数据可导出。", "没有数据可打印。"}));
        QVERIFY(prompt.dialogsRun.isEmpty());

        // Opening runs the report: posted lines of this month only.
        w.show();
        // Only the two lines of the posted shipment: the draft is unposted and the return is
        // another kind of bill.
        QCOMPARE(gridColumn(w.DBGrid, "BillCode"), (QStringList{shop.shipped, shop.shipped}));
        const int qty = w.DBGrid->columnByTitle(QStringLiteral("销售数量"));
        const int money = w.DBGrid->columnByTitle(QStringLiteral("销售金额"));
        // Quantity 2 + 1 = 3 and money 6 + 24 = 30.
        QCOMPARE(w.DBGrid->footerText(qty), QStringLiteral("3.00"));
        QCOMPARE(w.DBGrid->footerText(money), QStringLiteral("30.00"));
        QCOMPARE(w.DBGrid->value("IsSH").toString(), QStringLiteral("已审核"));

        // All states; then a unit typed by hand and a name with a quote.
        w.RadioButton3->click();
        // All states adds the draft's line, giving three rows.
        QCOMPARE(gridColumn(w.DBGrid, "BillCode").size(), 3);
        w.findChild<QCheckBox*>("btnUnit")->setChecked(true);
        w.findChild<QComboBox*>("cbbUnit")->setEditText(QStringLiteral("U1"));
        w.findChild<QCheckBox*>("btnSpName")->setChecked(true);
        w.findChild<QComboBox*>("cbbSpName")->setEditText(QStringLiteral("中性笔"));
        w.btnCount->click();
        // Unit U1 and product 中性笔 keep the P1 lines of the shipment and the draft, so the quantity
        // is 2 + 5 = 7.
        QCOMPARE(gridColumn(w.DBGrid, "BillCode"), (QStringList{shop.shipped, shop.draft}));
        QCOMPARE(w.DBGrid->footerText(qty), QStringLiteral("7.00"));

        // 查看: the row's bill in its entry window, view mode.
        QVERIFY(w.DBGrid->Locate("BillCode", shop.draft));
        QString shownCode;
        TOpType mode = otAdd;
        prompt.dialog([&](QDialog* d) {
            auto* entry = qobject_cast<TfrmBaseBillInput*>(d);
            // Answers only the shipment entry window, after reading its code and mode.
            if (!entry || d->objectName() != "frmSXCHBill")
                return -1;
            shownCode = entry->edtCode->text();
            mode = entry->FOpt;
            return 0;
        });
        w.btnView->click();
        QCOMPARE(shownCode, shop.draft);
        QCOMPARE(mode, otView);

        // 导出: a workbook named after the window with every row.
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("明细"));
        // Given without an extension, the workbook is written as 明细.xlsx.
        prompt.file(file).no();
        w.btnExcel->click();
        const QStringList rows = workbookRows(file + ".xlsx");
        QCOMPARE(rows.value(0), QStringLiteral("销售出库明细报表"));
        QVERIFY2(rows.value(1).startsWith(QStringLiteral("单据编号|业务日期|往来单位简码|往来单位名称|经手人")),
            qPrintable(rows.value(1)));
        // Sheet title, header row and the two data rows.
        QCOMPARE(rows.size(), 4);
        QVERIFY2(rows.value(2).contains(QStringLiteral("O'Brien 商行")), qPrintable(rows.value(2)));

        // 打印: title, period, every row and the totals.
        const QString printed = printedText(prompt, [&] { w.btnPrint->click(); });
        QVERIFY2(printed.contains(QStringLiteral("销售出库明细报表")), qPrintable(printed));
        QVERIFY(printed.contains(QDate::currentDate().toString("yyyy-MM-01")));
        QCOMPARE(printed.count(shop.shipped), 1);
        QCOMPARE(printed.count(shop.draft), 1);
        QVERIFY2(printed.contains(QStringLiteral("合计")), qPrintable(printed));
        QVERIFY(prompt.dialogsRun.contains("frmReport"));
        QVERIFY2(prompt.problems.isEmpty(), qPrintable(prompt.problems.join('|')));
    }

    // The books change after 生成报表: a title click, the printout and the
    // workbook still show the rows of that run with its footer; 刷新 shows
    // the books as they are now.
    void rowsOfTheLastRunUntilRefreshed()
    {
        Shop shop;
        // The "0." count format shows whole numbers, so quantities read 3, 2 and 1.
        rt().CountSet = QStringLiteral("0.");
        ScriptedPrompt prompt;
        TfrmSXCHDetail w;
        w.resize(520, 400); // narrow: the grid scrolls sideways
        w.show();
        const QStringList run = {shop.shipped, shop.shipped};
        QCOMPARE(gridColumn(w.DBGrid, "BillCode"), run);
        const int qty = w.DBGrid->columnByTitle(QStringLiteral("销售数量"));
        QCOMPARE(w.DBGrid->footerText(qty), QStringLiteral("3"));

        // Posts the draft after the run, so the grid, the printout and the workbook must still
        // show the run's rows.
        QVERIFY(post(BooksContext::current(), btSXCH, shop.draft).ok());

        // A click on a title in view far to the right sorts the same rows,
        // keeps the footer and stays scrolled there.
        QTableView* view = w.DBGrid->view();
        QScrollBar* across = view->horizontalScrollBar();
        QHeaderView* titles = view->horizontalHeader();
        // Scrolls the quantity column to the left edge, then clicks the middle of its title in
        // viewport coordinates.
        across->setValue(titles->sectionPosition(qty));
        const int scrolled = across->value();
        QVERIFY(scrolled > 0);
        const int x = titles->sectionViewportPosition(qty) + titles->sectionSize(qty) / 2;
        QVERIFY(x > 0 && x < titles->viewport()->width());
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, QPoint(x, titles->height() / 2));
        QCOMPARE(w.DBGrid->dataSet()->orderField(), QStringLiteral("SpQty"));
        QCOMPARE(across->value(), scrolled);
        QCOMPARE(gridColumn(w.DBGrid, "BillCode"), run);
        // Sorted ascending by SpQty: the P2 line (1) comes before the P1 line (2).
        QCOMPARE(gridColumn(w.DBGrid, "SpQty"), (QStringList{"1", "2"}));
        QCOMPARE(w.DBGrid->footerText(qty), QStringLiteral("3"));

        // The workbook and the printout hold those rows too.
        QTemporaryDir out;
        prompt.file(out.filePath(QStringLiteral("明细.xlsx"))).no();
        w.btnExcel->click();
        // Title and header rows plus the two rows of the run.
        QCOMPARE(workbookRows(out.filePath(QStringLiteral("明细.xlsx"))).size(), 2 + 2);
        const QString printed = printedText(prompt, [&] { w.btnPrint->click(); });
        QCOMPARE(printed.count(shop.shipped), 2);
        QCOMPARE(printed.count(shop.draft), 0);
        // Quantities as the grid shows them, the total too.
        const QStringList cells = printed.split(QLatin1Char('\n'));
        QVERIFY(cells.contains(QStringLiteral("2")) && cells.contains(QStringLiteral("3")));
        // No "2.00" may appear, because the print follows the "0." count format.
        QVERIFY2(!printed.contains(QStringLiteral("2.00")), qPrintable(printed));

        // 刷新 reads the books again.
        w.btnRefresh->click();
        QCOMPARE(gridColumn(w.DBGrid, "BillCode"), (QStringList{shop.shipped, shop.shipped, shop.draft}));
        // After 刷新 the posted draft adds its 5: 3 + 5 = 8.
        QCOMPARE(w.DBGrid->footerText(qty), QStringLiteral("8"));
        QVERIFY2(prompt.problems.isEmpty(), qPrintable(prompt.problems.join('|')));
    }

    void statement()
    {
        Shop shop;
        ScriptedPrompt prompt;
        TfrmYsGetCount w;
        QCOMPARE(w.windowTitle(), QStringLiteral("应收往来账款对账单"));
        w.btnPrint->click();
        QCOMPARE(prompt.lastText(), QStringLiteral("没有数据可打印。"));
        w.show();
        // The draft is never listed; the return nets against the shipment.
        QCOMPARE(gridColumn(w.DBGrid, "单据编号"), (QStringList{shop.shipped, shop.returned}));
        QCOMPARE(w.DBGrid->footerText(w.DBGrid->columnByTitle(QStringLiteral("应收余额"))), QStringLiteral("27.00"));
        QCOMPARE(w.DBGrid->footerText(w.DBGrid->columnByTitle(QStringLiteral("单据金额"))), QStringLiteral("27.00"));
        QVERIFY(w.footerComplete());
        // The combos take no typing: the pickers fill them.
        QVERIFY(w.findChild<QComboBox*>("cbbUnit")->lineEdit()->isReadOnly());

        QVERIFY(w.DBGrid->Locate("单据编号", shop.returned));
        QString opened;
        prompt.dialog([&](QDialog* d) {
            auto* entry = qobject_cast<TfrmBaseBillInput*>(d);
            opened = d->objectName() + " " + (entry ? entry->edtCode->text() : QString())
                + (entry && entry->FOpt == otView ? " view" : "");
            return 0;
        });
        w.btnView->click();
        QCOMPARE(opened, "frmSXTHBill " + shop.returned + " view");

        QTemporaryDir out;
        prompt.file(out.filePath(QStringLiteral("对账单.xlsx"))).no();
        w.btnExcel->click();
        const QStringList rows = workbookRows(out.filePath(QStringLiteral("对账单.xlsx")));
        QCOMPARE(rows.size(), 4);
        // Row 3 is the second data row, the return, with its amount as -3.
        QVERIFY2(rows.value(3).contains(QStringLiteral("|-3|")), qPrintable(rows.value(3)));

        const QString printed = printedText(prompt, [&] { w.btnPrint->click(); });
        QVERIFY2(printed.contains(QStringLiteral("应收往来账款对账单")), qPrintable(printed));
        QVERIFY(printed.contains(shop.returned));
        QVERIFY(printed.contains(QStringLiteral("27.00")));
        QVERIFY2(prompt.problems.isEmpty(), qPrintable(prompt.problems.join('|')));
    }

    void stockMovements()
    {
        Shop shop;
        ScriptedPrompt prompt;
        TfrmInOutDetail w;
        // This window does not show the 查看 button.
        QVERIFY(!w.btnView->isVisibleTo(&w));
        w.show();
        w.findChild<QCheckBox*>("btnSpCode")->setChecked(true);
        w.findChild<QComboBox*>("cbbSpCode")->setEditText(QStringLiteral("P1"));
        w.btnCount->click();
        // Shipped 2, returned 1; the draft shipment waits for its posting.
        QCOMPARE(w.DBGrid->footerText(w.DBGrid->columnByTitle(QStringLiteral("库存变动"))), QStringLiteral("-1.00"));
        w.RadioButton3->click();
        QCOMPARE(w.DBGrid->footerText(w.DBGrid->columnByTitle(QStringLiteral("库存变动"))), QStringLiteral("-6.00"));
        QVERIFY(prompt.shown.isEmpty());
    }
};

QTEST_MAIN(TestReportCentre)
#include "test_report_centre.moc"
