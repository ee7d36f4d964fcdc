#pragma once
// Pieces every benchmark program shares: the median of repeated runs and the
// large generated books they measure on.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>
#include <algorithm>
#include <cstdio>

namespace bench {

inline double Median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// Wall time of the sqlite3 shell running `commands` on `set` (median of
// `runs`), less the shell's own start-up (measured once, on the first call).
inline double ShellMs(const QString& set, const QStringList& commands, int runs)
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
        startup = Median(s);
    }
    QList<double> times;
    for (int i = 0; i < runs; ++i)
        times << std::max(0.01, run(commands) - startup);
    return Median(times);
}

// The statement with its bound values written in, for the shell.
inline QString Literal(QString text, const QVariantMap& binds)
{
    QStringList names = binds.keys();
    // Longer names first, so ":from" does not eat into ":fromDay".
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& n : names) {
        const QVariant v = binds.value(n);
        QString lit
            = v.typeId() == QMetaType::Int || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong
            ? v.toString()
            : QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
        text.replace(n, lit);
    }
    return text;
}

// Takes "--runs N" out of `args`: N (at least 1), or `fallback` without it.
inline int TakeRunsOption(QStringList& args, int fallback)
{
    const int at = args.indexOf(QStringLiteral("--runs"));
    if (at < 0 || at + 1 >= args.size())
        return fallback;
    const int runs = std::max(1, args[at + 1].toInt());
    args.remove(at, 2);
    return runs;
}

// The set named on the command line, or else a default-volume set made with
// bench/gendata inside `work` (about 10 s). Empty when gendata fails or the
// named set does not exist (said on stderr).
inline QString SetOrGenerated(const QString& given, const QTemporaryDir& work)
{
    if (!given.isEmpty()) {
        if (QFileInfo::exists(given))
            return given;
        std::fprintf(stderr, "no such set: %s\n", qPrintable(given));
        return {};
    }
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
