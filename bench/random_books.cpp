// The long run of the random-operations test: operations drawn from a seed
// against the real core beside a model of the books, every result checked
// (tests/support/RandomBooks.h).
//
//   random_books [--ops N] [--seed S] [--clamp]
//
// Defaults: 100,000 operations, seed 20261213, negative stock allowed
// (--clamp: the negative-stock rule on). A failure prints the shortest list
// of operations found that reproduces it, and exits 1.
#include "RandomBooks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    int ops = 100000;
    quint64 seed = 20261213;
    int clamp = 0;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--clamp")) {
            clamp = 1;
        } else if (args[i] == QLatin1String("--ops") && i + 1 < args.size()) {
            ops = args[++i].toInt();
        } else if (args[i] == QLatin1String("--seed") && i + 1 < args.size()) {
            seed = args[++i].toULongLong();
        } else {
            std::fprintf(stderr, "usage: random_books [--ops N] [--seed S] [--clamp]\n");
            return 2;
        }
    }
    QTemporaryDir dir(randombooks::ScratchRoot() + QStringLiteral("/lanxu-random-XXXXXX"));
    randombooks::Runner runner(dir.path(), clamp);
    std::printf("seed %llu, %d operations, negative stock %s\n", seed, ops, clamp ? "clamped at zero" : "allowed");
    std::fflush(stdout);
    QElapsedTimer t;
    t.start();
    QList<randombooks::Op> done;
    const randombooks::Failure f = runner.generate(seed, ops, &done);
    const double seconds = t.elapsed() / 1000.0;
    if (!f.failed()) {
        std::printf("all %d operations agreed with the model and the books check (%.1f s, %.2f ms each)\n", ops,
            seconds, seconds * 1000 / ops);
        return 0;
    }
    std::printf("operation %d failed: %s\nshrinking ...\n", f.op, qPrintable(f.message));
    std::fflush(stdout);
    const QList<randombooks::Op> shortest = runner.shrink(done, 2000);
    std::printf("shortest list found (%lld operations, %d replays):\n", qlonglong(shortest.size()), runner.replays());
    for (const randombooks::Op& op : shortest)
        std::printf("  %s\n", qPrintable(op.text()));
    std::printf("fails with: %s\n", qPrintable(runner.replay(shortest).message));
    return 1;
}
