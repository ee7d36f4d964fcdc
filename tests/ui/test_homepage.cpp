/*
 * Checks the home page reached through TfrmMain and the help tip shown when the main window first
 * appears. Each test builds a fresh TestEnv and a ScriptedPrompt, which records message boxes,
 * opened URLs and modal dialogs and can script their answers. The navigation test shows that
 * clicking a label, pressing Return on it, or switching the stacked page directly all keep the
 * title, the page and the chosen label in step. The help tip tests cover how its choice is stored
 * in SysSet.ini and in rt().HelpTip, and a settings file that cannot be written.
 */
#include "ScriptedPrompt.h"
#include "TestEnv.h"
#include "app/TfrmHelp.h"
#include <QTextBrowser>
#include "app/TfrmHelpTip.h"
#include "app/TfrmMain.h"
#include "app/TfrmUI.h"
#include "settings/RunTime.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

namespace {
// A default of -1 lets a test tell a missing key apart from a stored 0.
int storedHelpTip(const TestEnv& env)
{
    return QSettings(env.home() + QStringLiteral("SysSet.ini"), QSettings::IniFormat)
        .value(QStringLiteral("SysSet/HelpTip"), -1)
        .toInt();
}

// Callers compare the result with a one-element list, so each check also proves that no other
// label is still marked as chosen.
QStringList chosen(const TfrmUI& ui)
{
    QStringList out;
    for (TNavLabel* l : ui.findChildren<TNavLabel*>())
        if (l->isChosen())
            out << l->objectName();
    return out;
}
} // namespace

class TestHomePage : public QObject {
    Q_OBJECT
private slots:
    void navigation()
    {
        TestEnv env;
        ScriptedPrompt prompt;
        // With HelpTip 1, the value stored after the tip is dismissed for good, no tip dialog is
        // scripted for this test.
        rt().HelpTip = 1;
        rt().OutIfTip = 0;
        TfrmMain main;
        // ShowHomePage returns the home page widget itself, so the test can reach its labels and
        // pages.
        TfrmUI* ui = main.ShowHomePage();
        main.show();
        QCOMPARE(ui->windowTitle(), QStringLiteral("软件首页"));
        // Shown first: the trade page.
        QCOMPARE(ui->lbTitle->text(), QStringLiteral("进销管理"));
        QCOMPARE(ui->PageUi->currentWidget()->objectName(), QStringLiteral("tsBus"));
        QCOMPARE(chosen(*ui), QStringList{QStringLiteral("lbBus")});

        QTest::mouseClick(ui->lbBase, Qt::LeftButton);
        QCOMPARE(ui->lbTitle->text(), QStringLiteral("基础资料"));
        QCOMPARE(ui->PageUi->currentWidget()->objectName(), QStringLiteral("tsBase"));
        QCOMPARE(chosen(*ui), QStringList{QStringLiteral("lbBase")});
        // isVisibleTo checks the button against the current page rather than the screen, so the
        // check does not depend on the window manager.
        QVERIFY(ui->button(QStringLiteral("btn3"))->isVisibleTo(ui->PageUi->currentWidget()));

        // Changing the page by other means moves the chosen look along.
        ui->PageUi->setCurrentWidget(ui->PageUi->findChild<QWidget*>(QStringLiteral("tsStock")));
        QCOMPARE(chosen(*ui), QStringList{QStringLiteral("lbStock")});
        QCOMPARE(ui->lbTitle->text(), QStringLiteral("仓库管理"));

        // The services label opens a mailto URL, which the prompt records instead of launching.
        QTest::mouseClick(ui->lbSerices, Qt::LeftButton);
        QCOMPARE(chosen(*ui), QStringList{QStringLiteral("lbSerices")});
        QCOMPARE(prompt.openedUrls.size(), 1);
        QVERIFY(prompt.openedUrls[0].startsWith(QStringLiteral("mailto:")));

        // The next question is answered "no", so the exit is declined and the main window must
        // stay visible.
        prompt.no();
        QTest::keyClick(ui->lbOut, Qt::Key_Return); // keyboard works as well as the mouse
        QCOMPARE(prompt.lastText(), QStringLiteral("是否真的要退出岚序进销存管理系统？"));
        QVERIFY(main.isVisible());
        QCOMPARE(chosen(*ui), QStringList{QStringLiteral("lbOut")});
        QCOMPARE(ui->lbTitle->text(), QStringLiteral("退出系统"));

        // The home page refuses to close and stays registered among the main window's module
        // windows.
        QVERIFY(!ui->close());
        QVERIFY(main.moduleWindows().contains(ui));
    }

    // Columns: whether the never-again box is ticked, the button clicked, the HelpTip value
    // expected afterwards, and whether the help window opens. Closing stores the tick as 0 or 1,
    // and going to the help always stores 1.
    void helpTipButtons_data()
    {
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("opensHelp");
        QTest::newRow("close, offer again") << false << "btnClose" << 0 << false;
        QTest::newRow("close, never again") << true << "btnClose" << 1 << false;
        QTest::newRow("go and learn") << false << "btnGo" << 1 << true;
    }
    void helpTipButtons()
    {
        QFETCH(bool, tick);
        QFETCH(QString, button);
        QFETCH(int, stored);
        QFETCH(bool, opensHelp);
        TestEnv env;
        ScriptedPrompt prompt;
        // An empty Help.html gives the help window a local file to load, which is then compared
        // with the browser source.
        QFile help(env.home() + QStringLiteral("Help.html"));
        QVERIFY(help.open(QIODevice::WriteOnly));
        help.close();
        // A fresh environment starts at HelpTip 0, which is the state in which the tip is offered.
        QCOMPARE(rt().HelpTip, 0);
        // The handler runs when the tip opens modally. It sets the box, clicks the row's button
        // and hands back the dialog's result.
        prompt.dialog([&](QDialog* d) {
            auto* tip = qobject_cast<TfrmHelpTip*>(d);
            tip->btnTip->setChecked(tick);
            tip->findChild<QPushButton*>(button)->click();
            return tip->result();
        });
        TfrmMain main;
        main.show();
        // QTRY is used because the tip appears after show returns, not during it.
        QTRY_COMPARE(prompt.dialogsRun, QStringList{QStringLiteral("frmHelpTip")});
        QCOMPARE(storedHelpTip(env), stored);
        QCOMPARE(rt().HelpTip, stored);
        // The help page opens in the program's own help window.
        QVERIFY(prompt.openedUrls.isEmpty());
        QCOMPARE(TfrmHelp::instance() != nullptr, opensHelp);
        if (opensHelp) {
            QCOMPARE(TfrmHelp::instance()->browser->source().toLocalFile(), help.fileName());
            TfrmHelp::instance()->close();
            QTRY_VERIFY(!TfrmHelp::instance());
        }
        // No message box is expected on any of these paths.
        QVERIFY(prompt.shown.isEmpty());

        // Once per run, whatever was chosen.
        rt().HelpTip = 0;
        // Showing the window again after resetting HelpTip, and waiting briefly for any delayed
        // tip, must not add a second dialog run.
        main.hide();
        main.show();
        QTest::qWait(20);
        QCOMPARE(prompt.dialogsRun.size(), 1);
    }

    void helpTipUnwritable()
    {
        TestEnv env;
        ScriptedPrompt prompt;
        // A folder named SysSet.ini takes the file's place, so saving the ticked choice fails.
        QFile::remove(env.home() + QStringLiteral("SysSet.ini"));
        QDir(env.home()).mkdir(QStringLiteral("SysSet.ini"));
        TfrmHelpTip tip;
        tip.btnTip->setChecked(true);
        tip.btnClose->click();
        // The dialog still closes as accepted; the failure shows up as a single warning that names
        // the file.
        QCOMPARE(tip.result(), int(QDialog::Accepted));
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.shown[0].caption, kCaptionWarning);
        QVERIFY(prompt.lastText().contains(QStringLiteral("SysSet.ini")));
    }
};

QTEST_MAIN(TestHomePage)
#include "test_homepage.moc"
