/*
 * Drives the account-set window in multi-account mode. MultiFolder builds a temporary program
 * folder that the mode reader reports as multi-account, with a registry that lists the default
 * set. Each case creates a ScriptedPrompt that answers dialogs, inputs and yes/no questions in the
 * order the code asks them. It then presses the window's buttons and checks the message texts, the
 * grid rows and the files left in data/ and Backup/.
 */
#include "ScriptedPrompt.h"
#include "TestEnv.h"
#include "accounts/AccountFiles.h"
#include "accounts/AccountSets.h"
#include "maintenance/AccountSetWindows.h"
#include "settings/RunTime.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {
// A program folder in multi-account mode: SysSet.ini says so, data/ holds
// the template, the default set and the registry.
struct MultiFolder {
    // Not connected: SysSet.ini and the registry must exist before anything opens a set.
    TestEnv env{TestEnv::Data::Template, false};
    MultiFolder()
    {
        // The mode is read from this file, so it is written first; the first case checks that it
        // reads back as kMultiDBMulti.
        QFile ini(env.home() + QStringLiteral("SysSet.ini"));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[SysSet]\nMultiDB=888\n");
        ini.close();
        // The registry lists only the default set, under the password that the re-password step
        // later types as the old one.
        CreateRegistry(
            env.home() + QStringLiteral("data/MultiDB.MDB"), QStringLiteral("默认账套"), QStringLiteral("tq7-vz9w"));
        // Read back after the file is written, so rt() holds the mode the program itself would
        // find.
        rt().MultiDB = ReadAccountSetMode(env.home());
    }
};

// Selects every row whose first column matches, so with duplicate names the last one stays
// selected.
void selectName(TfrmSelectDB* w, const QString& name)
{
    for (int r = 0; r < w->DBGrid1->rowCount(); ++r)
        if (w->DBGrid1->item(r, 0)->text() == name)
            w->DBGrid1->selectRow(r);
}
} // namespace

class TestAccountSetWindows : public QObject {
    Q_OBJECT
private slots:
    // Start-up in multi-account mode goes through the account-set window;
    // entering a set fixes the set to open.
    void startupEntersChosenSet()
    {
        MultiFolder f;
        QCOMPARE(rt().MultiDB, kMultiDBMulti);
        ScriptedPrompt prompt;
        QStringList seen;
        // The callback's return value is taken as the dialog's result, so the window's own result
        // after 进入 is passed through.
        prompt.dialog([&](QDialog* d) {
            auto* w = static_cast<TfrmSelectDB*>(d);
            seen << w->windowTitle() << QString::number(w->DBGrid1->rowCount()) << w->DBGrid1->item(0, 0)->text();
            w->btnIn->click();
            return w->result();
        });
        // True only because a set was entered; rt().CurAccountSet then names it.
        QVERIFY(ChooseAccountSet());
        QCOMPARE(prompt.dialogsRun, QStringList({"frmSelectDB"}));
        QCOMPARE(seen, QStringList({"账套文件管理", "1", "默认账套"}));
        QCOMPARE(rt().CurAccountSet, QStringLiteral("默认账套"));
        QCOMPARE(prompt.lastText(),
            QStringLiteral("当前账套为系统默认的演示账套，仅供学习演示使用，如要新开账请点击“建立新的账套”按钮。"));
    }

    void startupEndsWithoutEntering()
    {
        MultiFolder f;
        ScriptedPrompt prompt;
        // Closing without entering makes ChooseAccountSet return false.
        prompt.dialog([](QDialog* d) {
            static_cast<TfrmSelectDB*>(d)->btnClose->click();
            return d->result();
        });
        QVERIFY(!ChooseAccountSet());

        // A missing registry is reported and nothing is shown.
        QVERIFY(QFile::remove(f.env.home() + QStringLiteral("data/MultiDB.MDB")));
        // A second prompt, so only the messages of the run without a registry are checked.
        ScriptedPrompt second;
        QVERIFY(!ChooseAccountSet());
        QVERIFY(second.dialogsRun.isEmpty());
        QVERIFY(second.lastText().startsWith(QStringLiteral("账套管理文件不存在，不能启动应用程序！")));
    }

    // Create (a bad name first), re-password, delete with a wrong and then
    // the right password: the file ends up in Backup/.
    void createRepasswordDelete()
    {
        MultiFolder f;
        ScriptedPrompt prompt;
        TfrmSelectDB w;
        QVERIFY(w.OpenRegistry());
        // The negative returns are results no button gives, so a wrong title, a visible password
        // or an accepted bad name ends the script early and the later checks fail.
        prompt.dialog([&](QDialog* d) {
            auto* add = static_cast<TfrmAddDB*>(d);
            if (add->windowTitle() != QStringLiteral("新建账套") || add->edtPWD->echoMode() != QLineEdit::Password)
                return -1;
            add->edtName->setText(QStringLiteral("../店"));
            add->btnYes->click();
            if (add->result() == QDialog::Accepted)
                return -2;
            // An existing name is refused with its own message before the blank-padded name is
            // tried.
            add->edtName->setText(QStringLiteral("默认账套"));
            add->btnYes->click();
            add->edtName->setText(QStringLiteral(" 新店 "));
            add->btnYes->click();
            return add->result();
        });
        w.btnNew->click();
        QCOMPARE(prompt.texts().mid(0, 3),
            QStringList({AccountSetNameProblem("../店"), "该账套文件已存在，请重新输入。", "建立账套成功。"}));
        QCOMPARE(w.DBGrid1->rowCount(), 2);
        QVERIFY(QFile::exists(f.env.home() + QStringLiteral("data/新店.MDB")));

        selectName(&w, QStringLiteral("新店"));
        // Old password, new password, then the same again to confirm.
        prompt.input(QStringLiteral("tq7-vz9w")).input(QStringLiteral("abc")).input(QStringLiteral("abc"));
        w.btnMod->click();
        QCOMPARE(prompt.lastText(), QStringLiteral("该账套的新密码修改成功，请记住新密码。"));

        // yes() answers the delete question; the old password no longer matches after the change
        // above.
        prompt.yes().input(QStringLiteral("tq7-vz9w"));
        w.btnDel->click();
        QCOMPARE(prompt.lastText(), QStringLiteral("您提供的账套密码不正确，不能删除。"));
        // The set's password was changed to lower-case abc, yet the upper-case form is expected to
        // be accepted.
        prompt.yes().input(QStringLiteral("ABC"));
        w.btnDel->click();
        QVERIFY(prompt.lastText().startsWith(QStringLiteral("该账套已删除。")));
        QCOMPARE(w.DBGrid1->rowCount(), 1);
        QVERIFY(!QFile::exists(f.env.home() + QStringLiteral("data/新店.MDB")));
        // Deleting moves the file: one backup whose name starts with the set name and a blank.
        const QStringList backups = QDir(f.env.home() + QStringLiteral("Backup")).entryList(QDir::Files);
        QCOMPARE(backups.size(), 1);
        QVERIFY(backups.first().startsWith(QStringLiteral("新店 ")));
        // Every script step was used and nothing unexpected was shown.
        QVERIFY(prompt.problems.isEmpty());
        QVERIFY(!prompt.pending());
    }

    void enterRefusesMissingFile()
    {
        MultiFolder f;
        ScriptedPrompt prompt;
        TfrmSelectDB w;
        QVERIFY(w.OpenRegistry());
        // The registry still lists the set while its file is gone.
        QVERIFY(QFile::remove(f.env.setPath()));
        w.btnIn->click();
        QCOMPARE(prompt.lastText(), QStringLiteral("当前选中的账套文件不存在。"));
        // After the refusal the window does not allow login.
        QVERIFY(!w.CanLogin());
    }
};

QTEST_MAIN(TestAccountSetWindows)
#include "test_accountset_windows.moc"
