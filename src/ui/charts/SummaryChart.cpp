#include "SummaryChart.h"

#include "common/Prompt.h"
#include "common/SaveFolder.h"
#include "common/ToolIcons.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <stdexcept>

namespace {

QToolButton* chartButton(QWidget* parent, const QString& name, const QString& text, const QString& icon)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setIcon(ToolIcon(icon, 16));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    return b;
}

// Labels that would not fit side by side stand upright: the axis would
// otherwise leave out every label that runs into its neighbour (three bill
// numbers showed one). Widths in half-width units, a Chinese character two.
bool standUpright(const QStringList& labels)
{
    int longest = 0;
    for (const QString& l : labels) {
        int width = 0;
        for (const QChar c : l)
            width += c.unicode() >= 0x2E80 ? 2 : 1;
        longest = std::max(longest, width);
    }
    return labels.size() > 12 || (labels.size() > 1 && longest * labels.size() > 48);
}

} // namespace

SummaryChart::SummaryChart(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlChart"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 0);
    btnChartPrint
        = chartButton(this, QStringLiteral("btnChartPrint"), QStringLiteral("打印图表"), QStringLiteral("print"));
    btnChartPng = chartButton(this, QStringLiteral("btnChartPng"), QStringLiteral("导出图片"), QStringLiteral("excel"));
    bar->addWidget(btnChartPrint);
    bar->addWidget(btnChartPng);
    bar->addStretch();
    layout->addLayout(bar);

    m_chart = new QChart;
    m_chart->legend()->hide();
    m_chart->setAnimationOptions(QChart::NoAnimation);
    m_chart->setMargins(QMargins(4, 4, 4, 4));
    // One series and its two axes for the chart's life; a new run only
    // replaces the bars and the labels.
    m_set = new QBarSet(QString());
    m_set->setColor(QColor(0x3a, 0x7b, 0xd5));
    m_set->setBorderColor(QColor(0x2a, 0x5f, 0xa8));
    m_series = new QBarSeries;
    m_series->append(m_set);
    m_series->setBarWidth(0.7);
    m_chart->addSeries(m_series);
    m_x = new QBarCategoryAxis;
    m_x->setTruncateLabels(false);
    m_chart->addAxis(m_x, Qt::AlignBottom);
    m_series->attachAxis(m_x);
    // A long series names every few bars only: a label per bar would make
    // hundreds of text items, slow to lay out and unreadable side by side.
    m_xLong = new QCategoryAxis;
    m_xLong->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_xLong->setTruncateLabels(false);
    m_y = new QValueAxis;
    m_chart->addAxis(m_y, Qt::AlignLeft);
    m_series->attachAxis(m_y);
    m_view = new QChartView(m_chart);
    m_view->setObjectName(QStringLiteral("chartView"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setAccessibleName(QStringLiteral("图表"));

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrChart"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(false);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_view);
    layout->addWidget(m_scroll, 1);

    connect(btnChartPrint, &QToolButton::clicked, this, [this] { print(); });
    connect(btnChartPng, &QToolButton::clicked, this, [this] { exportPng(); });
}

SummaryChart::~SummaryChart()
{
    // The axis not on the chart is not the chart's to delete.
    delete (m_long ? static_cast<QAbstractAxis*>(m_x) : m_xLong);
}

void SummaryChart::useLongAxis(bool on)
{
    if (on == m_long)
        return;
    QAbstractAxis* off = on ? static_cast<QAbstractAxis*>(m_x) : m_xLong;
    QAbstractAxis* in = on ? static_cast<QAbstractAxis*>(m_xLong) : m_x;
    m_series->detachAxis(off);
    m_chart->removeAxis(off);
    m_chart->addAxis(in, Qt::AlignBottom);
    m_series->attachAxis(in);
    m_long = on;
}

void SummaryChart::clear()
{
    m_set->remove(0, m_set->count());
    m_x->clear();
    for (const QString& l : m_xLong->categoriesLabels())
        m_xLong->remove(l);
    m_labels.clear();
    m_chart->setTitle(QString());
    // Qt lays a category axis out again only when it has categories: left
    // visible, an axis without any keeps painting the labels it had.
    showAxes(false);
}

void SummaryChart::showAxes(bool on)
{
    for (QAbstractAxis* a : std::initializer_list<QAbstractAxis*>{m_x, m_xLong, m_y})
        a->setLabelsVisible(on);
}

void SummaryChart::setBars(
    const QString& title, const QString& valueTitle, QList<Bar> bars, Order order, const QString& counted)
{
    clear();
    m_title = title;
    if (order == Order::ByLabel) {
        std::stable_sort(bars.begin(), bars.end(), [](const Bar& a, const Bar& b) { return a.label < b.label; });
    } else {
        // Returns are negative: the largest amounts either way rank first.
        std::stable_sort(
            bars.begin(), bars.end(), [](const Bar& a, const Bar& b) { return std::abs(a.value) > std::abs(b.value); });
    }
    // A ranking shows its head: the rest summed into one bar would dwarf it.
    QString shown = title;
    if (order == Order::Ranking && bars.size() > kMaxRankedBars) {
        shown += QStringLiteral("（前%1名，共%2%3）").arg(kMaxRankedBars).arg(bars.size()).arg(counted);
        bars.resize(kMaxRankedBars);
    }

    QList<qreal> values;
    double lo = 0, hi = 0;
    for (const Bar& b : bars) {
        m_labels << b.label;
        values << b.value;
        lo = std::min(lo, b.value);
        hi = std::max(hi, b.value);
    }
    m_set->setLabel(valueTitle);
    m_set->append(values);
    useLongAxis(m_labels.size() > kMaxLabelledBars);
    if (m_long) {
        // Bar i stands at i; about thirty labels, each on its bar.
        const int step = int((m_labels.size() + 29) / 30);
        m_xLong->setStartValue(-0.5);
        m_xLong->setRange(-0.5, m_labels.size() - 0.5);
        QStringList named;
        for (int i = 0; i < m_labels.size(); i += step) {
            m_xLong->append(m_labels[i], i);
            named << m_labels[i];
        }
        m_xLong->setLabelsAngle(standUpright(named) ? -90 : 0);
    } else {
        m_x->append(m_labels);
        m_x->setLabelsAngle(standUpright(m_labels) ? -90 : 0);
    }
    m_y->setRange(lo, hi > lo ? hi : lo + 1);
    m_y->applyNiceNumbers();
    // Whole numbers once the amounts run into hundreds: the cents would only
    // widen the axis.
    m_y->setLabelFormat(std::max(std::abs(lo), std::abs(hi)) >= 100 ? QStringLiteral("%.0f") : QStringLiteral("%.2f"));
    m_chart->setTitle(shown + QStringLiteral(" · ") + valueTitle);
    // A run without rows leaves an empty chart: no bars, no labels.
    showAxes(!m_labels.isEmpty());
    fitWidth();
}

void SummaryChart::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitWidth();
}

// The chart fills the pane, and grows sideways (scrolling) when its bars
// would get narrower than kMinBarWidth.
void SummaryChart::fitWidth()
{
    const QSize room = m_scroll->viewport()->size();
    const int wanted = m_long ? 0 : int(m_labels.size()) * kMinBarWidth + 120;
    const bool scrolls = wanted > room.width();
    const int height = room.height() - (scrolls ? m_scroll->horizontalScrollBar()->sizeHint().height() : 0);
    m_scroll->setHorizontalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m_view->resize(std::max(wanted, room.width()), std::max(height, 200));
}

bool SummaryChart::labelsUpright() const
{
    return (m_long ? m_xLong->labelsAngle() : m_x->labelsAngle()) != 0;
}

QList<double> SummaryChart::values() const
{
    QList<double> out;
    for (int i = 0; i < m_set->count(); ++i)
        out << m_set->at(i);
    return out;
}

int SummaryChart::contentWidth() const
{
    return m_view->width();
}

QImage SummaryChart::image() const
{
    return m_view->grab().toImage();
}

bool SummaryChart::exportPng()
{
    if (m_labels.isEmpty()) {
        ShowWarning(QStringLiteral("没有数据可导出。"));
        return false;
    }
    const QString base = m_title.isEmpty() ? QStringLiteral("图表") : m_title;
    QString path
        = AskSaveFileName(QStringLiteral("导出图片"), base + QStringLiteral(".png"), QStringLiteral("PNG图片|*.png"));
    if (path.trimmed().isEmpty())
        return false;
    if (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        path += QStringLiteral(".png");
    if (QFileInfo::exists(path)
        && !AskQuestion(QStringLiteral("文件“%1”已存在，是否覆盖？").arg(QDir::toNativeSeparators(path))))
        return false;
    if (!image().save(path, "PNG")) {
        ShowError(QStringLiteral("导出图片失败，无法写入文件：") + QDir::toNativeSeparators(path));
        return false;
    }
    ShowInfo(QStringLiteral("已导出图片：") + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    return true;
}

void SummaryChart::paint(QPrinter& printer) const
{
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("打印机无法开始打印");
    const QRect page = painter.viewport();
    // Drawn as vectors at the page's size, keeping the chart's shape.
    m_view->render(&painter, page, m_view->viewport()->rect(), Qt::KeepAspectRatio);
    painter.end();
}

bool SummaryChart::print()
{
    if (m_labels.isEmpty()) {
        ShowWarning(QStringLiteral("没有数据可打印。"));
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(m_title);
    QPrintDialog dlg(&printer, this);
    dlg.setObjectName(QStringLiteral("dlgPrint"));
    dlg.setWindowTitle(QStringLiteral("打印"));
    if (Prompt::current().exec(&dlg) != QDialog::Accepted)
        return false;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        paint(printer);
        QApplication::restoreOverrideCursor();
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        ShowError(QStringLiteral("打印失败，调用打印进程出错，错误信息：") + QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}
