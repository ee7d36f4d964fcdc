/*
 * Builds three report windows on the base query manager. The first is gross profit by a chosen
 * grouping, with a bar chart. The second is stock value, either today or at a past day, and the
 * third is one product's stock ledger over a period. Each RefreshRecord builds a ReportQuery from
 * its controls and hands it to the shared run helper, which fits columns, adds sum captions and
 * shows any failure. The gross-profit window also remembers which grouping its grid columns belong
 * to, so a new grouping clears them, and when grouped by bill it can open the bill of a row.
 */
#include "LedgerReportWindows.h"

#include "bills/BillListWindows.h"
#include "bills/TfrmBaseBillInput.h"
#include "common/LxError.h"
#include "common/Prompt.h"
#include "reports/ReportChart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// RunReport signals failure by returning false with a message in error, which is shown after the
// caller's prefix.
void run(TfrmBaseQueryManager& w, const ReportQuery& q, const QString& sums, const QString& failed)
{
    QString error;
    TfrmBaseQueryManager::RunOptions options;
    options.sumCaptions = sums;
    options.fitColumns = true;
    if (!w.RunReport(q, options, &error))
        ShowError(failed + error);
}

} // namespace

TfrmGrossProfit::TfrmGrossProfit(QWidget* parent) : TfrmBaseQueryLeftManager(parent)
{
    setObjectName(QStringLiteral("frmGrossProfit"));
    setWindowTitle(QStringLiteral("毛利分析"));
    auto* label = new QLabel(QStringLiteral("统计方式"), tsLeft);
    cbbBy = new QComboBox(tsLeft);
    cbbBy->setObjectName(QStringLiteral("cbbBy"));
    // by() casts the combo index straight to GrossProfitBy, so the item order must follow the
    // enum's; the report starts out by product.
    cbbBy->addItems(GrossProfitByItems());
    cbbBy->setCurrentIndex(int(GrossProfitBy::Product));
    label->setBuddy(cbbBy);
    cbbBy->setAccessibleName(label->text());
    // The label and combo go above whatever the left pane already holds, followed by a 6-pixel
    // gap.
    auto* pane = static_cast<QVBoxLayout*>(tsLeft->layout());
    pane->insertWidget(0, label);
    pane->insertWidget(1, cbbBy);
    pane->insertSpacing(2, 6);
    addUnitFilter();
    addProductFilter(
        FilterRole::SpCode, QStringLiteral("btnSpCode"), QStringLiteral("商品编码"), QStringLiteral("cbbSpCode"));
    // activated fires only on the operator's choice, so setting the index in code does not rerun
    // the report.
    connect(cbbBy, &QComboBox::activated, this, [this] { RefreshRecord(); });
    SetMonthPeriod();
    // The chart takes fillChart as its callback and hands out its button and chart widget.
    m_chart = new ReportChart(*this, BaseLeft, [this] { fillChart(); });
    btnChart = m_chart->button();
    chart = m_chart->chart();
}

GrossProfitBy TfrmGrossProfit::by() const
{
    // An index of -1, as when there is no current item, is clamped to 0 before the cast.
    return GrossProfitBy(std::max(0, cbbBy->currentIndex()));
}

void TfrmGrossProfit::RefreshRecord()
{
    btnView->setEnabled(by() == GrossProfitBy::Bill);
    // Another grouping has other key columns: the grid takes the run's own,
    // and the width they need beside the chart.
    const bool regrouped = int(by()) != m_shownBy;
    if (regrouped)
        DBGrid->clearColumns();
    m_shownBy = int(by());
    run(*this, GrossProfitQuery(by(), readFilter()), kGrossProfitSums, QStringLiteral("生成毛利分析报表错误："));
    if (regrouped)
        m_chart->fitGrid();
    m_chart->refresh();
}

void TfrmGrossProfit::setChartVisible(bool on)
{
    m_chart->setVisible(on);
}

void TfrmGrossProfit::fillChart()
{
    // Each row by its name (the code where it has none); periods in date
    // order, the others from the largest profit (or loss) down.
    QStringList labels;
    QString counted;
    switch (by()) {
    case GrossProfitBy::Bill:
        labels = {QStringLiteral("单据编号")};
        counted = QStringLiteral("张");
        break;
    case GrossProfitBy::Product:
        labels = {QStringLiteral("商品名称"), QStringLiteral("商品编码")};
        counted = QStringLiteral("种");
        break;
    case GrossProfitBy::Customer:
        labels = {QStringLiteral("客户名称"), QStringLiteral("客户简码")};
        counted = QStringLiteral("家");
        break;
    case GrossProfitBy::Day:
    case GrossProfitBy::Month:
        labels = GrossProfitKeyColumns(by());
        break;
    }
    const QString title = windowTitle() + QStringLiteral("（") + cbbBy->currentText() + QStringLiteral("，")
        + PeriodText(dDate1->date(), dDate2->date()) + QStringLiteral("）");
    // Groupings with a counting word (bills, products, customers) are ranked. Day and month set no
    // counting word, so they keep label order.
    chart->setBars(title, QStringLiteral("毛利"), RowBars(*DBGrid->dataSet(), labels, QStringLiteral("毛利")),
        counted.isEmpty() ? SummaryChart::Order::ByLabel : SummaryChart::Order::Ranking, counted);
}

void TfrmGrossProfit::ViewRecord()
{
    // Only a bill row can be opened, so any other grouping, or having no current row, gets a
    // warning.
    if (by() != GrossProfitBy::Bill || DBGrid->currentRow() < 0) {
        ShowWarning(QStringLiteral("请先按单据统计，并选中要查看的单据。"));
        return;
    }
    const QString code = DBGrid->value(QStringLiteral("单据编号")).toString().trimmed();
    // The bill kind comes from the row's type text. An empty bill number, or a type text that
    // matches no kind, returns without a message.
    const BillKind* kind = BillKindByBusinessText(DBGrid->value(QStringLiteral("单据类型")).toString());
    if (code.isEmpty() || !kind)
        return;
    try {
        // The entry window is owned here and deleted when the block ends. An EAbort is swallowed
        // without a message, while other LxErrors are shown.
        std::unique_ptr<TfrmBaseBillInput> w = TfrmBillList::MakeEntryWindow(kind->type, this);
        w->ViewRecord(code);
    } catch (const EAbort&) {
    } catch (const LxError& e) {
        ShowError(QStringLiteral("打开窗体失败。") + e.message());
    }
}

void TfrmGrossProfit::PrintRecord()
{
    PrintReportKind(btGrossProfit, PeriodText(dDate1->date(), dDate2->date()));
}

TfrmStockValue::TfrmStockValue(QWidget* parent) : TfrmBaseQueryLeftManager(parent)
{
    setObjectName(QStringLiteral("frmStockValue"));
    setWindowTitle(QStringLiteral("库存金额"));
    // Here a row is a product or a class, not a bill, so 查看 is hidden and disabled.
    btnView->hide();
    btnView->setEnabled(false);
    // One day, not a period: the end date is the day asked about.
    Label1->hide();
    dDate1->hide();
    Label2->setText(QStringLiteral("截止日期 "));
    dDate2->setAccessibleName(QStringLiteral("截止日期"));
    dDate2->setDate(QDate::currentDate());
    btnPast = new QCheckBox(QStringLiteral("按截止日期统计（否则为当前库存）"), tsLeft);
    btnPast->setObjectName(QStringLiteral("btnPast"));
    btnByClass = new QCheckBox(QStringLiteral("按商品类别汇总"), tsLeft);
    btnByClass->setObjectName(QStringLiteral("btnByClass"));
    addPaneWidget(btnPast);
    addPaneWidget(btnByClass);
    connect(btnByClass, &QCheckBox::toggled, this, [this] { RefreshRecord(); });
}

void TfrmStockValue::RefreshRecord()
{
    // With btnPast unchecked, a null QDate is passed, which is the current-stock case; with it
    // checked, the end date is the day asked about. PrintRecord picks its date the same way.
    run(*this, StockValueQuery(btnPast->isChecked() ? dDate2->date() : QDate(), btnByClass->isChecked()),
        kStockValueSums, QStringLiteral("生成库存金额报表错误："));
}

void TfrmStockValue::PrintRecord()
{
    PrintReportKind(btStockValue, StockValueDayText(btnPast->isChecked() ? dDate2->date() : QDate()));
}

TfrmStockCard::TfrmStockCard(QWidget* parent) : TfrmBaseQueryLeftManager(parent)
{
    setObjectName(QStringLiteral("frmStockCard"));
    setWindowTitle(QStringLiteral("商品库存台账"));
    btnView->hide();
    btnView->setEnabled(false);
    TQueryFilter* product = addProductFilter(
        FilterRole::SpCode, QStringLiteral("btnSpCode"), QStringLiteral("商品编码"), QStringLiteral("cbbSpCode"));
    // The product filter starts checked because the ledger is of one product.
    product->check->setChecked(true);
    SetMonthPeriod();
}

void TfrmStockCard::RefreshRecord()
{
    const QString sp = readFilter().spCode;
    run(*this, StockCardQuery(sp, dDate1->date(), dDate2->date()), kStockCardSums,
        QStringLiteral("生成商品库存台账错误："));
}

void TfrmStockCard::PrintRecord()
{
    PrintReportKind(btStockCard, PeriodText(dDate1->date(), dDate2->date()));
}
