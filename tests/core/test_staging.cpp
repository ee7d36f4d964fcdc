/*
 * Runs the LANXU_MKDATA program in staging mode against a temporary directory and checks the three
 * database files it writes. The registry file holds exactly one set, whose stored password differs
 * from the plain text but still verifies against it. The default set is seeded with fixed counts
 * of employees, products, classes and one company. After the company name is changed, a second
 * staging must leave the set's SHA-256 digest as it was.
 */
#include "accounts/AccountFiles.h"
#include "security/Password.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// SHA-256 of the whole file, so any byte written between two stagings changes the result.
QByteArray digest(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

int stage(const QString& dir)
{
    // QProcess::execute waits for the program to finish and returns its exit code, which every
    // caller requires to be 0.
    return QProcess::execute(QStringLiteral(LANXU_MKDATA), {"--stage", dir, "--set-password", "guard-42"});
}
} // namespace

class TestStaging : public QObject {
    Q_OBJECT
private slots:
    void buildsTheThreeFilesAndNeverOverwritesThem()
    {
        QTemporaryDir dir;
        QCOMPARE(stage(dir.path()), 0);
        const QString set = dir.filePath("data/默认账套.MDB");
        for (const char* f : {"data/lxSale.MDB", "data/默认账套.MDB", "data/MultiDB.MDB"})
            QVERIFY2(QFile::exists(dir.filePath(f)), f);
        {
            QSqlDatabase db = OpenDatabaseFile(dir.filePath("data/MultiDB.MDB"), "reg");
            QSqlQuery q(db);
            QVERIFY(q.exec("SELECT DBName, DBPwd FROM MultiDBTable"));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("默认账套"));
            QVERIFY(q.value(1).toString() != QStringLiteral("guard-42"));
            QVERIFY(VerifyPassword("guard-42", q.value(1).toString()));
            QVERIFY(!q.next());
        }
        // The inner blocks destroy the QSqlDatabase and QSqlQuery copies first, so the named
        // connection is no longer in use when it is removed.
        QSqlDatabase::removeDatabase("reg");
        {
            QSqlDatabase db = OpenDatabaseFile(set, "set");
            QSqlQuery q(db);
            QVERIFY(q.exec("SELECT (SELECT count(*) FROM ZlEmployee), (SELECT count(*) FROM ZlSpInfo), "
                           "(SELECT count(*) FROM ZlSpClass), (SELECT count(*) FROM ZlCompany)"));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 5);
            QCOMPARE(q.value(1).toInt(), 20);
            QCOMPARE(q.value(2).toInt(), 3);
            QCOMPARE(q.value(3).toInt(), 1);
            QVERIFY(q.exec("UPDATE ZlCompany SET CompanyName='用户自己的公司'"));
        }
        QSqlDatabase::removeDatabase("set");

        // A user's books survive the next build.
        const QByteArray before = digest(set);
        QCOMPARE(stage(dir.path()), 0);
        QCOMPARE(digest(set), before);
    }
};

QTEST_GUILESS_MAIN(TestStaging)
#include "test_staging.moc"
