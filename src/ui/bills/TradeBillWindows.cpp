/*
 * Builds the entry window shared by trade bills: header fields for the trading unit, order number
 * and total, plus a line grid with item, model, unit, quantity, price, amount and note.
 * LinesChanged recomputes each line's amount and the bill total from quantity and price. shownBill
 * gathers the grid and header into a Bill, and LoadRecord fills both from a stored bill. The unit
 * is kept in m_unitCode and m_unitName and can only be set through the pick dialog, because its
 * field is read-only. eventFilter turns Enter into moving on: order number to remark, remark to
 * the grid's first line.
 */
#include "TradeBillWindows.h"

#include "bills/LineProducts.h"
#include "common/DBGridEh.h"
#include "common/LxError.h"
#include "common/Prompt.h"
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
#include <stdexcept>

namespace {

// The type is checked before the cast, so only key events of the requested type are read as key
// events.
bool isEnterKey(QEvent* event, QEvent::Type type)
{
    if (event->type() != type)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Line amounts and the total share this one format, so LinesChanged can compare a cell's text with
// a freshly formatted amount.
QString moneyText(Money m)
{
    return m.format(QStringLiteral("0.00"));
}

// Nine column widths for the line grid, in the order layOutGrid takes them.
const QList<int> kColumnWidths = {44, 132, 190, 110, 56, 84, 84, 96, 150};

} // namespace

TfrmTradeBillInput::TfrmTradeBillInput(BillKindId kind, QWidget* parent) : TfrmBaseBillInput(kind, parent)
{
    edtCustomName = new QLineEdit(this);
    edtCustomName->setObjectName(QStringLiteral("edtCustomName"));
    edtCustomName->setReadOnly(true);
    edtCustomName->setMinimumWidth(220);
    btnSelectCustom = new QPushButton(QStringLiteral("..."), this);
    btnSelectCustom->setObjectName(QStringLiteral("btnSelectCustom"));
    btnSelectCustom->setAccessibleName(QStringLiteral("选择往来单位"));
    // The unit's caption comes from the bill kind's catalogue entry, not from fixed text.
    addField(kindText(this->kind().entry.unitLabel), withPickButton(edtCustomName, btnSelectCustom), 0, 2);

    edtDBillCode = new QLineEdit(this);
    edtDBillCode->setObjectName(QStringLiteral("edtDBillCode"));
    edtDBillCode->setMaxLength(kBillOrderNoWidth);
    addField(QStringLiteral("订货单号"), edtDBillCode, 1, 1);

    // The total is read-only; only LinesChanged and NewBill write it.
    edtMoney = new QLineEdit(QStringLiteral("0"), this);
    edtMoney->setObjectName(QStringLiteral("edtMoney"));
    edtMoney->setReadOnly(true);
    edtMoney->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtMoney->setStyleSheet(QStringLiteral("QLineEdit{background:#ECEEF1;}"));
    addField(QStringLiteral("合计金额"), edtMoney, 1, 2);
    setFieldLabel(edtRemark, kindText(this->kind().entry.remarkLabel));

    // The unit's name is the longest text of the header.
    fieldLayout()->setColumnStretch(1, 2);
    fieldLayout()->setColumnStretch(3, 2);
    fieldLayout()->setColumnStretch(5, 3);

    // Quantity, price and amount get number formats; the other columns keep the default format.
    layOutGrid(kColumnWidths,
        {{colQty, ColumnFormat::Count}, {colPrice, ColumnFormat::Price}, {colAmount, ColumnFormat::Money}});
    setEditableColumns({colCode, colQty, colPrice, colNote}, {colQty, colPrice}, colCode);
    InitGrid();

    // These filters route Enter in the three header fields to eventFilter.
    for (QWidget* w : {edtCustomName, edtDBillCode, edtRemark})
        w->installEventFilter(this);
    connect(btnSelectCustom, &QPushButton::clicked, this, &TfrmTradeBillInput::btnSelectCustomClick);
}

void TfrmTradeBillInput::lockOwnFields(bool locked)
{
    // The unit field is always read-only, so locking only has to disable its pick button and the
    // order number.
    btnSelectCustom->setEnabled(!locked);
    edtDBillCode->setReadOnly(locked);
}

QList<QWidget*> TfrmTradeBillInput::headerTabOrder() const
{
    return {edtCode, dDate, edtCustomName, edtEmp, edtDBillCode, edtMoney, edtRemark};
}

QWidget* TfrmTradeBillInput::firstFocus() const
{
    // Kinds whose entry sets unitFirst start focus on the unit; all other kinds start on the bill
    // code.
    return kind().entry.unitFirst ? edtCustomName : edtCode;
}

bool TfrmTradeBillInput::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the unit field opens the pick unless entries are locked, and is consumed either
    // way.
    if (watched == edtCustomName && isEnterKey(event, QEvent::KeyPress)) {
        if (!entriesLocked())
            btnSelectCustomClick();
        return true;
    }
    if (watched == edtDBillCode || watched == edtRemark) {
        // The kind's enterOnRelease decides whether key press or key release moves focus on.
        const QEvent::Type moveOn = kind().entry.enterOnRelease ? QEvent::KeyRelease : QEvent::KeyPress;
        if (isEnterKey(event, moveOn)) {
            if (watched == edtDBillCode)
                edtRemark->setFocus();
            else
                gotoCell(1, colCode, kind().entry.gridEditorOn);
            return true;
        }
        // The Enter event of the other type is swallowed, so the field never handles Enter itself.
        if (isEnterKey(event, QEvent::KeyPress) || isEnterKey(event, QEvent::KeyRelease))
            return true;
    }
    return TfrmBaseBillInput::eventFilter(watched, event);
}

void TfrmTradeBillInput::setUnit(const QString& code, const QString& name)
{
    m_unitCode = code;
    m_unitName = name;
    // The unit is shown as code, ")" and name, e.g. "A01)Name"; an empty code and name show a
    // blank field.
    edtCustomName->setText(code.isEmpty() && name.isEmpty() ? QString() : code + QLatin1Char(')') + name);
}

Bill TfrmTradeBillInput::shownBill() const
{
    Bill b = billFromGrid({.item = colCode,
        .itemName = colName,
        .model = colModel,
        .unit = colUnit,
        .quantity = colQty,
        .price = colPrice,
        .amount = colAmount,
        .note = colNote});
    BillHeader& h = b.header;
    h.unitCode = m_unitCode;
    h.unitName = m_unitName;
    h.orderNo = edtDBillCode->text().trimmed();
    h.note = edtRemark->text().trimmed();
    // An unknown unit leaves unitPhone unset; a read error is swallowed, and the bill is returned
    // either way.
    try {
        if (const auto unit = TradingUnits::Load(m_unitCode))
            h.unitPhone = unit->phone.trimmed();
    } catch (const LxError&) {
        // The phone is a convenience copy; a bill is stored without it.
    }
    return b;
}

void TfrmTradeBillInput::LinesChanged()
{
    // The flag blocks re-entry while this method writes amount cells below.
    if (m_recomputing)
        return;
    m_recomputing = true;
    Money total;
    bool totalKnown = true;
    for (int line = 1; line <= kLines; ++line) {
        QString amount;
        // Only a line with code, name, quantity and price all filled gets an amount; any other
        // line has its amount cell cleared, and only complete lines count toward the total.
        if (!cell(line, colCode).isEmpty() && !cell(line, colName).isEmpty() && !cell(line, colQty).isEmpty()
            && !cell(line, colPrice).isEmpty()) {
            Money qty, price;
            ParseBillNumber(cell(line, colQty), qty);
            ParseBillNumber(cell(line, colPrice), price);
            try {
                const Money a = LineAmount(qty, price);
                amount = moneyText(a);
                total += a;
            } catch (const std::range_error&) {
                // Beyond what the books hold: no amount, so the line counts as incomplete.
                totalKnown = false;
            }
        }
        // Only cells whose text actually differs are written.
        if (cell(line, colAmount) != amount)
            setCell(line, colAmount, amount);
    }
    // A single out-of-range line blanks the total rather than showing a partial sum.
    edtMoney->setText(totalKnown ? moneyText(total) : QString());
    m_recomputing = false;
}

bool TfrmTradeBillInput::NewBill()
{
    // If the reset is refused, nothing is cleared and the window keeps its bill.
    if (!resetForNewBill())
        return false;
    edtEmp->clear();
    setUnit({}, {});
    edtDBillCode->clear();
    edtRemark->clear();
    edtMoney->setText(QStringLiteral("0"));
    return true;
}

bool TfrmTradeBillInput::LoadRecord(const QString& ABillCode)
{
    // When loading fails, every field keeps what it showed before.
    const std::optional<Bill> bill = loadForWindow(ABillCode);
    if (!bill)
        return false;
    const BillHeader& h = bill->header;
    edtDBillCode->setText(h.orderNo);
    setUnit(h.unitCode, h.unitName);
    edtRemark->setText(h.note);
    // No amount column is passed; the LinesChanged call below recomputes amounts and the total
    // from quantity and price.
    showBill(*bill,
        {.item = colCode,
            .itemName = colName,
            .model = colModel,
            .unit = colUnit,
            .quantity = colQty,
            .price = colPrice,
            .note = colNote});
    LinesChanged();
    strGrid->setCurrentCell(0, colCode);
    return true;
}

void TfrmTradeBillInput::btnSelectCustomClick()
{
    if (entriesLocked())
        return;
    // An empty code (the pick was cancelled), an unknown unit or a read error all leave the unit
    // unchanged and put focus back on the unit field.
    const QString code = PickCustomCode(this);
    if (!code.isEmpty()) {
        try {
            if (const auto unit = TradingUnits::Load(code)) {
                setUnit(unit->code.trimmed(), unit->name.trimmed());
                focusAfterDialog(edtEmp);
                return;
            }
        } catch (const LxError& e) {
            ShowError(QStringLiteral("获取往来单位出错：") + e.message());
        }
    }
    focusAfterDialog(edtCustomName);
}

void TfrmTradeBillInput::FillSpToGrid(const QString& AstrSpCode, const QString& AstrBillType)
{
    const QString code = AstrSpCode.trimmed();
    // The second argument is a pick code that maps to a bill kind. An empty item code, an unknown
    // or non-trade kind, or no current line (below 1) does nothing.
    const BillKind* priced = BillKindByPickCode(AstrBillType.trimmed());
    const int line = currentLine();
    if (code.isEmpty() || !priced || !priced->isTrade() || line < 1)
        return;
    try {
        // An unknown product leaves the line untouched and skips the recompute.
        const std::optional<LineProduct> p = FindLineProduct(*priced, code);
        if (!p)
            return;
        setCell(line, colCode, p->code);
        setCell(line, colName, p->name);
        setCell(line, colModel, p->model);
        setCell(line, colUnit, p->unit);
        // Only the descriptive cells and the price are filled; the quantity is kept, so the line's
        // amount appears once it is complete. LinesChanged also runs after a read error.
        setCell(line, colPrice, p->price.toString());
    } catch (const LxError& e) {
        ShowError(e.message());
    }
    LinesChanged();
}
