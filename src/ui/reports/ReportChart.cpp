/*
 * Adds a checkable 图表 button to a query window's tool bar and a hidden SummaryChart beside the
 * grid in its splitter. ReportChart is parented to the window, the button to the tool bar and the
 * chart to the splitter, so Qt deletes all three with the window. Both the button and a direct
 * call end in setVisible; showing the chart first sizes the splitter through fitGrid and then
 * calls the window's fill, and refresh calls fill again after a run only while the chart is shown.
 * RowBars is a helper a fill can use to turn a data set's rows into bars.
 */
#include "ReportChart.h"

#include "common/LxDataSet.h"
#include "common/ToolIcons.h"
#include "reports/TfrmBaseQueryManager.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

ReportChart::ReportChart(TfrmBaseQueryManager& window, QSplitter* split, std::function<void()> fill)
    : QObject(&window), m_window(window), m_split(split), m_fill(std::move(fill))
{
    QToolButton* refresh = window.btnRefresh;
    m_button = new QToolButton(window.ttBar);
    m_button->setObjectName(QStringLiteral("btnChart"));
    m_button->setText(QStringLiteral("图表"));
    m_button->setCheckable(true);
    m_button->setIcon(ToolIcon(QStringLiteral("view")));
    // Copies the refresh button's style, icon size, minimum size and auto-raise so the new button
    // matches its neighbours.
    m_button->setToolButtonStyle(refresh->toolButtonStyle());
    m_button->setIconSize(refresh->iconSize());
    m_button->setMinimumSize(refresh->minimumSize());
    m_button->setAutoRaise(refresh->autoRaise());
    // Placed just before the close button; if the bar's layout is not a box layout the button is
    // made but not put in any layout.
    if (auto* bar = qobject_cast<QBoxLayout*>(window.ttBar->layout()))
        bar->insertWidget(bar->indexOf(window.btnClose), m_button);
    m_chart = new SummaryChart(split);
    m_chart->hide();
    split->addWidget(m_chart);
    split->setStretchFactor(split->indexOf(m_chart), 1);
    connect(m_button, &QToolButton::toggled, this, &ReportChart::setVisible);
}

// A call from code while the button disagrees re-enters through toggled; the inner call shows the
// chart and calls fill, and the outer one then stops at the visibility check, so fill runs once.
void ReportChart::setVisible(bool on)
{
    if (m_button->isChecked() != on)
        m_button->setChecked(on); // comes back here through toggled
    if (m_chart->isVisible() == on)
        return;
    m_chart->setVisible(on);
    if (!on)
        return;
    // fitGrid returns at once while the chart is hidden, so the chart must be shown first.
    fitGrid();
    m_fill();
}

void ReportChart::fitGrid()
{
    QSplitter* split = m_split;
    QList<int> sizes = split->sizes();
    const int grid = split->indexOf(m_window.Panel1);
    const int bars = split->indexOf(m_chart);
    if (grid < 0 || bars < 0 || !m_chart->isVisible())
        return;
    // The grid is offered its header length, row header, scroll bar, both frames and 24 spare
    // pixels, capped at half the room: room 1000 with 700 wanted gives 500 and 500, with 300
    // wanted gives 300 and 700.
    const int room = sizes[grid] + sizes[bars];
    QTableView* v = m_window.DBGrid->view();
    const int wanted = v->horizontalHeader()->length() + v->verticalHeader()->width()
        + v->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * v->frameWidth() + 24;
    sizes[grid] = std::min(wanted, room / 2);
    sizes[bars] = room - sizes[grid];
    split->setSizes(sizes);
}

void ReportChart::refresh()
{
    if (m_chart->isVisible())
        m_fill();
}

QList<SummaryChart::Bar> RowBars(LxDataSet& ds, const QStringList& labelFields, const QString& valueField)
{
    QList<SummaryChart::Bar> bars;
    // A data set that is not open gives no bars.
    if (!ds.Active())
        return bars;
    ds.fetchAll();
    QList<int> labels;
    for (const QString& f : labelFields)
        labels << ds.fieldIndex(f);
    const int value = ds.fieldIndex(valueField);
    for (int row = 0; row < ds.rowCount(); ++row) {
        QString text;
        // The label is the first label field with non-blank text: fields {name, code} with a blank
        // name use the code; all blank leaves the label empty.
        for (int i = 0; i < labels.size() && text.isEmpty(); ++i)
            text = ds.rawValue(row, labels[i]).toString().trimmed();
        // A value that does not convert to a number gives a bar of height 0.
        bars << SummaryChart::Bar{text, ds.rawValue(row, value).toDouble()};
    }
    return bars;
}
