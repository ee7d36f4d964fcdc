/*
 * Qt Test cases for backup copies of the open account set. They cover how backup file names are
 * built from date, time and the multi-account mode, and copying the open set to a new file that
 * never replaces an existing one. They also cover the messages for a failed rename and for an open
 * transaction. The last test covers the start-up sweep, which removes half-written .part files
 * whose writing process has ended.
 */
#include "TestEnv.h"
#include "accounts/AccountFiles.h"
#include "accounts/AutoBackup.h"
#include "accounts/Maintenance.h"
#include "common/FileSync.h"
#include "db/Tdm.h"
#include "settings/RunTime.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QSqlQuery>
#include <QtTest>

class TestAutoBackup : public QObject {
    Q_OBJECT
private slots:
    void fileName()
    {
        // Time parts are zero-padded and separated by underscores, so 18:05:09 becomes 18_05_09.
        QCOMPARE(AutoBackupFileName(QDateTime(QDate(2011, 3, 15), QTime(18, 5, 9))),
            QStringLiteral("2011-03-15 18_05_09.MDB"));
        QCOMPARE(AutoBackupFileName(QDateTime(QDate(2024, 12, 1), QTime(0, 0, 0))),
            QStringLiteral("2024-12-01 00_00_00.MDB"));
    }

    // Several sets share one Backup/ folder in multi-account mode: there a
    // copy taken by the program says whose books it holds; in single mode
    // the name stays the date and time alone.
    void safetyCopiesAreNamedByMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("expected");
        // In single mode the name is the date and time only, even though a set is open.
        QTest::newRow("single") << kMultiDBSingle << QStringLiteral("默认账套")
                                << QStringLiteral("2011-03-15 18_05_09.MDB");
        // In multi mode the set name, inner blank included, comes first, followed by one blank.
        QTest::newRow("multi") << kMultiDBMulti << QStringLiteral("分店 二")
                               << QStringLiteral("分店 二 2011-03-15 18_05_09.MDB");
    }
    void safetyCopiesAreNamedByMode()
    {
        QFETCH(int, mode);
        QFETCH(QString, set);
        QFETCH(QString, expected);
        TestEnv env;
        // For a set other than the open one, the open file is copied under the new name and the
        // data module reconnects, so the open set really is that name.
        if (set != rt().CurAccountSet) {
            QVERIFY(QFile::copy(env.setPath(), env.setPath(set)));
            env.data().Disconnect();
            rt().CurAccountSet = set;
            env.data().DataModuleCreate();
        }
        // Assigned after reconnecting, because an assignment made before DataModuleCreate would be
        // overwritten.
        rt().MultiDB = mode; // opening the set reads the settings file
        QCOMPARE(OpenSetBackupFileName(QDateTime(QDate(2011, 3, 15), QTime(18, 5, 9))), expected);

        const QString copy = TakeSafetyBackup(env.data(), env.home() + QStringLiteral("Backup"));
        const QString name = QFileInfo(copy).fileName();
        // chopped(23) drops the 23 characters of "2011-03-15 18_05_09.MDB" (10 + 1 + 8 + 4). That
        // leaves an empty prefix in single mode and "分店 二 " in multi mode, followed by a pattern
        // for any actual time.
        QVERIFY2(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(expected.chopped(23))
                     + QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d_\\d\\d_\\d\\d\\.MDB$"))
                     .match(name)
                     .hasMatch(),
            qPrintable(name));
        // The stale-copy sweep leaves a named copy alone.
        QVERIFY(RemoveStalePartialFiles(env.home() + QStringLiteral("Backup")).isEmpty());
        QVERIFY(QFileInfo::exists(copy));
    }

    void copyIsAWorkingSetAndNeverReplacesAFile()
    {
        TestEnv env;
        // A second operator row, so a count of 2 in the copy shows that current data was copied.
        env.exec(QStringLiteral("INSERT INTO ZlUserInfo(UserCode,UserName,UseState) VALUES('clerk','店员',1)"));
        const QString target = env.home() + QStringLiteral("Backup/2011-03-15 18_05_09.MDB");
        QString error;
        QVERIFY2(CopyOpenAccountSet(env.data(), target, &error), qPrintable(error));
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
        QVERIFY(!CopyOpenAccountSet(env.data(), target, &error));
        QVERIFY(error.contains(QStringLiteral("已经存在")));
        QCOMPARE(QFileInfo(target).size(), size);
        QCOMPARE(QDir(env.home() + QStringLiteral("Backup")).entryList(QDir::Files),
            QStringList{QStringLiteral("2011-03-15 18_05_09.MDB")});

        // A folder that cannot be made.
        QFile blocker(env.home() + QStringLiteral("NotADir"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(!CopyOpenAccountSet(env.data(), env.home() + QStringLiteral("NotADir/x.MDB"), &error));
        QVERIFY(!error.isEmpty());
    }

    // The copy is made, but cannot take the name asked for: that is what the
    // operator reads, not "already exists", and no staged copy stays behind.
    void renameFailureSaysSo()
    {
        TestEnv env;
        const QString folder = env.home() + QStringLiteral("Backup/");
        // A 300-character file name exceeds the usual 255-character limit of common file systems,
        // so the final rename fails after the copy is staged.
        const QString target = folder + QString(300, QLatin1Char('a')) + QStringLiteral(".MDB");
        QString error;
        QVERIFY(!CopyOpenAccountSet(env.data(), target, &error));
        QVERIFY2(error.contains(QStringLiteral("改名")), qPrintable(error));
        QVERIFY(!error.contains(QStringLiteral("已经存在")));
        // Hidden files are listed so that a leftover dot-named staging file would be caught.
        QVERIFY(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    void refusedWhileATransactionIsOpen()
    {
        TestEnv env;
        const QString target = env.home() + QStringLiteral("Backup/x.MDB");
        // While a transaction is open the copy is refused and no target file is made. After
        // rollback the same copy succeeds.
        QVERIFY(env.data().BeginTrans());
        env.exec(QStringLiteral("INSERT INTO ZlUserInfo(UserCode,UserName,UseState) VALUES('half','未完成',1)"));
        QString error;
        QVERIFY(!CopyOpenAccountSet(env.data(), target, &error));
        QVERIFY2(error.contains(QStringLiteral("尚未完成")), qPrintable(error));
        QVERIFY(!QFileInfo::exists(target));
        env.data().RollbackTrans();
        QVERIFY2(CopyOpenAccountSet(env.data(), target, &error), qPrintable(error));
    }

    // A backup or restore killed midway leaves its half copy; the next start
    // removes those whose writer is gone and keeps one another instance is
    // still writing, and nothing else.
    void stalePartialCopiesAreRemoved()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcess gone;
        // A process that has already exited provides a process ID with no living writer.
        gone.start(QStringLiteral("true"));
        QVERIFY(gone.waitForStarted());
        const QString dead = QString::number(gone.processId());
        QVERIFY(gone.waitForFinished());
        QProcess writer;
        // A long sleep provides a process ID whose writer is still running.
        writer.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(writer.waitForStarted());
        const QString alive = QString::number(writer.processId());
        const QString self = QString::number(QCoreApplication::applicationPid());

        // Partial names carry the writer's process ID. Files named with this process's own ID are
        // removed as well.
        const QStringList stale{".backup-" + dead + ".part", ".restore-" + dead + ".part",
            ".new-" + dead + "-0f3a9c.part", ".backup-" + self + ".part"};
        // Kept are the living writer's files, a finished backup, .part names that do not follow
        // the dot-prefixed pattern or lack a numeric ID, and a set file.
        const QStringList kept{".backup-" + alive + ".part", ".restore-" + alive + ".part", "2026-12-13 10_00_00.MDB",
            "books.MDB.part", ".backup-x.part", "默认账套.MDB"};
        for (const QString& name : stale + kept) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("half");
        }
        // The sweep returns the names it removed. Both lists are sorted because the removal order
        // is not fixed.
        QStringList removed = RemoveStalePartialFiles(dir.path());
        removed.sort();
        QStringList expected = stale;
        expected.sort();
        QCOMPARE(removed, expected);
        QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        left.sort();
        QStringList want = kept;
        want.sort();
        QCOMPARE(left, want);
        // The sleeper is stopped so it does not outlive the test.
        writer.kill();
        writer.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(TestAutoBackup)
#include "test_autobackup.moc"
