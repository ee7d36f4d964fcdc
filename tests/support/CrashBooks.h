#pragma once
// Killing the program in the middle of its work must never cost the books:
// a child process posts, un-posts and settles on a generated set, and is
// killed with SIGKILL at random moments; after each kill the file must open,
// pass SQLite's integrity check, and the books check must find nothing.
//
// SIGKILL tests process death (SQLite's journal and transactions), not the
// loss of power: the sets live on tmpfs where there is one, whose flushes
// are no-ops, to keep the loop fast.
#include "RandomBooks.h"

#include "accounts/AccountFiles.h"
#include "accounts/DataGenerator.h"
#include "bills/BooksCheck.h"
#include "common/LxError.h"
#include "settings/RunTime.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QThread>
#include <functional>
#include <random>

namespace crashbooks {

struct Outcome {
    int kills = 0;
    qint64 changes = 0; // committed changes the children reported
    QString failure; // empty when every kill left sound books
};

// A small generated set at HOME/data/crash.MDB (HOME made fresh under `root`).
inline QString MakeSet(const QString& root, const DataVolume& volume)
{
    const QString home = WithTrailingSeparator(root) + QStringLiteral("crashhome/");
    QDir(home).removeRecursively();
    QDir().mkpath(home + QStringLiteral("data"));
    const QString file = home + QStringLiteral("data/crash.MDB");
    CreateTemplateSet(file);
    {
        QSqlDatabase db = OpenDatabaseFile(file, QStringLiteral("crashbooks_make"));
        GenerateAccountData(db, volume);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("crashbooks_make"));
    return home;
}

// Opens the file as a crashed program's next start would (rolling back a
// half-written transaction) and judges it; empty when sound.
inline QString Inspect(const QString& file)
{
    const QString name = QStringLiteral("crashbooks_inspect");
    QString problem;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (!db.open()) {
            problem = QStringLiteral("the set does not open");
        } else {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next()
                || q.value(0).toString() != QLatin1String("ok"))
                problem = QStringLiteral("integrity_check: ") + q.value(0).toString();
            q.finish();
            if (problem.isEmpty()) {
                try {
                    const BooksCheckResult r = CheckBooks(db, 0);
                    if (!r.ok())
                        problem
                            = QStringLiteral("books check: ") + r.disagreements.mid(0, 5).join(QStringLiteral(" / "));
                } catch (const LxError& e) {
                    problem = QStringLiteral("books check failed: ") + e.message();
                }
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return problem;
}

// `kills` runs of the child on the set under `home`, each killed after a
// random 0 to maxDelayMs once it is ready; stops at the first problem.
inline Outcome KillRepeatedly(const QString& child, const QString& home, int kills, quint64 seed, int maxDelayMs,
    const std::function<void(int)>& progress = {})
{
    Outcome out;
    std::mt19937_64 rng(seed);
    const QString file = home + QStringLiteral("data/crash.MDB");
    for (int i = 0; i < kills; ++i) {
        QProcess p;
        p.start(child, {home, QStringLiteral("crash"), QString::number(seed * 100000 + quint64(i))});
        QByteArray said;
        while (!said.contains("ready\n") && p.waitForReadyRead(20000))
            said += p.readAllStandardOutput();
        if (!said.contains("ready\n")) {
            out.failure = QStringLiteral("run %1: the child did not start: %2 %3")
                              .arg(i)
                              .arg(QString::fromLocal8Bit(said), QString::fromLocal8Bit(p.readAllStandardError()));
            p.kill();
            p.waitForFinished();
            return out;
        }
        // The program commits with synchronous=FULL (2); anything less could
        // lose a commit that was reported done.
        if (!said.contains("synchronous=2\n")) {
            out.failure = QStringLiteral("run %1: the child's connection is not synchronous=FULL: %2")
                              .arg(i)
                              .arg(QString::fromLocal8Bit(said));
            p.kill();
            p.waitForFinished();
            return out;
        }
        QThread::usleep(rng() % (quint64(maxDelayMs) * 1000 + 1));
        p.kill(); // SIGKILL
        p.waitForFinished();
        said += p.readAllStandardOutput();
        out.changes += said.count('.');
        ++out.kills;
        if (p.exitStatus() != QProcess::CrashExit) {
            out.failure = QStringLiteral("run %1: the child ended by itself: %2")
                              .arg(i)
                              .arg(QString::fromLocal8Bit(p.readAllStandardError()));
            return out;
        }
        const QString problem = Inspect(file);
        if (!problem.isEmpty()) {
            out.failure = QStringLiteral("after kill %1: %2").arg(i).arg(problem);
            return out;
        }
        if (progress)
            progress(i);
    }
    return out;
}

} // namespace crashbooks
