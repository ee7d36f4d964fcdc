#include "TestEnv.h"
#include "accounts/AccountFiles.h"
#include "accounts/AutoBackup.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QtTest>

class TestAutoBackup : public QObject {
    Q_OBJECT
private slots:
    void fileName()
    {
        QCOMPARE(AutoBackupFileName(QDateTime(QDate(2011, 3, 15), QTime(18, 5, 9))),
                 QStringLiteral("2011-03-15 18_05_09.MDB"));
        QCOMPARE(AutoBackupFileName(QDateTime(QDate(2024, 12, 1), QTime(0, 0, 0))),
                 QStringLiteral("2024-12-01 00_00_00.MDB"));
    }

    void copyIsAWorkingSetAndNeverReplacesAFile()
    {
        TestEnv env;
        env.exec(QStringLiteral("INSERT INTO ZlUserInfo(UserCode,UserName,UseState) VALUES('clerk','店员',1)"));
        const QString target = env.home() + QStringLiteral("Backup/2011-03-15 18_05_09.MDB");
        QString error;
        QVERIFY2(CopyOpenAccountSet(env.db(), target, &error), qPrintable(error));
        {
            QSqlDatabase copy = OpenDatabaseFile(target, QStringLiteral("backupCheck"));
            QSqlQuery q(copy);
            QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM ZlUserInfo")) && q.next());
            QCOMPARE(q.value(0).toInt(), 2);
            copy.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("backupCheck"));

        // Same second again: refused, the first copy untouched.
        const qint64 size = QFileInfo(target).size();
        env.exec(QStringLiteral("DELETE FROM ZlUserInfo WHERE UserCode='clerk'"));
        QVERIFY(!CopyOpenAccountSet(env.db(), target, &error));
        QVERIFY(error.contains(QStringLiteral("已经存在")));
        QCOMPARE(QFileInfo(target).size(), size);
        QCOMPARE(QDir(env.home() + QStringLiteral("Backup")).entryList(QDir::Files),
                 QStringList{QStringLiteral("2011-03-15 18_05_09.MDB")});

        // A folder that cannot be made.
        QFile blocker(env.home() + QStringLiteral("NotADir"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(!CopyOpenAccountSet(env.db(), env.home() + QStringLiteral("NotADir/x.MDB"), &error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAutoBackup)
#include "test_autobackup.moc"
