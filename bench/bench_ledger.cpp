// Measures the reports read from the stock ledger on large books, beside the
// same statements run by the sqlite3 command-line shell: 毛利分析 by product
// over a year, 库存金额 at a past date, and the home page's figures.
//
//   bench_ledger [SET.MDB] [--runs N]
//
// Without SET.MDB a default-volume set is made first with bench/gendata (the
// set is copied, so nothing is written to it). Posting with the ledger is
// measured by bench_bills.
#include "common/LxError.h"
#include "db/Sql.h"
#include "db/Tdm.h"
#include "reports/LedgerReports.h"
#include "support/BenchBooks.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>
#include <functional>

namespace {

// Median wall time of `work` over `runs` runs, after one run that warms the
// file cache.
double medianMs(int runs, const std::function<void()>& work)
{
    work();
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times << t.nsecsElapsed() / 1e6;
    }
    return bench::Median(times);
}

// Every row of the statement read, every column touched; the row count.
qint64 readAll(const ReportQuery& q)
{
    QSqlQuery r = sql::run(q.sql, q.binds);
    const int columns = r.record().count();
    qint64 rows = 0;
    while (r.next()) {
        for (int c = 0; c < columns; ++c)
            r.value(c);
        ++rows;
    }
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const int runs = bench::TakeRunsOption(args, 5);
    try {
        QTemporaryDir work;
        const QString set = bench::SetOrGenerated(args.value(0), work);
        if (set.isEmpty())
            return 1;
        QTemporaryDir home;
        bench::OpenCopyOf(set, home);
        const QString file = dm()->dbFilePath();
        const QDate last = sql::scalar(QStringLiteral("SELECT MAX(substr(dDate,1,10)) FROM SXCH")).toDate();
        const qint64 ledgerRows = sql::scalar(QStringLiteral("SELECT COUNT(*) FROM StockLedger")).toLongLong();
        const qint64 products = sql::scalar(QStringLiteral("SELECT COUNT(*) FROM ZlSpInfo")).toLongLong();

        std::printf("\n%s: %lld ledger rows, %lld products; median of %d runs\n", qPrintable(QFileInfo(set).fileName()),
            ledgerRows, products, runs);
        std::printf("%-40s %8s %10s %10s %8s %8s\n", "measure", "rows", "ms", "sqlite3 ms", "ratio", "limit");
        bool ok = true;
        const auto row = [&](const char* what, const ReportQuery& q, double limitMs, double limitRatio) {
            qint64 rows = 0;
            const double ms = medianMs(runs, [&] { rows = readAll(q); });
            const double shell = bench::ShellMs(file, {bench::Literal(q.sql, q.binds) + QLatin1Char(';')}, runs);
            const bool within = (limitMs <= 0 || ms < limitMs) && (limitRatio <= 0 || ms / shell <= limitRatio);
            ok = ok && within;
            std::printf("%-40s %8lld %10.1f %10.1f %8.2f %8s  %s\n", what, rows, ms, shell, ms / shell,
                limitMs > 0 ? qPrintable(QStringLiteral("<%1ms").arg(limitMs))
                            : qPrintable(QStringLiteral("%1x").arg(limitRatio)),
                within ? "ok" : "OVER");
        };

        ReportFilter year;
        year.from = last.addYears(-1).addDays(1);
        year.to = last;
        row("毛利分析 by product, a year", GrossProfitQuery(GrossProfitBy::Product, year), 0, 1.3);
        row("库存金额 at a past date", StockValueQuery(last.addMonths(-6), false), 1000, 0);
        row("库存金额 now", StockValueQuery(QDate(), false), 1000, 0);

        HomeFigures figures;
        const double homeMs = medianMs(runs, [&] { figures = ReadHomeFigures(last); });
        const bool homeOk = homeMs < 100;
        ok = ok && homeOk;
        std::printf("%-40s %8s %10.1f %10s %8s %8s  %s\n", "home-page figures", "", homeMs, "", "", "<100ms",
            homeOk ? "ok" : "OVER");
        std::printf("\n(本月销售 %s, 本月毛利 %s, 库存金额 %s, 低于下限 %d)\n",
            qPrintable(figures.monthSales.toString()), qPrintable(figures.monthProfit.toString()),
            qPrintable(figures.stockValue.toString()), figures.belowLow);
        return ok ? 0 : 3;
    } catch (const LxError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}
