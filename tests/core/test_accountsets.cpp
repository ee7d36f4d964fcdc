/*
 * Qt Test cases for the account-set registry and its name rules. Folder builds a temporary program
 * folder whose data/ holds two copies of the template (lxSale.MDB and the default set's file) and
 * a registry with one row for the default set. The tests cover which names are refused, refusing a
 * missing or non-database registry, creating a set from the template with a hashed password,
 * refusing taken names in any letter case without touching data/, leaving no file after a failed
 * registry insert, deleting by moving the file into Backup/, and changing a set's password.
 */
#include "TestEnv.h"
#include "accounts/AccountFiles.h"
#include "accounts/AccountSets.h"
#include "common/LxError.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QtTest>

namespace {
// A program folder with the template and a registry holding "默认账套".
struct Folder {
    QTemporaryDir dir;
    // Ends in a slash so that paths such as home() + "Backup/..." need no separator of their own.
    QString home() const { return dir.path() + QLatin1Char('/'); }
    QString data(const QString& file) const { return home() + QStringLiteral("data/") + file; }
    Folder()
    {
        QDir(dir.path()).mkpath(QStringLiteral("data"));
        QFile::copy(TestEnv::templateFile(), data(QStringLiteral("lxSale.MDB")));
        QFile::copy(TestEnv::templateFile(), data(QStringLiteral("默认账套.MDB")));
        // One registry row to start with, so sets() has size 1 before any create and 2 after one.
        CreateRegistry(data(QStringLiteral("MultiDB.MDB")), QStringLiteral("默认账套"), QStringLiteral("tq7-vz9w"));
    }
    QStringList dataFiles() const
    {
        // Hidden files are listed so that dot-named staging files would show up. Sorting by name
        // lets two listings be compared with QCOMPARE.
        return QDir(home() + QStringLiteral("data")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};
} // namespace

class TestAccountSets : public QObject {
    Q_OBJECT
private slots:
    void setNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        // CJK characters, an inner blank and an inner dot are all allowed.
        QTest::newRow("plain") << "二〇二七年账" << true;
        QTest::newRow("inner blank and dot") << "A 店.2027" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("backslash") << "a\\b" << false;
        QTest::newRow("up") << ".." << false;
        QTest::newRow("up inside") << "a..b" << false;
        QTest::newRow("leading dot") << ".hidden" << false;
        QTest::newRow("trailing dot") << "name." << false;
        QTest::newRow("leading blank") << " name" << false;
        QTest::newRow("trailing blank") << "name " << false;
        // The ideographic space U+3000 also counts as a trailing blank, not only the ASCII space.
        QTest::newRow("full-width trailing blank") << "name\u3000" << false;
        QTest::newRow("control") << "a\tb" << false;
        QTest::newRow("newline") << "a\nb" << false;
        // One row per reserved file-name character, each row named after its character.
        for (const char* c : {":", "*", "?", "\"", "<", ">", "|"})
            QTest::newRow(c) << QStringLiteral("a%1b").arg(QLatin1String(c)) << false;
        // Device names are refused regardless of letter case, and also with an extension.
        QTest::newRow("device") << "con" << false;
        QTest::newRow("device with ext") << "LPT1.x" << false;
        // 100 copies of one CJK character. The test fixes only that this length is refused, not
        // where the limit lies.
        QTest::newRow("too long") << QString(100, QChar(0x8D26)) << false;
    }
    void setNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        // An empty problem text means the name is accepted.
        QCOMPARE(AccountSetNameProblem(name).isEmpty(), accepted);
    }

    void missingOrForeignRegistryRefused()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("data"));
        try {
            // The constructor takes the program folder and looks for data/MultiDB.MDB under it.
            // When that file is missing, construction throws.
            AccountSetRegistry r(dir.path());
            QFAIL("opened a missing registry");
        } catch (const LxError& e) {
            QVERIFY(e.message().startsWith(QStringLiteral("账套管理文件不存在，不能启动应用程序！")));
        }
        QFile f(dir.path() + QStringLiteral("/data/MultiDB.MDB"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A plain text file in the registry's place must fail to connect with the exact message
        // compared below.
        f.write("not a database at all, just text that is long enough");
        f.close();
        try {
            AccountSetRegistry r(dir.path());
            QFAIL("opened a foreign file");
        } catch (const LxError& e) {
            QCOMPARE(e.message(), QStringLiteral("连接账套管理文件发生错误，不能启动应用程序，请您重新启动！"));
        }
    }

    void createRegistersCopyWithHashedPassword()
    {
        Folder f;
        AccountSetRegistry reg(f.home());
        reg.create(QStringLiteral("新店"), QStringLiteral("Secret"), QStringLiteral(" 说明 "),
            QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5)));
        QVERIFY(reg.setFileExists(QStringLiteral("新店")));
        const QList<AccountSetRow> rows = reg.sets();
        QCOMPARE(rows.size(), 2);
        // The new set follows the default one, so sets() keeps the rows in the order they were
        // added.
        QCOMPARE(rows[1].name, QStringLiteral("新店"));
        QCOMPARE(rows[1].created, QStringLiteral("2027-01-02 03:04:05"));
        // The note is stored with its surrounding blanks removed.
        QCOMPARE(rows[1].note, QStringLiteral("说明"));
        // " secret " is accepted for "Secret", so the check ignores letter case and surrounding
        // blanks.
        QVERIFY(reg.checkPassword(QStringLiteral("新店"), QStringLiteral(" secret ")));
        QVERIFY(!reg.checkPassword(QStringLiteral("新店"), QStringLiteral("other")));
        QSqlQuery pw(reg.db());
        QVERIFY(pw.exec(QStringLiteral("SELECT DBPwd FROM MultiDBTable WHERE DBName='新店'")) && pw.next());
        // The stored value is an Argon2id encoded hash, not the password text.
        QVERIFY(pw.value(0).toString().startsWith(QStringLiteral("$argon2id$")));
        // The new set is a working copy of the template.
        QSqlDatabase db = OpenDatabaseFile(f.data(QStringLiteral("新店.MDB")), QStringLiteral("check"));
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM ZlUserInfo")) && q.next());
        // The template holds exactly one operator row, so the new file is a copy of it.
        QCOMPARE(q.value(0).toInt(), 1);
        // The query and the database handle are released before removeDatabase, because Qt warns
        // about removing a connection still in use.
        q = QSqlQuery();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        // Creating the set leaves no staged .part file in data/.
        QVERIFY(!f.dataFiles().join(' ').contains(QStringLiteral(".part")));
    }

    // Registered names and files of data/ are taken in any letter case, the
    // template and the registry's own file included.
    void takenNamesRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("registered") << "默认账套";
        // "LXSALE" collides with lxSale.MDB and "multidb" with the registry's own file, despite
        // differing letter case.
        QTest::newRow("file other case") << "LXSALE";
        QTest::newRow("registry file") << "multidb";
        // "SHOP" collides with the set "shop" created just below.
        QTest::newRow("created before") << "SHOP";
    }
    void takenNamesRefused()
    {
        QFETCH(QString, name);
        Folder f;
        AccountSetRegistry reg(f.home());
        reg.create(QStringLiteral("shop"), QString(), QString());
        const QStringList before = f.dataFiles();
        QVERIFY(reg.nameTaken(name));
        QVERIFY_THROWS_EXCEPTION(LxError, reg.create(name, QString(), QString()));
        // A refused create changes neither data/ nor the registry, which still holds the default
        // set and shop.
        QCOMPARE(f.dataFiles(), before);
        QCOMPARE(reg.sets().size(), 2);
    }

    // A registry row that cannot be written leaves no file behind.
    void failedRegistryInsertLeavesNoFile()
    {
        Folder f;
        AccountSetRegistry reg(f.home());
        QSqlQuery q(reg.db());
        // The trigger aborts every insert into MultiDBTable, so create fails after it has already
        // made the new file.
        QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON MultiDBTable "
                                      "BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
        const QStringList before = f.dataFiles();
        QVERIFY_THROWS_EXCEPTION(LxError, reg.create(QStringLiteral("新店"), QString(), QString()));
        QCOMPARE(f.dataFiles(), before);
        // Nothing was left open on the registry connection.
        QVERIFY(reg.db().transaction());
        QVERIFY(reg.db().rollback());
    }

    // Deleting moves the only copy into Backup/ under the name and time;
    // the registry row goes. An unknown or file-less set changes nothing.
    void deleteMovesFileToBackup()
    {
        Folder f;
        AccountSetRegistry reg(f.home());
        reg.create(QStringLiteral("旧店"), QString(), QString());
        // The file's bytes are read before the delete so the backup can be compared with them byte
        // for byte.
        const QByteArray content = [&] {
            QFile file(f.data(QStringLiteral("旧店.MDB")));
            file.open(QIODevice::ReadOnly);
            return file.readAll();
        }();
        // A set created with an empty password accepts an empty password.
        QVERIFY(reg.checkPassword(QStringLiteral("旧店"), QString()));
        const QDateTime when(QDate(2027, 5, 6), QTime(7, 8, 9));
        const QString moved = reg.remove(QStringLiteral("旧店"), when);
        // The backup name is the set name, a blank, the date, and the time with underscores in
        // place of colons.
        QCOMPARE(moved, f.home() + QStringLiteral("Backup/旧店 2027-05-06 07_08_09.MDB"));
        QFile backup(moved);
        QVERIFY(backup.open(QIODevice::ReadOnly));
        QCOMPARE(backup.readAll(), content);
        QVERIFY(!QFile::exists(f.data(QStringLiteral("旧店.MDB"))));
        QCOMPARE(reg.sets().size(), 1);
        // A second delete of the same set throws, because its registry row is gone.
        QVERIFY_THROWS_EXCEPTION(LxError, reg.remove(QStringLiteral("旧店"), when));

        // A file whose registry row is gone is not moved either.
        QVERIFY(QFile::copy(f.data(QStringLiteral("lxSale.MDB")), f.data(QStringLiteral("孤儿.MDB"))));
        // A file with no registry row is refused and stays where it is.
        QVERIFY_THROWS_EXCEPTION(LxError, reg.remove(QStringLiteral("孤儿"), when));
        QVERIFY(QFile::exists(f.data(QStringLiteral("孤儿.MDB"))));
        // Names that leave data/ never reach the file system.
        QVERIFY_THROWS_EXCEPTION(LxError, reg.remove(QStringLiteral("../data/默认账套"), when));
        QVERIFY(QFile::exists(f.data(QStringLiteral("默认账套.MDB"))));
    }

    void passwordChange()
    {
        Folder f;
        AccountSetRegistry reg(f.home());
        // The upper-case form of Folder's registry password is accepted.
        QVERIFY(reg.checkPassword(QStringLiteral("默认账套"), QStringLiteral("TQ7-VZ9W")));
        reg.setPassword(QStringLiteral("默认账套"), QStringLiteral("neu"));
        QVERIFY(!reg.checkPassword(QStringLiteral("默认账套"), QStringLiteral("tq7-vz9w")));
        QVERIFY(reg.checkPassword(QStringLiteral("默认账套"), QStringLiteral("neu")));
        // An unknown set makes checkPassword return false rather than throw, while setPassword on
        // one throws.
        QVERIFY(!reg.checkPassword(QStringLiteral("无此账套"), QString()));
        QVERIFY_THROWS_EXCEPTION(LxError, reg.setPassword(QStringLiteral("无此账套"), QStringLiteral("x")));
    }
};

QTEST_GUILESS_MAIN(TestAccountSets)
#include "test_accountsets.moc"
