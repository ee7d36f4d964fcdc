#pragma once
#include "bills/BillKinds.h"
#include "bills/BillStore.h"
#include "forms/TfrmBaseInput.h"

#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <optional>

class QDateEdit;
class QLabel;
class QTableWidget;
class QTableWidgetItem;
enum class ColumnFormat; // common/DBGridEh.h

// Base of the bill entry windows. One window class per line shape, driven by
// the kind's catalogue entry (name, captions, labels, texts); it holds the
// header fields every bill has (number, business date, handler, remark), a
// grid of up to 19 lines, and runs:
//   - the modes: new bill (AddRecord), edit a stored draft (EditRecord),
//     view a stored bill (ViewRecord); each shows the window modally;
//   - the save flow: check, store as a draft, then offer to post at once;
//   - the Enter walk through the grid (by the window's name), the floating
//     "..." pick button over the product cells, and typing or scanning a
//     product code into the code column;
//   - the handler pick, posting (审核) and printing of the stored bill;
//   - closing: entries not stored are given up only after a question.
// Grid lines are numbered 1..19: line n is the n-th table row and its number
// is stored as the line's SH. The derived windows fill in the virtual steps.
//
// Whatever reads the grid (save, post, print, close) first ends the cell edit
// in progress, so it works on exactly what the window shows. After a modal
// pick the window is activated again and the focus put where the walk goes
// on, once the dialog is gone: under a window manager the closed dialog
// leaves no window active, and keys typed next would otherwise go nowhere.
class TfrmBaseBillInput : public TfrmBaseInput {
    Q_OBJECT
public:
    TfrmBaseBillInput(BillKindId kind, QWidget* parent = nullptr);
    ~TfrmBaseBillInput() override;

    const BillKind& kind() const { return m_kind; }
    TOpType FOpt = otAdd;

    QLabel* Label1 = nullptr; // "业务日期 "
    QDateEdit* dDate = nullptr;
    QLineEdit* edtEmp = nullptr;
    QPushButton* btnSelectEmp = nullptr;
    QLineEdit* edtRemark = nullptr;
    QTableWidget* strGrid = nullptr;
    QPushButton* btnSelectSP = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnSh = nullptr;

    static constexpr int kLines = kMaxBillLines;

    // Grid cells by line (1..19) and column; texts trimmed on reading.
    QString cell(int line, int column) const;
    void setCell(int line, int column, const QString& text);
    // The cell as the grid shows it: a price, quantity or amount in its
    // display format ("2.50" for a cell holding "2.5" under "0.00"); the
    // cell itself, what is stored and what the editor opens with, keeps the
    // text as typed.
    QString shownCell(int line, int column) const;
    int currentLine() const;
    int currentColumn() const;
    // Focuses the grid on the cell; with `editor` its cell editor opens when
    // the column can be edited.
    void gotoCell(int line, int column, bool editor);

    virtual void InitGrid();
    // Posts the bill from the window; true on success. By default the
    // shared steps below on shownBill().
    virtual bool AuditBill();
    // Store as a new draft / over the stored draft; false after a failure
    // (storeFailure() tells why).
    virtual bool InsertBill();
    virtual bool UpdateBill();
    virtual void PrintBill();
    // Checks the entries; the first failure warns and aborts (EAbort).
    virtual void CheckBill();
    virtual bool NewBill() { return true; }
    virtual void AddRecord();
    virtual void EditRecord(const QString& ABillCode);
    virtual void ViewRecord(const QString& ABillCode);
    // Puts a product into the current line with the price `AstrBillType`
    // offers ("JH", "TH": purchase price; "SX", "ST": sales price).
    virtual void FillSpToGrid(const QString& AstrSpCode, const QString& AstrBillType);

    // What the window holds as a bill: the header and the lines that name an
    // item. Every store, check and post of the kinds' windows starts here.
    virtual Bill shownBill() const;

    // Header and grid closed to typing and picking (view mode, and a bill
    // once stored in new mode or posted: what is posted is what was stored).
    void setEntriesLocked(bool locked);
    bool entriesLocked() const { return m_locked; }

    // Entries that differ from the bill as last stored, loaded or started.
    bool hasUnsavedChanges() const;
    // The number of the bill this window stored in new mode; empty before.
    QString storedCode() const { return m_storedCode; }

    // Escape, 关闭 and the title bar: entries not stored are given up only
    // when the operator says so.
    void reject() override;

public slots:
    void btnAddClick();
    void btnSaveClick();
    void btnShClick();
    void btnPrintClick();
    void btnSelectEmpClick();
    // The goods windows' product pick for the current line; the money
    // windows pick their own kind of line.
    virtual void btnSelectSPClick();

signals:
    // A bill was stored (new or changed) under `code`; its list shows it.
    void billStored(const QString& code);

protected:
    // Runs the window modally through the Prompt seam.
    int ShowModal();
    // ShowWarning(text), then Abort().
    [[noreturn]] void Refuse(const QString& text);
    // Why the last store or post failed, for the error the save flow shows.
    QString storeFailure() const { return m_failure; }
    void setFailure(const QString& why) { m_failure = why; }

    // Grid columns the operator types into, those that take only digits and
    // '.', and the column a product code can be typed or scanned into (-1:
    // none).
    void setEditableColumns(const QSet<int>& editable, const QSet<int>& numeric, int codeColumn);
    bool isNumericColumn(int column) const { return m_numeric.contains(column); }
    // Titles from the catalogue, column widths (80 beyond the list), the
    // grid sized to show all 19 lines, numbers right-aligned and shown in
    // the display format of their kind (Price, Count or Money).
    void layOutGrid(const QList<int>& widths, const QMap<int, ColumnFormat>& numberColumns);
    // Numeric columns that also take a leading "-" (amounts of returns).
    void setSignedColumns(const QSet<int>& columns) { m_signed = columns; }
    int codeColumn() const { return m_codeColumn; }

    // Enter in the code column's editor of `line`, which held `text`: a code
    // unchanged (or none) walks on as Enter on the cell does, which opens the
    // pick; a changed one is looked up.
    void CodeEntered(int line, const QString& text);
    // The code column's editor of `line` left another way (Tab, a click, a
    // button) holding `text`: a changed code is looked up as Enter would.
    void CodeLeft(int line, const QString& text);
    // Opens the product pick for the current line, searching for `search`
    // when given; true when a product was put into the line.
    bool pickProduct(const QString& search);
    // Recomputes what follows from the lines (amounts, total).
    virtual void LinesChanged() { }
    // The derived window's own fields follow setEntriesLocked.
    virtual void lockOwnFields(bool locked) { Q_UNUSED(locked) }
    // After the handler pick filled edtEmp.
    virtual void EmpPicked();
    // After a modal dialog: the focus goes to `w`, now and again once the
    // dialog is gone, with the window activated.
    void focusAfterDialog(QWidget* w);
    // The same for a grid cell, its editor opened (when it has one) only
    // once the dialog is gone.
    void cellAfterDialog(int line, int column, bool editor);
    // Ends the cell edit in progress, keeping what was typed; a code typed
    // into the code column is looked up.
    void commitGridEdit();
    // The header fields in Tab order.
    virtual QList<QWidget*> headerTabOrder() const;
    // The control that has the focus when the window opens.
    virtual QWidget* firstFocus() const { return edtCode; }

    // The Enter walk through the grid; see strGridEnter.
    void strGridEnter();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The next control after `w` that takes the focus by Tab.
    QWidget* controlAfter(QWidget* w) const;
    // The handler edit with its "..." button beside it, as one field.
    QWidget* withPickButton(QLineEdit* edit, QPushButton* button);
    // Mode-independent part of Edit/ViewRecord: read the stored bill into
    // the controls; false (after telling the operator) when there is none.
    virtual bool LoadRecord(const QString& ABillCode)
    {
        Q_UNUSED(ABillCode)
        return false;
    }

    // Which grid column holds each field of a line (-1: none); a line is a
    // grid row whose `item` cell is filled.
    struct LineColumns {
        int item = -1, itemName = -1, model = -1, unit = -1, billType = -1, quantity = -1, price = -1, amount = -1,
            note = -1;
    };
    // The bill of the window's kind: number, date and handler from the header
    // fields every bill has, and its lines read from the grid.
    Bill billFromGrid(const LineColumns& columns) const;
    // The other way: number, date and handler into their fields, every line
    // emptied, then each stored line into the grid line of its SH.
    void showBill(const Bill& bill, const LineColumns& columns);

    // The steps the kinds' windows share; their overrides of the virtual
    // operations above call these with what is their own.
    // Stores shownBill() with the core's insert or replace; the number box
    // then shows the number the bill was stored under.
    bool storeShown(BillResult (*step)(const BooksContext&, const Bill&));
    // CheckBill: the core's checks in their order; the first failure warns,
    // takes the operator to its field (opening the handler or unit pick) and
    // aborts.
    void checkShown();
    // The unit pick a failed unit check opens (windows with a trading unit).
    virtual void UnitPickRequested() { }
    // AuditBill: refuses an unsaved new bill, stores an edit first
    // (`storeFailedText` when that fails), then posts the stored bill.
    bool auditStored(const QString& storeFailedText);
    // PrintBill: the stored bill through the report window.
    void printStored();
    // AddRecord: the new-bill caption and mode, a fresh bill, shown modally;
    // not shown when no number can be had.
    void addNew();
    // NewBill's common part, run first: the next number proposed, then date
    // today, lines emptied and renumbered. False (after telling the operator)
    // when no number can be had; then nothing has changed, so the derived
    // NewBill empties its own fields only after it succeeded.
    bool resetForNewBill();
    // Empties every line, keeping the line numbers.
    void clearLines();
    // LoadRecord's common part: the stored bill, or nothing after the
    // kind's warning (none stored; editing a posted bill) or a read error.
    std::optional<Bill> loadForWindow(const QString& ABillCode);

private:
    friend class BillGridDelegate;
    void placePickButton();
    // Widens the columns to the lines of an opened bill, as the lists fit
    // theirs (never below the laid-out widths, each capped), and the grid
    // with them.
    void fitColumnsToLines();
    // The grid as wide as its columns.
    void sizeGridToColumns();
    // Posts with the outcome messages; EAbort from a check ends it quietly.
    void auditWithMessages();
    // Looks up a code typed into the code column of `line`: one product in
    // use fills the line, otherwise the pick opens searching for it. False
    // when the product was refused or could not be read.
    bool takeTypedCode(int line, const QString& code);
    // A code left in the code column, looked up now; `walkOn` goes on to the
    // quantity as Enter does.
    void takePendingCode(bool walkOn);
    // The grid column Enter goes to after the pick of column 1.
    int columnAfterPick() const;
    void applyFocusAfterDialog();
    // The entries as text, to tell whether they changed.
    QString entriesSnapshot() const;
    void markClean() { m_clean = entriesSnapshot(); }

    const BillKind& m_kind;
    bool m_locked = false;
    QString m_clean;
    QString m_storedCode;
    struct PendingCode {
        int line = 0;
        QString text;
    } m_pendingCode;
    struct FocusTarget {
        QPointer<QWidget> widget;
        int line = 0, column = -1;
        bool editor = false;
        bool scheduled = false;
    } m_focusTarget;
    QSet<int> m_editable;
    QSet<int> m_numeric;
    QSet<int> m_signed;
    QMap<int, ColumnFormat> m_formats;
    QList<int> m_laidOutWidths;
    int m_codeColumn = -1;
    QString m_failure;
    QString m_auditStoreFailed = QStringLiteral("审核失败，原因：正在保存本次修改的单据信息时发生异常错误。");
};

// The row of grid columns of a window's Enter walk: Enter in column 1 opens
// the pick and goes on to `afterPick`; `next` maps the further steps; Enter
// in `last` goes to the next line (on line 19: the save flow).
struct BillEnterWalk {
    int afterPick;
    QList<QPair<int, int>> next;
    int last;
};
// The walk of a window by its object name (any letter case): the walk of the
// line shape of the kind whose entry window has that name; nullptr for
// windows that have none.
const BillEnterWalk* EnterWalkFor(const QString& windowName);
