/*
 * Provides two entry windows built on TfrmBaseBillInput. The settlement window names a trading
 * unit, and each of its lines names a business bill of that unit with an amount settled against
 * it. The fee window has lines that name a fee item with an amount. Each window builds its header
 * fields and grid in its constructor and maps the widgets and columns to a Bill in shownBill. Both
 * recompute the read-only total in LinesChanged and fill themselves from a stored bill in
 * LoadRecord. Event filters turn Enter in header boxes into the next step, and pick dialogs fill a
 * line before returning focus through cellAfterDialog.
 */
#include "MoneyBillWindows.h"

#include "TfrmSelectBill.h"

#include "common/DBGridEh.h"
#include "common/LxError.h"
#include "common/Prompt.h"
#include "masterdata/FeeItems.h"
#include "masterdata/PickDialogs.h"
#include "masterdata/TradingUnits.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

bool isEnter(QEvent* event)
{
    // Only key presses count; a key release of Return is not treated as Enter.
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TfrmSettlementBillInput::TfrmSettlementBillInput(BillKindId kind, QWidget* parent) : TfrmBaseBillInput(kind, parent)
{
    const BillEntryWindow& entry = this->kind().entry;
    edtCustomName = new QLineEdit(this);
    edtCustomName->setObjectName(QStringLiteral("edtCustomName"));
    // The unit can only be set through the picker, by the button or by Enter, so m_unitCode and
    // the shown text always change together in setUnit.
    edtCustomName->setReadOnly(true);
    edtCustomName->setMinimumWidth(220);
    btnSelectCustom = new QPushButton(QStringLiteral("..."), this);
    btnSelectCustom->setObjectName(QStringLiteral("btnSelectCustom"));
    btnSelectCustom->setAccessibleName(QStringLiteral("选择往来单位"));
    addField(kindText(entry.unitLabel), withPickButton(edtCustomName, btnSelectCustom), 0, 2);

    edtMoney = new QLineEdit(QStringLiteral("0"), this);
    edtMoney->setObjectName(QStringLiteral("edtMoney"));
    // The total is never typed; LinesChanged and LoadRecord write it.
    edtMoney->setReadOnly(true);
    edtMoney->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtMoney->setStyleSheet(QStringLiteral("QLineEdit{background:#ECEEF1;}"));
    addField(kindText(entry.totalLabel), edtMoney, 1, 2);
    setFieldLabel(edtRemark, kindText(entry.remarkLabel));
    fieldLayout()->setColumnStretch(1, 2);
    fieldLayout()->setColumnStretch(3, 2);
    fieldLayout()->setColumnStretch(5, 3);

    layOutGrid({44, 150, 96, 96, 96, 96, 96, 180},
        {{colAmount, ColumnFormat::Money}, {colSettled, ColumnFormat::Money}, {colOpen, ColumnFormat::Money},
            {colThis, ColumnFormat::Money}});
    // Only the amount settled this time and the note are typed in. The amount, settled and open
    // columns are filled by fillBusinessBill.
    setEditableColumns({colThis, colNote}, {colThis}, -1);
    setSignedColumns({colThis});
    InitGrid();

    // Both boxes are filtered so that eventFilter can act on Enter in them.
    for (QWidget* w : {edtCustomName, edtRemark})
        w->installEventFilter(this);
    connect(btnSelectCustom, &QPushButton::clicked, this, &TfrmSettlementBillInput::btnSelectCustomClick);
}

void TfrmSettlementBillInput::setUnit(const QString& code, const QString& name)
{
    m_unitCode = code;
    m_unitName = name;
    // Both parts are joined with ')'; for example, code K01 and name North show as "K01)North".
    // When both are empty, the box is cleared.
    edtCustomName->setText(code.isEmpty() && name.isEmpty() ? QString() : code + QLatin1Char(')') + name);
}

void TfrmSettlementBillInput::lockOwnFields(bool locked)
{
    // Only the picker button needs locking, because the unit box is always read-only.
    btnSelectCustom->setEnabled(!locked);
}

QList<QWidget*> TfrmSettlementBillInput::headerTabOrder() const
{
    return {edtCode, dDate, edtEmp, edtCustomName, edtRemark};
}

bool TfrmSettlementBillInput::eventFilter(QObject* watched, QEvent* event)
{
    // Enter opens the picker; returning true consumes the key so the base filter does not also
    // handle it.
    if (watched == edtCustomName && isEnter(event)) {
        btnSelectCustomClick();
        return true;
    }
    if (watched == edtRemark && isEnter(event)) {
        gotoCell(1, colBill, false);
        return true;
    }
    return TfrmBaseBillInput::eventFilter(watched, event);
}

Bill TfrmSettlementBillInput::shownBill() const
{
    // The line amount comes from colThis, so the bill total is the sum settled this time, not the
    // business bills' amounts.
    Bill b = billFromGrid({.item = colBill, .billType = colType, .amount = colThis, .note = colNote});
    BillHeader& h = b.header;
    h.unitCode = m_unitCode;
    h.unitName = m_unitName;
    h.note = edtRemark->text().trimmed();
    return b;
}

void TfrmSettlementBillInput::LinesChanged()
{
    const std::optional<Money> total = BillTotal(shownBill());
    // When BillTotal gives no value, the box is left blank rather than showing 0.
    edtMoney->setText(total ? total->format(QStringLiteral("0.00")) : QString());
}

bool TfrmSettlementBillInput::NewBill()
{
    // When the base reset fails, nothing here is cleared and the failure is passed on.
    if (!resetForNewBill())
        return false;
    edtEmp->clear();
    edtRemark->clear();
    setUnit({}, {});
    edtMoney->setText(QStringLiteral("0"));
    lockOwnFields(entriesLocked());
    return true;
}

bool TfrmSettlementBillInput::LoadRecord(const QString& ABillCode)
{
    // The lock is applied before loading, so it holds even when the load fails.
    lockOwnFields(entriesLocked());
    const std::optional<Bill> bill = loadForWindow(ABillCode);
    if (!bill)
        return false;
    const BillHeader& h = bill->header;
    setUnit(h.unitCode, h.unitName);
    edtRemark->setText(h.note);
    showBill(*bill, {.item = colBill, .billType = colType, .amount = colThis, .note = colNote});
    {
        // Grid signals are blocked while the business-bill columns are filled, so cell-change
        // handlers do not run once per filled cell.
        const QSignalBlocker quiet(strGrid);
        for (const BillLine& l : bill->lines)
            if (l.sh >= 1 && l.sh <= kLines)
                fillBusinessBill(l.sh, l.item);
    }
    // The total comes from the stored header and is not recomputed from the lines.
    edtMoney->setText(h.total.format(QStringLiteral("0.00")));
    strGrid->setCurrentCell(0, colBill);
    return true;
}

void TfrmSettlementBillInput::fillBusinessBill(int line, const QString& code)
{
    // The derived columns are cleared first, so a code that is not a bill this kind settles leaves
    // them blank.
    for (int c : {int(colAmount), int(colSettled), int(colOpen)})
        setCell(line, c, QString());
    const BillKind* k = BillKindByCode(code);
    if (!k || !SettledKinds(kind()).contains(k))
        return;
    try {
        const std::optional<Bill> bus = LoadBill(k->type, code);
        if (!bus)
            return;
        const int sign = k->settleSign;
        // settleSign turns the business bill's figures around for this kind. With sign -1, a total
        // of 500 and 200 settled give amount -500, settled -200 and open -300.
        const Money amount = sign > 0 ? bus->header.total : -bus->header.total;
        const Money settled = sign > 0 ? bus->header.settled : -bus->header.settled;
        setCell(line, colType, kindText(k->businessText));
        setCell(line, colAmount, amount.toString());
        setCell(line, colSettled, settled.toString());
        setCell(line, colOpen, (amount - settled).toString());
    } catch (const LxError& e) {
        // On error the three derived columns stay blank, as cleared above.
        ShowError(QStringLiteral("获取业务单据出错：") + e.message());
    }
}

void TfrmSettlementBillInput::btnSelectCustomClick()
{
    if (entriesLocked())
        return;
    const QString code = PickCustomCode(this);
    // take reports whether a unit was set. On success focus moves on to the remark box; otherwise
    // it returns to the unit box.
    const auto take = [&] {
        if (code.isEmpty())
            return false;
        try {
            const auto unit = TradingUnits::Load(code);
            if (!unit)
                return false;
            // Choosing the same unit again, compared trimmed and case-insensitively, keeps the
            // lines.
            if (unit->code.trimmed().compare(m_unitCode, Qt::CaseInsensitive) != 0 && !shownBill().lines.isEmpty()) {
                // Lines name bills of the unit shown; kept under another unit
                // they would settle one unit's bills against another's balance.
                if (!AskQuestion(QStringLiteral("更换往来单位将清除已选业务单据，是否继续？")))
                    return false;
                clearLines();
                LinesChanged();
            }
            setUnit(unit->code.trimmed(), unit->name.trimmed());
            return true;
        } catch (const LxError& e) {
            ShowError(QStringLiteral("获取往来单位出错：") + e.message());
            return false;
        }
    };
    focusAfterDialog(take() ? edtRemark : edtCustomName);
}

void TfrmSettlementBillInput::btnSelectSPClick()
{
    if (entriesLocked())
        return;
    // The dialog result needs a current line, so the first row is made current when none is.
    if (strGrid->currentRow() < 0)
        strGrid->setCurrentCell(0, colBill);
    // The bill dialog lists the chosen unit's bills, so a unit is required first.
    if (m_unitCode.isEmpty()) {
        ShowWarning(QStringLiteral("请选择往来单位。"));
        return;
    }
    QString code;
    {
        // The dialog is scoped so that it is destroyed before focus is moved back to the grid.
        TfrmSelectBill dlg(this);
        dlg.FType = kindText(kind().settleSide);
        dlg.FCode = m_unitCode;
        dlg.ShowModal();
        code = dlg.GetBillCode();
    }
    const int line = currentLine();
    const int column = currentColumn();
    if (code.isEmpty()) {
        cellAfterDialog(line, column, false);
        return;
    }
    // The same bill may not appear on two lines. Picking it again on its own line is allowed,
    // since that line is skipped.
    for (int l = 1; l <= kLines; ++l)
        if (l != line && cell(l, colBill).compare(code, Qt::CaseInsensitive) == 0) {
            ShowWarning(QStringLiteral("本单据【单据编号：%1】已经存在于列表中，请重新选择。").arg(code));
            cellAfterDialog(line, column, false);
            return;
        }
    setCell(line, colBill, code);
    fillBusinessBill(line, code);
    // The amount settled this time defaults to the open amount, and focus then goes to that cell
    // for editing.
    setCell(line, colThis, cell(line, colOpen));
    LinesChanged();
    cellAfterDialog(line, colThis, true);
}

// ---------------------------------------------------------------------------

TfrmFeeBillInput::TfrmFeeBillInput(BillKindId kind, QWidget* parent) : TfrmBaseBillInput(kind, parent)
{
    const BillEntryWindow& entry = this->kind().entry;
    edtNote = new QLineEdit(this);
    edtNote->setObjectName(kindText(entry.noteBox));
    // The note is limited to kBillNoteWidth characters.
    edtNote->setMaxLength(kBillNoteWidth);
    addField(kindText(entry.noteLabel), edtNote, 1, 1);
    edtMoney = new QLineEdit(QStringLiteral("0"), this);
    edtMoney->setObjectName(QStringLiteral("edtMoney"));
    edtMoney->setReadOnly(true);
    edtMoney->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtMoney->setStyleSheet(QStringLiteral("QLineEdit{background:#ECEEF1;}"));
    addField(QStringLiteral("单据金额"), edtMoney, 0, 2);
    setFieldLabel(edtRemark, kindText(entry.remarkLabel));
    fieldLayout()->setColumnStretch(1, 2);
    fieldLayout()->setColumnStretch(3, 2);
    fieldLayout()->setColumnStretch(5, 2);

    layOutGrid({44, 220, 130, 300}, {{colAmount, ColumnFormat::Money}});
    // Only the amount and the line note are typed in; the fee name comes from the picker or from
    // FillSpToGrid.
    setEditableColumns({colAmount, colNote}, {colAmount}, -1);
    setSignedColumns({colAmount});
    InitGrid();

    for (QWidget* w : {edtNote, edtRemark})
        w->installEventFilter(this);
}

void TfrmFeeBillInput::lockOwnFields(bool locked)
{
    // Only the note box is locked here.
    edtNote->setReadOnly(locked);
}

QList<QWidget*> TfrmFeeBillInput::headerTabOrder() const
{
    return {edtCode, dDate, edtEmp, edtNote, edtRemark};
}

bool TfrmFeeBillInput::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == edtNote || watched == edtRemark) && isEnter(event)) {
        if (watched == edtNote)
            edtRemark->setFocus();
        else
            gotoCell(1, colFee, false);
        return true;
    }
    return TfrmBaseBillInput::eventFilter(watched, event);
}

Bill TfrmFeeBillInput::shownBill() const
{
    // Fee lines carry no bill type, unlike settlement lines.
    Bill b = billFromGrid({.item = colFee, .amount = colAmount, .note = colNote});
    BillHeader& h = b.header;
    h.note = edtNote->text().trimmed();
    h.remark = edtRemark->text().trimmed();
    return b;
}

void TfrmFeeBillInput::LinesChanged()
{
    const std::optional<Money> total = BillTotal(shownBill());
    edtMoney->setText(total ? total->format(QStringLiteral("0.00")) : QString());
}

bool TfrmFeeBillInput::NewBill()
{
    if (!resetForNewBill())
        return false;
    edtEmp->clear();
    edtNote->clear();
    edtRemark->clear();
    edtMoney->setText(QStringLiteral("0"));
    lockOwnFields(entriesLocked());
    return true;
}

bool TfrmFeeBillInput::LoadRecord(const QString& ABillCode)
{
    lockOwnFields(entriesLocked());
    const std::optional<Bill> bill = loadForWindow(ABillCode);
    if (!bill)
        return false;
    const BillHeader& h = bill->header;
    edtNote->setText(h.note);
    edtRemark->setText(h.remark);
    showBill(*bill, {.item = colFee, .amount = colAmount, .note = colNote});
    edtMoney->setText(h.total.format(QStringLiteral("0.00")));
    strGrid->setCurrentCell(0, colFee);
    return true;
}

void TfrmFeeBillInput::FillSpToGrid(const QString& AstrSpCode, const QString&)
{
    const QString name = AstrSpCode.trimmed();
    const int line = currentLine();
    // A blank name, or no current line (numbered from 1), does nothing.
    if (name.isEmpty() || line < 1)
        return;
    try {
        // The cell is written only when the fee item is found, and then with its stored, trimmed
        // name; an unknown name leaves the cell unchanged.
        if (const std::optional<QString> fee = FeeItems::Load(name))
            setCell(line, colFee, fee->trimmed());
    } catch (const LxError& e) {
        ShowError(e.message());
    }
}

void TfrmFeeBillInput::btnSelectSPClick()
{
    if (entriesLocked())
        return;
    if (strGrid->currentRow() < 0)
        strGrid->setCurrentCell(0, colFee);
    QString name;
    {
        TfrmSelectFee dlg(this);
        dlg.Execute();
        name = dlg.FstrFeeName.trimmed();
    }
    const int line = currentLine();
    // A cancelled dialog returns focus to the cell it came from without changing the line.
    if (name.isEmpty()) {
        cellAfterDialog(line, currentColumn(), false);
        return;
    }
    FillSpToGrid(name, QString());
    LinesChanged();
    // After the fee is filled and the total recomputed, focus moves to the amount cell of the same
    // line.
    cellAfterDialog(line, colAmount, true);
}
