#include "RightsFixtures.h"
#include "TestEnv.h"
#include "accounts/AccountFiles.h"
#include "accounts/AccountSets.h"
#include "accounts/Restore.h"
#include "bills/BooksCheck.h"
#include "common/LxError.h"
#include "db/Migrations.h"
#include "db/SchemaCheck.h"
#include "db/Tdm.h"
#include "security/Rights.h"
#include "settings/RunTime.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <QtTest>

namespace {
// The version of a closed file, read on a connection of its own.
int versionOf(const QString& path)
{
    int v = -1;
    {
        QSqlDatabase db = OpenDatabaseFile(path, QStringLiteral("peek"));
        v = SchemaVersion(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return v;
}

QStringList backups(const TestEnv& env)
{
    return QDir(env.home() + QStringLiteral("Backup")).entryList(QDir::Files);
}
} // namespace

// Account sets outlive the program: an older one is upgraded when opened or
// restored, after a copy of it as it was; a newer one is left alone.
class TestSchemaVersions : public QObject {
    Q_OBJECT

    QTemporaryDir files;
    QString firstRelease; // the demo shop as the first release built it

private slots:
    void initTestCase()
    {
        QVERIFY(LatestSchemaVersion() >= 2);
        firstRelease = files.filePath(QStringLiteral("v1.MDB"));
        CreateDemoSet(firstRelease, 1);
        QCOMPARE(versionOf(firstRelease), 1);
    }

    void newSetsAreAtTheLatestVersion()
    {
        TestEnv env;
        QCOMPARE(SchemaVersion(env.db()), LatestSchemaVersion());
        QVERIFY(SchemaProblems(env.db()).isEmpty());
    }

    // The books check only reads: an older set is judged as it stands and
    // the ledger it does not have yet is named, not reported as an error.
    void checkingAnOlderSetLeavesItAsItWas()
    {
        const QString copy = files.filePath(QStringLiteral("check.MDB"));
        QFile::remove(copy);
        QVERIFY(QFile::copy(firstRelease, copy));
        {
            QSqlDatabase db = OpenDatabaseFile(copy, QStringLiteral("check"));
            const BooksCheckResult check = CheckBooks(db, 0);
            QVERIFY2(check.ok(), qPrintable(check.disagreements.join('\n')));
            QCOMPARE(check.notes.size(), 1);
            QVERIFY2(check.notes.first().contains(QStringLiteral("还没有库存台账")), qPrintable(check.notes.first()));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        QCOMPARE(versionOf(copy), 1);
    }

    void olderSetUpgradesWhenOpened()
    {
        TestEnv env(TestEnv::Data::Template, false);
        QFile::remove(env.setPath());
        QVERIFY(QFile::copy(firstRelease, env.setPath()));
        rt().AppPath = env.home();
        rt().CurAccountSet = QStringLiteral("默认账套");
        env.data().ConnToDB();
        QCOMPARE(SchemaVersion(env.db()), LatestSchemaVersion());
        QVERIFY(SchemaProblems(env.db()).isEmpty());
        const BooksCheckResult check = CheckBooks(env.db(), 0);
        QVERIFY2(check.ok(), qPrintable(check.disagreements.join('\n')));
        QVERIFY(env.scalar("SELECT count(*) FROM SXCH WHERE IsSH=1").toInt() > 0);
        // The copy taken before is the set as it was.
        const QStringList copies = backups(env);
        QCOMPARE(copies.size(), 1);
        QCOMPARE(versionOf(env.home() + QStringLiteral("Backup/") + copies.first()), 1);

        // Opened again: nothing more to do, no further copy.
        env.data().ConnToDB();
        QCOMPARE(backups(env).size(), 1);
    }

    // The rights of the owner's reports, the saved reports and the reorder
    // list: a new set has them granted to the administrator; an older set
    // gets them when opened, each under its group, granted to the
    // administrator and withheld from every other operator, who may have held
    // every right there was.
    void ownerRightsComeWithTheUpgrade()
    {
        QStringList expected = RightsFixtures::expectedOwnerRights();
        {
            TestEnv fresh;
            QStringList adminOnly = expected;
            adminOnly.removeIf([](const QString& row) { return row.startsWith(QStringLiteral("clerk")); });
            QCOMPARE(RightsFixtures::ownerRights(fresh.db()), adminOnly);
        }
        const QString older = files.filePath(QStringLiteral("owner.MDB"));
        CreateDemoSet(older, kOwnerRightsVersion - 1);
        {
            QSqlDatabase db = OpenDatabaseFile(older, QStringLiteral("older"));
            RightsFixtures::asBeforeOwnerRights(db);
            QCOMPARE(RightsFixtures::ownerRights(db), QStringList({"orphans 0  ", "orphans 0  "}));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("older"));

        TestEnv env(TestEnv::Data::Template, false);
        QFile::remove(env.setPath());
        QVERIFY(QFile::copy(older, env.setPath()));
        rt().AppPath = env.home();
        rt().CurAccountSet = QStringLiteral("默认账套");
        env.data().ConnToDB();
        QCOMPARE(SchemaVersion(env.db()), LatestSchemaVersion());
        QCOMPARE(RightsFixtures::ownerRights(env.db()), expected);
        QVERIFY(MayUseMenuItem(env.db(), QStringLiteral("ADMIN"), QStringLiteral("mmGrossProfit")));
        QVERIFY(!MayUseMenuItem(env.db(), QStringLiteral("clerk"), QStringLiteral("mmStockValue")));
        QVERIFY(MayUseMenuItem(env.db(), QStringLiteral("clerk"), QStringLiteral("mmInOutDetail")));
        const BooksCheckResult check = CheckBooks(env.db(), 0);
        QVERIFY2(check.ok(), qPrintable(check.disagreements.join('\n')));
    }

    void olderBackupUpgradesWhenRestored()
    {
        TestEnv env;
        const QByteArray chosen = FileHash(firstRelease);
        const RestoreResult r = RestoreAccountSet(env.data(), firstRelease, env.home() + QStringLiteral("Backup"));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(SchemaVersion(env.db()), LatestSchemaVersion());
        QVERIFY(env.scalar("SELECT count(*) FROM SXCH").toInt() > 0);
        QCOMPARE(FileHash(firstRelease), chosen); // the chosen file is never written
    }

    void newerSetIsRefusedUntouched()
    {
        TestEnv env(TestEnv::Data::Template, false);
        {
            QSqlDatabase db = OpenDatabaseFile(env.setPath(), QStringLiteral("future"));
            QVERIFY(
                QSqlQuery(db).exec(QStringLiteral("UPDATE LxSchema SET Version=%1").arg(LatestSchemaVersion() + 1)));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("future"));
        const QByteArray before = FileHash(env.setPath());
        rt().AppPath = env.home();
        rt().CurAccountSet = QStringLiteral("默认账套");
        try {
            env.data().ConnToDB();
            QFAIL("a set from a newer program must not open");
        } catch (const LxError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("较新版本")), qPrintable(e.message()));
        }
        QVERIFY(!env.data().isConnected());
        QCOMPARE(FileHash(env.setPath()), before);
        QVERIFY(!QFile::exists(env.setPath() + QStringLiteral("-wal")));
        QVERIFY(backups(env).isEmpty());
        // Nor is it restored over the open books.
        TestEnv other;
        const RestoreResult r = RestoreAccountSet(other.data(), env.setPath(), other.home() + QStringLiteral("Backup"));
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(QStringLiteral("较新版本")), qPrintable(r.error));
    }

    // The registry of account sets has its own layout version: an older one
    // is brought up when opened, a newer one is refused untouched.
    void registryUpgradesOrIsRefused()
    {
        QTemporaryDir dir;
        const QString home = dir.path() + QLatin1Char('/');
        QVERIFY(QDir(home).mkpath(QStringLiteral("data")));
        const QString file = home + QStringLiteral("data/MultiDB.MDB");
        CreateRegistry(file, QStringLiteral("默认账套"), QStringLiteral("pw"), 1);
        QCOMPARE(versionOf(file), 1);
        {
            AccountSetRegistry registry(home);
            QCOMPARE(registry.sets().size(), 1);
        }
        QCOMPARE(versionOf(file), LatestSchemaVersion(SchemaKind::Registry));

        {
            QSqlDatabase db = OpenDatabaseFile(file, QStringLiteral("future"));
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("UPDATE LxSchema SET Version=99")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("future"));
        const QByteArray before = FileHash(file);
        try {
            AccountSetRegistry registry(home);
            QFAIL("a registry from a newer program must not open");
        } catch (const LxError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("较新版本")), qPrintable(e.message()));
        }
        QCOMPARE(FileHash(file), before);
    }

    // The program killed in the middle of an upgrade: the set is still the
    // old one, sound, and the next start upgrades it.
    void interruptedUpgradeLeavesTheOldSet()
    {
        TestEnv env(TestEnv::Data::Template, false);
        QFile::remove(env.setPath());
        QVERIFY(QFile::copy(firstRelease, env.setPath()));
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(LANXU_COUNTER), {env.home(), QStringLiteral("默认账套"), QStringLiteral("upgrade")});
        QByteArray seen;
        QDeadlineTimer deadline(30000);
        while (!seen.contains("migrating") && !deadline.hasExpired() && child.state() != QProcess::NotRunning) {
            child.waitForReadyRead(200);
            seen += child.readAllStandardOutput();
        }
        QVERIFY2(seen.contains("migrating"), seen.constData());
        child.kill();
        QVERIFY(child.waitForFinished(10000));

        QCOMPARE(versionOf(env.setPath()), 1);
        {
            QSqlDatabase db = OpenDatabaseFile(env.setPath(), QStringLiteral("after"));
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("after"));
        rt().AppPath = env.home();
        rt().CurAccountSet = QStringLiteral("默认账套");
        env.data().ConnToDB();
        QCOMPARE(SchemaVersion(env.db()), LatestSchemaVersion());
        QVERIFY(CheckBooks(env.db(), 0).ok());
    }
};

QTEST_MAIN(TestSchemaVersions)
#include "test_schema_versions.moc"
