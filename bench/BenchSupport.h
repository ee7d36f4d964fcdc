#pragma once
// Helpers the benchmark programs share: medians, the sqlite3 shell's time
// for the same statements, and the default-volume set made by gendata.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace bench {

inline double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// Wall time of the sqlite3 shell running `commands` on `set` (median of
// `runs`), less the shell's own start-up.
inline double shellMs(const QString& set, const QStringList& commands, int runs)
{
    static double startup = -1;
    auto run = [&](const QStringList& cmds) {
        QElapsedTimer t;
        QProcess p;
        QStringList args{QStringLiteral("-batch"), set};
        args << cmds;
        t.start();
        p.start(QStringLiteral("sqlite3"), args);
        p.waitForFinished(-1);
        if (p.exitCode() != 0)
            std::fprintf(stderr, "sqlite3 failed: %s\n", p.readAllStandardError().constData());
        return t.nsecsElapsed() / 1e6;
    };
    if (startup < 0) {
        QList<double> s;
        for (int i = 0; i < runs; ++i)
            s << run({QStringLiteral("SELECT 1;")});
        startup = median(s);
    }
    QList<double> times;
    for (int i = 0; i < runs; ++i)
        times << std::max(0.01, run(commands) - startup);
    return median(times);
}

// The set named on the command line, or a default-volume set made with
// gendata in `work`; empty (after telling why) when there is none.
inline QString setOrDefault(const QString& given, const QTemporaryDir& work)
{
    QString set = given;
    if (set.isEmpty()) {
        set = work.filePath(QStringLiteral("big.MDB"));
        std::printf("making a default-volume set with gendata ...\n");
        std::fflush(stdout);
        QProcess gen;
        gen.setProcessChannelMode(QProcess::ForwardedChannels);
        gen.start(QCoreApplication::applicationDirPath() + QStringLiteral("/gendata"), {set});
        if (!gen.waitForFinished(-1) || gen.exitCode() != 0) {
            std::fprintf(stderr, "gendata failed\n");
            return {};
        }
    }
    if (!QFileInfo::exists(set)) {
        std::fprintf(stderr, "no such set: %s\n", qPrintable(set));
        return {};
    }
    return set;
}

} // namespace bench
