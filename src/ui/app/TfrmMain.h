#pragma once
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QTabBar;
class LowStockAlarm;
class TfrmUI;

// The main window: menu, one page tab per open module window, the module
// windows themselves (maximized MDI children without title bars) and the
// status bar. Created after login; closing it ends the program.
//
// A module window is any QWidget. Open it with ShowMPIForm and a QPointer
// that serves as the window's one global reference (see OpenModule in
// ModuleTable.h). To close it, call close() on it (its exit button does the
// same): the window runs its closeEvent (it may refuse), then its tab and
// MDI child go away, it is destroyed and the reference becomes null.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The main window while it exists, else nullptr.
    static TfrmMain* MainForm();

    // Opens module window class T once: creates it when `ref` is null (an
    // exception from the constructor leaves `ref` null), gives it a page tab
    // with its trimmed windowTitle, then activates its tab and shows it.
    template <class T> T* ShowMPIForm(QPointer<T>& ref)
    {
        if (!ref || !m_modules.contains(ref.data())) {
            T* window = new T();
            ref = window;
            addModuleWindow(window);
        }
        showModuleWindow(ref.data());
        return ref.data();
    }
    // The same for a window `make` creates: windows of one class that differ
    // by what they are built from (a bill kind's list or report).
    QWidget* ShowMPIForm(QPointer<QWidget>& ref, const std::function<QWidget*()>& make)
    {
        if (!ref || !m_modules.contains(ref.data())) {
            QWidget* window = make();
            ref = window;
            addModuleWindow(window);
        }
        showModuleWindow(ref.data());
        return ref.data();
    }

    // Removes the tab of a closing module window and activates the tab
    // before it (none when it was the first). Called by itself when a module
    // window closes or is destroyed; harmless when the tab is gone already.
    void CloseMPISheet(QWidget* moduleWindow);

    // The home page, created on first call; it is always the first tab.
    TfrmUI* ShowHomePage();

    // Connects a main-menu item to what it opens and makes it available
    // (rights permitting). ModuleTable.cpp lists these connections.
    void BindMenuItem(const QString& objectName, std::function<void()> open);
    // A main-menu item by objectName (nullptr when there is none).
    QAction* menuItem(const QString& objectName) const;
    // False for items whose window does not exist in this version yet.
    static bool isAvailable(const QAction* item);

    // Module windows in tab order, and the one of the active tab.
    QList<QWidget*> moduleWindows() const;
    QWidget* activeModuleWindow() const;
    QMdiSubWindow* subWindowOf(QWidget* moduleWindow) const;

    QTabBar* MainPage = nullptr;
    QMdiArea* mdiArea = nullptr;
    QLabel* sbPanel1 = nullptr;
    QLabel* sbPanel2 = nullptr;
    QLabel* sbPanel3 = nullptr;
    QLabel* sbHint = nullptr; // tool-bar and menu hints, beside the panels

public slots:
    void mmCloseClick(); // close every page that lets itself be closed
    void mmOutClick();
    // Ends the program without the leaving question or the exit backup:
    // after the books were replaced underneath it.
    void EndProgram();
    void N41Click(); // quick-start help
    void N65Click(); // about box
    void N26Click(); // feedback mail
    // Applies the operator's menu rights; items not yet available stay off.
    void ApplyMenuRights();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void buildMenu();
    void buildStatusBar();
    void addModuleWindow(QWidget* window);
    void showModuleWindow(QWidget* window);
    static void focusModuleWindow(QWidget* window);
    void activateTab(int index);
    int tabOf(const QObject* window) const;
    QWidget* windowAt(int index) const;
    void onModuleGone(QWidget* window);
    void offerHelpTip();
    void runAutoBackup();

    QHash<QObject*, QPointer<QMdiSubWindow>> m_modules;
    QPointer<TfrmUI> m_home;
    LowStockAlarm* m_alarm = nullptr;
    bool FIsShow = true;
    bool m_destroying = false;
    bool m_helpTipOffered = false;
    bool m_ending = false;
};
