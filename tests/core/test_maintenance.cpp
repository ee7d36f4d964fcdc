/*
 * Tests account-set maintenance: restoring the open set from a chosen file, taking a safety
 * backup, emptying clearable tables, reading and clamping decimal masks, saving the company row,
 * and reporting settings that cannot be written. initTestCase generates one large set once in a
 * shared temporary directory. The restore tests read that set as the chosen file and require it to
 * stay byte-for-byte unchanged. Most tests build their own TestEnv, with a data/ and a Backup/
 * folder under its home. A restore is judged by four things: the marker row in the open set, the
 * bill line count, the Backup folder and any stray file left in data/. Failures are injected by a
 * step predicate passed to RestoreAccountSet.
 */
#include "TestEnv.h"
#include "accounts/AccountFiles.h"
#include "accounts/DataGenerator.h"
#include "accounts/Maintenance.h"
#include "accounts/Restore.h"
#include "common/LxError.h"
#include "db/BooksChanged.h"
#include "db/Tdm.h"
#include "settings/RunTime.h"
#include "settings/SysSettings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// Lets QTest data columns hold RestoreStep values; QTest::addColumn<RestoreStep> in
// failureAtEachStepKeepsTheOriginal_data needs the type registered as a metatype.
Q_DECLARE_METATYPE(RestoreStep)

namespace {
// Plain files in the environment's Backup folder; the restore tests read the list's size as the
// number of safety copies written. env.home() is joined directly to the folder name, so it has to
// end with a separator.
QStringList backups(const TestEnv& env)
{
    return QDir(env.home() + QStringLiteral("Backup")).entryList(QDir::Files);
}

// Every file in data/ besides the sets (and the open set's write-ahead log
// and presence lock):
// a restore must leave no staged copy.
QStringList strayFiles(const TestEnv& env)
{
    // Hidden is included so that a dot-prefixed file, such as a leftover lock or staging file, is
    // counted too.
    QStringList names = QDir(env.home() + QStringLiteral("data")).entryList(QDir::Files | QDir::Hidden);
    // Removes each expected set file by exact name; any name still in the list counts as a stray,
    // and the tests compare the result to an empty list.
    for (const char* set : {"默认账套.MDB", "默认账套.MDB-wal", "默认账套.MDB-shm", ".默认账套.MDB.lock", "lxSale.MDB"})
        names.removeAll(QString::fromUtf8(set));
    return names;
}
} // namespace

// The QTemporaryDir lives for the whole run and holds the generated big set plus the files crafted
// per data row; bigSet and bigLines are filled once in initTestCase and only read afterwards.
class TestMaintenance : public QObject {
    Q_OBJECT

    QTemporaryDir files;
    QString bigSet; // a set with about 100,000 bill lines
    // Bill line total measured right after generation; a successful restore must show exactly this
    // count in the open set.
    qint64 bigLines = 0;

    // Builds a single statement that adds one count(*) subquery per bill kind's line table, so one
    // row with one value comes back. For two kinds it reads "SELECT (SELECT count(*) FROM
    // A)+(SELECT count(*) FROM B)". A failed query returns -1, which can never equal a real count,
    // so a broken connection makes the comparison fail instead of passing as zero.
    qint64 lineCount(const QSqlDatabase& db) const
    {
        QStringList parts;
        for (const BillKind& kind : BillKinds())
            parts << QStringLiteral("(SELECT count(*) FROM %1)").arg(kindText(kind.lineTable));
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT ") + parts.join(QLatin1Char('+'))) || !q.next())
            return -1;
        return q.value(0).toLongLong();
    }

    // The open set carries a row the restored books do not have.
    static void markOriginal(TestEnv& env)
    {
        env.exec(QStringLiteral("INSERT INTO ZlEmployee(EmpCode,EmpName) VALUES('ORIG','原账套')"));
    }
    static bool originalIntact(TestEnv& env)
    {
        // Needs both an open connection and exactly one marker row: a refused restore that left
        // the books closed fails this check just as one that replaced them does.
        return env.data().isConnected()
            && env.scalar(QStringLiteral("SELECT count(*) FROM ZlEmployee WHERE EmpCode='ORIG'")).toInt() == 1;
    }

private slots:
    void initTestCase()
    {
        // The big set starts as a copy of the empty template and is filled by the generator below.
        bigSet = files.filePath(QStringLiteral("big.MDB"));
        QVERIFY(QFile::copy(TestEnv::templateFile(), bigSet));
        // Owner read and write are set so that the generator can write to the copy, whatever
        // permissions the template file carries.
        QFile(bigSet).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        {
            // The handle lives in its own block so that it is destroyed before removeDatabase
            // runs; Qt warns when a connection is removed while a QSqlDatabase still refers to it.
            QSqlDatabase db = OpenDatabaseFile(bigSet, QStringLiteral("gen"));
            DataVolume v;
            v.products = 300;
            v.units = 60;
            v.bills = 20000;
            v.lines = 100000;
            v.lastDay = QDate(2026, 6, 30);
            GenerateAccountData(db, v);
            bigLines = lineCount(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("gen"));
        // The count is only required to pass 95,000, not to equal the requested 100,000 lines, so
        // the generator may produce somewhat fewer.
        QVERIFY(bigLines > 95000);
    }

    // Each kind names one way the chosen file is built in the test body; every one of them must be
    // refused before anything is written.
    void refusedFilesStayUntouched_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("not a database") << "text";
        QTest::newRow("truncated database") << "truncated";
        QTest::newRow("another program's database") << "foreign";
        QTest::newRow("the open set itself") << "self";
        // Books of the right tables but the wrong columns: nobody could log
        // in, or every sales save would fail.
        QTest::newRow("a column missing") << "no password column";
        QTest::newRow("an extra required column") << "extra column";
        QTest::newRow("missing file") << "missing";
    }
    // Builds the chosen file for the row's kind, records its hash and modification time, then runs
    // the restore. It expects a refusal with a message, the original books open and unchanged, the
    // chosen file untouched, no backup and no stray file.
    void refusedFilesStayUntouched()
    {
        QFETCH(QString, kind);
        TestEnv env;
        markOriginal(env);
        QString chosen = files.filePath(kind + QStringLiteral(".MDB"));
        // The temporary directory is shared across rows, so a leftover from an earlier run is
        // removed first. The "missing" kind relies on this, because no branch below creates its
        // file.
        QFile::remove(chosen);
        if (kind == QLatin1String("text")) {
            QFile f(chosen);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("这不是账套文件\n").repeated(500));
        } else if (kind == QLatin1String("truncated")) {
            QFile big(bigSet);
            QVERIFY(big.open(QIODevice::ReadOnly));
            QFile f(chosen);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Half of the big set's bytes: the file begins like a real set but is cut off partway.
            f.write(big.read(big.size() / 2));
        } else if (kind == QLatin1String("foreign")) {
            {
                // The file was removed above, so this builds a new database that holds only an
                // unrelated table and a ZlCompany table with a single column.
                QSqlDatabase db = OpenDatabaseFile(chosen, QStringLiteral("foreign"));
                QSqlQuery q(db);
                QVERIFY(q.exec(QStringLiteral("CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT)")));
                QVERIFY(q.exec(QStringLiteral("CREATE TABLE ZlCompany(CompanyName TEXT)")));
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
        } else if (kind == QLatin1String("self")) {
            // Points the restore at the open set's own file instead of a copy.
            chosen = env.setPath();
        } else if (kind.contains(QLatin1String("column"))) {
            // The column variants start from a copy of the full big set, so only the schema
            // difference can cause the refusal.
            QVERIFY(QFile::copy(bigSet, chosen));
            {
                QSqlDatabase db = OpenDatabaseFile(chosen, QStringLiteral("altered"));
                QSqlQuery q(db);
                // SQLite adds a required column without a default to an empty table only.
                if (kind == QLatin1String("extra column"))
                    QVERIFY(q.exec(QStringLiteral("DELETE FROM SXCH_2")));
                QVERIFY(q.exec(kind == QLatin1String("extra column")
                        ? QStringLiteral("ALTER TABLE SXCH_2 ADD COLUMN Batch TEXT NOT NULL DEFAULT NULL")
                        : QStringLiteral("ALTER TABLE ZlUserInfo DROP COLUMN UserPassWord")));
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("altered"));
            QFile::setPermissions(chosen, QFile::ReadOwner | QFile::WriteOwner);
        }
        // Snapshot of the chosen file taken before the restore; the checks below require both
        // values unchanged afterwards.
        const QByteArray before = FileHash(chosen);
        const QDateTime modified = QFileInfo(chosen).lastModified();

        const RestoreResult r = RestoreAccountSet(env.data(), chosen, env.home() + QStringLiteral("Backup"));
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
        // For the schema rows the message must name the table and the column at fault, not just
        // report a failure.
        if (kind == QLatin1String("no password column"))
            QVERIFY2(r.error.contains(QStringLiteral("数据表 ZlUserInfo 缺少列 UserPassWord")), qPrintable(r.error));
        if (kind == QLatin1String("extra column"))
            QVERIFY2(r.error.contains(QStringLiteral("数据表 SXCH_2 多出必填列 Batch")), qPrintable(r.error));
        QVERIFY(originalIntact(env));
        QCOMPARE(FileHash(chosen), before);
        // For the open set only the content hash is compared; its modification time is left
        // unchecked.
        if (kind != QLatin1String("self")) {
            QCOMPARE(QFileInfo(chosen).lastModified(), modified);
        }
        // No safety copy exists, so the refusal happened before the safety-copy step.
        QVERIFY(backups(env).isEmpty()); // refused before anything was written
        QCOMPARE(strayFiles(env), QStringList());
    }

    // A restore that fails at any step leaves the books as they were, open,
    // and no half-written file beside them.
    void failureAtEachStepKeepsTheOriginal_data()
    {
        // safetyCopyTaken marks the steps that run after the safety copy is written: a failure at
        // Check or SafetyCopy leaves no backup, and a failure from Stage onward leaves exactly
        // one.
        QTest::addColumn<RestoreStep>("step");
        QTest::addColumn<bool>("safetyCopyTaken");
        QTest::newRow("check") << RestoreStep::Check << false;
        QTest::newRow("safety copy") << RestoreStep::SafetyCopy << false;
        QTest::newRow("staging") << RestoreStep::Stage << true;
        QTest::newRow("closing") << RestoreStep::Close << true;
        QTest::newRow("swap") << RestoreStep::Swap << true;
    }
    void failureAtEachStepKeepsTheOriginal()
    {
        QFETCH(RestoreStep, step);
        QFETCH(bool, safetyCopyTaken);
        TestEnv env;
        markOriginal(env);
        const QByteArray chosenBefore = FileHash(bigSet);
        const quint64 announced = BooksChanged::generation();
        // The predicate returns true only at the step under test, and each row expects the restore
        // to fail there.
        const RestoreResult r = RestoreAccountSet(
            env.data(), bigSet, env.home() + QStringLiteral("Backup"), [step](RestoreStep s) { return s == step; });
        QVERIFY(!r.ok);
        QCOMPARE(BooksChanged::generation(), announced); // the open windows still show the books
        QVERIFY(!r.error.isEmpty());
        QVERIFY(originalIntact(env));
        // The open set of a fresh TestEnv has no bill lines while the big set has about 100,000,
        // so zero shows none of the chosen books leaked in.
        QCOMPARE(lineCount(env.db()), 0);
        QCOMPARE(strayFiles(env), QStringList());
        // A failed restore still keeps the safety copy it already took.
        QCOMPARE(backups(env).size(), safetyCopyTaken ? 1 : 0);
        // Even a failure after staging must not modify the chosen file.
        QCOMPARE(FileHash(bigSet), chosenBefore);
    }

    // The success path: the marker row disappears, the line count matches the big set, the chosen
    // file stays unchanged, and one safety copy holds the previous books.
    void restoreReplacesTheBooksAndKeepsACopy()
    {
        TestEnv env;
        markOriginal(env);
        const QByteArray chosenBefore = FileHash(bigSet);
        const quint64 announced = BooksChanged::generation();
        const RestoreResult r = RestoreAccountSet(env.data(), bigSet, env.home() + QStringLiteral("Backup"));
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(BooksChanged::generation() > announced); // open windows read the restored books
        QVERIFY(env.data().isConnected());
        QCOMPARE(lineCount(env.db()), bigLines);
        QCOMPARE(env.scalar(QStringLiteral("SELECT count(*) FROM ZlEmployee WHERE EmpCode='ORIG'")).toInt(), 0);
        QCOMPARE(FileHash(bigSet), chosenBefore);
        QCOMPARE(strayFiles(env), QStringList());

        // The copy taken first holds the books as they were.
        QCOMPARE(backups(env).size(), 1);
        // The safety copy carries the .MDB extension and passes CheckAccountSetFile below, which
        // makes it a set that can itself be chosen for a restore.
        QVERIFY(QFileInfo(r.safetyCopy).fileName().endsWith(QStringLiteral(".MDB")));
        QString error;
        QVERIFY2(CheckAccountSetFile(r.safetyCopy, &error), qPrintable(error));
        {
            // The copy is opened under its own connection name, and closed and removed in that
            // order, as in initTestCase.
            QSqlDatabase copy = OpenDatabaseFile(r.safetyCopy, QStringLiteral("safety"));
            QSqlQuery q(copy);
            QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM ZlEmployee WHERE EmpCode='ORIG'")) && q.next());
            // The marker row inserted before the restore is present in the copy, so the copy was
            // taken from the books before they were replaced.
            QCOMPARE(q.value(0).toInt(), 1);
            copy.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("safety"));
    }

    // Uses the demo data so that every table already holds rows before anything is emptied.
    void initializationEmptiesLinesAndHeadersOnly()
    {
        TestEnv env(TestEnv::Data::Demo);
        // The fixed list that EmptyTable accepts: 16 names, starting with ZlEmployee and ending
        // with JHFK.
        const QStringList tables = ClearableTables();
        QCOMPARE(tables.size(), 16);
        QCOMPARE(tables.first(), QStringLiteral("ZlEmployee"));
        QCOMPARE(tables.last(), QStringLiteral("JHFK"));

        // The safety copy is taken before any table is emptied.
        const QString copy = TakeSafetyBackup(env.data(), env.home() + QStringLiteral("Backup"));
        QVERIFY(QFileInfo::exists(copy));

        // Customer receivables and product stock are recorded first, to show that emptying bills
        // leaves these stored totals as they are.
        const double ys = env.scalar(QStringLiteral("SELECT sum(YsMoney) FROM ZlCustom")).toDouble();
        const double stock = env.scalar(QStringLiteral("SELECT sum(SpCount) FROM ZlSpInfo")).toDouble();
        QVERIFY(env.scalar(QStringLiteral("SELECT count(*) FROM SXCH_2")).toInt() > 0);
        // Emptying the SXCH header table also empties its SXCH_2 lines, while the lines of other
        // bill kinds, such as CKJH_2, stay.
        EmptyTable(QStringLiteral("SXCH"));
        QCOMPARE(env.scalar(QStringLiteral("SELECT count(*) FROM SXCH")).toInt(), 0);
        QCOMPARE(env.scalar(QStringLiteral("SELECT count(*) FROM SXCH_2")).toInt(), 0);
        QVERIFY(env.scalar(QStringLiteral("SELECT count(*) FROM CKJH_2")).toInt() > 0);
        QCOMPARE(env.scalar(QStringLiteral("SELECT sum(YsMoney) FROM ZlCustom")).toDouble(), ys);
        QCOMPARE(env.scalar(QStringLiteral("SELECT sum(SpCount) FROM ZlSpInfo")).toDouble(), stock);

        // Products go, the bills naming them stay.
        EmptyTable(QStringLiteral("ZlSpInfo"));
        QCOMPARE(env.scalar(QStringLiteral("SELECT count(*) FROM ZlSpInfo")).toInt(), 0);
        QVERIFY(env.scalar(QStringLiteral("SELECT count(*) FROM CKJH_2")).toInt() > 0);

        // Only the fixed list reaches a statement.
        for (const QString& name : {QStringLiteral("ZlUserInfo"), QStringLiteral("ZlCompany"), QStringLiteral("CKJH_2"),
                 QStringLiteral("CKJH; DROP TABLE ZlUserInfo")})
            QVERIFY_THROWS_EXCEPTION(LxError, EmptyTable(name));
        // The DROP inside the rejected name never ran, so ZlUserInfo still has its rows.
        QVERIFY(env.scalar(QStringLiteral("SELECT count(*) FROM ZlUserInfo")).toInt() > 0);

        // The copy is refused while a change is still open: the caller then
        // deletes nothing.
        QVERIFY(env.data().BeginTrans());
        QVERIFY_THROWS_EXCEPTION(LxError, TakeSafetyBackup(env.data(), env.home() + QStringLiteral("Backup")));
        env.data().RollbackTrans();
    }

    // The decimals are the digits after the point, capped at 8. A mask ending in a point gives 0,
    // "0" with no point gives 1, and ten digits with no point give 8. Each row also checks that
    // DecimalMask(decimals) reads back as the same count.
    void maskDecimals_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<int>("decimals");
        QTest::newRow("two") << "0.00" << 2;
        QTest::newRow("none after point") << "0." << 0;
        QTest::newRow("four") << "0.0000" << 4;
        QTest::newRow("no point") << "0" << 1;
        QTest::newRow("eight") << "0.00000000" << 8;
        QTest::newRow("more than eight") << "0.000000000000" << 8;
        QTest::newRow("long without point") << "0000000000" << 8;
    }
    void maskDecimals()
    {
        QFETCH(QString, mask);
        QFETCH(int, decimals);
        QCOMPARE(StoredMaskDecimals(mask), decimals);
        QCOMPARE(StoredMaskDecimals(DecimalMask(decimals)), decimals);
    }

    // A mask with 12 places is written to the settings file. InitVar reads it back capped at eight
    // places into rt().PriceSet, so the stored value never reaches the running program unclamped.
    void storedMaskIsClampedAtStart()
    {
        TestEnv env;
        QVERIFY(WriteSysSetValues({{QStringLiteral("FloatSet/PriceSet"), QStringLiteral("0.000000000000")}}, nullptr));
        InitVar(env.db());
        QCOMPARE(rt().PriceSet, QStringLiteral("0.00000000"));
        QCOMPARE(DecimalMask(0), QStringLiteral("0."));
    }

    // Starting from an empty table, the first SaveCompany creates the row and the second edits it,
    // so the count stays 1. CompanyYB, set only before the first save, survives the second.
    void companyRowIsMadeOnceThenEdited()
    {
        TestEnv env;
        env.exec(QStringLiteral("DELETE FROM ZlCompany"));
        CompanyInfo c;
        c.CompanyName = QStringLiteral("  岚序商行 ");
        c.CompanyYB = QStringLiteral("100000");
        SaveCompany(env.db(), c);
        c.CompanyName = QStringLiteral("岚序二店");
        c.CompanyURL = QStringLiteral("https://example.cn");
        SaveCompany(env.db(), c);
        QCOMPARE(env.scalar(QStringLiteral("SELECT count(*) FROM ZlCompany")).toInt(), 1);
        const CompanyInfo back = LoadCompany(env.db());
        QCOMPARE(back.CompanyName, QStringLiteral("岚序二店"));
        QCOMPARE(back.CompanyYB, QStringLiteral("100000"));
        QCOMPARE(back.CompanyURL, QStringLiteral("https://example.cn"));
    }

    // A directory is put where the settings file belongs, so the write fails. It must return false
    // and fill the error text with the file's name.
    void settingsThatCannotBeWrittenSaySo()
    {
        TestEnv env;
        QFile::remove(rt().sysSetPath());
        // mkpath takes the file's own path, so the folder gets the file's exact name.
        QVERIFY(QDir().mkpath(rt().sysSetPath())); // a folder where the file should be
        QString error;
        QVERIFY(!WriteSysSetValues({{QStringLiteral("SysSet/AutoBackup"), 1}}, &error));
        QVERIFY(error.contains(QStringLiteral("SysSet.ini")));
    }
};

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestMaintenance)
#include "test_maintenance.moc"
