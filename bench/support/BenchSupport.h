#pragma once
// Pieces every benchmark program shares: the median of repeated runs and the
// large generated books they measure on.
#include <QCoreApplication>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace bench {

inline double Median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// The set named on the command line, or else a default-volume set made with
// bench/gendata inside `work` (about 10 s). Empty when gendata fails.
inline QString SetOrGenerated(const QString& given, const QTemporaryDir& work)
{
    if (!given.isEmpty())
        return given;
    const QString set = work.filePath(QStringLiteral("big.MDB"));
    std::printf("making a default-volume set with gendata ...\n");
    std::fflush(stdout);
    QProcess gen;
    gen.setProcessChannelMode(QProcess::ForwardedChannels);
    gen.start(QCoreApplication::applicationDirPath() + QStringLiteral("/gendata"), {set});
    if (!gen.waitForFinished(-1) || gen.exitStatus() != QProcess::NormalExit || gen.exitCode() != 0) {
        std::fprintf(stderr, "gendata failed\n");
        return {};
    }
    return set;
}

} // namespace bench
