#include "TestEnv.h"
#include "security/Password.h"
#include "security/Rights.h"

#include <QtTest>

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
        QVERIFY(!VerifyPassword(QStringLiteral("秘密PW"), a));
        QVERIFY(!VerifyPassword(QString(), a));
        // A value stored in clear never matches, not even itself.
        QVERIFY(!VerifyPassword(QStringLiteral("abc"), QStringLiteral("abc")));
        QVERIFY(!VerifyPassword(QString(), QString()));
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
