/*
 * Drives the login, password recovery and new password dialogs against a test database that holds
 * the built-in operator plus two added ones. Each refusal must show exactly one warning, keep the
 * dialog open, put focus where the operator must act, and leave rt().CurUserCode empty. A
 * successful login fills rt() with the operator's code, name and a hashed password, and saves the
 * code in SysSet.ini even when remembering is off. Recovery matches a code, question and answer,
 * then opens the new password dialog, whose accepted value replaces the stored hash.
 * ScriptedPrompt intercepts all message boxes and modal dialogs so the tests run without a person.
 */
#include "ScriptedPrompt.h"
#include "TestEnv.h"
#include "security/Password.h"
#include "security/TfrmGetPassWord.h"
#include "security/TfrmLogin.h"
#include "settings/RunTime.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

namespace {
// Two more operators beside the built-in one: a clerk with a recovery
// question, and a stopped one.
void addOperators(TestEnv& env)
{
    // Passwords and recovery answers are stored hashed, the same way the application checks them.
    // UseState 1 marks an active operator and 0 a stopped one.
    const QString ins
        = QStringLiteral("INSERT INTO ZlUserInfo(UserCode,UserName,UserPassWord,UseState,UserWenTi,UserDaan) "
                         "VALUES(?,?,?,?,?,?)");
    env.exec(ins, {"clerk", "店员", HashPassword("pw"), 1, "我的小学", HashPassword("红星")});
    // The stopped operator has no question or answer, which the "operator without answer" recovery
    // row relies on.
    env.exec(ins, {"old", "老员工", HashPassword("pw"), 0, "", ""});
}

// Clearing first replaces any proposed text. The final Return is what makes the field act on the
// value, for example by looking up a code.
void type(QLineEdit* edit, const QString& text)
{
    edit->clear();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

QString storedLastUser(const TestEnv& env)
{
    return QSettings(env.home() + QStringLiteral("SysSet.ini"), QSettings::IniFormat)
        .value(QStringLiteral("SysSet/LastLoginUser"))
        .toString();
}
} // namespace

class TestLogin : public QObject {
    Q_OBJECT
private slots:
    // Example: "stopped before password" types a wrong password yet expects the stopped message,
    // so the stopped state is checked before the password. Its empty focus skips the focus check.
    void refusals_data()
    {
        QTest::addColumn<QString>("lastUser"); // with IfLogin 1; empty: IfLogin 0
        QTest::addColumn<QString>("code"); // typed over the proposed code; "-": untouched
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("empty code") << ""
                                    << "   "
                                    << ""
                                    << "请键入用户编码。"
                                    << "edtCode";
        // "ghost" is remembered but not in the table, so the proposed code shows no name and the
        // name box takes the focus.
        QTest::newRow("no name shown") << "ghost"
                                       << "-"
                                       << ""
                                       << "用户名称不能为空。"
                                       << "cbbName";
        QTest::newRow("unknown code") << ""
                                      << "ghost"
                                      << ""
                                      << "此用户编码不存在。"
                                      << "edtCode";
        QTest::newRow("stopped before password") << ""
                                                 << "old"
                                                 << "wrong"
                                                 << "该用户已经被停用，请您联系管理员开通用户。"
                                                 << "";
        QTest::newRow("wrong password") << ""
                                        << "clerk"
                                        << "pw2"
                                        << "登陆失败，验证用户和密码错误，请重新输入您的密码。"
                                        << "edtPassWord";
    }
    void refusals()
    {
        QFETCH(QString, lastUser);
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestEnv env;
        addOperators(env);
        ScriptedPrompt prompt;
        // Remembering is switched on only for rows that give a last user.
        rt().IfLogin = lastUser.isEmpty() ? 0 : 1;
        rt().LastLoginUser = lastUser;

        TfrmLogin dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        if (code != QLatin1String("-"))
            type(dlg.edtCode, code);
        QTest::keyClicks(dlg.edtPassWord, password);
        QTest::keyClick(dlg.edtPassWord, Qt::Key_Return);

        QCOMPARE(prompt.texts(), QStringList{message});
        QCOMPARE(prompt.shown[0].caption, QStringLiteral("提示"));
        QCOMPARE(prompt.shown[0].icon, Prompt::Icon::Warning);
        QVERIFY(!dlg.CanLogin());
        QVERIFY(dlg.isVisible());
        // The focused widget's name is compared, with an empty string when nothing has focus, so a
        // failure shows the name.
        if (!focus.isEmpty())
            QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
        if (focus == QLatin1String("edtPassWord"))
            QCOMPARE(dlg.edtPassWord->selectedText(), password);
        // A refusal must never leave a current operator set.
        QVERIFY(rt().CurUserCode.isEmpty());
    }

    // The rows show that a code matches regardless of letter case ("CLERK" gives "clerk"), that
    // blanks around the password are dropped ("  pw "), that "PW" is accepted for the stored "pw",
    // and that picking a name fills in the code.
    void success_data()
    {
        QTest::addColumn<QString>("code"); // "-": the proposed "admin"
        QTest::addColumn<QString>("pickName");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("userCode");
        QTest::addColumn<QString>("userName");
        QTest::newRow("built-in operator, empty password") << "-"
                                                           << ""
                                                           << ""
                                                           << "admin"
                                                           << "超级管理员";
        QTest::newRow("code without letter case, password with blanks") << "CLERK"
                                                                        << ""
                                                                        << "  pw "
                                                                        << "clerk"
                                                                        << "店员";
        QTest::newRow("password in other letter case") << "clerk"
                                                       << ""
                                                       << "PW"
                                                       << "clerk"
                                                       << "店员";
        QTest::newRow("picked by name") << "-"
                                        << "店员"
                                        << "pw"
                                        << "clerk"
                                        << "店员";
    }
    void success()
    {
        QFETCH(QString, code);
        QFETCH(QString, pickName);
        QFETCH(QString, password);
        QFETCH(QString, userCode);
        QFETCH(QString, userName);
        TestEnv env;
        addOperators(env);
        ScriptedPrompt prompt;
        QCOMPARE(rt().IfLogin, 0); // the code is remembered all the same

        TfrmLogin dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // A fresh dialog proposes the built-in operator and puts the cursor in the password box,
        // so pressing Return alone is enough for that operator.
        QCOMPARE(dlg.edtCode->text(), QStringLiteral("admin"));
        QCOMPARE(dlg.cbbName->currentText(), QStringLiteral("超级管理员"));
        QCOMPARE(QApplication::focusWidget(), dlg.edtPassWord);
        if (code != QLatin1String("-"))
            type(dlg.edtCode, code);
        if (!pickName.isEmpty()) {
            QVERIFY(dlg.cbbName->findText(pickName) >= 0);
            // Emitting textActivated imitates choosing a name from the list, and the code box must
            // follow with the matching code.
            emit dlg.cbbName->textActivated(pickName);
            QCOMPARE(dlg.edtCode->text(), userCode);
        }
        QTest::keyClicks(dlg.edtPassWord, password);
        QTest::keyClick(dlg.edtPassWord, Qt::Key_Return);

        // On failure, the message shows every prompt text joined with "|".
        QVERIFY2(prompt.shown.isEmpty(), qPrintable(prompt.texts().join(QLatin1Char('|'))));
        QVERIFY(dlg.CanLogin());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(rt().CurUserCode, userCode);
        QCOMPARE(rt().CurUserName, userName);
        // The current password is kept as a hash of the trimmed input, never as the typed text.
        QVERIFY(rt().CurUserPwd != password.trimmed());
        QVERIFY(VerifyPassword(password.trimmed(), rt().CurUserPwd));
        QCOMPARE(storedLastUser(env), userCode);
    }

    void rememberedOperatorIsProposed()
    {
        TestEnv env;
        addOperators(env);
        ScriptedPrompt prompt;
        rt().IfLogin = 1;
        // The remembered value, with blanks and in upper case, is proposed as the stored code
        // "clerk".
        rt().LastLoginUser = QStringLiteral(" CLERK ");
        TfrmLogin dlg;
        dlg.show();
        QCOMPARE(dlg.edtCode->text(), QStringLiteral("clerk"));
        QCOMPARE(dlg.cbbName->currentText(), QStringLiteral("店员"));
        // Typing in the name box only opens the list.
        QTest::keyClicks(dlg.cbbName, QStringLiteral("x"));
        QCOMPARE(dlg.cbbName->currentText(), QStringLiteral("店员"));
        // Three entries are the built-in operator and both added ones, so the stopped operator is
        // still listed.
        QCOMPARE(dlg.cbbName->count(), 3);
        // The keystroke opened the list, which is closed here so it does not outlast the test.
        dlg.cbbName->hidePopup();
    }

    void unwritableSettingsStillLogIn()
    {
        TestEnv env;
        ScriptedPrompt prompt;
        // A folder in place of the file makes every write fail, whoever runs the test.
        QFile::remove(env.home() + QStringLiteral("SysSet.ini"));
        QDir(env.home()).mkdir(QStringLiteral("SysSet.ini"));
        TfrmLogin dlg;
        dlg.show();
        // The proposed built-in operator with an empty password is enough to log in, so only the
        // settings write can fail.
        QTest::keyClick(dlg.edtPassWord, Qt::Key_Return);
        QVERIFY(dlg.CanLogin());
        // The failed write gives one warning naming the file, but the login itself still succeeds.
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.shown[0].caption, kCaptionWarning);
        QVERIFY(prompt.lastText().contains(QStringLiteral("SysSet.ini")));
    }

    // Every label that names a field is that field's buddy (mnemonics, screen readers).
    void labelsAreBuddies()
    {
        TestEnv env;
        TfrmLogin login;
        TfrmGetPassWord recovery;
        TfrmNewPassWord newPassword;
        // Eight is the total number of label rows across the three dialogs' forms, so adding or
        // removing a row changes the count. Every row must hold a QLabel whose buddy is the field
        // beside it.
        int checked = 0;
        for (QDialog* d : std::initializer_list<QDialog*>{&login, &recovery, &newPassword}) {
            for (QFormLayout* form : d->findChildren<QFormLayout*>()) {
                for (int row = 0; row < form->rowCount(); ++row) {
                    auto* label = qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget());
                    QVERIFY(label);
                    QCOMPARE(label->buddy(), form->itemAt(row, QFormLayout::FieldRole)->widget());
                    ++checked;
                }
            }
        }
        QCOMPARE(checked, 8);
    }

    void exitLeavesLoggedOut()
    {
        TestEnv env;
        ScriptedPrompt prompt;
        TfrmLogin dlg;
        dlg.show();
        // The exit button rejects the dialog without logging anyone in.
        dlg.btnExit->click();
        QVERIFY(!dlg.CanLogin());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(rt().CurUserCode.isEmpty());
    }

    // "找回密码" opens recovery; afterwards the password box has the focus.
    void recoveryOpensFromLogin()
    {
        TestEnv env;
        ScriptedPrompt prompt;
        // The recovery dialog is rejected at once, so the focus check that follows concerns only
        // what the login dialog does afterwards.
        prompt.dialog([](QDialog*) { return int(QDialog::Rejected); });
        TfrmLogin dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // Focus is moved away from the typed password first, so returning to the password box is
        // the login dialog's doing.
        QTest::keyClicks(dlg.edtPassWord, QStringLiteral("old"));
        dlg.edtCode->setFocus();
        emit dlg.Label3->linkActivated(QStringLiteral("#"));
        QCOMPARE(prompt.dialogsRun, QStringList{QStringLiteral("frmGetPassWord")});
        QCOMPARE(QApplication::focusWidget(), dlg.edtPassWord);
        QCOMPARE(dlg.edtPassWord->selectedText(), QStringLiteral("old"));
        QVERIFY(!dlg.CanLogin());
    }

    // Blank-only code and answer count as empty. A wrong answer, a wrong question and an operator
    // without an answer all give the same message, which does not say which part was wrong.
    void recoveryRefusals_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("no code") << " "
                                 << "我的小学"
                                 << "红星"
                                 << "请输入用户编码。";
        QTest::newRow("no question") << "clerk"
                                     << ""
                                     << "红星"
                                     << "请输入密码提示问题。";
        QTest::newRow("no answer") << "clerk"
                                   << "我的小学"
                                   << "  "
                                   << "请输入密码提示答案。";
        QTest::newRow("wrong answer") << "clerk"
                                      << "我的小学"
                                      << "蓝星"
                                      << "密码找回失败，请正确填入您的信息。";
        QTest::newRow("wrong question") << "clerk"
                                        << "我的中学"
                                        << "红星"
                                        << "密码找回失败，请正确填入您的信息。";
        QTest::newRow("operator without answer") << "old"
                                                 << "x"
                                                 << "x"
                                                 << "密码找回失败，请正确填入您的信息。";
    }
    void recoveryRefusals()
    {
        QFETCH(QString, code);
        QFETCH(QString, question);
        QFETCH(QString, answer);
        QFETCH(QString, message);
        TestEnv env;
        addOperators(env);
        ScriptedPrompt prompt;
        TfrmGetPassWord dlg;
        dlg.show();
        // The fields are filled without Return, so only the btnYes click submits.
        dlg.edtUserCode->setText(code);
        dlg.edtWen->setText(question);
        dlg.edtTi->setText(answer);
        dlg.btnYes->click();
        QCOMPARE(prompt.texts(), QStringList{message});
        QCOMPARE(prompt.shown[0].caption, kCaptionWarning);
        // No new password dialog opens, and the clerk's stored hash still verifies "pw".
        QVERIFY(prompt.dialogsRun.isEmpty());
        QVERIFY(VerifyPassword(
            QStringLiteral("pw"), env.scalar("SELECT UserPassWord FROM ZlUserInfo WHERE UserCode='clerk'").toString()));
    }

    void recoverySetsNewPassword()
    {
        TestEnv env;
        addOperators(env);
        ScriptedPrompt prompt;
        // The first attempt types two different passwords and must stay open. The second differs
        // from the first only by a leading blank, and it is accepted.
        prompt.dialog([&](QDialog* d) {
            auto* np = qobject_cast<TfrmNewPassWord*>(d);
            np->edtNewPwd->setText(QStringLiteral("新密码1"));
            np->edtNewPwd2->setText(QStringLiteral("新密码2"));
            np->btnOK->click(); // mismatch: stays open
            // If the mismatch were wrongly accepted, the handler stops here, and the assertions
            // below report it.
            if (np->result() == QDialog::Accepted)
                return int(QDialog::Accepted);
            np->edtNewPwd2->setText(QStringLiteral(" 新密码1"));
            np->btnOK->click();
            return np->result();
        });
        TfrmGetPassWord dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // Return on the code looks up the operator regardless of case, fills in the question and
        // moves focus to the answer box.
        type(dlg.edtUserCode, QStringLiteral("CLERK"));
        QCOMPARE(dlg.edtWen->text(), QStringLiteral("我的小学"));
        QCOMPARE(QApplication::focusWidget(), dlg.edtTi);
        dlg.edtTi->setText(QStringLiteral(" 红星 ")); // keyClicks types ASCII only
        // Return in the answer box submits, and blanks around the answer do not prevent a match.
        QTest::keyClick(dlg.edtTi, Qt::Key_Return);

        QCOMPARE(prompt.dialogsRun, QStringList{QStringLiteral("frmNewPassWord")});
        // Exactly two messages appear in order: the mismatch warning from the new password dialog,
        // then the success notice.
        QCOMPARE(prompt.texts(),
            QStringList({QStringLiteral("两次输入的新密码不一致，请重新输入。"),
                QStringLiteral("恭喜您！密码已找回成功，新密码已经生效，请记住新密码。")}));
        QCOMPARE(prompt.shown[1].caption, kCaptionInfo);
        // The recovery dialog stays open after the success notice.
        QVERIFY(dlg.isVisible());
        const QString stored = env.scalar("SELECT UserPassWord FROM ZlUserInfo WHERE UserCode='clerk'").toString();
        QVERIFY(VerifyPassword(QStringLiteral("新密码1"), stored));
        QVERIFY(!VerifyPassword(QStringLiteral("pw"), stored));
        // None of the messages may show the old password.
        QVERIFY(!prompt.texts().join(QString()).contains(QStringLiteral("pw")));
    }

    void recoveryCancelledKeepsPassword()
    {
        TestEnv env;
        addOperators(env);
        ScriptedPrompt prompt;
        // Cancelling the new password dialog gives no message at all and leaves the stored hash
        // for "pw" in place.
        prompt.dialog([](QDialog*) { return int(QDialog::Rejected); });
        TfrmGetPassWord dlg;
        dlg.edtUserCode->setText(QStringLiteral("clerk"));
        dlg.edtWen->setText(QStringLiteral("我的小学"));
        dlg.edtTi->setText(QStringLiteral("红星"));
        dlg.btnYes->click();
        QVERIFY(prompt.shown.isEmpty());
        QVERIFY(VerifyPassword(
            QStringLiteral("pw"), env.scalar("SELECT UserPassWord FROM ZlUserInfo WHERE UserCode='clerk'").toString()));
    }
};

QTEST_MAIN(TestLogin)
#include "test_login.moc"
