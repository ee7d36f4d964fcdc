// Measures the money bills on large books: the business-bill pick opened
// for the customer with the most sales bills (beside the same statement run
// by the sqlite3 shell, as a ratio), and posting and un-posting a collection
// of 19 lines. Each time is the median of several runs.
//
//   bench_money [SET.MDB]
//
// Without SET.MDB a default-volume set is made first with bench/gendata.
// The set is copied: the collection stored here goes into the copy only.
#include "bills/BillSettlement.h"
#include "bills/BillStore.h"
#include "bills/Posting.h"
#include "bills/TfrmSelectBill.h"
#include "common/DBGridEh.h"
#include "common/LxDataSet.h"
#include "common/LxError.h"
#include "common/Prompt.h"
#include "db/Tdm.h"
#include "settings/RunTime.h"
#include "support/BenchSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Timed runs per measure; the pick and read loops run one extra pass first and drop it, so their
// medians come from kRuns values.
constexpr int kRuns = 11;

// Sends the program's messages to stderr and answers every question with no, so the run never
// waits at a dialog.
class BenchPrompt : public QtPrompt {
public:
    void message(Icon, const QString&, const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    bool question(const QString&, const QString&) override { return false; }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        QTemporaryDir work;
        // Uses the set named by the first argument, or makes one in work; an empty result or a
        // missing file ends the run with exit code 1.
        const QString set = bench::SetOrGenerated(app.arguments().value(1), work);
        if (set.isEmpty() || !QFileInfo::exists(set))
            return 1;
        QTemporaryDir home;
        QDir(home.path()).mkpath(QStringLiteral("data"));
        const QString copy = home.filePath(QStringLiteral("data/bench.MDB"));
        // All writes below go into this copy, so the given set is left as it was.
        if (!QFile::copy(set, copy))
            throw LxError(QStringLiteral("cannot copy the set"));
        // The copy's path, data/bench.MDB under AppPath, matches CurAccountSet; all four settings
        // are in place before DataModuleCreate runs.
        rt().AppPath = WithTrailingSeparator(home.path());
        rt().CurAccountSet = QStringLiteral("bench");
        rt().CurUserCode = QStringLiteral("admin");
        rt().CurUserName = QStringLiteral("bench");
        // Parented to qApp, the data module lives as long as the application.
        new Tdm(qApp);
        dm()->DataModuleCreate();
        BenchPrompt prompt;
        Prompt::install(&prompt);

        QString unit;
        {
            QSqlQuery q(dm()->db());
            // Counts bills per unit over both SXCH and SXTH together: a unit with 3 shipments and
            // 2 returns (5) beats one with 4 shipments.
            q.exec(
                QStringLiteral("SELECT UnitCode FROM (SELECT UnitCode FROM SXCH UNION ALL SELECT UnitCode FROM SXTH) "
                               "GROUP BY UnitCode ORDER BY COUNT(*) DESC LIMIT 1"));
            if (!q.next())
                throw LxError(QStringLiteral("no sales bills in the set"));
            unit = q.value(0).toString();
        }

        // The pick: the dialog made, its list read and shown.
        QList<double> pick;
        int rows = 0;
        // Each pass builds, fills and paints a fresh dialog; pass 0 warms the caches and is not
        // kept.
        for (int i = 0; i < kRuns + 1; ++i) {
            QElapsedTimer t;
            t.start();
            TfrmSelectBill dlg;
            dlg.FType = QStringLiteral("OUT");
            dlg.FCode = unit;
            dlg.ShowBillInfo();
            dlg.show();
            QApplication::processEvents();
            if (i > 0)
                pick << t.nsecsElapsed() / 1e6;
            // Overwritten on each pass, so the printed count is the last dialog's.
            rows = dlg.DBGrid->dataSet()->rowCount();
        }
        // The list's read alone, like for like with the shell.
        QList<double> read;
        {
            // One dialog reused, so only ShowBillInfo's read is timed, without building widgets.
            TfrmSelectBill dlg;
            dlg.FType = QStringLiteral("OUT");
            dlg.FCode = unit;
            for (int i = 0; i < kRuns + 1; ++i) {
                QElapsedTimer t;
                t.start();
                dlg.ShowBillInfo();
                if (i > 0)
                    read << t.nsecsElapsed() / 1e6;
            }
        }
        const BoundQuery q = *OpenBusinessBillsQuery(QStringLiteral("OUT"), unit);
        QString shellSql = q.sql;
        // The shell takes no binds, so :unit becomes a quoted literal with quotes doubled: O'Neil
        // becomes 'O''Neil'.
        shellSql.replace(QStringLiteral(":unit"),
            QLatin1Char('\'') + QString(unit).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''));
        const double shell = bench::ShellMs(copy, {shellSql + QLatin1Char(';')}, kRuns);
        const double pickMs = bench::Median(pick);
        const double readMs = bench::Median(read);
        std::printf("pick for %s (%d open bills): opened %.1f ms; its read %.1f ms, shell %.1f ms, ratio %.2f\n",
            qPrintable(unit), rows, pickMs, readMs, shell, readMs / shell);

        // A collection of 19 lines over the unit's open shipments.
        Bill b;
        // One line per open shipment of the unit (IsSH=1), at most 19; with fewer shipments the
        // bill has fewer lines, and the printout counts b.lines.
        b.kind = btSXSK;
        b.header.code = QStringLiteral("SK.BENCH-00001");
        b.header.date = QDate::currentDate();
        b.header.man = QStringLiteral("bench");
        b.header.unitCode = unit;
        b.header.unitName = unit;
        {
            QSqlQuery s(dm()->db());
            s.prepare(QStringLiteral("SELECT BillCode FROM SXCH WHERE IsSH=1 AND UnitCode=:u LIMIT 19"));
            s.bindValue(QStringLiteral(":u"), unit);
            s.exec();
            int sh = 0;
            while (s.next()) {
                BillLine l;
                // Line numbers run 1, 2, 3 in the order the shipments are read.
                l.sh = ++sh;
                l.item = s.value(0).toString();
                l.billType = QStringLiteral("销售出货单");
                l.amount = QStringLiteral("1.2345");
                b.lines << l;
            }
        }
        // Stored once and unposted; a failure ends the run through the catch below.
        const BillResult stored = InsertBill(BooksContext::current(), b);
        if (!stored.ok())
            throw LxError(stored.message);
        QList<double> posts, unposts;
        // Each run posts and then un-posts, so every post starts from the same unposted bill; both
        // times are taken before either result is checked.
        for (int i = 0; i < kRuns; ++i) {
            QElapsedTimer t;
            t.start();
            const BillResult p = post(BooksContext::current(), btSXSK, b.header.code);
            posts << t.nsecsElapsed() / 1e6;
            t.restart();
            const BillResult u = unpost(BooksContext::current(), btSXSK, b.header.code);
            unposts << t.nsecsElapsed() / 1e6;
            // Both messages are joined, so whichever step failed shows in the error.
            if (!p.ok() || !u.ok())
                throw LxError(p.message + u.message);
        }
        std::printf("posting a %d-line collection: %.2f ms, un-posting %.2f ms\n", int(b.lines.size()),
            bench::Median(posts), bench::Median(unposts));
    } catch (const LxError& e) {
        // Errors from copying, the queries, storing or posting all end here with exit code 1.
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
