/*
 * Tests operator maintenance against a fresh TestEnv database in each test: entry validation,
 * adding, editing, deleting, saving rights, and changing one's own password. Each test first
 * creates op1 with AddOperator and then calls one operation. It checks the result through the
 * returned value and also reads ZlUserInfo and ZlUserModule directly with env.scalar. The helper
 * entry supplies a valid entry, so a case only changes the field it is about, and canPopSum turns
 * an operator's stored rights into a single number. Codes given as "OP1", " op1 " or "Admin" show
 * that lookups trim blanks and ignore letter case.
 */
#include "TestEnv.h"
#include "common/LxError.h"
#include "db/Tdm.h"
#include "db/Transaction.h"
#include "security/Login.h"
#include "security/Operators.h"
#include "security/Password.h"

#include <QtTest>

namespace {
// Builds an entry that CheckOperatorEntry accepts when adding, as the "ok" row shows, so each data
// row alters only one field to draw out one message. Both password boxes hold the same text, so no
// mismatch arises unless a row sets one.
OperatorEntry entry(const QString& code, const QString& name = QStringLiteral("张三"))
{
    OperatorEntry e;
    e.code = code;
    e.name = name;
    e.password1 = e.password2 = QStringLiteral("pw1");
    e.state = QStringLiteral("使用");
    e.question = QStringLiteral("我的生日是多少");
    e.answer = QStringLiteral("0101");
    return e;
}

// Adds up the CanPop flags of the operator's module rows; COALESCE gives 0 instead of NULL when
// the operator has no rows. After every node is saved as granted, the sum equals the number of
// nodes.
int canPopSum(TestEnv& env, const QString& code)
{
    return env.scalar(QStringLiteral("SELECT COALESCE(SUM(CanPop),0) FROM ZlUserModule WHERE UserCode=?"), {code})
        .toInt();
}
} // namespace

class TestOperators : public QObject {
    Q_OBJECT
private slots:
    // Each row names the field to change and its new value; an empty message with focus None means
    // the entry is accepted. The focus column holds a plain int, so the enum needs no metatype of
    // its own.
    void entryChecks_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("focus");
        QTest::newRow("ok") << true << ""
                            << ""
                            << "" << int(EntryCheck::None);
        // A code made only of blanks counts as empty, so input is trimmed before it is checked;
        // the name row below shows the same.
        QTest::newRow("empty code") << true << "code"
                                    << "  "
                                    << "用户编码不能为空。" << int(EntryCheck::Code);
        QTest::newRow("empty name") << true << "name"
                                    << " "
                                    << "用户名称不能为空。" << int(EntryCheck::Name);
        QTest::newRow("no question") << true << "question"
                                     << ""
                                     << "请输入密码提示问题，用于找回密码。" << int(EntryCheck::Question);
        QTest::newRow("no answer") << true << "answer"
                                   << ""
                                   << "请输入密码提示问题的回答，用于找回客码。" << int(EntryCheck::Answer);
        // With adding false the entry edits op1, and an empty recovery question passes: the
        // question is demanded only for new operators.
        QTest::newRow("editing needs no question") << false << "question"
                                                   << ""
                                                   << "" << int(EntryCheck::None);
        QTest::newRow("passwords differ") << true << "password2"
                                          << "pw2"
                                          << "两次输入的用户密码不一致，请重新输入。" << int(EntryCheck::Password2);
        // " pw1 " matches "pw1", so the two password boxes are compared after trimming.
        QTest::newRow("blanks around password") << true << "password2"
                                                << " pw1 "
                                                << "" << int(EntryCheck::None);
        QTest::newRow("no state") << true << "state"
                                  << ""
                                  << "请选择该用户的状态。" << int(EntryCheck::State);
        // The stopAdmin case changes two fields at once, setting the state to stopped on code
        // "ADMIN". The upper-case code still reaches the built-in account, and the focus goes to
        // the state box.
        QTest::newRow("admin stopped") << false << "stopAdmin"
                                       << ""
                                       << "系统内置帐号，不能停用。" << int(EntryCheck::State);
        // "OP1" collides with the op1 that entryChecks adds first, so the duplicate check ignores
        // letter case.
        QTest::newRow("code taken") << true << "code"
                                    << "OP1"
                                    << "系统已存在相同的用户编码，请重新输入。" << int(EntryCheck::Code);
        // "Admin" collides with the built-in account that every TestEnv already holds.
        QTest::newRow("admin again") << true << "code"
                                     << "Admin"
                                     << "系统已存在相同的用户编码，请重新输入。" << int(EntryCheck::Code);
        QTest::newRow("built-in name") << true << "name"
                                       << "超级管理员"
                                       << "该用户为系统内置帐户，请重新输入。" << int(EntryCheck::Code);
    }
    // op1 is added first so that the duplicate rows have a code to collide with. Adding rows start
    // from op2, which is not taken, and editing rows reuse op1.
    void entryChecks()
    {
        QFETCH(bool, adding);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(int, focus);
        TestEnv env;
        AddOperator(env.data(), entry(QStringLiteral("op1")));
        OperatorEntry e = entry(adding ? QStringLiteral("op2") : QStringLiteral("op1"));
        if (field == "code")
            e.code = value;
        else if (field == "name")
            e.name = value;
        else if (field == "question")
            e.question = value;
        else if (field == "answer")
            e.answer = value;
        else if (field == "password2")
            e.password2 = value;
        else if (field == "state")
            e.state = value;
        else if (field == "stopAdmin") {
            e.code = QStringLiteral("ADMIN");
            e.state = QStringLiteral("停用");
        }
        // The message text is compared exactly, and the focus is compared as an int.
        const EntryCheck c = CheckOperatorEntry(env.db(), e, adding);
        QCOMPARE(c.message, message);
        QCOMPARE(int(c.focus), focus);
    }

    // A new operator holds every catalogue module, all withheld; password
    // and recovery answer are stored only as hashes.
    void addCopiesCatalogueWithheldAndHashes()
    {
        TestEnv env;
        // The code is given with blanks around it but stored trimmed as 'op1', which the raw SQL
        // below depends on.
        AddOperator(env.data(), entry(QStringLiteral(" op1 ")));
        // The new operator gets one ZlUserModule row for each ZlFunModule row.
        QCOMPARE(env.scalar(QStringLiteral("SELECT count(*) FROM ZlUserModule WHERE UserCode='op1'")).toInt(),
            env.scalar(QStringLiteral("SELECT count(*) FROM ZlFunModule")).toInt());
        // A sum of 0 means that every copied module is withheld.
        QCOMPARE(canPopSum(env, QStringLiteral("op1")), 0);
        const QString pw
            = env.scalar(QStringLiteral("SELECT UserPassWord FROM ZlUserInfo WHERE UserCode='op1'")).toString();
        const QString answer
            = env.scalar(QStringLiteral("SELECT UserDaan FROM ZlUserInfo WHERE UserCode='op1'")).toString();
        // The stored password is an Argon2id encoded hash, not the text itself.
        QVERIFY(pw.startsWith(QStringLiteral("$argon2id$")));
        // "PW1" verifies against the hash made from "pw1", so letter case does not matter for the
        // password.
        QVERIFY(VerifyPassword(QStringLiteral("PW1"), pw));
        QVERIFY(VerifyPassword(QStringLiteral("0101"), answer));
        // The code, the name and the lower-case password log in successfully.
        QCOMPARE(LoginCheck(env.db(), QStringLiteral("op1"), QStringLiteral("张三"), QStringLiteral("pw1")).result,
            LoginOutcome::Ok);
    }

    // Editing with empty password boxes keeps the password; a typed one
    // replaces it. An operator deleted meanwhile is an error, not a success.
    void editKeepsOrReplacesPassword()
    {
        TestEnv env;
        AddOperator(env.data(), entry(QStringLiteral("op1")));
        OperatorEntry e = entry(QStringLiteral("op1"), QStringLiteral("李四"));
        // Empty password boxes tell UpdateOperator to keep the stored hash.
        e.password1 = e.password2 = QString();
        e.state = QStringLiteral("停用");
        UpdateOperator(env.db(), e);
        OperatorRecord r;
        // Looking up "OP1" finds op1, so LoadOperator ignores case.
        QVERIFY(LoadOperator(env.db(), QStringLiteral("OP1"), &r));
        QCOMPARE(r.name, QStringLiteral("李四"));
        // The stopped state is read back as inUse false.
        QVERIFY(!r.inUse);
        const QString pw
            = env.scalar(QStringLiteral("SELECT UserPassWord FROM ZlUserInfo WHERE UserCode='op1'")).toString();
        QVERIFY(VerifyPassword(QStringLiteral("pw1"), pw));

        e.password1 = e.password2 = QStringLiteral("new");
        UpdateOperator(env.db(), e);
        const QString pw2
            = env.scalar(QStringLiteral("SELECT UserPassWord FROM ZlUserInfo WHERE UserCode='op1'")).toString();
        QVERIFY(VerifyPassword(QStringLiteral("new"), pw2));

        // The row is removed outside the API, so the next update finds nothing to change and must
        // throw LxError instead of succeeding on zero rows.
        env.exec(QStringLiteral("DELETE FROM ZlUserInfo WHERE UserCode='op1'"));
        QVERIFY_THROWS_EXCEPTION(LxError, UpdateOperator(env.db(), e));
        // With a null output pointer, LoadOperator only reports whether the operator exists.
        QVERIFY(!LoadOperator(env.db(), QStringLiteral("op1"), nullptr));
    }

    void deleteRemovesOperatorAndRights()
    {
        TestEnv env;
        AddOperator(env.data(), entry(QStringLiteral("op1")));
        // The built-in Admin account cannot be deleted.
        QVERIFY_THROWS_EXCEPTION(LxError, DeleteOperator(env.data(), QStringLiteral("Admin")));
        {
            // While another Transaction is open on the same data, DeleteOperator throws
            // TransactionBusy. The inner scope ends that transaction before the real delete below.
            Transaction busy(env.data());
            QVERIFY_THROWS_EXCEPTION(TransactionBusy, DeleteOperator(env.data(), QStringLiteral("op1")));
        }
        DeleteOperator(env.data(), QStringLiteral("op1"));
        QCOMPARE(env.scalar(QStringLiteral("SELECT count(*) FROM ZlUserModule WHERE UserCode='op1'")).toInt(), 0);
        QVERIFY(!LoadOperator(env.db(), QStringLiteral("op1"), nullptr));
        // Deleting an operator that no longer exists throws instead of doing nothing.
        QVERIFY_THROWS_EXCEPTION(LxError, DeleteOperator(env.data(), QStringLiteral("op1")));
        // Only the built-in admin remains in the list.
        QCOMPARE(ListOperators(env.db()).size(), 1);
    }

    // Rights are stored all or nothing: a key the operator has no row for
    // fails the save and leaves the earlier nodes as they were.
    void rightsSavedInOneTransaction()
    {
        TestEnv env;
        AddOperator(env.data(), entry(QStringLiteral("op1")));
        // The rights tree for the new operator; its first node is the root, with upKey 0.
        const QList<RightNode> nodes = OperatorRights(env.db(), QStringLiteral("op1"));
        QVERIFY(nodes.size() > 10);
        QCOMPARE(nodes.first().upKey, 0);
        QList<QPair<int, bool>> all;
        for (const RightNode& n : nodes)
            all.append({n.mainKey, true});

        QList<QPair<int, bool>> broken = all;
        // Key 987654 has no ZlUserModule row for op1, so the whole save must fail.
        broken.append({987654, true});
        QVERIFY_THROWS_EXCEPTION(LxError, SaveOperatorRights(env.data(), QStringLiteral("op1"), broken));
        // The nodes before the bad key were not kept: the sum is still 0.
        QCOMPARE(canPopSum(env, QStringLiteral("op1")), 0);
        // A failed save leaves no transaction open, so it rolled back.
        QVERIFY(!env.data().inTransaction());

        // "OP1" reaches op1 here as well; every node is saved as granted.
        SaveOperatorRights(env.data(), QStringLiteral("OP1"), all);
        QCOMPARE(canPopSum(env, QStringLiteral("op1")), nodes.size());

        // Withdrawing a right from admin is refused, and the admin row for key 102 still reads 1.
        QVERIFY_THROWS_EXCEPTION(LxError, SaveOperatorRights(env.data(), QStringLiteral("admin"), {{102, false}}));
        QCOMPARE(env.scalar(QStringLiteral("SELECT CanPop FROM ZlUserModule WHERE UserCode='admin' AND MainKey=102"))
                     .toInt(),
            1);
        // Rows left behind by an operator that is gone are not a success.
        env.exec(QStringLiteral("DELETE FROM ZlUserInfo WHERE UserCode='op1'"));
        QVERIFY_THROWS_EXCEPTION(LxError, SaveOperatorRights(env.data(), QStringLiteral("op1"), all));
    }

    // The rows vary the old password and the two new boxes; the result column holds the enum as an
    // int.
    void ownPasswordChange_data()
    {
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("new1");
        QTest::addColumn<QString>("new2");
        QTest::addColumn<int>("result");
        QTest::newRow("ok") << "pw1"
                            << "neu"
                            << "neu" << int(PasswordChange::Ok);
        // The old password " PW1 " is accepted, so it is trimmed and compared without case. "neu"
        // and " neu " match once the blanks are trimmed.
        QTest::newRow("old without case and blanks") << " PW1 "
                                                     << "neu"
                                                     << " neu " << int(PasswordChange::Ok);
        QTest::newRow("wrong old") << "pw2"
                                   << "neu"
                                   << "neu" << int(PasswordChange::WrongOld);
        // An empty old password is treated as wrong, not skipped.
        QTest::newRow("old empty") << ""
                                   << "neu"
                                   << "neu" << int(PasswordChange::WrongOld);
        QTest::newRow("new differ") << "pw1"
                                    << "neu"
                                    << "new" << int(PasswordChange::Mismatch);
        // Two empty new boxes still succeed, and the test then verifies "" against the stored
        // hash, so the empty password is what gets stored.
        QTest::newRow("new empty") << "pw1"
                                   << ""
                                   << "" << int(PasswordChange::Ok);
    }
    // Each row starts from a fresh op1 whose password is "pw1".
    void ownPasswordChange()
    {
        QFETCH(QString, oldPassword);
        QFETCH(QString, new1);
        QFETCH(QString, new2);
        QFETCH(int, result);
        TestEnv env;
        AddOperator(env.data(), entry(QStringLiteral("op1")));
        const PasswordChange out = ChangeOwnPassword(env.db(), QStringLiteral("op1"), oldPassword, new1, new2);
        QCOMPARE(int(out.result), result);
        const QString stored
            = env.scalar(QStringLiteral("SELECT UserPassWord FROM ZlUserInfo WHERE UserCode='op1'")).toString();
        // On success, the returned newHash is exactly what was stored. On failure, a message is
        // given and "pw1" is still in place.
        if (result == PasswordChange::Ok) {
            QCOMPARE(out.newHash, stored);
            QVERIFY(VerifyPassword(new1, stored));
        } else {
            QVERIFY(!out.message.isEmpty());
            QVERIFY(VerifyPassword(QStringLiteral("pw1"), stored));
        }
    }

    // The old password is checked against what is stored now: a second
    // change expects the password of the first; a vanished operator is an
    // error.
    void ownPasswordChangeReadsStoredHash()
    {
        TestEnv env;
        AddOperator(env.data(), entry(QStringLiteral("op1")));
        // The password becomes "a", so the next call, which still offers "pw1", is WrongOld: the
        // old password is checked against the current hash.
        QCOMPARE(ChangeOwnPassword(env.db(), "op1", "pw1", "a", "a").result, PasswordChange::Ok);
        QCOMPARE(ChangeOwnPassword(env.db(), "op1", "pw1", "b", "b").result, PasswordChange::WrongOld);
        QCOMPARE(ChangeOwnPassword(env.db(), "op1", "a", "b", "b").result, PasswordChange::Ok);
        // A blank code gives EmptyCode without any lookup of the operator.
        QCOMPARE(ChangeOwnPassword(env.db(), " ", "a", "b", "b").result, PasswordChange::EmptyCode);
        env.exec(QStringLiteral("DELETE FROM ZlUserInfo WHERE UserCode='op1'"));
        // For an operator that no longer exists, the change throws LxError instead of reporting
        // WrongOld.
        QVERIFY_THROWS_EXCEPTION(LxError, ChangeOwnPassword(env.db(), "op1", "b", "c", "c"));
    }
};

// The operator tests need no GUI, so a core application is enough.
QTEST_GUILESS_MAIN(TestOperators)
#include "test_operators.moc"
