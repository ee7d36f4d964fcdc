/*
 * Tests, using Qt Test, for what operators may do and how passwords are stored. The tests check
 * four things: MenuRights and ModuleRights return only one operator's rows, in insertion order;
 * posting and un-posting a stock-in bill follow the current operator's btnSh and btnNoSh rows;
 * HashPassword and VerifyPassword handle salted argon2id strings and older hashes; and the
 * built-in operator starts with an empty password. Tests that need a database each build their own
 * TestEnv. Data-driven cases pair a _data slot, which adds columns and rows, with a slot that
 * fetches one row per run.
 */
#include "TestEnv.h"
#include "bills/BillStore.h"
#include "bills/Posting.h"
#include "settings/RunTime.h"
#include "security/Password.h"
#include "security/Rights.h"

#include <QtTest>
#include <sodium.h>

namespace {
// Renders each row as "name=CanPop" so a whole list compares in one QCOMPARE, keeping order and
// the name exactly as stored, blanks included.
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
        // The row count must equal every IfForm=1 module in ZlFunModule, each with CanPop 1, so
        // the administrator is granted every form. Control rows such as btnAdd are not among the
        // menu rows.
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
        // MainKey 900 is inserted before 50, so key order would put mmCKJH=0 first, while
        // insertion order puts mmCKJH=1 first.
        env.exec(ins, {"u1", 900, 0, "mmCKJH", 1, 1});
        env.exec(ins, {"u1", 50, 0, "mmCKJH", 1, 0});
        env.exec(ins, {"u1", 901, 900, "btnAdd", 0, 2});
        env.exec(ins, {"u1", 10, 900, " btnDel ", 0, 0});
        env.exec(ins, {"u1", 902, 50, "btnMod", 0, 1});
        // u2 reuses u1's MainKey values 900 and 901, so keys are not unique across operators and
        // only UserCode separates their rows.
        env.exec(ins, {"u2", 900, 0, "mmCKJH", 1, 1});
        env.exec(ins, {"u2", 901, 900, "btnView", 0, 1});

        // Only IfForm=1 rows are menu rows, so u1's three controls are left out.
        QCOMPARE(describe(MenuRights(env.db(), QStringLiteral("u1"))), QStringList({"mmCKJH=1", "mmCKJH=0"}));
        // Both u1 rows named mmCKJH are parents; children of either count.
        QCOMPARE(describe(ModuleRights(env.db(), QStringLiteral("u1"), QStringLiteral("mmckjh"))),
            QStringList({"btnAdd=2", " btnDel =0", "btnMod=1"}));
        // u2's child of key 900 is btnView alone, although u1 also has children of 900; the parent
        // link only counts within one operator.
        QCOMPARE(describe(ModuleRights(env.db(), QStringLiteral("u2"), QStringLiteral("mmCKJH"))),
            QStringList({"btnView=1"}));
        QVERIFY(ModuleRights(env.db(), QStringLiteral("nobody"), QStringLiteral("mmCKJH")).isEmpty());
        // The name is a value, never SQL text.
        QVERIFY(ModuleRights(env.db(), QStringLiteral("u1"), QStringLiteral("x' OR '1'='1")).isEmpty());
    }

    // Posting is refused to an operator whose 审核 (去审) of the module is
    // switched off, whichever window asks; rights that cannot be read deny.
    void postingNeedsThePostRight_data()
    {
        QTest::addColumn<int>("canPost"); // CanPop of btnSh; -1: no row
        QTest::addColumn<int>("canUnpost"); // CanPop of btnNoSh; -1: no row
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<bool>("posts");
        QTest::addColumn<bool>("unposts");
        QTest::newRow("both rights") << 1 << 1 << false << true << true;
        // With neither control row present, both actions go ahead, so a missing row does not deny.
        // Only a failed read does.
        QTest::newRow("no rows: as the window, kept") << -1 << -1 << false << true << true;
        QTest::newRow("post right off") << 0 << 1 << false << false << true;
        QTest::newRow("un-post right off") << 1 << 0 << false << true << false;
        QTest::newRow("rights unreadable") << 1 << 1 << true << false << false;
    }
    void postingNeedsThePostRight()
    {
        QFETCH(int, canPost);
        QFETCH(int, canUnpost);
        QFETCH(bool, unreadable);
        QFETCH(bool, posts);
        QFETCH(bool, unposts);
        TestEnv env;
        // Stock starts at 0. Posting the 5-unit stock-in makes it 5 and un-posting makes it 0
        // again, so stock() shows whether a refused action left the books as they were.
        env.exec("INSERT INTO ZlSpInfo(SpCode,SpName,SpCount,SpState) VALUES('P1','笔',0,'启用')");
        Bill b;
        b.kind = btSPRK;
        b.header.code = QStringLiteral("RK-1");
        b.header.date = QDate(2026, 12, 1);
        b.header.man = QStringLiteral("张伟");
        BillLine l;
        l.sh = 1;
        l.item = QStringLiteral("P1");
        l.itemName = QStringLiteral("笔");
        l.quantity = QStringLiteral("5");
        b.lines << l;
        // The bill is inserted before any rights rows exist, so only post and unpost meet the
        // clerk's rights.
        QVERIFY(InsertBill(BooksContext::current(), b).ok());
        // The clerk's rows: the module, and its two controls where given.
        const QString ins = QStringLiteral(
            "INSERT INTO ZlUserModule(UserCode,MainKey,UpKey,ModuleEnName,IfForm,CanPop) VALUES('clerk',?,?,?,?,?)");
        env.exec(ins, {500, 0, "mmRKDJ", 1, 1});
        if (canPost >= 0)
            env.exec(ins, {501, 500, "btnSh", 0, canPost});
        if (canUnpost >= 0)
            env.exec(ins, {502, 500, "btnNoSh", 0, canUnpost});
        // post and unpost take no operator argument, so the clerk is made the current operator
        // before they run.
        rt().CurUserCode = QStringLiteral("clerk");
        auto stock = [&] { return env.scalar("SELECT SpCount FROM ZlSpInfo WHERE SpCode='P1'").toDouble(); };

        // Renaming the table makes the rights lookup fail. With both rights set to 1, this case
        // still expects refusal.
        if (unreadable)
            env.exec("ALTER TABLE ZlUserModule RENAME TO ZlUserModuleGone");
        BillResult r = post(BooksContext::current(), btSPRK, QStringLiteral("RK-1"));
        QCOMPARE(r.ok(), posts);
        QCOMPARE(stock(), posts ? 5.0 : 0.0);
        if (!posts) {
            QCOMPARE(r.status, BillResult::Refused);
            // Only the prefix is fixed here. The text after it may vary, and the full message goes
            // to the failure report.
            QVERIFY2(r.message.startsWith(QStringLiteral("单据审核失败。")), qPrintable(r.message));
            return;
        }
        r = unpost(BooksContext::current(), btSPRK, QStringLiteral("RK-1"));
        QCOMPARE(r.ok(), unposts);
        QCOMPARE(stock(), unposts ? 0.0 : 5.0);
        if (!unposts)
            QCOMPARE(r.message, QStringLiteral("单据去审失败。当前操作员没有去审此类单据的权限。"));
    }

    void passwordsAreSaltedHashes()
    {
        const QString a = HashPassword(QStringLiteral("秘密pw"));
        const QString b = HashPassword(QStringLiteral("秘密pw"));
        QVERIFY(a.startsWith(QStringLiteral("$argon2id$")));
        // The same password hashed twice gives two different strings, showing that each hash
        // carries its own random salt.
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
        QTest::newRow("other case") << false << "PassWord"
                                    << "pASSwORD" << true;
        QTest::newRow("blanks and case") << false << " Ab1~ "
                                         << "aB1~" << true;
        QTest::newRow("beyond ASCII") << false << "ÄÖÜ密码"
                                      << "äöü密码" << true;
        QTest::newRow("different") << false << "PassWord"
                                   << "PassWort" << false;
        QTest::newRow("inner blank counts") << false << "pass word"
                                            << "password" << false;
        QTest::newRow("empty") << false << ""
                               << "  " << true;
        QTest::newRow("old hash, same text") << true << "PassWord"
                                             << " PassWord " << true;
        // The typed "PASSWORD" folds to "password", the very text the old hash covered, so the
        // folded form is also tried against old hashes.
        QTest::newRow("old hash, lower case") << true << "password"
                                              << "PASSWORD" << true;
        QTest::newRow("old hash of empty") << true << ""
                                           << "" << true;
        QTest::newRow("old hash, other text") << true << "PassWord"
                                              << "Password1" << false;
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
            // Builds the hash the old way: libsodium's crypto_pwhash_str over the trimmed UTF-8
            // text, with no case folding.
            const QByteArray utf8 = stored.trimmed().toUtf8();
            char out[crypto_pwhash_STRBYTES];
            QCOMPARE(crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                         crypto_pwhash_MEMLIMIT_INTERACTIVE),
                0);
            // crypto_pwhash_str writes a NUL-terminated ASCII string into out, so fromLatin1 reads
            // it up to that NUL.
            hash = QString::fromLatin1(out);
        } else {
            hash = HashPassword(stored);
        }
        QCOMPARE(VerifyPassword(typed, hash), matches);
    }

    void builtInOperatorStartsWithEmptyPassword()
    {
        TestEnv env;
        const QString stored
            = env.scalar(QStringLiteral("SELECT UserPassWord FROM ZlUserInfo WHERE UserCode='admin'")).toString();
        // The admin row's stored value verifies against an empty password but not against the
        // operator's own code.
        QVERIFY(VerifyPassword(QString(), stored));
        QVERIFY(!VerifyPassword(QStringLiteral("admin"), stored));
    }
};

// Runs the tests under a QCoreApplication, as none of them needs widgets.
QTEST_GUILESS_MAIN(TestRights)
#include "test_rights.moc"
