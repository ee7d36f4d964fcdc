/*
 * Builds the entry window for warehouse bills on the shared bill input base. The constructor adds
 * a note box, lays out a grid of code, name, model, unit, quantity and note columns, and hooks
 * Enter in the note and remark boxes. NewBill, LoadRecord and shownBill move a bill between the
 * controls and the grid through the base's helpers. FillSpToGrid fills the current line from a
 * looked-up code. Whether the number box accepts typing is worked out again on each lockOwnFields
 * call, which NewBill and LoadRecord make after the window's state changes.
 */
#include "WarehouseBillWindows.h"

#include "bills/LineProducts.h"
#include "common/DBGridEh.h"
#include "common/LxError.h"
#include "common/Prompt.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

// True only for a key press of Return or keypad Enter; other event types are never cast to
// QKeyEvent.
bool isEnter(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Pixel widths handed to layOutGrid together with the count format for the quantity column.
const QList<int> kColumnWidths = {44, 140, 210, 130, 60, 96, 200};

} // namespace

TfrmWarehouseBillInput::TfrmWarehouseBillInput(BillKindId kind, QWidget* parent) : TfrmBaseBillInput(kind, parent)
{
    const BillEntryWindow& entry = this->kind().entry;
    edtNote = new QLineEdit(this);
    edtNote->setObjectName(kindText(entry.noteBox));
    edtNote->setMaxLength(kBillNoteWidth);
    addField(kindText(entry.noteLabel), edtNote, 1, 1, 2);
    setFieldLabel(edtRemark, kindText(entry.remarkLabel));
    fieldLayout()->setColumnStretch(1, 2);
    fieldLayout()->setColumnStretch(3, 2);
    fieldLayout()->setColumnStretch(5, 2);

    layOutGrid(kColumnWidths, {{colQty, ColumnFormat::Count}});
    // A code typed or scanned into the code column is looked up, as in the
    // trade bills.
    setEditableColumns({colCode, colQty, colNote}, {colQty}, colCode);
    // Only kinds whose catalogue entry asks for it let the quantity take a sign.
    if (entry.signedQuantity)
        setSignedColumns({colQty});
    InitGrid();

    // Lets eventFilter see Enter in these two boxes before the base handles it.
    for (QWidget* w : {edtNote, edtRemark})
        w->installEventFilter(this);
}

bool TfrmWarehouseBillInput::codeTyped() const
{
    // All three must hold: the kind allows a typed number, the window is adding a bill, and
    // entries are not locked. It is read at call time, so lockOwnFields has to run again after
    // FOpt changes.
    return kind().entry.typedNumber && FOpt == otAdd && !entriesLocked();
}

void TfrmWarehouseBillInput::lockOwnFields(bool locked)
{
    edtNote->setReadOnly(locked);
    // The number box follows codeTyped rather than `locked`, and turns grey whenever it cannot be
    // typed into.
    edtCode->setReadOnly(!codeTyped());
    edtCode->setStyleSheet(codeTyped() ? QString() : QStringLiteral("QLineEdit{background:#ECEEF1;}"));
}

QList<QWidget*> TfrmWarehouseBillInput::headerTabOrder() const
{
    return {edtCode, dDate, edtEmp, edtNote, edtRemark};
}

bool TfrmWarehouseBillInput::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == edtNote || watched == edtRemark) && isEnter(event)) {
        if (watched == edtNote)
            edtRemark->setFocus();
        else
            gotoCell(1, colCode, false);
        return true;
    }
    return TfrmBaseBillInput::eventFilter(watched, event);
}

Bill TfrmWarehouseBillInput::shownBill() const
{
    Bill b = billFromGrid({.item = colCode,
        .itemName = colName,
        .model = colModel,
        .unit = colUnit,
        .quantity = colQty,
        .note = colNote});
    BillHeader& h = b.header;
    h.note = edtNote->text().trimmed();
    h.remark = edtRemark->text().trimmed();
    return b;
}

bool TfrmWarehouseBillInput::NewBill()
{
    // If the reset is refused, the window is left as it was and false is returned.
    if (!resetForNewBill())
        return false;
    edtEmp->clear();
    edtNote->clear();
    edtRemark->clear();
    lockOwnFields(entriesLocked());
    return true;
}

bool TfrmWarehouseBillInput::LoadRecord(const QString& ABillCode)
{
    // Locking comes before the load, so the fields match the window's state even when the load
    // fails and false is returned.
    lockOwnFields(entriesLocked());
    const std::optional<Bill> bill = loadForWindow(ABillCode);
    if (!bill)
        return false;
    const BillHeader& h = bill->header;
    edtNote->setText(h.note);
    edtRemark->setText(h.remark);
    showBill(*bill,
        {.item = colCode,
            .itemName = colName,
            .model = colModel,
            .unit = colUnit,
            .quantity = colQty,
            .note = colNote});
    strGrid->setCurrentCell(0, colCode);
    return true;
}

void TfrmWarehouseBillInput::FillSpToGrid(const QString& AstrSpCode, const QString&)
{
    // An empty code or no current line (line < 1) does nothing. An unknown code leaves the line
    // untouched. Quantity and note are never touched, and the bill type argument is ignored.
    const QString code = AstrSpCode.trimmed();
    const int line = currentLine();
    if (code.isEmpty() || line < 1)
        return;
    try {
        const std::optional<LineProduct> p = FindLineProduct(kind(), code);
        if (!p)
            return;
        setCell(line, colCode, p->code);
        setCell(line, colName, p->name);
        setCell(line, colModel, p->model);
        setCell(line, colUnit, p->unit);
    } catch (const LxError& e) {
        ShowError(e.message());
    }
}
