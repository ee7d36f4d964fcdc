/*
 * Builds the program's main window: a menu bar filled from the kMenu table in which every item
 * starts disabled and marked unavailable, a tab bar above an MDI area that holds one frameless,
 * maximized sub-window per module window, and a status bar with three fixed panels plus a hint
 * label. Module windows arrive through ShowMPIForm, which calls addModuleWindow and then
 * showModuleWindow. Each tab's data and m_modules are both keyed on the module window's pointer,
 * and the tab bar and MDI activation keep each other in step under QSignalBlockers. When a window
 * is hidden or destroyed, onModuleGone drops its tab through CloseMPISheet and deletes its
 * sub-window. m_destroying turns these handlers off while the destructor tears down the MDI area.
 */
#include "app/TfrmMain.h"

#include "app/TfrmHelp.h"
#include "accounts/AutoBackup.h"
#include "app/ModuleTable.h"
#include "app/TfrmAbout.h"
#include "app/TfrmHelpTip.h"
#include "app/TfrmUI.h"
#include "buildinfo.h"
#include "common/DBGridEh.h"
#include "common/LxError.h"
#include "common/LxDataSet.h"
#include "common/LxIcons.h"
#include "common/Prompt.h"
#include "common/TfrmProcess.h"
#include "db/Tdm.h"
#include "reports/LowStockWindows.h"
#include "reports/TfrmPreview.h"
#include "security/WindowRights.h"
#include "settings/RunTime.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <exception>

namespace {
// Set by the constructor and cleared by the destructor only while it still points at that window;
// MainForm hands it to code that has no pointer of its own, such as the home page's buttons.
TfrmMain* g_mainForm = nullptr;

// Name of a dynamic property on each menu action. It is true once something is bound to the item,
// and ApplyMenuRights keeps every item without it switched off whatever the rights say.
const char* const kAvailable = "lxAvailable";
// Tooltip shown on items that nothing has been bound to; it is cleared when an item is bound.
const QString kLater = QStringLiteral("该功能将在后续版本中提供");

// One row of kMenu; buildMenu reads the rows strictly in order, so a separator or item always
// belongs to the group row above it.
struct MenuRow {
    const char* name; // objectName; "-" a separator; nullptr starts a group
    const char* caption;
};

// The main menu, group by group.
const MenuRow kMenu[] = {
    {nullptr, "【系统管理】"},
    {"mmSysSet", "系统参数设置"},
    {"mmOperMan", "系统操作员管理"},
    {"mmModPas", "修改当前操作员密码"},
    {"-", ""},
    {"mmBackup", "备份当前账套数据"},
    {"mmRest", "恢复旧的账套数据"},
    {"mmReBuildData", "维护\\整理当前账套"},
    {"-", ""},
    {"mmClean", "系统初始化\\清除系统所有数据"},
    {"mmClose", "关闭当前打开的所有页面"},
    {"-", ""},
    {"mmOut", "退出系统"},
    {nullptr, "【基础资料】"},
    {"mmEmp", "公司职员信息管理"},
    {"mmCustom", "往来单位资料管理"},
    {"-", ""},
    {"mmSpClass", "商品分类\\类别管理"},
    {"mmSpInfo", "商品基础资料管理"},
    {"-", ""},
    {"mmFeeClass", "费用项目设置"},
    {nullptr, "【进销管理】"},
    {"mmCKJH", "采购入库单管理"},
    {"mmCKTH", "采购退货单管理"},
    {"-", ""},
    {"mmSXCH", "销售出库单管理"},
    {"mmSXTH", "销售退货单管理"},
    {nullptr, "【仓库管理】"},
    {"mmRKDJ", "其它入库单据管理"},
    {"mmCKDJ", "其它出库单据管理"},
    {"mmKCPD", "仓库盘点单据管理"},
    {"-", ""},
    {"mmViewStock", "查看商品库存状况"},
    {"mmReorder", "补货建议"},
    {nullptr, "【财务管理】"},
    {"mmSRDJ", "日常收入管理"},
    {"mmZCDJ", "日常支出管理"},
    {"-", ""},
    {"mmSXSK", "销售收款单据管理"},
    {"mmCKFK", "采购付款单据管理"},
    {nullptr, "【报表中心】"},
    {"mmDaySaleReport", "每日销售报表"},
    {"mmMonthSaleReport", "月度销售报表"},
    {"mmYearSaleReport", "年终销售报表"},
    {"-", ""},
    {"mmCustomSaleReport", "客户销售排行榜"},
    {"-", ""},
    {"mmYSCount", "应收客户账款对账单"},
    {"mmYfCount", "应付供应商账款对账单"},
    {"-", ""},
    {"mmCKJHDetail", "采购入库明细报表"},
    {"mmCKTHDetail", "采购退货明细报表"},
    {"mmSXCHDetail", "销售出库明细报表"},
    {"mmSXTHDetail", "销售退货明细报表"},
    {"-", ""},
    {"mmSPRKDetail", "商品其它入库明细报表"},
    {"mmSPCKDetail", "商品其它出库明细报表"},
    {"mmKCPDDetail", "库存盘点单明细报表"},
    {"-", ""},
    {"mmSRDJDetail", "日常收入单明细报表"},
    {"mmZCDJDetail", "日常支出单明细报表"},
    {"-", ""},
    {"mmSKDetail", "销售收款单明细报表"},
    {"mmFKDetail", "采购付款单明细报表"},
    {"-", ""},
    {"mmSKDJCount", "销售收款单统计报表"},
    {"mmFKDJCount", "采购付款单统计报表"},
    {"-", ""},
    {"mmInOutDetail", "商品出入库明细报表"},
    {"-", ""},
    {"mmGrossProfit", "毛利分析"},
    {"mmStockValue", "库存金额"},
    {"mmStockCard", "商品库存台账"},
    {"-", ""},
    {"mmOpenReport", "打开保存的报表..."},
    {nullptr, "【系统帮助】"},
    {"N41", "快速入门"},
    {"N65", "关于..."},
    {nullptr, "【联系我们】"},
    {"N26", "发送电子邮件【推荐】"},
};

// Runs a menu command, turning an exception into a message instead of
// ending the program.
void runCommand(const std::function<void()>& open)
{
    // LxError gets its own clause for its message; any other std::exception shows what() decoded
    // from the local 8-bit encoding. Exceptions of any other type are not caught here.
    try {
        open();
    } catch (const LxError& e) {
        ShowError(e.message());
    } catch (const std::exception& e) {
        ShowError(QString::fromLocal8Bit(e.what()));
    }
}

// Sub-windows of module windows: no title bar, always filling the area.
class ModuleSubWindow : public QMdiSubWindow {
public:
    // The sub-window has no frame, so the tab bar is the only way to switch pages;
    // WA_DeleteOnClose lets closing it destroy it.
    explicit ModuleSubWindow(QWidget* parent = nullptr) : QMdiSubWindow(parent, Qt::FramelessWindowHint)
    {
        setAttribute(Qt::WA_DeleteOnClose);
    }
    // The flag is set before QWidget's destructor deletes the module window child; that child's
    // destroyed signal then reaches onModuleGone while the QPointer still holds this object, and
    // the flag stops a second deleteLater on it.
    ~ModuleSubWindow() override { dying = true; }
    bool dying = false;
};
} // namespace

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent)
{
    // Set first, so anything built during construction that calls MainForm already finds this
    // window.
    g_mainForm = this;
    setObjectName(QStringLiteral("frmMain"));
    setWindowIcon(AppIcon());
    // The title depends only on whether rt().MultiDB equals kMultiDBMulti.
    setWindowTitle(rt().MultiDB == kMultiDBMulti ? QStringLiteral("岚序进销存多账套精简版")
                                                 : QStringLiteral("岚序进销存单账套精简版"));

    // The tab bar holds only tabs; the pages themselves live in mdiArea, and each tab's data is
    // its module window as a QObject*.
    MainPage = new QTabBar;
    MainPage->setObjectName(QStringLiteral("MainPage"));
    MainPage->setExpanding(false);
    MainPage->setDrawBase(false);
    MainPage->setUsesScrollButtons(true);
    MainPage->setElideMode(Qt::ElideNone);
    MainPage->setFocusPolicy(Qt::NoFocus);
    MainPage->setToolTip(QStringLiteral("双击页签关闭该页面"));
    MainPage->setStyleSheet(QStringLiteral(
        "QTabBar::tab { min-height: 22px; padding: 2px 14px; margin-right: 2px; border: 1px solid #9DB7DB;"
        " border-bottom: none; border-top-left-radius: 4px; border-top-right-radius: 4px;"
        " background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #F4F8FE, stop:1 #DCE7F6); color: #333333; }"
        "QTabBar::tab:selected { background: #FFFFFF; color: #144ABA; font-weight: bold; }"
        "QTabBar::tab:!selected:hover { background: #EAF2FD; }"));
    // Watched for left double-clicks, which close the active page (see eventFilter).
    MainPage->installEventFilter(this);

    mdiArea = new QMdiArea;
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    // Sub-window view rather than Qt's tabbed view, because MainPage supplies the tabs.
    mdiArea->setViewMode(QMdiArea::SubWindowView);
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mdiArea->setBackground(QColor(0xE9, 0xEF, 0xF7));

    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("MainPageStrip"));
    strip->setStyleSheet(QStringLiteral("#MainPageStrip { background: #C9D9EF; border-bottom: 1px solid #9DB7DB; }"));
    auto* stripLayout = new QVBoxLayout(strip);
    stripLayout->setContentsMargins(4, 3, 4, 0);
    stripLayout->addWidget(MainPage, 0, Qt::AlignLeft | Qt::AlignBottom);

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(strip);
    layout->addWidget(mdiArea, 1);
    setCentralWidget(central);

    connect(MainPage, &QTabBar::currentChanged, this, &TfrmMain::activateTab);
    // Runs when Qt activates a sub-window, for example the next one after one closes. The matching
    // tab is selected with signals blocked so that activateTab does not run showModuleWindow a
    // second time. It does nothing during destruction, when deleting mdiArea activates other
    // sub-windows.
    connect(mdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        if (!sub || m_destroying)
            return;
        const int i = tabOf(sub->widget());
        if (i >= 0 && i != MainPage->currentIndex()) {
            const QSignalBlocker block(MainPage);
            MainPage->setCurrentIndex(i);
        }
    });

    // The menu must exist before binding, because BindMenuItem finds items by objectName and
    // ignores unknown names. FIsShow is still true here, so rights are not applied per binding;
    // showEvent applies them once.
    buildMenu();
    buildStatusBar();
    for (const MenuCommand& c : MenuCommands())
        BindMenuItem(QString::fromLatin1(c.menuItem), c.open);
    // The stock alarm's note opens the reorder list as its menu item does.
    m_alarm = new LowStockAlarm(
        mdiArea,
        [this] {
            // The alarm goes through the menu item, so it obeys the same rights: it triggers only
            // an item that is bound and enabled, and otherwise warns.
            QAction* item = menuItem(QStringLiteral("mmReorder"));
            if (item && item->isEnabled())
                item->trigger();
            else
                ShowWarning(QStringLiteral("没有权限"));
        },
        this);
}

// Deleting mdiArea destroys every sub-window and module window. With m_destroying set,
// activateTab, the activation lambda, onModuleGone and CloseMPISheet return at once instead of
// touching tabs and hints during that teardown.
TfrmMain::~TfrmMain()
{
    // Module windows go first, while this window is still whole.
    m_destroying = true;
    delete mdiArea;
    mdiArea = nullptr;
    if (g_mainForm == this)
        g_mainForm = nullptr;
}

TfrmMain* TfrmMain::MainForm()
{
    return g_mainForm;
}

void TfrmMain::buildMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    bar->setStyleSheet(
        QStringLiteral("QMenuBar { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #FDFEFF, stop:1 #E4ECF7);"
                       " border-bottom: 1px solid #B7C9E4; padding: 1px 2px; }"
                       "QMenuBar::item { padding: 4px 8px; background: transparent; }"
                       "QMenuBar::item:selected { background: #D3E2F6; border-radius: 3px; }"
                       "QMenu { background: #FFFFFF; border: 1px solid #9DB7DB; padding: 4px 0; }"
                       "QMenu::item { padding: 5px 28px 5px 24px; }"
                       "QMenu::item:selected { background: #DCE8F8; color: #144ABA; }"
                       "QMenu::item:disabled { color: #A0A8B4; }"
                       "QMenu::separator { height: 1px; background: #D5E1F2; margin: 4px 10px; }"));
    // Stays null until the first group row; kMenu opens with a group row, so addSeparator and
    // addAction always have a menu.
    QMenu* group = nullptr;
    for (const MenuRow& row : kMenu) {
        if (!row.name) {
            group = bar->addMenu(QString::fromUtf8(row.caption));
            group->setToolTipsVisible(true);
            continue;
        }
        if (qstrcmp(row.name, "-") == 0) {
            group->addSeparator();
            continue;
        }
        // Every item starts disabled, unavailable and carrying kLater; only own() below or
        // BindMenuItem turns one on.
        QAction* item = group->addAction(QString::fromUtf8(row.caption));
        item->setObjectName(QString::fromLatin1(row.name));
        item->setProperty(kAvailable, false);
        item->setEnabled(false);
        item->setToolTip(kLater);
    }
    // Binds the shell's own slots. The result of menuItem is used without a null check, so each
    // name passed here must exist in kMenu.
    auto own = [this](const char* name, void (TfrmMain::*slot)()) {
        QAction* item = menuItem(QString::fromLatin1(name));
        item->setProperty(kAvailable, true);
        item->setEnabled(true);
        item->setToolTip(QString());
        connect(item, &QAction::triggered, this, slot);
    };
    own("mmClose", &TfrmMain::mmCloseClick);
    own("mmOut", &TfrmMain::mmOutClick);
    own("N41", &TfrmMain::N41Click);
    own("N65", &TfrmMain::N65Click);
    own("N26", &TfrmMain::N26Click);
    own("mmOpenReport", &TfrmMain::mmOpenReportClick);
    // Alt+X leaves through mmOutClick, so the leaving question still applies; F1 opens quick-start
    // help.
    menuItem(QStringLiteral("mmOut"))->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
    menuItem(QStringLiteral("N41"))->setShortcut(QKeySequence(Qt::Key_F1));
}

void TfrmMain::buildStatusBar()
{
    statusBar()->setObjectName(QStringLiteral("sbMain"));
    statusBar()->setSizeGripEnabled(false);
    const QString accountSet = QStringLiteral("当前帐套：") + rt().CurAccountSet;
    const QString user = QStringLiteral("操作员：[") + rt().CurUserCode + QStringLiteral("]") + rt().CurUserName;
    const QString version = QStringLiteral("主程序版本号：") + QLatin1String(LANXU_VERSION);
    int n = 0;
    // The three panels are created in order, and n numbers their names 1 to 3.
    for (QLabel** panel : {&sbPanel1, &sbPanel2, &sbPanel3}) {
        *panel = new QLabel(statusBar());
        (*panel)->setObjectName(QStringLiteral("sbMainPanel%1").arg(++n));
        (*panel)->setContentsMargins(8, 0, 8, 0);
        // Flat, as the desktop's status bars are.
        (*panel)->setFrameShape(QFrame::NoFrame);
        statusBar()->addWidget(*panel);
    }
    sbHint = new QLabel(statusBar());
    sbHint->setObjectName(QStringLiteral("sbMainHint"));
    sbHint->setContentsMargins(8, 0, 8, 0);
    // A long hint is cut rather than widening the window.
    sbHint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Stretch 1 gives the hint all the width the panels leave.
    statusBar()->addWidget(sbHint, 1);
    sbPanel1->setText(accountSet);
    sbPanel2->setText(user);
    sbPanel3->setText(version);
    sbPanel1->setMinimumWidth(220);
    sbPanel2->setMinimumWidth(220);
}

// Searches only the direct actions of each top-level menu, which is the depth buildMenu creates.
// The first match wins, and nullptr is returned when nothing matches.
QAction* TfrmMain::menuItem(const QString& objectName) const
{
    for (QAction* top : menuBar()->actions())
        if (top->menu())
            for (QAction* item : top->menu()->actions())
                if (item->objectName() == objectName)
                    return item;
    return nullptr;
}

bool TfrmMain::isAvailable(const QAction* item)
{
    // A null item or a missing property (an invalid QVariant converts to false) both count as
    // unavailable.
    return item && item->property(kAvailable).toBool();
}

// Unknown names are ignored silently. Disconnecting first means that binding the same name again
// replaces the handler rather than adding a second one, so one click opens one window.
void TfrmMain::BindMenuItem(const QString& objectName, std::function<void()> open)
{
    QAction* item = menuItem(objectName);
    if (!item)
        return;
    disconnect(item, &QAction::triggered, this, nullptr);
    item->setProperty(kAvailable, true);
    item->setToolTip(QString());
    item->setEnabled(true);
    connect(item, &QAction::triggered, this, [open = std::move(open)] { runCommand(open); });
    // After the first show, rights are applied again at once so that the setEnabled above cannot
    // bypass them; before it, showEvent applies them.
    if (!FIsShow)
        ApplyMenuRights();
}

void TfrmMain::ApplyMenuRights()
{
    // After MenuPop has handled the bar, each non-separator item without kAvailable is switched
    // off again, so rights can never enable an item that has nothing bound.
    MenuPop(menuBar());
    for (QAction* top : menuBar()->actions())
        if (top->menu())
            for (QAction* item : top->menu()->actions())
                if (!item->isSeparator() && !isAvailable(item))
                    item->setEnabled(false);
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // FIsShow is true only until the first show, so rights, the alarm check and the help offer run
    // once per window, not on each restore.
    if (!FIsShow)
        return;
    FIsShow = false;
    ApplyMenuRights();
    // After the window has painted: the stock alarm and the quick-start offer.
    QTimer::singleShot(0, this, [this] {
        m_alarm->checkAll();
        offerHelpTip();
    });
}

void TfrmMain::offerHelpTip()
{
    // Once per run: the main window is made once.
    if (m_helpTipOffered || rt().HelpTip != 0)
        return;
    // The flag is set before exec, so a show event arriving while the dialog is open cannot offer
    // it a second time.
    m_helpTipOffered = true;
    TfrmHelpTip dlg(this);
    Prompt::current().exec(&dlg);
}

// ---- module windows and their tabs ----

int TfrmMain::tabOf(const QObject* window) const
{
    // Linear scan comparing tab data with the window; returns -1 when no tab holds it.
    for (int i = 0; i < MainPage->count(); ++i)
        if (MainPage->tabData(i).value<QObject*>() == window)
            return i;
    return -1;
}

QWidget* TfrmMain::windowAt(int index) const
{
    QObject* o = MainPage->tabData(index).value<QObject*>();
    // Tab data is checked against m_modules, so a window that onModuleGone has already taken
    // yields nullptr even while its tab lingers, and the static_cast applies only to registered
    // windows.
    return m_modules.contains(o) ? static_cast<QWidget*>(o) : nullptr;
}

QList<QWidget*> TfrmMain::moduleWindows() const
{
    QList<QWidget*> out;
    // Tabs whose window is no longer registered are skipped, so the list can be shorter than the
    // tab count.
    for (int i = 0; i < MainPage->count(); ++i)
        if (QWidget* w = windowAt(i))
            out << w;
    return out;
}

QWidget* TfrmMain::activeModuleWindow() const
{
    // currentIndex is -1 when there are no tabs.
    return MainPage->currentIndex() >= 0 ? windowAt(MainPage->currentIndex()) : nullptr;
}

QMdiSubWindow* TfrmMain::subWindowOf(QWidget* moduleWindow) const
{
    // Null both for an unknown window and for one whose sub-window has already been deleted, since
    // the QPointer clears itself.
    return m_modules.value(moduleWindow);
}

void TfrmMain::addModuleWindow(QWidget* window)
{
    // With WA_DeleteOnClose, an accepted close() destroys the window, which then reaches
    // onModuleGone through its destroyed signal.
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* sub = new ModuleSubWindow;
    sub->setWidget(window);
    mdiArea->addSubWindow(sub);
    m_modules.insert(window, sub);

    {
        // Adding the first tab changes currentIndex from -1 to 0; blocking keeps activateTab from
        // showing the window before the caller's showModuleWindow does.
        const QSignalBlocker block(MainPage);
        const int i = MainPage->addTab(window->windowTitle().trimmed());
        MainPage->setTabData(i, QVariant::fromValue<QObject*>(window));
        MainPage->setTabIcon(i, window->windowIcon().isNull() ? QIcon() : window->windowIcon());
    }
    // A module window that closes (hides for good) or is destroyed takes its
    // tab and its sub-window with it.
    window->installEventFilter(this);
    // Both the Hide filter and destroyed lead to onModuleGone. The second call finds nothing in
    // m_modules and no tab, so it changes nothing.
    connect(window, &QObject::destroyed, this, [this, window] { onModuleGone(window); });
}

// The page's shortcuts (Ctrl+A …) belong to its grid: the focus goes back to
// the control the page last had, or else to its grid, so the keyboard works
// at once without a click.
void TfrmMain::focusModuleWindow(QWidget* window)
{
    // focusWidget is the child that last had focus inside the page; the page itself or a hidden
    // child is passed over.
    if (QWidget* last = window->focusWidget(); last && last != window && last->isVisible()) {
        last->setFocus();
        return;
    }
    // findChild searches recursively and returns the first grid in child order, so a page with
    // several grids gives focus to that one.
    if (auto* grid = window->findChild<DBGridEh*>())
        grid->view()->setFocus();
    else
        window->setFocus();
}

void TfrmMain::showModuleWindow(QWidget* window)
{
    // The hint of the page before came from a button that is no longer shown.
    sbHint->clear();
    // Selected with signals blocked, because currentChanged would call activateTab and then this
    // method again.
    const int i = tabOf(window);
    if (i >= 0) {
        const QSignalBlocker block(MainPage);
        MainPage->setCurrentIndex(i);
    }
    if (QMdiSubWindow* sub = m_modules.value(window)) {
        // Maximized so the frameless sub-window fills the MDI area.
        sub->showMaximized();
        mdiArea->setActiveSubWindow(sub);
        sub->raise();
    }
    window->show();
    focusModuleWindow(window);
    // A menu opened from the keyboard gives the focus back to the widget it
    // took it from once it closes, i.e. after this runs.
    QTimer::singleShot(0, window, [window] {
        if (window->isVisible() && !QApplication::activeModalWidget())
            focusModuleWindow(window);
    });
}

void TfrmMain::activateTab(int index)
{
    // index is -1 when the last tab is removed.
    if (m_destroying || index < 0)
        return;
    if (QWidget* w = windowAt(index))
        showModuleWindow(w);
}

void TfrmMain::onModuleGone(QWidget* window)
{
    if (m_destroying)
        return;
    // take removes the entry, so windowAt stops returning this window and a repeat call finds
    // nothing. The sub-window is held in a QPointer, so it reads null if it is already gone.
    QPointer<QMdiSubWindow> sub = m_modules.take(window);
    CloseMPISheet(window);
    auto* own = static_cast<ModuleSubWindow*>(sub.data());
    // deleteLater defers the deletion to the event loop, so the sub-window outlives the hide or
    // destroyed handling that led here.
    if (own && !own->dying)
        own->deleteLater();
}

void TfrmMain::CloseMPISheet(QWidget* moduleWindow)
{
    if (m_destroying)
        return;
    // A page closed by one of its own buttons never sees the mouse leave it.
    sbHint->clear();
    // Only the first matching tab from the end is removed. Example: with tabs [home, A, B],
    // removing B at index 2 selects A at index 1 and shows it; removing the tab at index 0 selects
    // and shows nothing here.
    for (int i = MainPage->count() - 1; i >= 0; --i) {
        if (MainPage->tabData(i).value<QObject*>() != moduleWindow)
            continue;
        {
            const QSignalBlocker block(MainPage);
            MainPage->removeTab(i);
        }
        if (i > 0) {
            {
                const QSignalBlocker block(MainPage);
                MainPage->setCurrentIndex(i - 1);
            }
            if (QWidget* w = windowAt(i - 1))
                showModuleWindow(w);
        }
        return;
    }
}

bool TfrmMain::event(QEvent* event)
{
    // QMainWindow shows a hint as the status bar's temporary message, which
    // hides the three panels until another message replaces it. Hints get a
    // place of their own; the widget sends an empty one when the mouse leaves.
    if (event->type() == QEvent::StatusTip && sbHint) {
        // The hint goes to sbHint, and the event is consumed so QMainWindow never writes a
        // temporary message over the panels. Before sbHint exists, during construction, the base
        // class handles it.
        sbHint->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == MainPage && event->type() == QEvent::MouseButtonDblClick) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            if (QWidget* w = activeModuleWindow())
                QTimer::singleShot(0, w, [w] { w->close(); });
            return true;
        }
    } else if (event->type() == QEvent::Hide && m_modules.contains(watched)) {
        // An explicit hide of the module window itself is its closing; the
        // sub-window hiding it (a parent being hidden) leaves isHidden false.
        auto* w = static_cast<QWidget*>(watched);
        // A refused close leaves the window shown, so only a close that went through ends up here.
        if (w->isHidden())
            onModuleGone(w);
    }
    return QMainWindow::eventFilter(watched, event);
}

TfrmUI* TfrmMain::ShowHomePage()
{
    // m_home is null on the first call, so the template creates the page; TfrmUI refuses to close,
    // so later calls reuse it.
    return ShowMPIForm(m_home);
}

// ---- menu commands of the shell itself ----

void TfrmMain::mmCloseClick()
{
    // Works on a snapshot taken before any close. Going from the last tab backwards means each
    // removal selects a page that is still open. The QPointer skips windows that an earlier close
    // has destroyed; windows that refuse to close keep their tabs.
    const QList<QWidget*> windows = moduleWindows();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it)
        if (QPointer<QWidget> w = *it)
            w->close();
}

void TfrmMain::mmOutClick()
{
    // Goes through closeEvent, with the leaving question and the exit backup.
    close();
}

void TfrmMain::EndProgram()
{
    // Makes closeEvent skip both the question and the backup.
    m_ending = true;
    close();
}

void TfrmMain::N41Click()
{
    // Without a configured path, Help.html is appended directly to AppPath.
    TfrmHelp::ShowPage(rt().HelpFilePath.isEmpty() ? rt().AppPath + QStringLiteral("Help.html") : rt().HelpFilePath);
}

void TfrmMain::N65Click()
{
    TfrmAbout dlg(this);
    Prompt::current().exec(&dlg);
}

void TfrmMain::mmOpenReportClick()
{
    TfrmPreview::OpenReportFile(this);
}

void TfrmMain::N26Click()
{
    // The subject is set as a query item and the URL is sent fully encoded, so the non-ASCII
    // subject is percent-encoded. If no mail program opens, the warning shows the address so it
    // can be used by hand.
    const QString mail = QLatin1String(LANXU_SUPPORT_MAIL);
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(mail);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), QStringLiteral("岚序进销存精简版问题反馈"));
    url.setQuery(query);
    if (!Prompt::current().openUrl(url.toString(QUrl::FullyEncoded)))
        ShowWarning(QStringLiteral("无法打开电子邮件程序，请直接发送邮件到 ") + mail + QStringLiteral("。"));
}

// ---- leaving the program ----

void TfrmMain::closeEvent(QCloseEvent* event)
{
    if (m_ending) {
        mmCloseClick();
        event->accept();
        return;
    }
    // The question is asked only when OutIfTip is 0; any other value leaves without asking.
    if (rt().OutIfTip == 0 && !AskQuestion(QStringLiteral("是否真的要退出岚序进销存管理系统？"))) {
        event->ignore();
        return;
    }
    // The pages close as if the operator closed them, so each keeps what it
    // stores on closing (the column layout of its grid).
    mmCloseClick();
    // The backup runs only when AutoBackup is exactly 1, after the pages have closed. Pages that
    // refused to close do not stop the main window from being accepted.
    if (rt().AutoBackup == 1)
        runAutoBackup();
    event->accept();
}

void TfrmMain::runAutoBackup()
{
    // A server's books are backed up on the server.
    if (!dm() || dm()->isServerSet())
        return;
    TfrmProcess busy(QStringLiteral("正在从数据库读取数据...因使用环境因素，需少许时间，请稍后！ "));
    busy.showBusy();
    // The file goes into a Backup folder under AppPath, with its name built from the current time.
    const QString target
        = rt().AppPath + QStringLiteral("Backup/") + OpenSetBackupFileName(QDateTime::currentDateTime());
    // SQLite copies nothing while a read is still open: lists that have not
    // read all their rows let go of their reads first.
    LxDataSet::ReleaseAllCursors();
    QString error;
    const bool ok = CopyOpenAccountSet(*dm(), target, &error);
    // The connection is closed whether or not the copy succeeded; this runs only from closeEvent,
    // as the program ends.
    dm()->Disconnect();
    busy.hideBusy();
    if (!ok)
        ShowError(QStringLiteral("自动备份账套数据失败，本次没有留下备份。错误信息：") + error);
}
