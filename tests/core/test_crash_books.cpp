#include "CrashBooks.h"
#include "TestEnv.h"

#include <QTemporaryDir>
#include <QtTest>

// A worker killed with SIGKILL at random moments while it posts, un-posts
// and settles (tests/support/CrashBooks.h) never leaves a broken file or
// books that disagree. bench/crash_books does 1,000 kills on a larger set.
class TestCrashBooks : public QObject {
    Q_OBJECT

private slots:
    void killedMidWorkTheBooksStaySound()
    {
        QTemporaryDir dir(randombooks::ScratchRoot() + QStringLiteral("/lanxu-crash-XXXXXX"));
        DataVolume v;
        v.products = 30;
        v.units = 10;
        v.bills = 300;
        v.lines = 1000;
        v.seed = 5;
        v.lastDay = QDate(2026, 3, 31);
        const QString home = crashbooks::MakeSet(dir.path(), v);
        // The generated books are sound to begin with, or no kill could be blamed.
        QCOMPARE(crashbooks::Inspect(home + QStringLiteral("data/crash.MDB")), QString());

        const crashbooks::Outcome out = crashbooks::KillRepeatedly(QStringLiteral(LANXU_CRASHCHILD), home, 200, 1, 40);
        qInfo("%d kills, %lld changes committed between them", out.kills, out.changes);
        QVERIFY2(out.failure.isEmpty(), qPrintable(out.failure));
        QCOMPARE(out.kills, 200);
        // The kills struck a worker that was getting things done.
        QVERIFY2(out.changes > 200, qPrintable(QString::number(out.changes)));
    }
};

QTEST_GUILESS_MAIN(TestCrashBooks)
#include "test_crash_books.moc"
