/*
 * Tests the main window's shell: one module window per class shown in tabs over an MDI area,
 * closing by tab, double-click or menu, the leaving sequence with its question and automatic
 * backup, caption and status bar, hover hints, menu rights and the help, about and mail items.
 * Shell sets up the environment, the prompt and the operator before TfrmMain is built, since the
 * window reads them when constructed. The small Module, Hinted and Stubborn widgets stand for real
 * pages, and the helpers check after each step that the tab bar, the module window list and the
 * active MDI child still agree.
 */
#include "ScriptedPrompt.h"
#include "app/TfrmHelp.h"
#include "common/DesktopStyle.h"
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTextBrowser>
#include "TestEnv.h"
#include "app/ModuleTable.h"
#include "app/TfrmMain.h"
#include "app/TfrmUI.h"
#include "buildinfo.h"
#include "common/LxDataSet.h"
#include "common/LxError.h"
#include "db/Tdm.h"
#include "settings/RunTime.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QCloseEvent>
#include <QDialog>
#include <QSqlQuery>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

namespace {
// Each N is its own class, so ShowMPIForm treats each as a separate module; the padded title shows
// up trimmed as the tab text "模块N".
template <int N> class Module : public QWidget {
public:
    Module() { setWindowTitle(QStringLiteral("  模块%1 ").arg(N)); }
};

// A page with a tool button that carries a hint.
class Hinted : public QWidget {
public:
    // The status tip on the button is the hint text that the status bar should show when the mouse
    // is over it.
    Hinted()
    {
        setWindowTitle(QStringLiteral("提示"));
        button = new QToolButton(this);
        button->setText(QStringLiteral("新增"));
        button->setStatusTip(QStringLiteral("新增一条记录"));
    }
    QToolButton* button;
};

// A window that refuses to close (it would ask about unsaved work).
class Stubborn : public QWidget {
public:
    Stubborn() { setWindowTitle(QStringLiteral("不关")); }

protected:
    // Ignoring the event keeps the window open when it is asked to close.
    void closeEvent(QCloseEvent* e) override { e->ignore(); }
};

// Tab texts in tab order.
QStringList tabTexts(const TfrmMain& main)
{
    QStringList out;
    for (int i = 0; i < main.MainPage->count(); ++i)
        out << main.MainPage->tabText(i);
    return out;
}

QString currentTab(const TfrmMain& main)
{
    return main.MainPage->tabText(main.MainPage->currentIndex());
}

// Tabs, module windows and the MDI area agree.
void checkConsistent(TfrmMain& main)
{
    // Every module window has one tab, and the active module window is the widget inside the
    // active MDI child.
    QCOMPARE(main.moduleWindows().size(), main.MainPage->count());
    QWidget* active = main.activeModuleWindow();
    QVERIFY(active);
    QVERIFY(main.mdiArea->activeSubWindow());
    QCOMPARE(main.mdiArea->activeSubWindow()->widget(), active);
}

void doubleClickTabs(TfrmMain& main)
{
    // Double-clicks the centre of the current tab.
    QTest::mouseDClick(
        main.MainPage, Qt::LeftButton, {}, main.MainPage->tabRect(main.MainPage->currentIndex()).center());
    // Lets the queued handling of the double-click run, then runs deferred deletes so that
    // QPointers to closed windows become null.
    QTest::qWait(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Members are destroyed in reverse order, so the main window goes before the prompt and the
// environment it uses.
struct Shell {
    TestEnv env;
    ScriptedPrompt prompt;
    std::unique_ptr<TfrmMain> main;
    Shell()
    {
        rt().CurUserCode = QStringLiteral("admin");
        rt().CurUserName = QStringLiteral("超级管理员");
        rt().HelpTip = 1;
        // Built last, after the runtime settings it reads.
        main = std::make_unique<TfrmMain>();
    }
};
} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void oneWindowPerClass()
    {
        Shell s;
        TfrmMain& main = *s.main;
        // MainForm returns the window now being built.
        QCOMPARE(TfrmMain::MainForm(), &main);
        main.ShowHomePage();
        main.show();
        QPointer<Module<1>> r1;
        QPointer<Module<2>> r2;
        // ShowMPIForm creates the window, stores it in the QPointer and returns it; a second call
        // with the same pointer returns the same window.
        Module<1>* a = main.ShowMPIForm(r1);
        QCOMPARE(r1.data(), a);
        main.ShowMPIForm(r2);
        QCOMPARE(main.ShowMPIForm(r1), a);
        QCOMPARE(tabTexts(main), QStringList({"软件首页", "模块1", "模块2"}));
        // Showing an open window again makes its tab current.
        QCOMPARE(currentTab(main), QStringLiteral("模块1"));
        checkConsistent(main);
        QMdiSubWindow* sub = main.subWindowOf(a);
        // Module windows fill the MDI area, maximised and without frames.
        QVERIFY(sub->isMaximized());
        QVERIFY(sub->windowFlags() & Qt::FramelessWindowHint);

        // Clicking a tab brings its window up.
        main.MainPage->setCurrentIndex(2);
        QCOMPARE(main.mdiArea->activeSubWindow()->widget(), r2.data());
    }

    void closingTabs()
    {
        Shell s;
        TfrmMain& main = *s.main;
        main.show();
        QPointer<Module<1>> r1;
        QPointer<Module<2>> r2;
        QPointer<Module<3>> r3;
        QPointer<Module<4>> r4;
        main.ShowMPIForm(r1);
        main.ShowMPIForm(r2);
        main.ShowMPIForm(r3);
        main.ShowMPIForm(r4);

        // A later tab that is not the current one: the tab before it becomes current.
        r3->close();
        QCOMPARE(tabTexts(main), QStringList({"模块1", "模块2", "模块4"}));
        QCOMPARE(currentTab(main), QStringLiteral("模块2"));
        checkConsistent(main);

        // The first tab: nothing else is activated.
        main.MainPage->setCurrentIndex(2);
        // Closing the first tab while 模块4 is current leaves 模块4 current.
        r1->close();
        QCOMPARE(tabTexts(main), QStringList({"模块2", "模块4"}));
        QCOMPARE(currentTab(main), QStringLiteral("模块4"));
        checkConsistent(main);

        // Windows are destroyed, references cleared, no empty MDI child left.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(r1.isNull());
        QVERIFY(r3.isNull());
        QCOMPARE(main.mdiArea->subWindowList().size(), 2);

        // A window destroyed without closing takes its tab along too.
        delete r4.data();
        QCOMPARE(tabTexts(main), QStringList({"模块2"}));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(main.mdiArea->subWindowList().size(), 1);

        // Closing through the MDI child closes the window inside it.
        main.subWindowOf(r2.data())->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(r2.isNull());
        QVERIFY(tabTexts(main).isEmpty());
        QVERIFY(main.mdiArea->subWindowList().isEmpty());

        // Reopening after closing gives a fresh window and tab.
        main.ShowMPIForm(r1);
        QVERIFY(r1);
        QCOMPARE(tabTexts(main), QStringList({"模块1"}));
        checkConsistent(main);
    }

    void doubleClickAndCloseAll()
    {
        Shell s;
        TfrmMain& main = *s.main;
        main.ShowHomePage();
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QPointer<Module<1>> r1;
        QPointer<Stubborn> stubborn;
        QPointer<Module<2>> r2;
        main.ShowMPIForm(r1);
        // Double-clicking a tab closes its window.
        doubleClickTabs(main);
        QVERIFY(r1.isNull());
        QCOMPARE(tabTexts(main), QStringList({"软件首页"}));

        // The home page cannot be closed this way.
        doubleClickTabs(main); // the home page refuses
        QCOMPARE(tabTexts(main), QStringList({"软件首页"}));

        main.ShowMPIForm(r1);
        main.ShowMPIForm(stubborn);
        main.ShowMPIForm(r2);
        // Close-all asks each window; the Stubborn one ignores the request and stays with its tab.
        main.menuItem(QStringLiteral("mmClose"))->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(tabTexts(main), QStringList({"软件首页", "不关"}));
        QVERIFY(r1.isNull() && r2.isNull() && stubborn);
        // The home page becomes current after the others close.
        QCOMPARE(currentTab(main), QStringLiteral("软件首页"));
        checkConsistent(main);
    }

    void leaving_data()
    {
        // answer is the queued reply to the leaving question; blockBackup makes the backup fail;
        // closes and backupMade are the expected outcome.
        QTest::addColumn<int>("outIfTip");
        QTest::addColumn<int>("autoBackup");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("blockBackup");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("backupMade");
        QTest::addColumn<bool>("listReading"); // a list window has rows left to read
        QTest::newRow("asked, no: stays usable") << 0 << 1 << false << false << false << false << false;
        QTest::newRow("asked, yes") << 0 << 0 << true << false << true << false << false;
        // OutIfTip 1 means no question is asked and the window closes; AutoBackup 1 makes one
        // backup.
        QTest::newRow("not asked, backup") << 1 << 1 << false << false << true << true << false;
        QTest::newRow("backup while a list is reading") << 1 << 1 << false << false << true << true << true;
        // A failed backup is reported but does not stop the program from leaving.
        QTest::newRow("backup fails, still leaves") << 1 << 1 << false << true << true << false << false;
    }
    void leaving()
    {
        QFETCH(int, outIfTip);
        QFETCH(int, autoBackup);
        QFETCH(bool, answer);
        QFETCH(bool, blockBackup);
        QFETCH(bool, closes);
        QFETCH(bool, backupMade);
        QFETCH(bool, listReading);
        Shell s;
        LxDataSet list;
        if (listReading) {
            // 900 customers, more than one page, so the list still has rows to read when leaving
            // starts.
            s.env.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 900) "
                                      "INSERT INTO ZlCustom (CusCode) SELECT printf('U%05d', i) FROM n"));
            list.setSql(QStringLiteral("SELECT CusCode FROM ZlCustom ORDER BY CusCode"));
            QVERIFY(list.Open());
            QVERIFY(list.canFetchMore(QModelIndex()));
        }
        rt().OutIfTip = outIfTip;
        rt().AutoBackup = autoBackup;
        // The answer is queued only when the question will be asked.
        if (outIfTip == 0)
            answer ? s.prompt.yes() : s.prompt.no();
        const QString backupDir = s.env.home() + QStringLiteral("Backup");
        if (blockBackup) {
            // A file named like the Backup folder keeps the folder from being created.
            QFile f(backupDir); // a file where the folder should be
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        s.main->show();
        s.main->menuItem(QStringLiteral("mmOut"))->trigger();

        QCOMPARE(s.main->isVisible(), !closes);
        // The data module disconnects only when the window closes with AutoBackup on; the row with
        // a failed backup also ends disconnected.
        QCOMPARE(dm()->isConnected(), !(closes && autoBackup == 1));
        QStringList expected;
        if (outIfTip == 0)
            expected << QStringLiteral("是否真的要退出岚序进销存管理系统？");
        // The error text contains the failure details, so its exact text is taken from the prompt;
        // only its prefix and caption are checked below.
        if (blockBackup)
            expected << s.prompt.lastText();
        QCOMPARE(s.prompt.texts(), expected);
        if (outIfTip == 0)
            QCOMPARE(s.prompt.shown[0].caption, kCaptionQuestion);
        if (blockBackup) {
            QCOMPARE(s.prompt.shown.last().caption, kCaptionError);
            QVERIFY(s.prompt.lastText().startsWith(QStringLiteral("自动备份账套数据失败")));
        }
        const QStringList made = QDir(backupDir).entryList(QDir::Files);
        if (backupMade) {
            QCOMPARE(made.size(), 1);
            // The backup is named by date and time, with underscores between hour, minute and
            // second, and the ".MDB" extension.
            QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d_\\d\\d_\\d\\d\\.MDB$"))
                         .match(made[0])
                         .hasMatch(),
                qPrintable(made.join(',')));
        } else {
            QVERIFY(made.isEmpty());
        }
        QVERIFY(s.prompt.problems.isEmpty());
    }

    void captionAndStatusBar()
    {
        TestEnv env;
        ScriptedPrompt prompt;
        rt().HelpTip = 1;
        rt().CurUserCode = QStringLiteral("clerk");
        rt().CurUserName = QStringLiteral("店员");
        rt().CurAccountSet = QStringLiteral("二店");
        {
            // The panels are filled from the runtime settings when the window is built; this
            // window is destroyed before the next one is made.
            TfrmMain main;
            QCOMPARE(main.windowTitle(), QStringLiteral("岚序进销存单账套精简版"));
            QCOMPARE(main.sbPanel1->text(), QStringLiteral("当前帐套：二店"));
            QCOMPARE(main.sbPanel2->text(), QStringLiteral("操作员：[clerk]店员"));
            QCOMPARE(main.sbPanel3->text(), QStringLiteral("主程序版本号：") + QLatin1String(LANXU_VERSION));
        }
        // The caption shows whether the program is in single-set or multi-set mode.
        rt().MultiDB = kMultiDBMulti;
        TfrmMain main;
        QCOMPARE(main.windowTitle(), QStringLiteral("岚序进销存多账套精简版"));
    }

    // A hint shows beside the three panels, never over them, and goes when
    // the mouse leaves its button or the button's page goes away.
    void hintsLeaveThePanels()
    {
        Shell s;
        TfrmMain& main = *s.main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        const QStringList panels{main.sbPanel1->text(), main.sbPanel2->text(), main.sbPanel3->text()};
        // True while all three panels are visible and still hold their original text.
        auto panelsIntact = [&] {
            for (QLabel* p : {main.sbPanel1, main.sbPanel2, main.sbPanel3})
                if (!p->isVisible())
                    return false;
            return QStringList{main.sbPanel1->text(), main.sbPanel2->text(), main.sbPanel3->text()} == panels;
        };
        QPointer<Hinted> page;
        QPointer<Module<1>> other;
        main.ShowMPIForm(page);
        // An enter event sent straight to the widget stands in for the mouse moving over it.
        auto hover = [](QWidget* w) {
            QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
            QCoreApplication::sendEvent(w, &enter);
        };

        hover(page->button);
        QCOMPARE(main.sbHint->text(), QStringLiteral("新增一条记录"));
        QVERIFY(panelsIntact());
        // The hint is shown in its own label, not as a status bar message; QStatusBar hides its
        // normal widgets while a temporary message is shown.
        QVERIFY(main.statusBar()->currentMessage().isEmpty());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(page->button, &leave);
        QVERIFY(main.sbHint->text().isEmpty());

        // Another page comes up while the mouse rests on the button.
        hover(page->button);
        // Bringing another page up clears the hint even though no leave event arrived.
        main.ShowMPIForm(other);
        QVERIFY(main.sbHint->text().isEmpty());

        // The button closes its own page.
        main.ShowMPIForm(page);
        hover(page->button);
        // Closing the page that owns the hovered button also clears the hint.
        page->close();
        QVERIFY(main.sbHint->text().isEmpty());
        QVERIFY(panelsIntact());
    }

    // Menu items: every item has its window or command, and the rights
    // decide which of them the operator may use.
    void menuRightsAndAvailability()
    {
        Shell s;
        const QString ins = QStringLiteral(
            "INSERT INTO ZlUserModule(UserCode,MainKey,UpKey,ModuleEnName,IfForm,CanPop) VALUES('clerk',?,0,?,1,?)");
        s.env.exec(ins, {1, "mmCKJH", 0});
        s.env.exec(ins, {2, "mmCKTH", 1});
        s.env.exec(ins, {3, "mmViewStock", 1});
        rt().CurUserCode = QStringLiteral("clerk");
        TfrmMain& main = *s.main;
        // Binds both items to the test modules so that triggering them opens a known window.
        main.BindMenuItem(QStringLiteral("mmCKJH"), OpenModule<Module<1>>);
        main.BindMenuItem(QStringLiteral("mmCKTH"), OpenModule<Module<2>>);
        QAction* ckjh = main.menuItem(QStringLiteral("mmCKJH"));
        QAction* ckth = main.menuItem(QStringLiteral("mmCKTH"));
        QAction* stock = main.menuItem(QStringLiteral("mmViewStock"));
        // Before the first showing no rights are applied and the item is still enabled.
        QVERIFY(ckjh->isEnabled()); // rights come with the first showing
        main.ShowHomePage();
        main.show();
        QVERIFY(!ckjh->isEnabled());
        QVERIFY(ckth->isEnabled());
        QVERIFY(stock->isEnabled());
        QVERIFY(main.menuItem(QStringLiteral("mmOut"))->isEnabled());
        // Every item on every menu, apart from separators, has a window or command bound.
        for (QAction* top : main.menuBar()->actions())
            for (QAction* item : top->menu()->actions())
                if (!item->isSeparator())
                    QVERIFY2(TfrmMain::isAvailable(item), qPrintable(item->objectName()));

        ckth->trigger();
        // Triggering twice still gives one tab.
        ckth->trigger();
        QCOMPARE(tabTexts(main), QStringList({"软件首页", "模块2"}));

        // The home page asks the menu.
        auto* home = qobject_cast<TfrmUI*>(main.moduleWindows().first());
        // The home page button goes through the menu item, so the refused right shows a warning
        // and opens nothing.
        home->button(QStringLiteral("btn8"))->click(); // mmCKJH, refused
        QCOMPARE(s.prompt.texts(), QStringList({"没有权限"}));
        QCOMPARE(s.prompt.shown[0].caption, kCaptionWarning);
        QCOMPARE(tabTexts(main), QStringList({"软件首页", "模块2"}));
        // This button goes to the purchase return item, whose window is already open, so its tab
        // becomes current.
        home->button(QStringLiteral("btn9"))->click();
        QCOMPARE(currentTab(main), QStringLiteral("模块2"));
    }

    // The owner's reports, the saved reports and the reorder list obey the
    // rights as every item does: a clerk who holds every other right cannot
    // open them, nor read their figures on the home page; the administrator can.
    void ownerItemsFollowRights()
    {
        const QStringList owner = {"mmGrossProfit", "mmStockValue", "mmStockCard", "mmOpenReport", "mmReorder"};
        // Each user gets a fresh Shell; the clerk rows are inserted in both runs, so only clerk is
        // limited.
        for (const QString user : {"clerk", "admin"}) {
            Shell s;
            // Clerk gets every module in the catalogue, with CanPop 0 for five keys and 1 for all
            // others.
            s.env.exec("INSERT INTO ZlUserModule(UserCode,MainKey,UpKey,ModuleEnName,ModuleChName,IfForm,CanPop) "
                       "SELECT 'clerk',MainKey,UpKey,ModuleEnName,ModuleChName,IfForm,"
                       "CASE WHEN MainKey IN (405,621,622,623,624) THEN 0 ELSE 1 END FROM ZlFunModule ORDER BY rowid");
            rt().CurUserCode = user;
            TfrmMain& main = *s.main;
            main.ShowHomePage();
            main.show();
            const bool clerk = user == QStringLiteral("clerk");
            for (const QString& name : owner) {
                QAction* item = main.menuItem(name);
                QVERIFY2(item && item->isEnabled() == !clerk, qPrintable(user + ' ' + name));
            }
            // An item outside the owner list stays enabled for both.
            QVERIFY(main.menuItem(QStringLiteral("mmInOutDetail"))->isEnabled());

            auto* home = qobject_cast<TfrmUI*>(main.moduleWindows().first());
            QToolButton* profit = home->button(QStringLiteral("btnMonthProfit"));
            // The profit and stock value figures show a currency amount only to a user who may
            // open them; month sales always show one.
            QCOMPARE(profit->text().contains(QStringLiteral("¥")), !clerk);
            QCOMPARE(home->button(QStringLiteral("btnStockValue"))->text().contains(QStringLiteral("¥")), !clerk);
            QVERIFY(home->button(QStringLiteral("btnMonthSales"))->text().contains(QStringLiteral("¥")));
            // Clicking the figure runs the same rights check as the menu item.
            profit->click();
            if (clerk) {
                QCOMPARE(s.prompt.texts(), QStringList({"没有权限"}));
                QCOMPARE(tabTexts(main), QStringList({"软件首页"}));
            } else {
                QCOMPARE(currentTab(main), QStringLiteral("毛利分析"));
            }
        }
    }

    void menuBarHoldsEveryItem()
    {
        Shell s;
        const QStringList names = {"mmSysSet", "mmOperMan", "mmModPas", "mmBackup", "mmRest", "mmReBuildData",
            "mmClean", "mmClose", "mmOut", "mmEmp", "mmCustom", "mmSpClass", "mmSpInfo", "mmFeeClass", "mmCKJH",
            "mmCKTH", "mmSXCH", "mmSXTH", "mmRKDJ", "mmCKDJ", "mmKCPD", "mmViewStock", "mmSRDJ", "mmZCDJ", "mmSXSK",
            "mmCKFK", "mmDaySaleReport", "mmMonthSaleReport", "mmYearSaleReport", "mmCustomSaleReport", "mmYSCount",
            "mmYfCount", "mmCKJHDetail", "mmCKTHDetail", "mmSXCHDetail", "mmSXTHDetail", "mmSPRKDetail", "mmSPCKDetail",
            "mmKCPDDetail", "mmSRDJDetail", "mmZCDJDetail", "mmSKDetail", "mmFKDetail", "mmSKDJCount", "mmFKDJCount",
            "mmInOutDetail", "N41", "N65", "N26"};
        for (const QString& n : names)
            QVERIFY2(s.main->menuItem(n), qPrintable(n));
        // Every catalogue menu module names a real menu item.
        QSqlQuery q(s.env.db());
        QVERIFY(q.exec(QStringLiteral("SELECT ModuleEnName FROM ZlFunModule WHERE IfForm=1 AND UpKey<>0")));
        while (q.next())
            QVERIFY2(s.main->menuItem(q.value(0).toString()), qPrintable(q.value(0).toString()));
    }

    // The desktop's look: message boxes carry the icon theme's pictures or
    // none (never Qt's built-in ones), dialog buttons text only, and the
    // status bar's panes are flat.
    void desktopLooks()
    {
        UseDesktopStyle();
        QStyle* style = QApplication::style();
        // Dialog button boxes carry no icons.
        QCOMPARE(style->styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons), 0);
        const QList<QPair<QStyle::StandardPixmap, QString>> pictures{
            {QStyle::SP_MessageBoxInformation, "dialog-information"}, {QStyle::SP_MessageBoxWarning, "dialog-warning"},
            {QStyle::SP_MessageBoxCritical, "dialog-error"}, {QStyle::SP_MessageBoxQuestion, "dialog-question"}};
        // A message box picture is null exactly when the icon theme lacks the named icon.
        for (const auto& [pixmap, name] : pictures)
            QCOMPARE(style->standardIcon(pixmap).isNull(), !QIcon::hasThemeIcon(name));
        QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), QStringLiteral("是否继续？"),
            QMessageBox::Yes | QMessageBox::No);
        // The Yes and No buttons show text only.
        QVERIFY(box.button(QMessageBox::Yes)->icon().isNull());
        QVERIFY(box.button(QMessageBox::No)->icon().isNull());

        Shell s;
        for (const char* name : {"sbMainPanel1", "sbMainPanel2", "sbMainPanel3"}) {
            // The status panes are found by object name and must exist.
            auto* pane = s.main->findChild<QLabel*>(QLatin1String(name));
            QVERIFY2(pane, name);
            QCOMPARE(pane->frameShape(), QFrame::NoFrame);
        }
    }

    void helpAboutAndMail()
    {
        Shell s;
        TfrmMain& main = *s.main;
        // With no help file in the home folder, the help item reports it missing.
        main.menuItem(QStringLiteral("N41"))->trigger(); // no help file yet
        QVERIFY(s.prompt.lastText().startsWith(QStringLiteral("帮助文件不存在")));
        // The shipped page, in the program's own window: it says where this
        // user's books are and that passwords ignore letter case.
        QVERIFY(QFile::copy(qEnvironmentVariable("LANXU_SOURCE_DIR") + QStringLiteral("/resources/stage/Help.html"),
            s.env.home() + QStringLiteral("Help.html")));
        main.menuItem(QStringLiteral("N41"))->trigger();
        TfrmHelp* help = TfrmHelp::instance();
        QVERIFY(help && help->isVisible());
        QCOMPARE(help->windowTitle(), QStringLiteral("岚序进销存精简版帮助"));
        const QString page = help->browser->toPlainText();
        for (const char* said : {"密码不区分大小写", "~/.local/share/lanxu"})
            QVERIFY2(page.contains(QString::fromUtf8(said)), said);
        // The opposite claim about letter case must not appear anywhere on the page.
        QVERIFY(!page.contains(QStringLiteral("密码区分大小写")));
        // Its own links stay inside; mail leaves for the desktop.
        emit help->browser->anchorClicked(QUrl(QStringLiteral("#safety")));
        QVERIFY(s.prompt.openedUrls.isEmpty());
        help->close();
        // The mail item asks the desktop to open a mailto URL whose path is the support address.
        main.menuItem(QStringLiteral("N26"))->trigger();
        QCOMPARE(s.prompt.openedUrls.size(), 1);
        const QUrl mail(s.prompt.openedUrls[0]);
        QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
        QCOMPARE(mail.path(), QLatin1String(LANXU_SUPPORT_MAIL));

        // The about dialog is accepted only if its label shows the program name and version;
        // otherwise the callback returns -1.
        s.prompt.dialog([](QDialog* d) {
            const auto* lbl1 = d->findChild<QLabel*>(QStringLiteral("lbl1"));
            return lbl1 && lbl1->text() == QStringLiteral("岚序进销存    版本：") + QLatin1String(LANXU_VERSION)
                ? QDialog::Accepted
                : -1;
        });
        main.menuItem(QStringLiteral("N65"))->trigger();
        // The about dialog is recorded by its object name.
        QCOMPARE(s.prompt.dialogsRun, QStringList{QStringLiteral("frmAbout")});
        QVERIFY(s.prompt.problems.isEmpty());
    }

    void moduleThatFailsToOpen()
    {
        Shell s;
        // A binding that throws LxError stands for a window that fails to open.
        s.main->BindMenuItem(QStringLiteral("mmEmp"), [] { throw LxError(QStringLiteral("打开窗体失败。")); });
        s.main->show();
        s.main->menuItem(QStringLiteral("mmEmp"))->trigger();
        // The error text is shown as one message with the error caption, and the main window stays
        // open.
        QCOMPARE(s.prompt.texts(), QStringList{QStringLiteral("打开窗体失败。")});
        QCOMPARE(s.prompt.shown[0].caption, kCaptionError);
        QVERIFY(s.main->isVisible());
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
