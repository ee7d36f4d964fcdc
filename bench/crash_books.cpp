// The long run of the crash test: a worker posting, un-posting and settling
// on a generated set is killed with SIGKILL at random moments; after every
// kill the file must pass PRAGMA integrity_check and the books check
// (tests/support/CrashBooks.h).
//
//   crash_books [--kills N] [--seed S] [--bills N]
//
// Defaults: 1,000 kills, seed 1, a set of 2,000 bills. Exits 1 at the first
// kill that left a problem.
#include "CrashBooks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    int kills = 1000;
    quint64 seed = 1;
    DataVolume v;
    v.products = 200;
    v.units = 40;
    v.bills = 2000;
    v.lines = 8000;
    v.lastDay = QDate(2026, 3, 31);
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--kills") && i + 1 < args.size()) {
            kills = args[++i].toInt();
        } else if (args[i] == QLatin1String("--seed") && i + 1 < args.size()) {
            seed = args[++i].toULongLong();
        } else if (args[i] == QLatin1String("--bills") && i + 1 < args.size()) {
            v.bills = args[++i].toInt();
            v.lines = qint64(v.bills) * 4;
        } else {
            std::fprintf(stderr, "usage: crash_books [--kills N] [--seed S] [--bills N]\n");
            return 2;
        }
    }
    v.seed = seed;
    QTemporaryDir dir(randombooks::ScratchRoot() + QStringLiteral("/lanxu-crash-XXXXXX"));
    const QString home = crashbooks::MakeSet(dir.path(), v);
    const QString start = crashbooks::Inspect(home + QStringLiteral("data/crash.MDB"));
    if (!start.isEmpty()) {
        std::printf("the generated set is not sound: %s\n", qPrintable(start));
        return 1;
    }
    std::printf("%d kills on a set of %d bills, seed %llu\n", kills, v.bills, seed);
    std::fflush(stdout);
    QElapsedTimer t;
    t.start();
    const crashbooks::Outcome out
        = crashbooks::KillRepeatedly(QStringLiteral(LANXU_CRASHCHILD), home, kills, seed, 60, [](int i) {
              if ((i + 1) % 100 == 0) {
                  std::printf("  %d kills\n", i + 1);
                  std::fflush(stdout);
              }
          });
    std::printf(
        "%d kills, %lld changes committed between them, %.1f s\n", out.kills, out.changes, t.elapsed() / 1000.0);
    if (!out.failure.isEmpty()) {
        std::printf("FAILED %s\n", qPrintable(out.failure));
        return 1;
    }
    std::printf("every kill left a sound file and books that agree\n");
    return 0;
}
