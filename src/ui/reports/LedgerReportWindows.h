#pragma once
#include "reports/LedgerReports.h"
#include "reports/TfrmBaseQueryManager.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QToolButton;
class ReportChart;
class SummaryChart;

// 毛利分析: gross profit of the posted sales over the period, by bill,
// product, customer, day or month (cbbBy); 查看 opens the bill of the
// current row when the report is by bill. The 图表 button shows each
// row's gross profit as a bar beside the grid.
class TfrmGrossProfit : public TfrmBaseQueryLeftManager {
    Q_OBJECT
public:
    explicit TfrmGrossProfit(QWidget* parent = nullptr);
    QComboBox* cbbBy = nullptr;
    QToolButton* btnChart = nullptr;
    SummaryChart* chart = nullptr;
    GrossProfitBy by() const;
    void RefreshRecord() override;
    void ViewRecord() override;
    void PrintRecord() override;
    // Shows or hides the chart (the 图表 button does the same).
    void setChartVisible(bool on);
    // Draws the rows of the last run into the chart.
    void fillChart();

private:
    ReportChart* m_chart = nullptr;
    int m_shownBy = -1; // the grouping the grid's columns are of
};

// 库存金额: each product's (or class's) quantity, average cost and value,
// today or at the end of a chosen past day.
class TfrmStockValue : public TfrmBaseQueryLeftManager {
    Q_OBJECT
public:
    explicit TfrmStockValue(QWidget* parent = nullptr);
    QCheckBox* btnPast = nullptr; // 历史日期: value at dDate2 instead of now
    QCheckBox* btnByClass = nullptr; // 按类别汇总
    void RefreshRecord() override;
    void PrintRecord() override;
};

// 商品库存台账: one product's ledger over the period.
class TfrmStockCard : public TfrmBaseQueryLeftManager {
    Q_OBJECT
public:
    explicit TfrmStockCard(QWidget* parent = nullptr);
    void RefreshRecord() override;
    void PrintRecord() override;
};
