#include "TestEnv.h"
#include "security/Password.h"
#include "security/Rights.h"

#include <QtTest>
#include <sodium.h>

namespace {
QStringList describe(const QList<ModuleRight>& rows)
{
    QStringList out;
    for (const ModuleRight& r : rows)
        out << r.ModuleEnName + QLatin1Char('=') + QString::number(r.CanPop);
    return out;
}
} // namespace

class TestRights : public QObject {
    Q_OBJECT
private slots:
    void adminHoldsEveryMenuModule()
    {
        TestEnv env;
        const QList<ModuleRight> rows = MenuRights(env.db(), QStringLiteral("ADMIN"));
        QCOMPARE(rows.size(), env.scalar(QStringLiteral("SELECT count(*) FROM ZlFunModule WHERE IfForm=1")).toInt());
        for (const ModuleRight& r : rows)
            QCOMPARE(r.CanPop, 1);
        QVERIFY(describe(rows).contains(QStringLiteral("mmCKJH=1")));
        QVERIFY(!describe(rows).contains(QStringLiteral("btnAdd=1")));
    }

    // Rows come in insertion order (not key order) so that the later row of
    // a duplicated name decides; other operators' rows never leak in.
    void rowsFollowTableOrder()
    {
        TestEnv env;
        const QString ins = QStringLiteral(
            "INSERT INTO ZlUserModule(UserCode,MainKey,UpKey,ModuleEnName,IfForm,CanPop) VALUES(?,?,?,?,?,?)");
        env.exec(ins, {"u1", 900, 0, "mmCKJH", 1, 1});
        env.exec(ins, {"u1", 50, 0, "mmCKJH", 1, 0});
        env.exec(ins, {"u1", 901, 900, "btnAdd", 0, 2});
        env.exec(ins, {"u1", 10, 900, " btnDel ", 0, 0});
        env.exec(ins, {"u1", 902, 50, "btnMod", 0, 1});
        env.exec(ins, {"u2", 900, 0, "mmCKJH", 1, 1});
        env.exec(ins, {"u2", 901, 900, "btnView", 0, 1});

        QCOMPARE(describe(MenuRights(env.db(), QStringLiteral("u1"))),
                 QStringList({"mmCKJH=1", "mmCKJH=0"}));
        // Both u1 rows named mmCKJH are parents; children of either count.
        QCOMPARE(describe(ModuleRights(env.db(), QStringLiteral("u1"), QStringLiteral("mmckjh"))),
                 QStringList({"btnAdd=2", " btnDel =0", "btnMod=1"}));
        QCOMPARE(describe(ModuleRights(env.db(), QStringLiteral("u2"), QStringLiteral("mmCKJH"))),
                 QStringList({"btnView=1"}));
        QVERIFY(ModuleRights(env.db(), QStringLiteral("nobody"), QStringLiteral("mmCKJH")).isEmpty());
        // The name is a value, never SQL text.
        QVERIFY(ModuleRights(env.db(), QStringLiteral("u1"), QStringLiteral("x' OR '1'='1")).isEmpty());
    }

    void passwordsAreSaltedHashes()
    {
        const QString a = HashPassword(QStringLiteral("秘密pw"));
        const QString b = HashPassword(QStringLiteral("秘密pw"));
        QVERIFY(a.startsWith(QStringLiteral("$argon2id$")));
        QVERIFY(a != b);
        QVERIFY(VerifyPassword(QStringLiteral("秘密pw"), a));
        QVERIFY(VerifyPassword(QStringLiteral("秘密pw"), b));
        QVERIFY(!VerifyPassword(QStringLiteral("秘密pX"), a));
        QVERIFY(!VerifyPassword(QString(), a));
        // A value stored in clear never matches, not even itself.
        QVERIFY(!VerifyPassword(QStringLiteral("abc"), QStringLiteral("abc")));
        QVERIFY(!VerifyPassword(QString(), QString()));
    }

    // Hashes of the normalised password match without letter case or blanks;
    // hashes stored before folding (of the trimmed text as typed) still
    // match that text.
    void passwordsMatchWithoutLetterCase_data()
    {
        QTest::addColumn<bool>("legacy");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        QTest::newRow("other case") << false << "PassWord" << "pASSwORD" << true;
        QTest::newRow("blanks and case") << false << " Ab1~ " << "aB1~" << true;
        QTest::newRow("beyond ASCII") << false << "ÄÖÜ密码" << "äöü密码" << true;
        QTest::newRow("different") << false << "PassWord" << "PassWort" << false;
        QTest::newRow("inner blank counts") << false << "pass word" << "password" << false;
        QTest::newRow("empty") << false << "" << "  " << true;
        QTest::newRow("old hash, same text") << true << "PassWord" << " PassWord " << true;
        QTest::newRow("old hash, lower case") << true << "password" << "PASSWORD" << true;
        QTest::newRow("old hash of empty") << true << "" << "" << true;
        QTest::newRow("old hash, other text") << true << "PassWord" << "Password1" << false;
    }
    void passwordsMatchWithoutLetterCase()
    {
        QFETCH(bool, legacy);
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, matches);
        QString hash;
        if (legacy) {
            QVERIFY(sodium_init() >= 0);
            const QByteArray utf8 = stored.trimmed().toUtf8();
            char out[crypto_pwhash_STRBYTES];
            QCOMPARE(crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                       crypto_pwhash_MEMLIMIT_INTERACTIVE),
                     0);
            hash = QString::fromLatin1(out);
        } else {
            hash = HashPassword(stored);
        }
        QCOMPARE(VerifyPassword(typed, hash), matches);
    }

    void builtInOperatorStartsWithEmptyPassword()
    {
        TestEnv env;
        const QString stored = env.scalar(QStringLiteral("SELECT UserPassWord FROM ZlUserInfo WHERE UserCode='admin'")).toString();
        QVERIFY(VerifyPassword(QString(), stored));
        QVERIFY(!VerifyPassword(QStringLiteral("admin"), stored));
    }
};

QTEST_GUILESS_MAIN(TestRights)
#include "test_rights.moc"
