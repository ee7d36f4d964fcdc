// Measures the program with its books on a PostgreSQL server beside the
// same work on the SQLite file they were copied from: posting and
// un-posting a 19-line sales shipment, opening the sales shipment list on
// the current month, the stock movements (商品出入库明细报表) of the current
// month, and copying the whole set to the server and back. Each time is the
// median of several runs, the first run of each not counted (it warms the
// caches).
//
//   bench_server [SET.MDB] [--runs N] [--c-locale]
//
// --c-locale makes the server database with LC_COLLATE and LC_CTYPE 'C':
// letter case then folds for ASCII letters only, as in a file, and the
// server compares codes without converting them to wide characters.
//
// The server is a throwaway cluster of the bench's own (the tests' server,
// Debian's postgresql package), reached over its Unix socket. Without
// SET.MDB a default-volume set is made first with bench/gendata; the set is
// copied, nothing is written to it.
#include "PgServer.h"
#include "accounts/AccountFiles.h"
#include "bills/BillListWindows.h"
#include "bills/BooksCheck.h"
#include "bills/Posting.h"
#include "common/DBGridEh.h"
#include "common/LxDataSet.h"
#include "common/LxError.h"
#include "db/ServerBooks.h"
#include "db/Tdm.h"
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
#include <cstdio>
#include <memory>

namespace {

using bench::Median;

const QString kCode = QStringLiteral("SX.29991231-00001");

struct Figures {
    double post = 0, unpost = 0, list = 0, movements = 0;
    int listRows = 0, movementRows = 0;
};

double since(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e6;
}

int rowCount(DBGridEh* grid)
{
    LxDataSet* ds = grid->dataSet();
    return ds->aggregates({ds->fieldName(0)}, LxDataSet::Aggregate::RowCount).value(0).toInt();
}

// The same work on whichever books the program has open.
Figures measureBooks(int runs, bench::RecordingPrompt& prompt)
{
    Figures f;
    QList<double> posts, unposts, lists, movements;
    for (int i = 0; i < runs + 1; ++i) {
        QElapsedTimer t;
        t.start();
        BillResult r = post(BooksContext::current(), btSXCH, kCode);
        const double p = since(t);
        t.restart();
        if (r.ok())
            r = unpost(BooksContext::current(), btSXCH, kCode);
        const double u = since(t);
        if (!r.ok())
            throw LxError(r.message);
        if (i > 0) {
            posts << p;
            unposts << u;
        }
    }
    for (int i = 0; i < runs + 1; ++i) {
        QElapsedTimer t;
        t.start();
        std::unique_ptr<TfrmBillList> w(new TfrmBillList(btSXCH));
        w->show(); // opens on the current month, footer sums included
        QApplication::processEvents();
        if (i > 0)
            lists << since(t);
        f.listRows = rowCount(w->DBGridMain);
    }
    {
        const QDate today = QDate::currentDate();
        const QDate from(today.year(), today.month(), 1);
        std::unique_ptr<TfrmInOutDetail> w(new TfrmInOutDetail);
        w->resize(1366, 720);
        w->show();
        QApplication::processEvents();
        w->dDate1->setDate(from);
        w->dDate2->setDate(from.addMonths(1).addDays(-1));
        for (int i = 0; i < runs + 1; ++i) {
            QElapsedTimer t;
            t.start();
            w->btnCount->click();
            QApplication::processEvents();
            if (i > 0)
                movements << since(t);
        }
        f.movementRows = rowCount(w->DBGrid);
    }
    if (!prompt.shown.isEmpty())
        throw LxError(prompt.shown.join(QStringLiteral(" | ")));
    f.post = Median(posts);
    f.unpost = Median(unposts);
    f.list = Median(lists);
    f.movements = Median(movements);
    return f;
}

// Copies between the file and the server on connections of the bench's
// own, printing the progress now and then; the time in ms.
double timedCopy(const std::function<void(const CopyProgress&)>& copy)
{
    QElapsedTimer t;
    t.start();
    int shown = -1;
    copy([&](qint64 done, qint64 total) {
        const int percent = total > 0 ? int(done * 100 / total) : 100;
        if (percent / 10 != shown) {
            shown = percent / 10;
            std::printf("  %3d %% (%lld of %lld rows, %.1f s)\n", percent, done, total, since(t) / 1000);
            std::fflush(stdout);
        }
    });
    return since(t);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const int runs = bench::TakeRunsOption(args, 5);
    const bool cLocale = args.removeAll(QStringLiteral("--c-locale")) > 0;
    try {
        QTemporaryDir work;
        const QString set = bench::SetOrGenerated(args.value(0), work);
        if (set.isEmpty())
            return 1;
        QTemporaryDir home;
        std::printf("opening a copy of %s (an older set is upgraded) ...\n", qPrintable(set));
        std::fflush(stdout);
        bench::OpenCopyOf(set, home);
        rt().CurUserCode = QStringLiteral("admin");
        rt().IfZeroStock = 0;
        bench::RecordingPrompt prompt;
        Prompt::install(&prompt);
        bench::StoreSalesDraft(kCode, QStringLiteral("1"));
        const QString file = home.filePath(QStringLiteral("data/bench.MDB"));

        std::printf("SQLite file ...\n");
        std::fflush(stdout);
        const Figures local = measureBooks(runs, prompt);
        dm()->Disconnect();

        PgServer pg;
        if (!pg.error().isEmpty())
            throw LxError(QStringLiteral("PostgreSQL: ") + pg.error());
        if (cLocale ? !pg.psql(QStringLiteral("postgres"),
                QStringLiteral("CREATE DATABASE bench TEMPLATE template0 LC_COLLATE 'C' LC_CTYPE 'C'"))
                    : !pg.createDatabase(QStringLiteral("bench")))
            throw LxError(QStringLiteral("PostgreSQL: cannot create the database"));
        ServerAddress server;
        server.host = pg.socketDir();
        server.port = pg.port();
        server.database = QStringLiteral("bench");
        server.user = pg.superUser();

        std::printf("copying the set to the server ...\n");
        std::fflush(stdout);
        double toServer = 0, checkFile = 0, checkServer = 0, toFile = 0;
        bool agree = false;
        {
            QSqlDatabase from = OpenDatabaseFile(file, QStringLiteral("bench_file"));
            QSqlDatabase to = OpenServerBooks(server, QStringLiteral("bench_server"));
            toServer = timedCopy([&](const CopyProgress& p) { CopyBooks(from, to, p); });
            QElapsedTimer t;
            t.start();
            const BooksCheckResult a = CheckBooks(from, 0);
            checkFile = since(t);
            t.restart();
            const BooksCheckResult b = CheckBooks(to, 0);
            checkServer = since(t);
            agree = a.ok() && b.ok() && a.disagreements == b.disagreements;
            std::printf("copying the set back to a new file ...\n");
            std::fflush(stdout);
            const QString back = home.filePath(QStringLiteral("data/back.MDB"));
            toFile = timedCopy([&](const CopyProgress& p) { CopyBooksToFile(to, back, p); });
            from.close();
            to.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench_file"));
        QSqlDatabase::removeDatabase(QStringLiteral("bench_server"));
        if (!agree)
            throw LxError(QStringLiteral("the books check disagrees after the copy"));

        std::printf("PostgreSQL ...\n");
        std::fflush(stdout);
        rt().CurServer = server.url();
        dm()->ConnToDB();
        const Figures remote = measureBooks(runs, prompt);
        dm()->Disconnect();

        std::printf("\n| measure (median of %d) | SQLite file | PostgreSQL | limit |\n|---|---|---|---|\n", runs);
        int over = 0;
        const auto row = [&](const QString& what, double file, double server, double limit) {
            const bool ok = server < limit;
            over += ok ? 0 : 1;
            std::printf("| %s | %.1f ms | %.1f ms | < %.0f ms%s |\n", qPrintable(what), file, server, limit,
                ok ? "" : " (over)");
        };
        row(QStringLiteral("post a 19-line sales shipment"), local.post, remote.post, 20);
        row(QStringLiteral("un-post it"), local.unpost, remote.unpost, 20);
        row(QStringLiteral("sales shipment list, this month (%1 bills)").arg(remote.listRows), local.list, remote.list,
            150);
        row(QStringLiteral("stock movements, this month (%1 rows)").arg(remote.movementRows), local.movements,
            remote.movements, 500);
        std::printf("| copy the set to the server | | %.1f s | < 60 s%s |\n", toServer / 1000,
            toServer < 60000 ? "" : " (over)");
        over += toServer < 60000 ? 0 : 1;
        std::printf("| copy it back to a new file | | %.1f s | |\n", toFile / 1000);
        std::printf("| books check after the copy | %.1f s | %.1f s | |\n", checkFile / 1000, checkServer / 1000);
        if (local.listRows != remote.listRows || local.movementRows != remote.movementRows)
            throw LxError(QStringLiteral("the engines show different rows: list %1/%2, movements %3/%4")
                              .arg(local.listRows)
                              .arg(remote.listRows)
                              .arg(local.movementRows)
                              .arg(remote.movementRows));
        std::printf("\n%d over their limits\n", over);
        return over == 0 ? 0 : 3;
    } catch (const LxError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}
