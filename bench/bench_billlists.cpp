// Measures the seven goods-bill lists on large books: opening each list on
// the current month with its footer sums, switching it to last year, a
// field search, and posting and un-posting a bill from the list. Every list
// query is checked with EXPLAIN QUERY PLAN to use its header's date index.
// Each time is the median of several runs, printed beside the same
// statements run by the sqlite3 shell, as a ratio.
//
//   bench_billlists [SET.MDB]
//
// Without SET.MDB a default-volume set is made first with bench/gendata.
// The set is copied: the bills posted here are added to the copy only.
#include "bills/BillListWindows.h"
#include "bills/BillStore.h"
#include "bills/Posting.h"
#include "common/DBGridEh.h"
#include "common/LxDataSet.h"
#include "common/LxError.h"
#include "common/Prompt.h"
#include "db/Tdm.h"
#include "settings/RunTime.h"
#include "support/BenchPrompt.h"
#include "support/BenchSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <cstdio>

namespace {

using bench::Median;
// Eleven timed runs per measure; the list loop below runs kRuns + 1 times and drops its first run,
// so each list figure is also a median of eleven.
constexpr int kRuns = 11;

// Hands the shared shell timer this file's run count, so every sqlite3 figure uses as many runs as
// the window timings.
double shellMs(const QString& set, const QStringList& commands)
{
    return bench::ShellMs(set, commands, kRuns);
}

// What the list ran: its first page and its footer sums.
QStringList listStatements(TfrmBillList* w)
{
    // The first statement caps the list's select at LxDataSet::kChunk rows and writes the bound
    // values into the text, so the shell can run it with no parameters.
    LxDataSet* ds = w->DBGridMain->dataSet();
    const QVariantMap binds = ds->binds();
    QStringList out{bench::Literal(
        QStringLiteral("SELECT * FROM (%1) LIMIT %2;").arg(ds->selectText()).arg(LxDataSet::kChunk), binds)};
    // Only trade lists add the BillMoney and GetedMoney sums; for other kinds the shell runs the
    // one select.
    if (w->kind().isTrade())
        out << bench::Literal(ds->aggregateText({QStringLiteral("BillMoney"), QStringLiteral("GetedMoney")},
                                  LxDataSet::Aggregate::Sum),
                   binds)
                + QLatin1Char(';');
    return out;
}

// The list's own reads done again through the program's data layer, without
// the window: its first rows and, for trade lists, the footer sums. This is
// what the sqlite3 shell's figure compares with like for like.
double dataReadMs(TfrmBillList* w)
{
    LxDataSet* shown = w->DBGridMain->dataSet();
    // A fresh dataset given the shown one's SQL and binds, so the read is timed apart from the
    // grid; the timer starts after setSql, so only Open and the sums are counted.
    LxDataSet ds;
    ds.setSql(shown->sql(), shown->binds());
    QElapsedTimer t;
    t.start();
    // A failed open or an empty sums result throws, which ends main through its catch with exit
    // code 1.
    if (!ds.Open())
        throw LxError(ds.lastErrorText());
    if (w->kind().isTrade()
        && ds.aggregates({QStringLiteral("BillMoney"), QStringLiteral("GetedMoney")}, LxDataSet::Aggregate::Sum)
               .isEmpty())
        throw LxError(QStringLiteral("footer sums failed"));
    return t.nsecsElapsed() / 1e6;
}

// Fails unless the plan of the list's query reads the header through its date index.
QString checkPlan(TfrmBillList* w)
{
    LxDataSet* ds = w->DBGridMain->dataSet();
    // The plan is asked for on the exact text the list runs, with the same bound values.
    QSqlQuery q(dm()->db());
    q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + ds->selectText());
    const QVariantMap binds = ds->binds();
    for (auto it = binds.cbegin(); it != binds.cend(); ++it)
        q.bindValue(it.key(), it.value());
    if (!q.exec())
        throw LxError(QStringLiteral("plan: ") + ds->selectText());
    QStringList plan;
    while (q.next())
        plan << q.value(3).toString();
    // The index sought is built from the kind's table: a table SXCH gives ixSXCHDate; the match
    // ignores case and searches all plan lines joined.
    const QString index = QStringLiteral("ix%1Date").arg(QLatin1String(w->kind().table));
    if (!plan.join(' ').contains(index, Qt::CaseInsensitive))
        throw LxError(QStringLiteral("%1 does not use %2: %3")
                          .arg(QLatin1String(w->kind().table), index, plan.join(QStringLiteral(" | "))));
    // The joined plan is printed later under "query plans".
    return plan.join(QStringLiteral(" | "));
}

// One printed line: ms is the median of the runs, shell the sqlite3 time (0 when none), and limit
// the figure printed as the limit (0 prints none).
struct Row {
    QString what;
    double ms, shell, limit;
};
// Filled by add in measuring order and printed in that order at the end.
QList<Row> rows;

void add(const QString& what, const QList<double>& runs, double shell, double limit)
{
    rows << Row{what, Median(runs), shell, limit};
}

} // namespace

int main(int argc, char** argv)
{
    // Without a display the windows are built offscreen; an existing QT_QPA_PLATFORM is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        QTemporaryDir work;
        const QString set = bench::SetOrGenerated(app.arguments().value(1), work);
        // An empty set means the reason was already printed.
        if (set.isEmpty())
            return 1;
        QTemporaryDir home;
        QDir(home.path()).mkpath(QStringLiteral("data"));
        const QString copy = home.filePath(QStringLiteral("data/bench.MDB"));
        // The shell timings below also run on this copy, so both sides read the file the bench
        // posts into.
        if (!QFile::copy(set, copy))
            throw LxError(QStringLiteral("cannot copy the set"));
        // The copy sits at data/bench.MDB under AppPath, matching the account set name bench set
        // here before the data module is created.
        rt().AppPath = WithTrailingSeparator(home.path());
        rt().CurAccountSet = QStringLiteral("bench");
        rt().CurUserCode = QStringLiteral("admin");
        rt().CurUserName = QStringLiteral("bench");
        new Tdm(qApp);
        dm()->DataModuleCreate();
        // Messages are recorded, not shown; any message during the list runs fails the bench, and
        // the posting checks read the last one recorded.
        bench::RecordingPrompt prompt;
        Prompt::install(&prompt);

        QStringList plans;
        // Seven bill kinds, each measured with the same open, last-year and search steps.
        for (const TBillType kind : {btCKJH, btCKTH, btSXCH, btSXTH, btSPRK, btSPCK, btKCPD}) {
            const QString table = QString::fromLatin1(BillKindOf(kind).table);
            QList<double> open, year, search, openData, yearData, searchData;
            QStringList openSql, yearSql, searchSql;
            int monthRows = 0, yearRows = 0, searchRows = 0;
            QString handler;
            {
                // The handler is the man column of the latest bill by dDate; it stays empty when
                // the table has no rows.
                QSqlQuery q(dm()->db());
                q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY dDate DESC LIMIT 1")
                           .arg(QLatin1String(BillKindOf(kind).manColumn), table));
                if (q.next())
                    handler = q.value(0).toString();
            }
            // Run 0 warms caches: its times are dropped but its plans are checked; statements and
            // row counts are kept from the last run.
            for (int i = 0; i < kRuns + 1; ++i) {
                QElapsedTimer t;
                t.start();
                // The open time spans building, showing and one event pass, so it includes the
                // first page's reads and painting.
                auto* w = new TfrmBillList(kind);
                w->show();
                QApplication::processEvents();
                if (i > 0) {
                    open << t.nsecsElapsed() / 1e6;
                    openData << dataReadMs(w);
                }
                // The bill count comes from a RowCount aggregate over BillCode, taken outside the
                // timed span.
                monthRows = w->DBGridMain->dataSet()
                                ->aggregates({QStringLiteral("BillCode")}, LxDataSet::Aggregate::RowCount)
                                .value(0)
                                .toInt();
                openSql = listStatements(w);
                if (i == 0)
                    plans << table + QStringLiteral(" month: ") + checkPlan(w);

                // Selecting the 去年 item and calling lsbYearClick replays the user's click; the
                // timer restarts so only the reload is timed.
                QListWidgetItem* lastYear = w->lsbYear->findItems(QStringLiteral("去年"), Qt::MatchExactly).first();
                w->lsbYear->setCurrentItem(lastYear);
                t.restart();
                w->lsbYearClick();
                QApplication::processEvents();
                if (i > 0) {
                    year << t.nsecsElapsed() / 1e6;
                    yearData << dataReadMs(w);
                }
                yearRows = w->DBGridMain->dataSet()
                               ->aggregates({QStringLiteral("BillCode")}, LxDataSet::Aggregate::RowCount)
                               .value(0)
                               .toInt();
                yearSql = listStatements(w);
                if (i == 0)
                    plans << table + QStringLiteral(" year: ") + checkPlan(w);

                // Back to this month, then the handler searched exactly.
                w->FSearchObj = TSearchObj::Default();
                // FLike false makes this an exact match on the man column with the handler found
                // above.
                w->FSearchObj.FFieldName = QString::fromLatin1(BillKindOf(kind).manColumn);
                w->FSearchObj.FFieldValue = handler;
                w->FSearchObj.FLike = false;
                t.restart();
                w->Search();
                QApplication::processEvents();
                if (i > 0) {
                    search << t.nsecsElapsed() / 1e6;
                    searchData << dataReadMs(w);
                }
                searchRows = w->DBGridMain->dataSet()
                                 ->aggregates({QStringLiteral("BillCode")}, LxDataSet::Aggregate::RowCount)
                                 .value(0)
                                 .toInt();
                searchSql = listStatements(w);
                if (i == 0)
                    plans << table + QStringLiteral(" search: ") + checkPlan(w);
                // Each run closes and deletes its window and flushes events, so the next run
                // starts without one.
                w->close();
                delete w;
                QApplication::processEvents();
            }
            // Checked once per kind, after all its runs.
            if (!prompt.shown.isEmpty())
                throw LxError(QStringLiteral("unexpected message: ") + prompt.shown.join('|'));
            // Each shell figure runs the statements kept from the last run of that step.
            const double openShell = shellMs(copy, openSql), yearShell = shellMs(copy, yearSql),
                         searchShell = shellMs(copy, searchSql);
            // The window rows print limits of 100, 300 and 100 ms; the "without the window" rows
            // carry limit 0 and show their ratio to the shell instead.
            add(QStringLiteral("%1 open, month (%2 bills)").arg(table).arg(monthRows), open, openShell, 100);
            add(QStringLiteral("  its reads, without the window"), openData, openShell, 0);
            add(QStringLiteral("%1 last year (%2 bills)").arg(table).arg(yearRows), year, yearShell, 300);
            add(QStringLiteral("  its reads, without the window"), yearData, yearShell, 0);
            add(QStringLiteral("%1 handler search (%2 bills)").arg(table).arg(searchRows), search, searchShell, 100);
            add(QStringLiteral("  its reads, without the window"), searchData, searchShell, 0);
        }

        // Posting and un-posting a 10-line draft from the sales shipment list.
        {
            QSqlQuery q(dm()->db());
            // Up to ten products become the draft's lines, one each at 2.5.
            q.exec(QStringLiteral("SELECT SpCode FROM ZlSpInfo LIMIT 10"));
            Bill b;
            b.kind = btSXCH;
            // The code is built from today's date and number 99999.
            b.header.code = FormatBillCode(QStringLiteral("SX."), QDate::currentDate(), 99999);
            b.header.date = QDate::currentDate();
            b.header.man = QStringLiteral("bench");
            QSqlQuery u(dm()->db());
            // The first customer becomes the bill's unit.
            u.exec(QStringLiteral("SELECT CusCode, CusName FROM ZlCustom LIMIT 1"));
            u.next();
            b.header.unitCode = u.value(0).toString();
            b.header.unitName = u.value(1).toString();
            int sh = 0;
            while (q.next()) {
                BillLine l;
                // Line numbers start at 1.
                l.sh = ++sh;
                l.item = q.value(0).toString();
                l.itemName = l.item;
                l.quantity = QStringLiteral("1");
                l.price = QStringLiteral("2.5");
                b.lines << l;
            }
            // The draft is stored unposted, so the list run below can find and post it.
            const BillResult r = InsertBill(BooksContext::current(), b);
            if (!r.ok())
                throw LxError(r.message);
            auto* w = new TfrmBillList(btSXCH);
            w->show();
            QApplication::processEvents();
            QList<double> posts, unposts;
            for (int i = 0; i < kRuns; ++i) {
                // Each run first moves the grid to the stored bill; a bill missing from the list
                // throws.
                if (!w->DBGridMain->Locate(QStringLiteral("BillCode"), b.header.code))
                    throw LxError(QStringLiteral("bill not listed"));
                QElapsedTimer t;
                t.start();
                w->ConfirRecord();
                posts << t.nsecsElapsed() / 1e6;
                // Success is judged by the last recorded message; each post is followed by an
                // un-post, so every run starts from an unposted bill.
                if (prompt.shown.value(prompt.shown.size() - 1) != QStringLiteral("单据审核成功。"))
                    throw LxError(prompt.shown.join('|'));
                t.restart();
                w->CancelRecord();
                unposts << t.nsecsElapsed() / 1e6;
                if (prompt.shown.value(prompt.shown.size() - 1) != QStringLiteral("单据去审成功。"))
                    throw LxError(prompt.shown.join('|'));
            }
            delete w;
            // The posting routine alone, for what the commit's flush to disk takes.
            QList<double> corePosts, coreUnposts;
            // The same bill is posted and un-posted directly, with no window, leaving it unposted
            // after each pair.
            for (int i = 0; i < kRuns; ++i) {
                QElapsedTimer t;
                t.start();
                if (!post(BooksContext::current(), btSXCH, b.header.code).ok())
                    throw LxError(QStringLiteral("post failed"));
                corePosts << t.nsecsElapsed() / 1e6;
                t.restart();
                if (!unpost(BooksContext::current(), btSXCH, b.header.code).ok())
                    throw LxError(QStringLiteral("unpost failed"));
                coreUnposts << t.nsecsElapsed() / 1e6;
            }
            // These rows have no shell figure: the list rows print a 20 ms limit, the routine rows
            // their time only.
            add(QStringLiteral("SXCH post a 10-line bill from the list"), posts, 0, 20);
            add(QStringLiteral("SXCH un-post it from the list"), unposts, 0, 20);
            add(QStringLiteral("  the posting routine alone: post"), corePosts, 0, 0);
            add(QStringLiteral("  the posting routine alone: un-post"), coreUnposts, 0, 0);
        }
        // The recording prompt is removed before printing.
        Prompt::install(nullptr);

        // Rows with a shell time print the ratio; rows with only a limit leave the sqlite3 and
        // ratio columns blank; the rest print the time alone.
        std::printf("\n%-44s %9s %11s %7s %9s\n", "measure (median)", "ms", "sqlite3 ms", "ratio", "limit ms");
        for (const Row& r : rows) {
            if (r.shell > 0)
                std::printf(
                    "%-44s %9.1f %11.1f %7.2f %9.0f\n", qPrintable(r.what), r.ms, r.shell, r.ms / r.shell, r.limit);
            else if (r.limit > 0)
                std::printf("%-44s %9.1f %11s %7s %9.0f\n", qPrintable(r.what), r.ms, "", "", r.limit);
            else
                std::printf("%-44s %9.1f\n", qPrintable(r.what), r.ms);
        }
        std::printf("\nquery plans:\n");
        for (const QString& p : plans)
            std::printf("  %s\n", qPrintable(p));
        // The limits are printed, not enforced: main returns 0 whatever the figures.
        std::printf("\nsqlite3 runs what the list runs: its first %d rows and, for trade lists, the footer sums.\n"
                    "The list times include building and showing the window (open) or reloading it; the\n"
                    "rows below them run the same reads through the program's data layer alone, which is\n"
                    "what the shell's figure compares with (limit: ratio <= 1.3).\n",
            LxDataSet::kChunk);
    } catch (const LxError& e) {
        // Any step's LxError ends here with exit code 1; the temporary directories and the copy in
        // them are removed as they go out of scope.
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
