/*
 * Builds the four sales summary windows from one class; each window differs only by the
 * SummaryMember constant it passes in. The constructor adds the shipments or returns radio pair at
 * the top of the left pane, period presets for the month and year kinds, the filters the member
 * allows, grid columns from SalesSummaryColumns, and a ReportChart. RefreshRecord reads the pane
 * into a ReportFilter and runs the summary query, totalling the quantity and amount columns and
 * fitting the columns, then refreshes the chart. The chart draws from the grid's data set through
 * fillChart. Printing and the chart title both take the period from the two date edits.
 */
#include "SalesSummaryWindows.h"

#include "charts/SummaryChart.h"
#include "reports/ReportChart.h"
#include "common/FixedComboBox.h"
#include "common/Prompt.h"
#include "reports/ReportQueries.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// clang-format off
const SummaryMember kDay = {SummaryKind::Day, "frmDaySale", "日销售报表", "日报表类型",
    "销售出货日报表", "销售退货日报表", true, "生成日销售报表错误：", btDayReport};
const SummaryMember kMonth = {SummaryKind::Month, "frmMonthSale", "月度销售报表", "月度报表类型",
    "销售出货月报表", "销售退货月报表", true, "生成月销售报表错误,请重试：", btMonthReport};
const SummaryMember kYear = {SummaryKind::Year, "frmYearSale", "年终销售报表", "年终报表类型",
    "销售出货年终报表", "销售退货年终报表", true, "生成年终销售报表错误：", btYearReport};
// kCustomer is the only member with allFilters false, so its window gets the unit filter and the
// two choice filters only; its errorText is empty.
const SummaryMember kCustomer = {SummaryKind::Customer, "frmCustomSale", "客户销售排行榜", "客户销售排行榜类型",
    "客户销售出货排行榜", "客户销售退货排行榜", false, "", btCustomReport};
// clang-format on

QString u8(const char* s)
{
    // The members' texts are narrow literals holding Chinese text, so they are decoded explicitly
    // as UTF-8.
    return QString::fromUtf8(s);
}

} // namespace

TfrmSalesSummary::TfrmSalesSummary(const SummaryMember& member, QWidget* parent)
    : TfrmBaseQueryLeftManager(parent), m_member(member)
{
    // The object name also selects the saved grid layout that the base's FormShow reads and
    // FormClose writes.
    setObjectName(QLatin1String(member.objectName));
    setWindowTitle(u8(member.caption));
    // Nothing stands behind a summary row to open.
    btnView->hide();
    // The button is disabled as well as hidden because the base opens a record on a double-click
    // only when this button is enabled and visible to the window.
    btnView->setEnabled(false);

    rgType = new QGroupBox(u8(member.groupCaption), tsLeft);
    rgType->setObjectName(QStringLiteral("rgType"));
    auto* types = new QVBoxLayout(rgType);
    btnSXCH = new QRadioButton(u8(member.shipmentsText), rgType);
    btnSXCH->setObjectName(QStringLiteral("btnSXCH"));
    // Shipments are the default, so the first run after opening totals shipments.
    btnSXCH->setChecked(true);
    btnSXTH = new QRadioButton(u8(member.returnsText), rgType);
    btnSXTH->setObjectName(QStringLiteral("btnSXTH"));
    types->addWidget(btnSXCH);
    types->addWidget(btnSXTH);
    auto* pane = static_cast<QVBoxLayout*>(tsLeft->layout());
    // Inserting the group at 0 and the spacing at 1 moves the base's date grid to index 2, which
    // is why addPresets inserts its row at 3, directly under the dates.
    pane->insertWidget(0, rgType);
    pane->insertSpacing(1, 6);

    // Only the month and year kinds get presets, so at most one of cbbMonth and cbbYear is ever
    // set.
    if (member.kind == SummaryKind::Month)
        addPresets(cbbMonth, "cbbMonth", MonthPresetItems());
    else if (member.kind == SummaryKind::Year)
        addPresets(cbbYear, "cbbYear", YearPresetItems());

    if (member.allFilters) {
        addUnitFilter();
        addManFilter();
        addProductFilter(
            FilterRole::SpCode, QStringLiteral("btnSpCode"), QStringLiteral("商品编码"), QStringLiteral("cbbSpCode"));
        addProductFilter(
            FilterRole::SpName, QStringLiteral("btnSpName"), QStringLiteral("商品名称"), QStringLiteral("cbbSpName"));
        addProductFilter(
            FilterRole::SpKg, QStringLiteral("btnSpKg"), QStringLiteral("规格型号"), QStringLiteral("cbbSpKg"));
    } else {
        addUnitFilter();
    }
    // The settlement and posting choices are added after the other filters, so they sit last in
    // the pane for every kind.
    addChoiceFilter(FilterRole::Over, QStringLiteral("btnOver"), QStringLiteral("账款状态"), QStringLiteral("cbbOver"),
        {QStringLiteral("未结清"), QStringLiteral("已结清")});
    addChoiceFilter(FilterRole::Posted, QStringLiteral("btnSh"), QStringLiteral("审核状态"), QStringLiteral("cbbSh"),
        {QStringLiteral("未审核"), QStringLiteral("已审核")});

    // Key columns come first as text, then quantity and amount. Each title is the same string as
    // its field name, which the caption match in RunReport and the sumCaptions built in
    // RefreshRecord depend on.
    const SummaryColumns cols = SalesSummaryColumns(member.kind);
    for (const QString& key : cols.keys)
        DBGrid->addColumn(key, key, ColumnFormat::Text);
    DBGrid->addColumn(cols.quantity, cols.quantity, ColumnFormat::Count);
    DBGrid->addColumn(cols.amount, cols.amount, ColumnFormat::Money);

    // The base constructor has already set a month period; the year kind replaces it with the
    // whole current year.
    if (member.kind == SummaryKind::Year) {
        const DatePeriod year = YearOf(QDate::currentDate());
        dDate1->setDate(year.from);
        dDate2->setDate(year.to);
    } else {
        SetMonthPeriod();
    }

    // The chart calls back into fillChart when it needs bars. btnChart and chart are the chart's
    // own widgets, not new ones.
    m_chart = new ReportChart(*this, BaseLeft, [this] { fillChart(); });
    btnChart = m_chart->button();
    chart = m_chart->chart();
}

TfrmSalesSummary::~TfrmSalesSummary() = default;

// combo is a reference to the member pointer, so the new box is stored straight into cbbMonth or
// cbbYear. The first item is selected without being applied, because activated fires only on a
// user's choice.
void TfrmSalesSummary::addPresets(QComboBox*& combo, const char* name, const QStringList& items)
{
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("期间 "), tsLeft);
    combo = new TFixedComboBox(tsLeft);
    combo->setObjectName(QLatin1String(name));
    combo->addItems(items);
    combo->setCurrentIndex(0);
    label->setBuddy(combo);
    row->addWidget(label);
    row->addWidget(combo, 1);
    // Below the two dates it sets.
    static_cast<QVBoxLayout*>(tsLeft->layout())->insertLayout(3, row);
    connect(combo, &QComboBox::activated, this, [this, combo](int) { applyPreset(combo->currentText()); });
}

void TfrmSalesSummary::applyPreset(const QString& item)
{
    const QDate today = QDate::currentDate();
    // MonthPreset also gets the current end date. An item the preset functions do not recognise
    // yields no period, and the dates stay as they are.
    const std::optional<DatePeriod> p
        = m_member.kind == SummaryKind::Year ? YearPreset(item, today) : MonthPreset(item, today, dDate2->date());
    if (!p)
        return;
    dDate1->setDate(p->from);
    dDate2->setDate(p->to);
}

void TfrmSalesSummary::RefreshRecord()
{
    const bool returns = btnSXTH->isChecked();
    const ReportQuery q = SalesSummaryQuery(m_member.kind, returns, readFilter());
    const SummaryColumns cols = SalesSummaryColumns(m_member.kind);
    QString error;
    RunOptions options;
    // sumCaptions is a comma-separated title list, here the quantity title, a comma, then the
    // amount title. fitColumns makes RunReport measure widths and totals in one database pass
    // instead of summing in the grid.
    options.sumCaptions = cols.quantity + QLatin1Char(',') + cols.amount;
    options.fitColumns = true;
    // The member's prefix goes before the database's text. The chart refreshes whether the run
    // succeeded or failed.
    if (!RunReport(q, options, &error))
        ShowError(u8(m_member.errorText) + error);
    m_chart->refresh();
}

void TfrmSalesSummary::PrintRecord()
{
    // The period text becomes the report subtitle. PrintReportKind itself warns and stops when the
    // grid is empty.
    PrintReportKind(m_member.reportKind, PeriodText(dDate1->date(), dDate2->date()));
}

void TfrmSalesSummary::setChartVisible(bool on)
{
    m_chart->setVisible(on);
}

void TfrmSalesSummary::fillChart()
{
    const SummaryColumns cols = SalesSummaryColumns(m_member.kind);
    // The title is the window caption followed by the period in full-width parentheses. Customers
    // use the Ranking order, and the time kinds use ByLabel.
    const QString title
        = windowTitle() + QStringLiteral("（") + PeriodText(dDate1->date(), dDate2->date()) + QStringLiteral("）");
    // Customers by name (the code where a bill has none).
    chart->setBars(title, cols.amount, RowBars(*DBGrid->dataSet(), {cols.keys.last(), cols.keys.first()}, cols.amount),
        m_member.kind == SummaryKind::Customer ? SummaryChart::Order::Ranking : SummaryChart::Order::ByLabel);
}

// m_member is a reference, so each window relies on these namespace-scope constants outliving it.
TfrmDaySale::TfrmDaySale(QWidget* parent) : TfrmSalesSummary(kDay, parent) { }

TfrmMonthSale::TfrmMonthSale(QWidget* parent) : TfrmSalesSummary(kMonth, parent) { }

TfrmYearSale::TfrmYearSale(QWidget* parent) : TfrmSalesSummary(kYear, parent) { }

TfrmCustomSale::TfrmCustomSale(QWidget* parent) : TfrmSalesSummary(kCustomer, parent) { }
