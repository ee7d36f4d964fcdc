/*
 * Drives the day sales summary, gross profit and stock view windows, and the bar chart they share,
 * against a test database filled by plain SQL inserts. Each slot builds a fresh TestEnv, inserts
 * its bills or products, opens the window, clicks its buttons and checks the grid's rows and
 * footers, the chart's labels and values, or the files the exports write. ScriptedPrompt answers
 * the file, question and print dialogs ahead of the clicks that raise them. Most slots end by
 * checking that no message was raised.
 */
#include "BillFixtures.h"
#include "ScriptedPrompt.h"
#include "Screenshots.h"
#include "TestEnv.h"

#include "reports/LedgerReportWindows.h"
#include "reports/SalesSummaryWindows.h"
#include "reports/StockViewWindows.h"
#include "charts/SummaryChart.h"
#include "common/FixedComboBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Two shipments of one day (one of them a draft), one on the last day of
// March, one the day after, and a return.
void insertSales(const TestEnv& env)
{
    // Each bill is one head row in the named table, with a fixed salesman and the customer name
    // made from its unit code.
    const QString head = QStringLiteral(
        "INSERT INTO %1(BillCode,dDate,SXMan,UnitCode,TheUnit,BillMoney,IsSH) VALUES(?,?,'刘芳',?,?,?,?)");
    // Each bill gets exactly one line, in the table named with a "_2" suffix, always for product
    // P01.
    const QString line = QStringLiteral(
        "INSERT INTO %1(BillCode,SH,SpCode,SpName,SpQty,SpPrice,SpMoney) VALUES(?,1,'P01','商品',?,?,?)");
    struct Bill {
        const char* table;
        const char* code;
        const char* date;
        const char* unit;
        int posted;
        double qty, money;
    };
    // Only the draft (posted 0) has IsSH 0. For March, 2026-03-10 sums 30 + 25 = 55 with quantity
    // 5, 2026-03-31 has 12.5, and the 2026-04-01 bill falls just outside the period.
    const Bill bills[] = {
        {"SXCH", "SX.20260310-00001", "2026-03-10", "KH001", 1, 3, 30},
        {"SXCH", "SX.20260310-00002", "2026-03-10", "KH002", 0, 2, 25},
        {"SXCH", "SX.20260331-00001", "2026-03-31", "KH002", 1, 1, 12.5},
        {"SXCH", "SX.20260401-00001", "2026-04-01", "KH001", 1, 9, 90},
        {"SXTH", "ST.20260310-00001", "2026-03-10", "KH001", 1, 1, 10},
    };
    for (const Bill& b : bills) {
        const QString t = QLatin1String(b.table);
        env.exec(
            head.arg(t), {b.code, b.date, b.unit, QStringLiteral("客户") + QLatin1String(b.unit), b.money, b.posted});
        // The unit price is derived from the bill's total, for example 25 / 2 = 12.5 for the
        // draft.
        env.exec(line.arg(t + QStringLiteral("_2")), {b.code, b.qty, b.money / b.qty, b.money});
    }
}

// Fetches all rows first so rowCount covers the whole result, then sorts the text values.
// Assertions therefore ignore the grid's row order, and compare strings: "12.5" sorts before "55",
// "B21" before "B_1".
QStringList column(DBGridEh* grid, const QString& field)
{
    LxDataSet* ds = grid->dataSet();
    ds->fetchAll();
    QStringList out;
    for (int row = 0; row < ds->rowCount(); ++row)
        out << ds->rawValue(row, ds->fieldIndex(field)).toString();
    out.sort();
    return out;
}

// Reads the footer cell of the column found by its visible title, as the grid formats it, such as
// "67.50".
QString footer(DBGridEh* grid, const QString& title)
{
    return grid->footerText(grid->columnByTitle(title));
}

// Scripts the next dialog: a print dialog is sent to a PDF at the given path and accepted, and any
// other dialog is rejected.
void printTo(ScriptedPrompt& prompt, const QString& pdf)
{
    prompt.dialog([pdf](QDialog* d) {
        auto* dlg = qobject_cast<QPrintDialog*>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->printer()->setOutputFormat(QPrinter::PdfFormat);
        dlg->printer()->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
}

} // namespace

class TestSalesSummaries : public QObject {
    Q_OBJECT
private slots:
    // Covers a March run, including its draft and last day, the chart, the switch to returns, and
    // the Excel, picture and print exports.
    void daySummaryWithChart()
    {
        TestEnv env;
        BillFixtures::installTemplates(env);
        insertSales(env);
        QTemporaryDir out;
        ScriptedPrompt prompt;
        TfrmDaySale w;
        w.resize(1200, 700);
        w.show();
        // The view button is neither shown nor usable on this window.
        QVERIFY(!w.btnView->isVisible() && !w.btnView->isEnabled());
        w.dDate1->setDate(QDate(2026, 3, 1));
        w.dDate2->setDate(QDate(2026, 3, 31));
        w.btnCount->click();
        // On failure the message shows the texts of whatever prompts appeared.
        QVERIFY2(prompt.shown.isEmpty(), qPrintable(prompt.texts().join('|')));

        // The draft counts; the last day of the period is in.
        QCOMPARE(column(w.DBGrid, "日期"), (QStringList{"2026-03-10", "2026-03-31"}));
        QCOMPARE(column(w.DBGrid, "总销售金额"), (QStringList{"12.5", "55"}));
        // 3 + 2 + 1 = 6 pieces and 30 + 25 + 12.5 = 67.50; the April bill is left out.
        QCOMPARE(footer(w.DBGrid, "总销售数量"), QStringLiteral("6"));
        QCOMPARE(footer(w.DBGrid, "总销售金额"), QStringLiteral("67.50"));

        // The chart: one bar per day, in date order, the day's amount.
        QVERIFY(!w.chart->isVisible());
        w.btnChart->click();
        QVERIFY(w.chart->isVisible());
        // Unlike the sorted grid column, the chart keeps date order, so 55 comes before 12.5.
        QCOMPARE(w.chart->labels(), (QStringList{"2026-03-10", "2026-03-31"}));
        QCOMPARE(w.chart->values(), (QList<double>{55, 12.5}));

        // Returns, negated; the chart follows the run.
        w.btnSXTH->setChecked(true);
        w.btnCount->click();
        // The single return of 1 piece at 10 shows as -1 and -10, and the chart is rebuilt by the
        // same click.
        QCOMPARE(column(w.DBGrid, "总销售数量"), QStringList{"-1"});
        QCOMPARE(w.chart->values(), QList<double>{-10});

        // The rows to a workbook.
        const QString xlsx = out.filePath(QStringLiteral("日报"));
        // The file prompt gets the path without extension, and the question after the export is
        // answered no; ".xlsx" is added to the name below.
        prompt.file(xlsx).no();
        w.btnExcel->click();
        QProcess csv;
        // Needs the external xlsx2csv tool on the path and waits for it for up to 30 seconds;
        // "2026-03-10,-1" is the return row's date followed by its quantity.
        csv.start(QStringLiteral("xlsx2csv"), {xlsx + QStringLiteral(".xlsx")});
        QVERIFY(csv.waitForFinished(30000));
        QVERIFY2(QString::fromUtf8(csv.readAllStandardOutput()).contains(QStringLiteral("2026-03-10,-1")),
            qPrintable(QString::fromUtf8(csv.readAllStandardError())));

        // The chart to a picture and to the printer.
        const QString png = out.filePath(QStringLiteral("chart"));
        // As with the workbook, ".png" is added to the chosen name.
        prompt.file(png);
        w.chart->btnChartPng->click();
        QImage picture(png + QStringLiteral(".png"));
        QVERIFY(!picture.isNull());
        QVERIFY(picture.width() > 100);
        const QString pdf = out.filePath(QStringLiteral("chart.pdf"));
        printTo(prompt, pdf);
        w.chart->btnChartPrint->click();
        QVERIFY(QFileInfo(pdf).size() > 0);

        // The report itself prints through the report window.
        prompt.dialog([](QDialog*) { return int(QDialog::Rejected); });
        w.btnPrint->click();
        QVERIFY2(prompt.problems.isEmpty(), qPrintable(prompt.problems.join('|')));
        QVERIFY2(prompt.dialogsRun.contains(QStringLiteral("frmReport")), qPrintable(prompt.dialogsRun.join('|')));
        QCOMPARE(prompt.texts().filter(QStringLiteral("失败")), QStringList());
    }

    // A run without rows leaves the chart empty: no bars and none of the
    // labels of the run before, on either axis.
    void emptyRunClearsChart()
    {
        TestEnv env;
        insertSales(env);
        ScriptedPrompt prompt;
        TfrmDaySale w;
        w.resize(1200, 700);
        w.show();
        w.dDate1->setDate(QDate(2026, 3, 1));
        w.dDate2->setDate(QDate(2026, 3, 31));
        w.btnCount->click();
        w.btnChart->click();
        // What the chart paints: the texts of its scene's visible items.
        auto painted = [&] {
            // Processing events and grabbing the view make the scene be laid out and painted
            // before its items are read.
            auto* view = w.chart->findChild<QGraphicsView*>(QStringLiteral("chartView"));
            QApplication::processEvents();
            view->grab();
            QStringList out;
            for (QGraphicsItem* item : view->scene()->items()) {
                QString text;
                if (auto* t = dynamic_cast<QGraphicsTextItem*>(item))
                    text = t->toPlainText();
                else if (auto* t = dynamic_cast<QGraphicsSimpleTextItem*>(item))
                    text = t->text();
                // Hidden items and items without text are skipped, so leftover axis labels count
                // only when they are shown.
                if (item->isVisible() && !text.isEmpty())
                    out << text;
            }
            return out;
        };
        QVERIFY(painted().contains(QStringLiteral("2026-03-10")));

        w.dDate1->setDate(QDate(2027, 3, 1));
        w.dDate2->setDate(QDate(2027, 3, 31));
        w.btnCount->click();
        // 2027 has no sales, so the run yields no bars.
        QVERIFY(w.chart->labels().isEmpty() && w.chart->values().isEmpty());
        const QStringList empty = painted();
        // Only the title remains, and it carries the new period.
        QCOMPARE(empty.size(), 1);
        QVERIFY2(empty.first().startsWith(QStringLiteral("日销售报表（2027-03-01 至 2027-03-31）")),
            qPrintable(empty.first()));

        // The next run with rows has its axes again.
        w.dDate1->setDate(QDate(2026, 4, 1));
        w.dDate2->setDate(QDate(2026, 4, 30));
        w.btnCount->click();
        QVERIFY(painted().contains(QStringLiteral("2026-04-01")));
        // The April run repaints its axes, and no March label is left over.
        QVERIFY(!painted().contains(QStringLiteral("2026-03-10")));
        QVERIFY2(prompt.shown.isEmpty(), qPrintable(prompt.texts().join('|')));
    }

    // A short history scrolls sideways, a long one keeps every bar in the
    // pane; a ranking shows its largest customers (returns are negative).
    void manyBars()
    {
        SummaryChart chart;
        chart.resize(600, 400);
        chart.show();
        QList<SummaryChart::Bar> days;
        // Labels run backwards in date while values rise: i = 0 is 2025-12-31 with 0, i = 364 is
        // 2025-01-01 with 364.
        for (int i = 0; i < 365; ++i)
            days << SummaryChart::Bar{QDate(2025, 1, 1).addDays(364 - i).toString("yyyy-MM-dd"), double(i)};
        chart.setBars(QStringLiteral("日销售报表"), QStringLiteral("总销售金额"), days, SummaryChart::Order::ByLabel);
        QCOMPARE(chart.values().size(), 365);
        // ByLabel sorts by the date text, so 2025-01-01 with 364 comes first.
        QCOMPARE(chart.values().first(), 364.0);
        QCOMPARE(chart.labels().first(), QStringLiteral("2025-01-01"));
        // With 365 bars the content is squeezed into the 600-pixel pane rather than scrolling.
        QVERIFY(chart.contentWidth() <= 600);
        chart.setBars(
            QStringLiteral("日销售报表"), QStringLiteral("总销售金额"), days.mid(0, 31), SummaryChart::Order::ByLabel);
        // With 31 bars each keeps at least kMinBarWidth, so the content may grow wider than the
        // pane.
        QVERIFY(chart.contentWidth() >= 31 * SummaryChart::kMinBarWidth);

        QList<SummaryChart::Bar> customers;
        for (int i = 1; i <= 40; ++i)
            customers << SummaryChart::Bar{QStringLiteral("客户%1").arg(i), -double(i)};
        chart.setBars(
            QStringLiteral("客户销售排行榜"), QStringLiteral("销售额"), customers, SummaryChart::Order::Ranking);
        // Ranking keeps only kMaxRankedBars bars and orders by size, not by sign: -40 ranks above
        // -11, so 客户40 comes first and 客户11 is the last kept.
        QCOMPARE(chart.values().size(), SummaryChart::kMaxRankedBars);
        QCOMPARE(chart.labels().first(), QStringLiteral("客户40"));
        QCOMPARE(chart.labels().last(), QStringLiteral("客户11"));
        QCOMPARE(chart.values().last(), -11.0);

        // Labels that would run into each other stand upright; short ones
        // lie flat (a flat axis leaves out every label that overlaps).
        const QList<SummaryChart::Bar> bills{{QStringLiteral("SX.20260310-00001"), 12},
            {QStringLiteral("SX.20260331-00001"), 6.5}, {QStringLiteral("ST.20260310-00001"), -4}};
        chart.setBars(QStringLiteral("毛利分析"), QStringLiteral("毛利"), bills, SummaryChart::Order::Ranking);
        // Bill codes are long enough to overlap when laid flat, whereas three dates fit side by
        // side.
        QVERIFY(chart.labelsUpright());
        chart.setBars(
            QStringLiteral("日销售报表"), QStringLiteral("总销售金额"), days.mid(0, 3), SummaryChart::Order::ByLabel);
        QVERIFY(!chart.labelsUpright());
    }

    // 毛利分析 charts each row's gross profit as the sales summaries chart
    // their amounts: periods in date order, the others from the largest
    // profit or loss down; the chart and the grid's key columns follow the
    // grouping chosen.
    void grossProfitChart_data()
    {
        QTest::addColumn<QString>("by");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<double>>("values");
        QTest::newRow("by day") << "按日" << QStringList{"2026-03-10", "2026-03-31"} << QList<double>{8, 6.5};
        QTest::newRow("by month") << "按月" << QStringList{"2026-03"} << QList<double>{14.5};
        QTest::newRow("by customer") << "按客户" << QStringList{"客户KH001", "客户KH002"} << QList<double>{8, 6.5};
        QTest::newRow("by bill") << "按单据"
                                 << QStringList{"SX.20260310-00001", "SX.20260331-00001", "ST.20260310-00001"}
                                 << QList<double>{12, 6.5, -4};
        QTest::newRow("by product") << "按商品" << QStringList{"商品"} << QList<double>{14.5};
    }
    void grossProfitChart()
    {
        QFETCH(QString, by);
        QFETCH(QStringList, labels);
        QFETCH(QList<double>, values);
        TestEnv env;
        insertSales(env);
        // The cost each posted line went out (or came back) at: 6 a piece.
        const QString ledger = QStringLiteral(
            "INSERT INTO StockLedger(Seq,PostTime,dDate,BillKind,BillCode,SH,SpCode,RowType,Qty,Cost,Amount,QtyAfter,"
            "ValueAfter) VALUES(?,'2026-04-01 09:00:00',?,?,?,1,'P01',0,?,6,?,0,0)");
        // Each posted line goes out at a cost of 6 a piece. Sale 30 - 18 = 12, return -10 + 6 =
        // -4, 12.5 - 6 = 6.5; the draft has no ledger row and adds nothing, so 2026-03-10 nets 8.
        env.exec(ledger, {1, "2026-03-10", "SXCH", "SX.20260310-00001", -3, -18});
        env.exec(ledger, {2, "2026-03-31", "SXCH", "SX.20260331-00001", -1, -6});
        env.exec(ledger, {3, "2026-04-01", "SXCH", "SX.20260401-00001", -9, -54});
        env.exec(ledger, {4, "2026-03-10", "SXTH", "ST.20260310-00001", 1, 6});
        ScriptedPrompt prompt;
        TfrmGrossProfit w;
        w.resize(1200, 700);
        w.show();
        w.dDate1->setDate(QDate(2026, 3, 1));
        w.dDate2->setDate(QDate(2026, 3, 31));
        // The chart stays hidden after a run until its button is clicked.
        w.btnCount->click();
        QVERIFY(!w.chart->isVisible());
        QCOMPARE(w.btnChart->text(), QStringLiteral("图表"));
        w.btnChart->click();
        QVERIFY(w.chart->isVisible());
        // By product all of March is one row: 8 + 6.5 = 14.5.
        QCOMPARE(w.chart->values(), QList<double>{14.5}); // by product, as the window opens

        w.cbbBy->setCurrentText(by);
        // Setting the text does not emit activated, so the signal a user's pick would send is
        // raised by hand.
        emit w.cbbBy->activated(w.cbbBy->currentIndex());
        QCOMPARE(w.chart->labels(), labels);
        QCOMPARE(w.chart->values(), values);
        QStringList titles;
        for (int c : w.DBGrid->visibleColumns())
            titles << w.DBGrid->columnTitle(c);
        const QStringList figures = {"数量", "销售金额", "销售成本", "毛利", "毛利率"};
        // Key columns depend on the grouping, and the five figure columns always follow them in
        // this order.
        QCOMPARE(titles, GrossProfitKeyColumns(w.by()) + figures);
        QVERIFY2(prompt.shown.isEmpty(), qPrintable(prompt.texts().join('|')));
        // The screenshot name is the data tag with its spaces turned into dashes, such as
        // "gross-profit-by-day".
        maybeGrab(&w,
            qPrintable(
                QStringLiteral("gross-profit-%1").arg(QLatin1String(QTest::currentDataTag())).replace(u' ', u'-')));

        // Hiding the chart from code also unchecks its button.
        w.setChartVisible(false);
        QVERIFY(!w.chart->isVisible() && !w.btnChart->isChecked());
    }

    void stockView()
    {
        TestEnv env;
        // 五金工具 starts with 五金 on purpose, so a prefix match would wrongly pull A2 into the 五金
        // class.
        for (const char* cls : {"五金", "五金工具", "布料"})
            env.exec(QStringLiteral("INSERT INTO ZlSpClass(ClsName) VALUES(?)"), {QString::fromUtf8(cls)});
        const QString ins = QStringLiteral(
            "INSERT INTO ZlSpInfo(SpCode,SpName,SpKg,SpClass,SpDw,SpCount,SpState) VALUES(?,?,?,?,'个',?,?)");
        // Stocks 0 + 5 - 2 + 3 give the footer's 6. A2 is disabled, B_1 is below zero, and "B_1"
        // and "100%" carry LIKE wildcard characters.
        env.exec(ins, {"A1", "螺丝", "M3", "五金", 0, "启用"});
        env.exec(ins, {"A2", "螺母", "M4", "五金工具", 5, "停用"});
        env.exec(ins, {"B_1", "100%纯棉", "L", "布料", -2, "启用"});
        env.exec(ins, {"B21", "1000纯棉", "L", "布料", 3, "启用"});
        ScriptedPrompt prompt;
        TfrmViewStock w;
        w.resize(1100, 600);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("查看商品库存"));
        QVERIFY(!w.btnView->isVisible());
        QCOMPARE(w.cbbField->currentText(), QStringLiteral("商品编码"));
        QCOMPARE(column(w.DBGrid, "SpCode"), (QStringList{"A1", "A2", "B21", "B_1"}));
        QCOMPARE(footer(w.DBGrid, "库存数量"), QStringLiteral("6"));
        QCOMPARE(w.DBGrid->columnTitle(w.DBGrid->dataSet()->fieldIndex("SpKg")), QStringLiteral("型格型号"));

        // A class is its own name, not every name starting with it.
        QTreeWidgetItem* root = w.tvSpClass->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("所有类别"));
        // Selecting the first child, 五金, yields only A1 and not A2 from 五金工具.
        w.tvSpClass->setCurrentItem(root->child(0));
        QCOMPARE(column(w.DBGrid, "SpCode"), QStringList{"A1"});
        w.tvSpClass->setCurrentItem(root);
        QCOMPARE(column(w.DBGrid, "SpCode").size(), 4);

        // Zero stock is zero, not below it; the next option replaces it.
        w.btnZero->click();
        QCOMPARE(column(w.DBGrid, "SpCode"), QStringList{"A1"});
        // The stop filter replaces the zero filter rather than narrowing it, giving only the
        // disabled A2.
        w.btnStop->click();
        QCOMPARE(column(w.DBGrid, "SpCode"), QStringList{"A2"});
        // Below the lower and above the upper limit; no limit, no row.
        env.exec(QStringLiteral("UPDATE ZlSpInfo SET SpLow=1 WHERE SpCode IN ('A1','B21')"));
        env.exec(QStringLiteral("UPDATE ZlSpInfo SET SpHi=4 WHERE SpCode IN ('A2','B21')"));
        w.btnLow->click();
        QCOMPARE(column(w.DBGrid, "SpCode"), QStringList{"A1"});
        w.btnHigh->click();
        QCOMPARE(column(w.DBGrid, "SpCode"), QStringList{"A2"});

        // Typed % and _ match themselves.
        w.edtKey->setText(QStringLiteral("B_"));
        w.btnSearch->click();
        QCOMPARE(column(w.DBGrid, "SpCode"), QStringList{"B_1"});
        w.cbbField->setCurrentText(QStringLiteral("商品名称"));
        // The blanks around the key do not prevent a match, and the % is taken literally, so it
        // matches only 100%纯棉.
        w.edtKey->setText(QStringLiteral(" 0% "));
        w.btnSearch->click();
        QCOMPARE(column(w.DBGrid, "SpCode"), QStringList{"B_1"});
        // With the box checked the full name 1000纯棉 finds B21 alone.
        w.cbxLike->setChecked(true);
        w.edtKey->setText(QStringLiteral("1000纯棉"));
        w.btnSearch->click();
        QCOMPARE(column(w.DBGrid, "SpCode"), QStringList{"B21"});
        QVERIFY2(prompt.shown.isEmpty(), qPrintable(prompt.texts().join('|')));
    }
};

QTEST_MAIN(TestSalesSummaries)
#include "test_sales_summaries.moc"
