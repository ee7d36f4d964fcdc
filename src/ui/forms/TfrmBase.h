#pragma once
#include <QDialog>

class DBGridEh;
class QFrame;
class QSplitter;
class QVBoxLayout;
class LxDataSet;

// Root of every window of the program: list windows, record editors, pick
// dialogs, settings dialogs. Gives them one keyboard rule: Enter (without
// Shift or Ctrl) in an input control moves to the next control instead of
// typing anything, so forms are filled from the keyboard. Enter on a push
// button presses it; grids keep their own Enter. Windows that handle Enter themselves (bill entry)
// switch the rule off.
//
// Module windows of the main window are TfrmBase widgets embedded in the
// main window's MDI area; record editors and pick dialogs run modally through
// Prompt::current().exec(dialog).
class TfrmBase : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBase(QWidget* parent = nullptr);
    ~TfrmBase() override;

    void setEnterMovesFocus(bool on) { m_enterMovesFocus = on; }
    bool enterMovesFocus() const { return m_enterMovesFocus; }

    // Empties every edit box and memo, sets date pickers to now. Combo boxes,
    // check boxes and radio buttons keep their state.
    void ClearControls();
    // View mode: every input control and push button is disabled except
    // those named btnClose or btnPrint (any letter case). Labels and tool
    // buttons are left alone.
    void LockControls();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_enterMovesFocus = true;
};

// Root of the module windows the main window opens from its menus (lists,
// reports). Lives maximized inside the main window with a page tab of its
// own; closing always destroys it (WA_DeleteOnClose), which clears the
// QPointer the main window keeps as its single instance.
class TfrmBaseManager : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmBaseManager(QWidget* parent = nullptr);

    // Exports the rows of `grid` into a new .xlsx the operator names, and
    // offers to open it. The outcomes: "没有数据可导出。", "文件已经存在，请输入
    // 其它的文件名。", "导出文件失败，请您重新试一下次。" and the question to open.
    virtual void ToExcel(DBGridEh* AAdoDataSet, const QString& ASheetName);

    // Closes (and so destroys) the window; inside the main window its tab goes too.
    void closeWindow();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Extra work of a list base when its window closes (saving the grid
    // layout); errors there never keep the window open.
    virtual void FormClose() { }

    // The body lists and reports share, added to `outer` with all the room
    // left: a splitter (a left pane goes in front of the panel) holding the
    // panel with the grid.
    struct GridBody {
        QSplitter* splitter;
        QFrame* panel;
        QVBoxLayout* layout;
        DBGridEh* grid;
    };
    GridBody addGridBody(QVBoxLayout* outer);
};

// The title of the export file dialog.
QString ExportDialogTitle();
