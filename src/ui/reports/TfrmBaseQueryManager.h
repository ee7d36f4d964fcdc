#pragma once
#include "forms/TfrmBase.h"

#include "bills/BillKinds.h"
#include "common/DBGridEh.h"
#include "db/RowSnapshot.h"
#include "money/Money.h"
#include "reports/ReportData.h"
#include "reports/ReportQueries.h"

#include <QComboBox>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

// Base of the read-only report windows: the tool bar 查看, 刷新, 导出, 打印,
// 退出 and the grid DBGrid with its footer. Nothing here writes data.
//
// A report composes its statement in the core (a ReportQuery: fixed text and
// bound values) and hands it to RunReport, which reads it into the grid,
// fills the footer and, when asked, fits the columns:
//
//   void TfrmMyReport::RefreshRecord() {
//       const ReportQuery q = SomeReportQuery(readFilter());
//       QString error;
//       if (!RunReport(q, {"数量,金额", /*fitColumns=*/false}, &error))
//           ShowError("生成…出错：" + error);
//   }
//
// The grid's columns (titles and formats) are declared on DBGrid as in any
// list (DBGrid->addColumn(field, title, ColumnFormat::Money)); a report that
// shows the statement's own column names declares them with the name as
// title.
class TfrmBaseQueryManager : public TfrmBaseManager {
    Q_OBJECT
public:
    explicit TfrmBaseQueryManager(QWidget* parent = nullptr);
    ~TfrmBaseQueryManager() override;

    QFrame* ttBar = nullptr;
    QToolButton* btnView = nullptr;
    QToolButton* btnRefresh = nullptr;
    QToolButton* btnExcel = nullptr;
    QToolButton* btnPrint = nullptr;
    QToolButton* btnClose = nullptr;
    QFrame* Panel1 = nullptr;
    DBGridEh* DBGrid = nullptr;

    virtual void ViewRecord() { }
    virtual void RefreshRecord() { }
    virtual void PrintRecord() { }

    // The tool buttons: the three empty-report warnings ("没有数据可查看。",
    // "没有数据可导出。", "没有数据可打印。", caption "系统警告") before the
    // operation.
    void btnViewClick();
    void btnRefreshClick();
    void btnExcelClick();
    void btnPrintClick();

    struct RunOptions {
        QString sumCaptions; // titles of the columns summed in the footer, comma separated
        bool fitColumns = false; // widths fitted to every row's text
    };
    // Runs `query` once behind the wait window "下载数据" and keeps its rows
    // (a RowSnapshot): the grid shows them, the footer sums them, a title
    // click sorts them, and printing and the export read them, until the
    // next run. Footer sums are exact (ten-thousandths). Without fitting, the
    // database sums the kept rows; with fitting, one pass over them gives
    // both the sums and the widths, behind a progress window the operator
    // may cancel: the grid then still shows every row, and the footer says
    // the totals are incomplete instead of showing part sums.
    // False with the database's text in `error` when the statement fails;
    // the grid is then left empty.
    bool RunReport(const ReportQuery& query, const RunOptions& options, QString* error = nullptr);
    // The last run's footer covers every row (false after a cancelled pass).
    bool footerComplete() const { return m_footerComplete; }
    // The rows of the last run.
    const RowSnapshot& snapshot() const { return m_snapshot; }

    // Whether the grid has rows; the empty warnings check this.
    bool HaveData() const;
    // Every row of the grid's query (in the grid's order) with the current
    // row set, for printing. Field names are the grid's column titles.
    ReportDataSet GridData() const;
    // Prints the report through its kind's template: the rows are published
    // under the kind's data-set name with the current row, and the report
    // window gets the window caption as title and `period` as period line.
    void PrintReportKind(ReportKindId kind, const QString& period);

protected:
    void showEvent(QShowEvent* event) override;
    void FormClose() override;
    // First showing: the report's opening step (RefreshRecord), then the
    // saved grid layout. An error there is shown as "初始化失败。" + text.
    virtual void FormShow();

    QSplitter* BaseLeft = nullptr; // grid and, in the pane variant, the pane
    QVBoxLayout* m_body = nullptr;

private:
    // False when the pass was stopped (footer marked incomplete) or failed
    // (the database's text in `failure`).
    bool fitAndSum(const QStringList& sumFields, QString* failure);

    // Widths from the rows held (the first page), for reports that do not
    // read every row.
    void fitFirstRows();
    // Widths from the first `rows` rows of the grid.
    void fitRows(int rows);
    // The footer: "合计" and the totals of the summed columns, or the
    // incomplete note and no totals.
    void showTotals(const QList<int>& columns, const QList<Money>& totals, bool complete);

    RowSnapshot m_snapshot; // the rows of the last run
    bool m_shown = false;
    bool m_sized = false; // the columns got their first widths
    bool m_footerComplete = true;
    QString m_sumCaptions; // the footer's sums of the last run, which printing totals too
};

// What a filter of the left pane narrows: it decides where readFilter puts
// the combo's text.
enum class FilterRole { None, Unit, Man, SpCode, SpName, SpKg, Fee, Over, Posted };

// The combo of a pane filter. With a picker, dropping it down runs the pick
// dialog instead of a list; with a filler, the list is refilled first.
class TFilterCombo : public QComboBox {
    Q_OBJECT
public:
    explicit TFilterCombo(QWidget* parent = nullptr);

    std::function<void()> picker;
    std::function<QStringList()> filler;
    // Typed text accepted (otherwise only the picker or the list set it).
    void setTyping(bool on);

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// One filter of the pane: a check box enabling its combo.
struct TQueryFilter {
    FilterRole role = FilterRole::None;
    QCheckBox* check = nullptr;
    TFilterCombo* combo = nullptr;
    // The trimmed combo text while checked; empty otherwise.
    QString value() const;
};

// The report with the left pane "查询信息": the period (dDate1, dDate2),
// the filters a report adds, the state radio group and "生成报表" (btnCount,
// which runs RefreshRecord, as does a click on a state radio button).
class TfrmBaseQueryLeftManager : public TfrmBaseQueryManager {
    Q_OBJECT
public:
    explicit TfrmBaseQueryLeftManager(QWidget* parent = nullptr);

    QFrame* Bevel1 = nullptr;
    QTabWidget* pgLeft = nullptr;
    QWidget* tsLeft = nullptr;
    QSplitter* Splitter1 = nullptr;
    QLabel* Label1 = nullptr; // "开始日期 "
    QLabel* Label2 = nullptr; // "结束日期 "
    QDateEdit* dDate1 = nullptr;
    QDateEdit* dDate2 = nullptr;
    QPushButton* btnCount = nullptr;
    QGroupBox* RadioGroup1 = nullptr; // "状态选项", after addStateGroup
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;

    // The period: the month of `day`, first to last day.
    void SetMonthPeriod(const QDate& day = QDate::currentDate());

    // Filters, in the order added (they show in that order above the
    // button). Each returns the filter, whose widgets the window may name
    // or adjust further.
    // Trading unit: the picker writes "code)name".
    TQueryFilter* addUnitFilter(bool typing = true);
    // Employee: the picker writes the employee's name.
    TQueryFilter* addManFilter(bool typing = true);
    // Product (pick list "JH"): the picker writes the product's code, name
    // or model as `role` says (SpCode, SpName, SpKg).
    TQueryFilter* addProductFilter(
        FilterRole role, const QString& checkName, const QString& caption, const QString& comboName);
    // Fee item: a plain list refilled with every fee item on drop-down.
    TQueryFilter* addFeeFilter();
    // A fixed-choice combo, no typing. For FilterRole::Over the items read
    // "未结清" (open) and "已结清" (settled); for FilterRole::Posted "未审核"
    // and "已审核".
    TQueryFilter* addChoiceFilter(FilterRole role, const QString& checkName, const QString& caption,
        const QString& comboName, const QStringList& items);
    // The radio group "状态选项": 统计已审核单据 (checked), 统计未审核单据,
    // 统计全部单据.
    QGroupBox* addStateGroup();
    // Any widget of a report's own below the filters.
    void addPaneWidget(QWidget* w);

    TQueryFilter* filter(FilterRole role) const;
    // The pane as a filter: the period, each checked filter's text (the unit
    // code is the text before ")"), and the posted state of the radio group
    // or of the 审核状态 combo; without either, bills of every state.
    ReportFilter readFilter() const;

private:
    TQueryFilter* addFilter(
        FilterRole role, const QString& checkName, const QString& caption, const QString& comboName, bool typing);

    QVBoxLayout* m_filters = nullptr;
    std::vector<std::unique_ptr<TQueryFilter>> m_filterList;
};

// The report without a pane (the stock view).
class TfrmBaseQueryNotLeftManager : public TfrmBaseQueryManager {
    Q_OBJECT
public:
    using TfrmBaseQueryManager::TfrmBaseQueryManager;
};
