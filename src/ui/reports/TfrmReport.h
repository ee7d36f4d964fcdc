#pragma once
#include "reports/ReportData.h"
#include "reports/ReportKinds.h"

#include <QDialog>
#include <memory>

class QPushButton;
class QRadioButton;
class QTreeWidget;
class ReportEngine;

// "报表输出": every bill and report prints through this window. The caller
// creates it for one print, calls ShowReport and frees it afterwards.
class TfrmReport : public QDialog {
    Q_OBJECT
public:
    explicit TfrmReport(QWidget* parent = nullptr);
    ~TfrmReport() override;

    // Lists and reports: a stored bill by its number, or for the other kinds
    // the data the report window published under the kind's data-set name.
    void ShowReport(PrintKind BillType, const QString& sBillCode);
    // Bill entry windows: their own header (current row) and lines.
    void ShowReport(PrintKind BillType, const ReportDataSet& ado1, const ReportDataSet& ado2);
    // Any data set as a table with a title and a period line, through the
    // generic list template.
    void ShowListReport(const QString& title, const QString& period, const ReportDataSet& data);
    // Any template of `templatePath` (relative to the program) over `data`
    // as both 主表 and 从表: product labels and the like.
    void ShowTemplate(const QString& templatePath, const ReportDataSet& data);
    // Title and period line a report kind's template may show as
    // [ReportTitle] and [ReportPeriod]; set before ShowReport. Without it the
    // title is the template's name and the period is empty.
    void SetReportTitle(const QString& title, const QString& period);

    // 确定: loads the template and previews, prints or opens the designer.
    void btnYesClick();

    QString templatePath() const { return m_templatePath; }
    // The engine of the last 确定, for callers that inspect what was printed.
    ReportEngine* engine() const { return m_engine.get(); }

    static QString supportUrl();

private:
    void buildUi();
    bool showWindow();
    // Whether the operator may change the shared templates.
    static bool mayDesign();
    std::unique_ptr<ReportEngine> makeEngine(bool prepare);

    QString m_templatePath;
    ReportDataSet m_master;
    ReportDataSet m_detail;
    QString m_title;
    QString m_period;
    bool m_listVariables = false; // ReportTitle and ReportPeriod are set
    std::unique_ptr<ReportEngine> m_engine;

    QTreeWidget* ltvReport = nullptr;
    QRadioButton* btnPrv = nullptr;
    QRadioButton* btnPrint = nullptr;
    QRadioButton* btnDesign = nullptr;
    QPushButton* btnYes = nullptr;
    QPushButton* btnExit = nullptr;
};
