#pragma once
#include <QList>
#include <QString>
#include <QWidget>

class QBarCategoryAxis;
class QBarSeries;
class QCategoryAxis;
class QBarSet;
class QChart;
class QChartView;
class QPrinter;
class QScrollArea;
class QToolButton;
class QValueAxis;

// A bar chart of a summary report: one bar per row (a day, month, year or
// customer), its height the row's amount. A chart with many bars keeps each
// bar readable: periods keep every bar and the chart scrolls sideways once
// the bars would become narrower than kMinBarWidth; a customer ranking
// shows the kMaxRankedBars largest customers and one bar for all the others.
class SummaryChart : public QWidget {
    Q_OBJECT
public:
    struct Bar {
        QString label;
        double value = 0;
    };
    static constexpr int kMinBarWidth = 18;
    static constexpr int kMaxRankedBars = 30;
    static constexpr int kMaxLabelledBars = 40;

    explicit SummaryChart(QWidget* parent = nullptr);
    ~SummaryChart() override;

    // Periods are shown in the order of their labels (which sort as dates);
    // a ranking from the largest amount down.
    enum class Order { ByLabel, Ranking };
    // No bars leave the chart empty: its title only, no axis labels.
    // `counted` names what a shortened ranking counts (共 N 家).
    void setBars(const QString& title, const QString& valueTitle, QList<Bar> bars, Order order,
        const QString& counted = QStringLiteral("家"));
    void clear();

    // The bars shown, left to right.
    QStringList labels() const { return m_labels; }
    QList<double> values() const;
    // Whether the bars' labels stand upright (they would not fit side by side).
    bool labelsUpright() const;
    // Width of the whole chart, also the part scrolled out of sight.
    int contentWidth() const;

    // The whole chart (also the part scrolled out of sight) as an image.
    QImage image() const;
    // Asks for a file name through the Prompt seam and writes a PNG named
    // after the chart's title by default; every outcome is shown to the
    // operator. True when the file was written.
    bool exportPng();
    // The print dialog through the Prompt seam, then the chart on one
    // landscape page. True when it was sent to the printer.
    bool print();
    // Draws the chart into the page of a printer that is ready.
    void paint(QPrinter& printer) const;

    QToolButton* btnChartPrint = nullptr;
    QToolButton* btnChartPng = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitWidth();
    void useLongAxis(bool on);
    void showAxes(bool on);

    QChart* m_chart = nullptr;
    QChartView* m_view = nullptr;
    QScrollArea* m_scroll = nullptr;
    QBarSet* m_set = nullptr;
    QBarSeries* m_series = nullptr;
    QBarCategoryAxis* m_x = nullptr;
    QCategoryAxis* m_xLong = nullptr;
    bool m_long = false;
    QValueAxis* m_y = nullptr;
    QStringList m_labels;
    QString m_title;
};
