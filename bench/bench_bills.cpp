// Measures posting and un-posting a 19-line sales shipment through the
// posting routine on large books, beside the same statements run by the
// sqlite3 command-line shell in one transaction.
//
//   bench_bills [SET.MDB]
//
// Without SET.MDB a default-volume set is made first with bench/gendata. The
// set is copied first: the measured bill is added to the copy only.
#include "bills/BillStore.h"
#include "bills/Posting.h"
#include "common/Common.h"
#include "common/LxError.h"
#include "support/BenchBooks.h"
#include "support/BenchSupport.h"
#include "db/Sql.h"
#include "db/Tdm.h"
#include "settings/RunTime.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRuns = 21;
constexpr double kLimitMs = 10.0;
constexpr double kLimitRatio = 1.5;
const QString kCode = QStringLiteral("SX.29991231-00001");

// Wall time of the sqlite3 shell running the statements, in ms.
double shellRun(const QString& set, const QStringList& statements)
{
    QElapsedTimer t;
    QProcess p;
    t.start();
    p.start(QStringLiteral("sqlite3"), QStringList{QStringLiteral("-batch"), set} + statements);
    p.waitForFinished(-1);
    if (p.exitCode() != 0)
        throw LxError(QStringLiteral("sqlite3 failed: ") + QString::fromLocal8Bit(p.readAllStandardError()));
    return t.nsecsElapsed() / 1e6;
}

QString literal(const QVariant& v)
{
    return IsNumberType(v) ? QString::number(v.toDouble(), 'g', 17) : QuotedStr(v.toString());
}

// The statements the routine runs for the bill, with the values it binds
// written in: the header, the settlement check (un-posting), the flag, the
// balance, the lines, and per line the product read and its new stock.
QStringList shellScript(bool posting)
{
    const int sign = posting ? 1 : -1;
    QSqlQuery h = sql::run(
        QStringLiteral("SELECT UnitCode, BillMoney - GetedMoney FROM SXCH WHERE BillCode=:c"), {{":c", kCode}});
    h.next();
    const QString code = QuotedStr(kCode);
    QStringList s{QStringLiteral("BEGIN;"),
        QStringLiteral("SELECT IsSH,UnitCode,BillMoney,GetedMoney FROM SXCH WHERE BillCode=%1;").arg(code)};
    if (!posting)
        s << QStringLiteral("SELECT 1 FROM SXSK_2 WHERE BusBillCode=%1 LIMIT 1;").arg(code);
    s << QStringLiteral("UPDATE SXCH SET IsSH=%1 WHERE BillCode=%2 AND IsSH=%3;")
             .arg(posting ? 1 : 0)
             .arg(code)
             .arg(posting ? 0 : 1)
      << QStringLiteral("UPDATE ZlCustom SET YsMoney=ROUND(COALESCE(YsMoney,0)+%1,4) WHERE CusCode=%2;")
             .arg(sign * h.value(1).toDouble())
             .arg(literal(h.value(0)))
      << QStringLiteral("SELECT SH, SpCode, SpQty FROM SXCH_2 WHERE BillCode=%1 ORDER BY SH;").arg(code);
    QSqlQuery l = sql::run(
        QStringLiteral("SELECT l.SpCode, s.SpCount - %1 * l.SpQty FROM SXCH_2 l JOIN ZlSpInfo s ON s.SpCode=l.SpCode "
                       "WHERE l.BillCode=:c ORDER BY l.SH")
            .arg(sign),
        {{":c", kCode}});
    while (l.next())
        s << QStringLiteral("SELECT SpCount FROM ZlSpInfo WHERE SpCode=%1;").arg(literal(l.value(0)))
          << QStringLiteral("UPDATE ZlSpInfo SET SpCount=ROUND(%1,4) WHERE SpCode=%2;")
                 .arg(literal(l.value(1)), literal(l.value(0)));
    s << QStringLiteral("COMMIT;");
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    try {
        QTemporaryDir work;
        const QString set = bench::SetOrGenerated(app.arguments().value(1), work);
        if (set.isEmpty())
            return 1;
        QTemporaryDir home;
        bench::OpenCopyOf(set, home);
        rt().IfZeroStock = 0; // the measured stock changes are not clamped
        bench::StoreSalesDraft(kCode, QStringLiteral("1"));
        const QString file = dm()->dbFilePath();

        struct Figures {
            double post, unpost, shellPost, shellUnpost;
        };
        // Medians of the routine and of the shell, the shell's start-up taken off.
        const auto measure = [&](const QString& pragma) {
            sql::run(pragma);
            QList<double> posts, unposts, shellPosts, shellUnposts, startups;
            for (int i = 0; i < kRuns + 1; ++i) {
                QElapsedTimer t;
                t.start();
                BillResult r = post(BooksContext::current(), btSXCH, kCode);
                const double p = t.nsecsElapsed() / 1e6;
                t.restart();
                if (r.ok())
                    r = unpost(BooksContext::current(), btSXCH, kCode);
                const double u = t.nsecsElapsed() / 1e6;
                if (!r.ok())
                    throw LxError(r.message);
                if (i > 0) { // the first run warms the file cache
                    posts << p;
                    unposts << u;
                }
            }
            // The shell runs on the same file while the program's connection
            // holds no lock on it.
            const QStringList set{pragma + QLatin1Char(';')};
            for (int i = 0; i < kRuns; ++i) {
                startups << shellRun(file, set + QStringList{QStringLiteral("SELECT 1;")});
                shellPosts << shellRun(file, set + shellScript(true));
                shellUnposts << shellRun(file, set + shellScript(false));
            }
            const double startup = bench::Median(startups);
            return Figures{bench::Median(posts), bench::Median(unposts),
                std::max(0.01, bench::Median(shellPosts) - startup),
                std::max(0.01, bench::Median(shellUnposts) - startup)};
        };
        const Figures full = measure(QStringLiteral("PRAGMA synchronous=FULL"));
        const Figures off = measure(QStringLiteral("PRAGMA synchronous=OFF"));

        std::printf(
            "\n19-line sales shipment on %s (median of %d runs)\n", qPrintable(QFileInfo(set).fileName()), kRuns);
        std::printf("%-34s %9s %9s %12s %8s %11s\n", "measure", "ms", "limit", "sqlite3 ms", "ratio", "ratio limit");
        bool ok = true;
        const auto row = [&](const char* what, double ms, double shell, bool counts) {
            const bool within = ms < kLimitMs && ms / shell <= kLimitRatio;
            std::printf("%-34s %9.2f %9.1f %12.2f %8.2f %11.1f  %s\n", what, ms, kLimitMs, shell, ms / shell,
                kLimitRatio, within ? "ok" : "OVER");
            ok = ok && (within || !counts);
        };
        row("post", full.post, full.shellPost, true);
        row("un-post", full.unpost, full.shellUnpost, true);
        row("post, synchronous=OFF", off.post, off.shellPost, false);
        row("un-post, synchronous=OFF", off.unpost, off.shellUnpost, false);
        std::printf("\nsqlite3 runs the statements the routine runs, with its values written in, in one\n"
                    "transaction. The program commits with synchronous=FULL; the rows with\n"
                    "synchronous=OFF (both sides) show the work without the wait for the disk.\n");
        return ok ? 0 : 3;
    } catch (const LxError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}
