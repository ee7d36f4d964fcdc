#include "CounterMix.h"
#include "TestEnv.h"
#include "bills/BillStore.h"
#include "bills/BooksCheck.h"
#include "accounts/Restore.h"
#include "db/Tdm.h"
#include "settings/RunTime.h"

#include <QProcess>
#include <QtTest>
#include <memory>

// Two counters on one books file: a list left open on one, and postings of
// the same products from two others at the same time.
class TestTwoCounters : public QObject {
    Q_OBJECT

    static std::unique_ptr<QProcess> counter(const TestEnv& env, const QStringList& args)
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(LANXU_COUNTER), QStringList{env.home(), QStringLiteral("默认账套")} + args);
        return p;
    }

    static bool waitForLine(QProcess& p, const QByteArray& line, QByteArray& seen, int ms = 30000)
    {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            if (seen.contains(line + '\n'))
                return true;
            if (p.state() == QProcess::NotRunning && !p.bytesAvailable())
                return false;
            p.waitForReadyRead(200);
            seen += p.readAllStandardOutput();
        }
        return seen.contains(line + '\n');
    }

private slots:
    void postingsNextToAnOpenListAllComplete()
    {
        TestEnv env;
        rt().CurUserName = QStringLiteral("测试员");
        constexpr int perCounter = 40;
        const QString stored = StoreCounterDrafts(env, {QStringLiteral("A"), QStringLiteral("B")}, perCounter);
        QVERIFY2(stored.isEmpty(), qPrintable(stored));

        QByteArray holdOut;
        auto holder = counter(env, {QStringLiteral("hold")});
        QVERIFY2(waitForLine(*holder, "ready", holdOut), holdOut.constData());

        QByteArray outA, outB;
        auto a = counter(env, {QStringLiteral("post"), QStringLiteral("RK.A")});
        auto b = counter(env, {QStringLiteral("post"), QStringLiteral("RK.B")});
        QVERIFY2(waitForLine(*a, "done", outA, 120000), outA.constData());
        QVERIFY2(waitForLine(*b, "done", outB, 120000), outB.constData());
        // Backup, restore and initialization need the books alone: refused
        // while the other counter has them open, and nothing replaced.
        const RestoreResult refused
            = RestoreAccountSet(env.data(), TestEnv::templateFile(), env.home() + QStringLiteral("Backup"));
        QVERIFY(!refused.ok);
        QCOMPARE(refused.error, BooksInUseText());
        QVERIFY(refused.safetyCopy.isEmpty());
        holder->closeWriteChannel();
        QVERIFY(holder->waitForFinished(10000));
        {
            const BooksAlone alone(env.data());
            QVERIFY(alone.alone());
            // Meanwhile no other instance can open the books.
            QByteArray blocked;
            auto late = counter(env, {QStringLiteral("hold")});
            QVERIFY(late->waitForFinished(10000));
            QCOMPARE(late->exitCode(), 1);
        }

        int posted = 0;
        for (const QByteArray& out : {outA, outB}) {
            const QList<QByteArray> lines = out.trimmed().split('\n');
            QCOMPARE(lines.size(), perCounter + 2); // ready, one per bill, done
            for (const QByteArray& raw : lines.mid(1, perCounter)) {
                const QString line = QString::fromUtf8(raw);
                if (line.startsWith(QLatin1String("ok ")))
                    ++posted;
                else // refused, never failed, and never in the engine's words
                    QCOMPARE(line, QStringLiteral("busy 系统正在忙...请稍后再试。"));
            }
        }
        QVERIFY(posted > 0);
        QCOMPARE(env.scalar("SELECT count(*) FROM SPRK WHERE IsSH=1").toInt(), posted);
        QCOMPARE(env.scalar("SELECT SpCount FROM ZlSpInfo WHERE SpCode='P1'").toDouble(), double(posted));
        QCOMPARE(env.scalar("SELECT SpCount FROM ZlSpInfo WHERE SpCode='P2'").toDouble(), 2.0 * posted);
        const BooksCheckResult check = CheckBooks(env.db(), 0);
        QVERIFY2(check.ok(), qPrintable(check.disagreements.join(QLatin1Char('\n'))));
    }

    // Two counters create, post, un-post and settle the same bills of the
    // same products at once: nothing is lost, doubled or numbered twice.
    void twoCountersWorkTheSameBills()
    {
        TestEnv env;
        rt().CurUserName = QStringLiteral("测试员");
        SetUpMixBooks(env);
        const QMap<QString, int> before = PostedFlags(env.db());
        constexpr int ops = 100;
        QString error;
        const QMap<QString, QByteArray> out
            = RunMixCounters(env.home(), {{QStringLiteral("A"), 11}, {QStringLiteral("B"), 12}}, ops, {}, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        int renumbered = 0;
        const QStringList problems = MixProblems(env.db(), before, out, ops, &renumbered);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        QVERIFY(renumbered > 0); // proposed numbers taken meanwhile were given the next free ones
    }
};

QTEST_MAIN(TestTwoCounters)
#include "test_two_counters.moc"
