// Measures the report centre on large books: each bill detail report and
// both statements for one month and one year, and the stock movements for
// one month and for all history, from a click on 生成报表 to rows, footer
// and (where the report fits them) column widths on screen. Each time is the
// median of several runs, printed beside the sqlite3 shell running the same
// statements: the report's statement read into its snapshot, then the first
// page of rows and the footer sums, or the whole snapshot where the report
// reads every row to fit its columns.
//
//   bench_reportcentre [SET.MDB] [--runs N] [--shots DIR]
//
// --shots saves a picture of each window after its first period.
// Without SET.MDB a default-volume set is made first with bench/gendata.
// The set is copied; nothing is written to it.
#include "common/DBGridEh.h"
#include "common/LxDataSet.h"
#include "common/LxError.h"
#include "common/Prompt.h"
#include "db/RowSnapshot.h"
#include "reports/QueryReportWindows.h"
#include "settings/RunTime.h"
#include "support/BenchBooks.h"
#include "support/BenchPrompt.h"
#include "support/BenchSupport.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QSqlQuery>
#include <memory>

namespace {

using bench::Median;

// What the report ran, for the shell: the statement read into the
// report's snapshot, then the first page of rows and the footer sums of the
// snapshot, or the whole snapshot where the report reads every row to fit
// its columns.
QStringList shellStatements(TfrmBaseQueryManager* w, bool fitted, const QString& sums)
{
    LxDataSet* ds = w->DBGrid->dataSet();
    const RowSnapshot& snap = w->snapshot();
    QStringList out;
    for (const QString& s : snap.takeStatements())
        out << bench::Literal(s, snap.takeBinds()) + QLatin1Char(';');
    if (fitted)
        return out << ds->selectText() + QLatin1Char(';');
    QStringList fields;
    for (const QString& title : SplitCaptionList(sums))
        if (const int c = w->DBGrid->columnByTitle(title); c >= 0)
            fields << ds->fieldName(c);
    return out << QStringLiteral("SELECT * FROM (%1) LIMIT %2;").arg(ds->selectText()).arg(LxDataSet::kChunk)
               << ds->aggregateText(fields, LxDataSet::Aggregate::Sum) + QLatin1Char(';');
}

// The report's reads again through the program's data layer alone, without
// the window: the snapshot, the first page of rows and the footer sums. This
// is what the shell's figure of a report without fitted columns compares with
// like for like; a fitted report's own pass adds the widths to the sums.
double dataReadMs(TfrmBaseQueryManager* w, const QString& sums)
{
    LxDataSet* shown = w->DBGrid->dataSet();
    QStringList fields;
    for (const QString& title : SplitCaptionList(sums))
        if (const int c = w->DBGrid->columnByTitle(title); c >= 0)
            fields << shown->fieldName(c);
    RowSnapshot snap;
    LxDataSet ds;
    QElapsedTimer t;
    t.start();
    QString error;
    if (!snap.take(w->snapshot().takeSelect(), w->snapshot().takeBinds(), &error))
        throw LxError(error);
    ds.setSql(snap.selectText());
    if (!ds.Open())
        throw LxError(ds.lastErrorText());
    if (!fields.isEmpty() && ds.aggregates(fields, LxDataSet::Aggregate::Sum).isEmpty())
        throw LxError(QStringLiteral("footer sums failed"));
    const double ms = t.nsecsElapsed() / 1e6;
    ds.Close();
    return ms;
}

struct Row {
    QString what;
    int rows;
    double ms, data, shell, limit;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const int runs = bench::TakeRunsOption(args, 5);
    QString shots;
    if (const int i = args.indexOf(QStringLiteral("--shots")); i >= 0 && i + 1 < args.size()) {
        shots = args[i + 1];
        args.remove(i, 2);
    }
    try {
        QTemporaryDir work;
        const QString set = bench::SetOrGenerated(args.value(0), work);
        if (set.isEmpty())
            return 1;
        QTemporaryDir home;
        bench::OpenCopyOf(set, home);
        rt().CurUserCode = QStringLiteral("admin");
        bench::RecordingPrompt prompt;
        Prompt::install(&prompt);
        const QString copy = home.filePath(QStringLiteral("data/bench.MDB"));

        const QDate today = QDate::currentDate();
        const QDate monthFrom(today.year(), today.month(), 1);
        const QDate monthTo = monthFrom.addMonths(1).addDays(-1);
        const QDate yearFrom(today.year() - 1, 1, 1), yearTo(today.year() - 1, 12, 31);
        struct Period {
            const char* name;
            QDate from, to;
            double limit;
        };

        QList<Row> table;
        auto measure = [&](const QString& name, const std::function<TfrmBaseQueryLeftManager*()>& make, bool fitted,
                           const QString& sums, const QList<Period>& periods) {
            std::unique_ptr<TfrmBaseQueryLeftManager> w(make());
            w->resize(1366, 720);
            w->show(); // opens on the current month
            QApplication::processEvents();
            for (const Period& p : periods) {
                w->dDate1->setDate(p.from);
                w->dDate2->setDate(p.to);
                QList<double> times, data;
                for (int i = 0; i < runs + 1; ++i) {
                    QElapsedTimer t;
                    t.start();
                    w->btnCount->click();
                    QApplication::processEvents();
                    if (i > 0) { // the first run warms the page cache
                        times << t.nsecsElapsed() / 1e6;
                        if (!fitted)
                            data << dataReadMs(w.get(), sums);
                    }
                }
                if (!prompt.shown.isEmpty())
                    throw LxError(name + QStringLiteral(": ") + prompt.shown.join(QStringLiteral(" | ")));
                int rows = 0;
                {
                    LxDataSet* ds = w->DBGrid->dataSet();
                    rows = ds->aggregates({ds->fieldName(0)}, LxDataSet::Aggregate::RowCount).value(0).toInt();
                }
                const double shell = bench::ShellMs(copy, shellStatements(w.get(), fitted, sums), runs);
                table << Row{name + QStringLiteral(", ") + QLatin1String(p.name), rows, Median(times),
                    fitted ? -1 : Median(data), shell, p.limit};
                std::printf("%-34s %8d rows %9.1f ms   data %7.1f ms   shell %9.1f ms\n", qPrintable(table.last().what),
                    rows, table.last().ms, table.last().data, shell);
                std::fflush(stdout);
                if (!shots.isEmpty() && &p == &periods.first())
                    w->grab().save(shots + QLatin1Char('/') + w->objectName() + QStringLiteral(".png"));
            }
        };

        const QList<Period> reportPeriods = {{"month", monthFrom, monthTo, 150}, {"year", yearFrom, yearTo, 600}};
        for (const DetailMember& m : DetailMembers())
            measure(
                QString::fromUtf8(m.report->caption),
                [&m] { return new TfrmBillDetailReport(m.kind->type, m.billByBill); }, false,
                QString::fromUtf8(m.report->sums), reportPeriods);
        measure(
            QStringLiteral("应收往来账款对账单"), [] { return new TfrmYsGetCount; }, true, {}, reportPeriods);
        measure(
            QStringLiteral("应付往来账款对账单"), [] { return new TfrmYfPayCount; }, true, {}, reportPeriods);
        measure(QStringLiteral("商品出入库明细报表"), [] { return new TfrmInOutDetail; }, true, {},
            {{"month", monthFrom, monthTo, 300}, {"all history", QDate(2000, 1, 1), QDate(2100, 12, 31), 3000}});

        std::printf("\n| report, period | rows | window | limit | data layer | shell | ratio |\n"
                    "|---|---|---|---|---|---|---|\n");
        int failures = 0;
        for (const Row& r : table) {
            // The window's fixed cost (building the grid, painting) does not
            // depend on the data: the ratio compares the reads, and the whole
            // window for a fitted report, which reads every row.
            const double compared = r.data >= 0 ? r.data : r.ms;
            const double ratio = compared / std::max(r.shell, 0.01);
            const bool ok = r.ms < r.limit && (ratio <= 1.3 || r.shell < 5);
            failures += ok ? 0 : 1;
            std::printf("| %s | %d | %.1f ms | < %.0f ms | %s | %.1f ms | %.2f %s|\n", qPrintable(r.what), r.rows, r.ms,
                r.limit, r.data >= 0 ? qPrintable(QString::number(r.data, 'f', 1) + " ms") : "(window)", r.shell, ratio,
                ok ? "" : "(over) ");
        }
        std::printf("\n%d of %d over their limits (a ratio counts where the shell needs 5 ms or more)\n", failures,
            int(table.size()));
        return 0;
    } catch (const LxError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}
