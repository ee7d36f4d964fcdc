/*
 * Exercises the operator windows against a fresh TestEnv, with ScriptedPrompt answering message
 * boxes and driving modal dialogs. These are the user manager with its user tree and rights tree,
 * the add and edit dialog, and the own-password dialog. The helpers find a user row by its code in
 * the first column and make it current. They also count checked rights nodes at every depth and
 * seed a clerk whose right on one module is chosen by the test. Tests that open a window set the
 * current operator in the runtime settings first, since the manager's buttons follow that
 * operator's rights.
 */
#include "ScriptedPrompt.h"
#include "TestEnv.h"
#include "security/OperatorWindows.h"
#include "security/Password.h"
#include "settings/RunTime.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {
// Linear scan of top-level rows only, matching the code in column 0; returns nullptr when no row
// has it.
QTreeWidgetItem* userRow(TfrmUserManager& w, const QString& code)
{
    for (int i = 0; i < w.ltvUser->topLevelItemCount(); ++i)
        if (w.ltvUser->topLevelItem(i)->text(0) == code)
            return w.ltvUser->topLevelItem(i);
    return nullptr;
}

void pick(TfrmUserManager& w, const QString& code)
{
    QTreeWidgetItem* item = userRow(w, code);
    QVERIFY(item);
    // The current row is what the manager's modify, delete and rights buttons act on in the tests
    // below.
    w.ltvUser->setCurrentItem(item);
}

// QTreeWidgetItemIterator visits every item at every depth, so nested rights count too; the total
// goes to *total only when a pointer is given.
int checkedNodes(QTreeWidget* tree, int* total = nullptr)
{
    int n = 0, all = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it, ++all)
        n += (*it)->checkState(0) == Qt::Checked;
    if (total)
        *total = all;
    return n;
}

// The clerk gets every module from ZlFunModule with CanPop 1, then the module keyed 10202 is
// overridden with canPopOfMod; the password is stored as HashPassword output.
void addClerk(TestEnv& env, int canPopOfMod)
{
    env.exec(
        QStringLiteral("INSERT INTO ZlUserInfo(UserCode,UserName,UserPassWord,UseState) VALUES('clerk','店员',?,1)"),
        {HashPassword(QStringLiteral("pw"))});
    env.exec(QStringLiteral("INSERT INTO ZlUserModule(UserCode,MainKey,UpKey,ModuleEnName,ModuleChName,IfForm,CanPop) "
                            "SELECT 'clerk',MainKey,UpKey,ModuleEnName,ModuleChName,IfForm,1 FROM ZlFunModule"));
    env.exec(
        QStringLiteral("UPDATE ZlUserModule SET CanPop=? WHERE UserCode='clerk' AND MainKey=10202"), {canPopOfMod});
}
} // namespace

class TestOperatorWindows : public QObject {
    Q_OBJECT
private slots:
    // Add an operator, grant all rights, edit without touching the
    // password, delete: the main path of the operator window and dialog.
    void addGrantEditDelete()
    {
        TestEnv env;
        rt().CurUserCode = QStringLiteral("admin");
        ScriptedPrompt prompt;
        TfrmUserManager w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("用户帐户管理"));
        QVERIFY(w.Panel2->isVisible());

        // Only the add dialog, recognised by its title, is filled in; otherwise -1 is returned
        // without touching it.
        prompt.dialog([](QDialog* d) {
            auto* dlg = static_cast<TfrmEditUser*>(d);
            if (dlg->windowTitle() != QStringLiteral("新增用户"))
                return -1;
            QTest::keyClicks(dlg->edtCode, QStringLiteral("op1"));
            dlg->edtName->insert(QStringLiteral("张三"));
            // Both password boxes get the same text, so the save passes the match check.
            QTest::keyClicks(dlg->edtPwd1, QStringLiteral("abc"));
            QTest::keyClicks(dlg->edtPwd2, QStringLiteral("abc"));
            dlg->cbbWen->setEditText(QStringLiteral("我的生日是多少"));
            QTest::keyClicks(dlg->edtTi, QStringLiteral("0101"));
            dlg->btnSave->click();
            return dlg->result();
        });
        w.btnAdd->click();
        QCOMPARE(prompt.lastText(), QStringLiteral("添加用户成功，请返回用户帐户管理界面赋予该用户权限。"));
        QCOMPARE(prompt.shown.last().caption, QStringLiteral("提示"));
        // Two rows now: the built-in admin and op1.
        QCOMPARE(w.ltvUser->topLevelItemCount(), 2);

        pick(w, QStringLiteral("op1"));
        QCOMPARE(w.edtCurUser->text(), QStringLiteral("op1)张三"));
        QVERIFY(w.TVQX->isVisible());
        int total = 0;
        // A new operator starts with no right checked, and the tree holds one node per ZlFunModule
        // row.
        QCOMPARE(checkedNodes(w.TVQX, &total), 0);
        QCOMPARE(total, env.scalar(QStringLiteral("SELECT count(*) FROM ZlFunModule")).toInt());
        w.btnSelectAll->click();
        QCOMPARE(checkedNodes(w.TVQX), total);
        // Answers the coming confirmation with yes, so the save writes CanPop 1 for every module
        // and the sum equals the node count.
        prompt.yes();
        w.btnSave->click();
        QCOMPARE(prompt.texts().mid(prompt.texts().size() - 2),
            QStringList({"确定要更改用户：op1)张三 的权限吗？", "已成功保存该用户的权限，重新启动本系统后生效。"}));
        QCOMPARE(
            env.scalar(QStringLiteral("SELECT SUM(CanPop) FROM ZlUserModule WHERE UserCode='op1'")).toInt(), total);

        // The edit dialog never shows the password; empty boxes keep it.
        prompt.dialog([](QDialog* d) {
            auto* dlg = static_cast<TfrmEditUser*>(d);
            // The edit dialog must open under its edit title with an empty password box and the
            // code box disabled and filled with op1.
            if (dlg->windowTitle() != QStringLiteral("修改用户") || !dlg->edtPwd1->text().isEmpty()
                || dlg->edtCode->isEnabled() || dlg->edtCode->text() != QStringLiteral("op1"))
                return -1;
            dlg->edtName->clear();
            dlg->edtName->insert(QStringLiteral("李四"));
            dlg->btnSave->click();
            return dlg->result();
        });
        w.btnMod->click();
        QCOMPARE(prompt.lastText(), QStringLiteral("修改用户成功，请您记住该用户的新信息。"));
        QCOMPARE(env.scalar(QStringLiteral("SELECT UserName FROM ZlUserInfo WHERE UserCode='op1'")).toString(),
            QStringLiteral("李四"));
        // The password boxes were left empty, so the earlier hash must still verify; the check
        // passes ABC, the typed abc in upper case.
        QVERIFY(VerifyPassword(QStringLiteral("ABC"),
            env.scalar(QStringLiteral("SELECT UserPassWord FROM ZlUserInfo WHERE UserCode='op1'")).toString()));

        pick(w, QStringLiteral("op1"));
        // Confirms the delete, leaving only admin in the list.
        prompt.yes();
        w.btnDel->click();
        QCOMPARE(prompt.lastText(), QStringLiteral("已删除该用户。"));
        QCOMPARE(w.ltvUser->topLevelItemCount(), 1);
        QVERIFY(prompt.problems.isEmpty());
        QVERIFY(!prompt.pending());
    }

    // The built-in admin: modify with nothing selected is refused, its rights tree shows every
    // node checked, and clear, save and delete are each refused with a message, changing neither
    // the tree nor the user list.
    void adminIsProtected()
    {
        TestEnv env;
        rt().CurUserCode = QStringLiteral("admin");
        ScriptedPrompt prompt;
        TfrmUserManager w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.btnMod->click();
        QCOMPARE(prompt.lastText(), QStringLiteral("当前没有选中的用户。"));
        pick(w, QStringLiteral("admin"));
        int total = 0;
        const int checked = checkedNodes(w.TVQX, &total);
        QVERIFY(total > 10);
        QCOMPARE(checked, total);
        w.btnClean->click();
        QCOMPARE(prompt.lastText(), QStringLiteral("当前用户是系统管理员，不能修改权限。"));
        QCOMPARE(checkedNodes(w.TVQX), total);
        w.btnSave->click();
        QCOMPARE(prompt.lastText(), QStringLiteral("当前用户是系统管理员，捅有最高级权限，不需要保存权限。"));
        w.btnDel->click();
        QCOMPARE(prompt.lastText(), QStringLiteral("系统内置帐号不能删除。"));
        QCOMPARE(w.ltvUser->topLevelItemCount(), 1);
        // None of these clicks opened a dialog.
        QVERIFY(prompt.dialogsRun.isEmpty());
    }

    // An operator without the edit right gets neither the pop-up item nor
    // the double click.
    void popupAndDoubleClickFollowRights_data()
    {
        // Two rows: the clerk's CanPop on module 10202 withheld (0) and granted (1).
        QTest::addColumn<int>("canPop");
        QTest::newRow("withheld") << 0;
        QTest::newRow("granted") << 1;
    }
    void popupAndDoubleClickFollowRights()
    {
        QFETCH(int, canPop);
        TestEnv env;
        addClerk(env, canPop);
        rt().CurUserCode = QStringLiteral("clerk");
        ScriptedPrompt prompt;
        TfrmUserManager w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.btnMod->isEnabled(), canPop != 0);
        // aboutToShow is emitted by hand so the window can set the actions' state without showing
        // the menu; index 1 is the modify item and follows the right, while index 0 stays enabled
        // either way.
        emit w.popUserList->aboutToShow();
        QCOMPARE(w.popUserList->actions().at(1)->text(), QStringLiteral("修改用户"));
        QCOMPARE(w.popUserList->actions().at(1)->isEnabled(), canPop != 0);
        QVERIFY(w.popUserList->actions().at(0)->isEnabled());

        QTreeWidgetItem* row = userRow(w, QStringLiteral("clerk"));
        const QRect r = w.ltvUser->visualItemRect(row);
        // The single click makes the clerk row current; the double click must then open the edit
        // dialog only when the right is granted.
        QTest::mouseClick(w.ltvUser->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(w.ltvUser->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(prompt.dialogsRun, canPop ? QStringList({"frmEditUser"}) : QStringList());
    }

    void editorKeyFilters()
    {
        TestEnv env;
        ScriptedPrompt prompt;
        TfrmEditUser dlg;
        dlg.show();
        // The hyphen is dropped from the code with a warning, while letters and digits pass.
        QTest::keyClicks(dlg.edtCode, QStringLiteral("ab-1"));
        QCOMPARE(dlg.edtCode->text(), QStringLiteral("ab1"));
        QCOMPARE(prompt.texts(), QStringList({"非法的用户编号。"}));
        // In the password box the space is dropped and ! . ~ _ are kept, e.g. x!.~_ y becomes
        // x!.~_y.
        QTest::keyClicks(dlg.edtPwd1, QStringLiteral("x!.~_ y"));
        QCOMPARE(dlg.edtPwd1->text(), QStringLiteral("x!.~_y"));
        QCOMPARE(prompt.lastText(), QStringLiteral("非法的密码字符。"));
        QVERIFY(dlg.edtPwd1->echoMode() == QLineEdit::Password);
    }

    // The own password: checked against the stored hash; a second change
    // expects the first one's password; a vanished operator is an error.
    void ownPassword()
    {
        TestEnv env;
        rt().CurUserCode = QStringLiteral("admin");
        rt().CurUserName = QStringLiteral("超级管理员");
        ScriptedPrompt prompt;
        // Each call builds a fresh dialog, checks that it shows admin read-only, types the three
        // boxes and returns the dialog's result, or -1 if the current user is not shown.
        auto change = [&](const QString& oldPw, const QString& n1, const QString& n2) {
            TfrmModPWD dlg;
            dlg.show();
            if (dlg.edtCurUser->text() != QStringLiteral("admin") || !dlg.edtCurUser->isReadOnly())
                return -1;
            QTest::keyClicks(dlg.edtOldPWD, oldPw);
            QTest::keyClicks(dlg.edtNewPWD, n1);
            QTest::keyClicks(dlg.edtNewPWD2, n2);
            dlg.btnSave->click();
            return dlg.result();
        };
        // Mismatched new passwords are rejected, with their own message.
        QCOMPARE(change(QString(), QStringLiteral("n1"), QStringLiteral("n2")), int(QDialog::Rejected));
        QCOMPARE(prompt.lastText(), QStringLiteral("两次输入的新密码不一致，请重新输入。"));
        // With no old password typed, this change is expected to be accepted, after which the
        // runtime copy CurUserPwd verifies n1.
        QCOMPARE(change(QString(), QStringLiteral("n1"), QStringLiteral("n1")), int(QDialog::Accepted));
        QCOMPARE(prompt.shown.last().caption, QStringLiteral("友情提示"));
        QCOMPARE(prompt.lastText(), QStringLiteral("已成功修改当前用户密码，请您记住新密码。"));
        QVERIFY(VerifyPassword(QStringLiteral("n1"), rt().CurUserPwd));
        // The empty old password no longer matches, so the next change needs n1.
        QCOMPARE(change(QString(), QStringLiteral("n2"), QStringLiteral("n2")), int(QDialog::Rejected));
        QCOMPARE(prompt.lastText(), QStringLiteral("旧密码不正确。"));
        QCOMPARE(change(QStringLiteral("n1"), QStringLiteral("n2"), QStringLiteral("n2")), int(QDialog::Accepted));

        // With admin's row removed, the next change fails under the error caption even with the
        // right old password.
        env.exec(QStringLiteral("DELETE FROM ZlUserInfo WHERE UserCode='admin'"));
        QCOMPARE(change(QStringLiteral("n2"), QStringLiteral("n3"), QStringLiteral("n3")), int(QDialog::Rejected));
        QCOMPARE(prompt.shown.last().caption, QStringLiteral("错误提示"));
        QCOMPARE(prompt.lastText(), QStringLiteral("修改失败，错误信息：没有此用户信息。"));
    }
};

QTEST_MAIN(TestOperatorWindows)
#include "test_operator_windows.moc"
