#pragma once
#include "charts/SummaryChart.h"

#include <QObject>
#include <functional>

class LxDataSet;
class QSplitter;
class QToolButton;
class TfrmBaseQueryManager;

// The 图表 button on a report window's tool bar and the bar chart beside its
// grid, hidden until the operator asks. The window says how its rows become
// bars (`fill`); the chart follows each run while it is shown.
class ReportChart : public QObject {
    Q_OBJECT
public:
    // `split` is the window's splitter holding the grid (its BaseLeft).
    ReportChart(TfrmBaseQueryManager& window, QSplitter* split, std::function<void()> fill);

    QToolButton* button() const { return m_button; }
    SummaryChart* chart() const { return m_chart; }
    // Shows or hides the chart (the button does the same).
    void setVisible(bool on);
    // After a run: redraws the chart when it is shown.
    void refresh();
    // Gives the grid the width its columns need (at most half) and the
    // chart the rest, as showing the chart does; for a run with other columns.
    void fitGrid();

private:
    TfrmBaseQueryManager& m_window;
    QSplitter* m_split;
    std::function<void()> m_fill;
    QToolButton* m_button = nullptr;
    SummaryChart* m_chart = nullptr;
};

// One bar per row of the data set (the whole of it; none when it is not
// open): labelled by the first of `labelFields` that is not blank in the
// row, as tall as `valueField`.
QList<SummaryChart::Bar> RowBars(LxDataSet& ds, const QStringList& labelFields, const QString& valueField);
