// Measures the sales summaries and the stock view on large books, driving
// the real windows offscreen: from 生成报表 to the rows, the footer, the
// fitted columns and (in the second figure) the chart on screen. Beside each
// window figure the same statement runs through the program's data layer
// alone (every row read, as fitting the columns does) and in the sqlite3
// shell; the data layer may take at most 1.3 times the shell. Every
// summary statement over a period is checked with EXPLAIN QUERY PLAN to read
// the shipments through their date index.
//
//   bench_summaries [SET.MDB]
//
// Without SET.MDB a default-volume set is made first with bench/gendata.
// With LANXU_SCREENSHOTS=DIR each window is also saved there as a picture.
#include "common/FixedComboBox.h"
#include "common/LxDataSet.h"
#include "common/LxError.h"
#include "common/Prompt.h"
#include "db/Sql.h"
#include "db/Tdm.h"
#include "reports/SalesSummaries.h"
#include "reports/SalesSummaryWindows.h"
#include "reports/StockQueries.h"
#include "reports/StockViewWindows.h"
#include "support/BenchBooks.h"
#include "support/BenchPrompt.h"
#include "support/BenchSupport.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTreeWidget>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

using bench::Median;
// timed makes kRuns + 1 passes and drops the first; the data-layer loops make exactly kRuns passes
// with no warm-up.
constexpr int kRuns = 7;

// A limit of 0 marks a data-layer row: main judges it by its ratio to the shell time instead of by
// an absolute limit.
struct Row {
    QString what;
    double ms, shell, limit;
};
// Filled by measure, measureList and summary in call order, and printed in that order at the end
// of main.
QList<Row> rows;

// Every row of the statement through the program's data layer.
double dataMs(const ReportQuery& q, int* count = nullptr)
{
    // The time covers running the statement and stepping through every row. The count is stored
    // only when a pointer is given.
    QElapsedTimer t;
    t.start();
    QSqlQuery r = sql::run(q.sql, q.binds);
    int n = 0;
    while (r.next())
        ++n;
    if (count)
        *count = n;
    return t.nsecsElapsed() / 1e6;
}

QString plan(const ReportQuery& q)
{
    // Runs the plan with the same binds as the statement. In SQLite's plan output, column 3 holds
    // the detail text of each step.
    QSqlQuery r = sql::run(QStringLiteral("EXPLAIN QUERY PLAN ") + q.sql, q.binds);
    QStringList steps;
    while (r.next())
        steps << r.value(3).toString();
    return steps.join(QStringLiteral(" | "));
}

// Times `action` on a shown window; the first run warms up and is dropped.
QList<double> timed(const std::function<void()>& action)
{
    // processEvents is called inside the timing, so repaints and other work queued by action are
    // counted too.
    QList<double> runs;
    for (int i = 0; i < kRuns + 1; ++i) {
        QElapsedTimer t;
        t.start();
        action();
        QApplication::processEvents();
        if (i > 0)
            runs << t.nsecsElapsed() / 1e6;
    }
    return runs;
}

// Both rows get the same shell figure, so the second row's ratio compares the data layer directly
// with the sqlite3 shell. count keeps the row total of the last data-layer run.
void measure(const QString& what, const QList<double>& window, const ReportQuery& q, const QString& set, double limit)
{
    QList<double> data;
    int count = 0;
    for (int i = 0; i < kRuns; ++i)
        data << dataMs(q, &count);
    // The binds are written into the text as literals, and the statement ends with a semicolon for
    // the shell.
    const double shell = bench::ShellMs(set, {bench::Literal(q.sql, q.binds) + QLatin1Char(';')}, kRuns);
    rows << Row{QStringLiteral("%1 (%2 rows)").arg(what).arg(count), Median(window), shell, limit};
    rows << Row{QStringLiteral("  its statement, data layer"), Median(data), shell, 0};
}

// Saves a picture only when LANXU_SCREENSHOTS is set, as DIR/name.png.
void grab(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("LANXU_SCREENSHOTS");
    if (!dir.isEmpty())
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The stock view shows a list: the grid reads its first page, and the
// database sums the stock column over the whole statement.
void measureList(
    const QString& what, const QList<double>& window, const ReportQuery& q, const QString& set, double limit)
{
    QList<double> data;
    int count = 0;
    const QStringList sum{QStringLiteral("SpCount")};
    for (int i = 0; i < kRuns; ++i) {
        LxDataSet ds;
        ds.setSql(q.sql, q.binds);
        QElapsedTimer t;
        t.start();
        // Only Open and the Sum aggregate are timed; an open failure or an empty sum throws with
        // the data set's error text.
        if (!ds.Open() || ds.aggregates(sum, LxDataSet::Aggregate::Sum).isEmpty())
            throw LxError(ds.lastErrorText());
        data << t.nsecsElapsed() / 1e6;
        // The row count is asked for after the timing stops, so it is not part of the figure.
        count = ds.aggregates(sum, LxDataSet::Aggregate::RowCount).value(0).toInt();
    }
    LxDataSet ds;
    ds.setSql(q.sql, q.binds);
    // The shell runs what the data set reads: the first kChunk rows of the statement and the sum
    // over all of it.
    const QStringList statements{
        bench::Literal(QStringLiteral("SELECT * FROM (%1) LIMIT %2;").arg(q.sql).arg(LxDataSet::kChunk), q.binds),
        bench::Literal(ds.aggregateText(sum, LxDataSet::Aggregate::Sum), q.binds) + QLatin1Char(';')};
    const double shell = bench::ShellMs(set, statements, kRuns);
    rows << Row{QStringLiteral("%1 (%2 rows)").arg(what).arg(count), Median(window), shell, limit};
    rows << Row{QStringLiteral("  its reads, data layer"), Median(data), shell, 0};
}

// W must provide dDate1, dDate2, btnCount, member(), readFilter() and setChartVisible(). The dates
// are set before the query is built, so readFilter() picks them up.
template <class W>
void summary(
    const QString& what, const QString& set, const QDate& from, const QDate& to, double limit, bool needsDateIndex)
{
    W w;
    w.resize(1400, 800);
    w.show();
    QApplication::processEvents();
    w.dDate1->setDate(from);
    w.dDate2->setDate(to);
    const ReportQuery q = SalesSummaryQuery(w.member().kind, false, w.readFilter());
    const QString p = plan(q);
    std::printf("plan %s: %s\n", qPrintable(what), qPrintable(p));
    // The plan is checked before any timing; a period summary that does not read through
    // ixSXCHDate stops the bench.
    if (needsDateIndex && !p.contains(QStringLiteral("ixSXCHDate")))
        throw LxError(what + QStringLiteral(" does not use ixSXCHDate: ") + p);
    measure(what, timed([&] { w.btnCount->click(); }), q, set, limit);
    w.setChartVisible(true);
    // The chart row has a shell time of 0, so its ratio prints as 0 and it is judged only by the
    // window limit.
    rows << Row{QStringLiteral("  with the chart on"), Median(timed([&] { w.btnCount->click(); })), 0, limit};
    // The name ends with the number of days in the period; for last = 2026-03-31 the one-year
    // period gives 364.
    grab(&w, w.objectName() + QString::number(from.daysTo(to)));
    w.close();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        QTemporaryDir work;
        const QString given = app.arguments().value(1);
        const QString set = bench::SetOrGenerated(given, work);
        // Exits with 1 when no set was given or made, or when the file does not exist.
        if (set.isEmpty() || !QFileInfo::exists(set)) {
            std::fprintf(stderr, "no set to measure\n");
            return 1;
        }
        QTemporaryDir home;
        bench::OpenCopyOf(set, home);
        const QString copy = home.filePath(QStringLiteral("data/bench.MDB"));
        rt().CurUserCode = QStringLiteral("admin");
        bench::RecordingPrompt prompt;
        Prompt::install(&prompt);

        // MIN and MAX are read as ISO text. An empty SXCH table makes them NULL, the dates come
        // out invalid, and the bench stops.
        const QDate first
            = QDate::fromString(sql::scalar(QStringLiteral("SELECT MIN(dDate) FROM SXCH")).toString(), Qt::ISODate);
        const QDate last
            = QDate::fromString(sql::scalar(QStringLiteral("SELECT MAX(dDate) FROM SXCH")).toString(), Qt::ISODate);
        if (!first.isValid() || !last.isValid())
            throw LxError(QStringLiteral("the set has no sales shipments"));
        // MonthOf is applied to the date one month before the last shipment; a last shipment on
        // 2026-03-15 gives 2026-02-15.
        const DatePeriod month = MonthOf(last.addMonths(-1));
        summary<TfrmDaySale>(QStringLiteral("day summary, one month"), copy, month.from, month.to, 150, true);
        summary<TfrmDaySale>(
            QStringLiteral("day summary, one year"), copy, last.addYears(-1).addDays(1), last, 600, true);
        summary<TfrmMonthSale>(QStringLiteral("month summary, all history"), copy, first, last, 1500, false);
        summary<TfrmYearSale>(QStringLiteral("year summary, all history"), copy, first, last, 1500, false);
        summary<TfrmCustomSale>(QStringLiteral("customer ranking, all history"), copy, first, last, 1500, false);

        {
            // Uses the first class name and the first two characters of a product name as the
            // search key; in SQLite substr counts characters, not bytes.
            const QString cls = sql::scalar(QStringLiteral("SELECT ClsName FROM ZlSpClass LIMIT 1")).toString();
            const QString name
                = sql::scalar(QStringLiteral("SELECT substr(SpName,1,2) FROM ZlSpInfo LIMIT 1")).toString();
            // The window lives outside the lambda, so each timed run destroys the previous window
            // before opening a new one, and the last one stays open for the measures below.
            std::unique_ptr<TfrmViewStock> w;
            measureList(QStringLiteral("stock view, open"), timed([&] {
                w.reset();
                w = std::make_unique<TfrmViewStock>();
                w->resize(1400, 800);
                w->show();
            }),
                stockview::All(), copy, 150);
            grab(w.get(), QStringLiteral("frmViewStock"));
            // Looks for the root's child whose text equals cls; when none matches, node stays the
            // root.
            QTreeWidgetItem* root = w->tvSpClass->topLevelItem(0);
            QTreeWidgetItem* node = root;
            for (int i = 0; i < root->childCount(); ++i)
                if (root->child(i)->text(0) == cls)
                    node = root->child(i);
            measureList(QStringLiteral("stock view, class ") + cls, timed([&] {
                // Selecting the root first makes selecting node a real change on every run, even
                // though node is already current after the first pass.
                w->tvSpClass->setCurrentItem(root);
                w->tvSpClass->setCurrentItem(node);
            }),
                stockview::OfClass(cls), copy, 150);
            measureList(QStringLiteral("stock view, zero stock"), timed([&] { w->btnZero->click(); }),
                stockview::ZeroStock(), copy, 150);
            measureList(QStringLiteral("stock view, stopped"), timed([&] { w->btnStop->click(); }),
                stockview::Stopped(), copy, 150);
            measureList(QStringLiteral("stock view, in use"), timed([&] { w->btnStart->click(); }),
                stockview::Started(), copy, 150);
            w->cbbField->setCurrentIndex(1);
            w->edtKey->setText(name);
            measureList(QStringLiteral("stock view, name contains ") + name, timed([&] { w->btnSearch->click(); }),
                stockview::Search(w->cbbField->currentText(), name, false), copy, 150);
        }
        // Any message shown during the measures fails the run.
        if (!prompt.shown.isEmpty())
            throw LxError(QStringLiteral("unexpected message: ") + prompt.shown.join('|'));

        std::printf("\n%-52s %10s %10s %7s %8s\n", "what", "median ms", "shell ms", "ratio", "limit");
        bool ok = true;
        for (const Row& r : rows) {
            // Example: 13 ms against a 10 ms shell gives a ratio of 1.30 and passes; any
            // data-layer row under 2 ms also passes.
            const double ratio = r.shell > 0 ? r.ms / r.shell : 0;
            const bool data = r.limit == 0;
            const bool pass = data ? ratio <= 1.3 || r.ms < 2 : r.ms < r.limit;
            ok = ok && pass;
            std::printf("%-52s %10.1f %10.1f %7.2f %8s %s\n", qPrintable(r.what), r.ms, r.shell, ratio,
                data ? "1.3x" : qPrintable(QString::number(r.limit) + QStringLiteral(" ms")), pass ? "" : "OVER");
        }
        // Exits with 2 when a row is over its limit, and with 1 on an error.
        return ok ? 0 : 2;
    } catch (const LxError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}
