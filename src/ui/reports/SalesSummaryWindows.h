#pragma once
#include "reports/SalesSummaries.h"
#include "reports/TfrmBaseQueryManager.h"

class QComboBox;
class QGroupBox;
class QRadioButton;
class QToolButton;
class ReportChart;
class SummaryChart;

// What sets one sales summary window apart from the others.
struct SummaryMember {
    SummaryKind kind;
    const char* objectName; // also names the window's grid layout file
    const char* caption;
    const char* groupCaption; // the radio group choosing shipments or returns
    const char* shipmentsText;
    const char* returnsText;
    bool allFilters; // otherwise only 往来单位, 账款状态 and 审核状态
    const char* errorText; // before the database's text when the report fails
    ReportKindId reportKind;
};

// The sales summaries: shipments or returns (negated) totalled per day,
// month, year or customer over the period and filters of the pane, with a
// bar chart of the amounts beside the grid, switched by the 图表 button.
class TfrmSalesSummary : public TfrmBaseQueryLeftManager {
    Q_OBJECT
public:
    TfrmSalesSummary(const SummaryMember& member, QWidget* parent = nullptr);
    ~TfrmSalesSummary() override;

    QGroupBox* rgType = nullptr;
    QRadioButton* btnSXCH = nullptr;
    QRadioButton* btnSXTH = nullptr;
    QComboBox* cbbMonth = nullptr; // month report: period presets
    QComboBox* cbbYear = nullptr; // year report: period presets
    QToolButton* btnChart = nullptr;
    SummaryChart* chart = nullptr;

    const SummaryMember& member() const { return m_member; }

    void RefreshRecord() override;
    void PrintRecord() override;
    // Shows or hides the chart (the 图表 button does the same).
    void setChartVisible(bool on);
    // Draws the rows of the last run into the chart.
    void fillChart();

private:
    void addPresets(QComboBox*& combo, const char* name, const QStringList& items);
    void applyPreset(const QString& item);

    const SummaryMember& m_member;
    ReportChart* m_chart = nullptr;
};

class TfrmDaySale : public TfrmSalesSummary {
    Q_OBJECT
public:
    explicit TfrmDaySale(QWidget* parent = nullptr);
};

class TfrmMonthSale : public TfrmSalesSummary {
    Q_OBJECT
public:
    explicit TfrmMonthSale(QWidget* parent = nullptr);
};

class TfrmYearSale : public TfrmSalesSummary {
    Q_OBJECT
public:
    explicit TfrmYearSale(QWidget* parent = nullptr);
};

class TfrmCustomSale : public TfrmSalesSummary {
    Q_OBJECT
public:
    explicit TfrmCustomSale(QWidget* parent = nullptr);
};
