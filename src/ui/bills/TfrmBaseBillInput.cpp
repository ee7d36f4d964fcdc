/*
 * Base of the bill entry windows: it builds the header fields (code, date, handler, remark), a
 * grid of kLines lines drawn through its own delegate, and the Print and Audit buttons, then runs
 * entry, save, post and print for the kind it was built with. A typed product code goes from the
 * delegate to CodeEntered or CodeLeft and on to takeTypedCode, which fills the line through the
 * subclass's FillSpToGrid or opens the product pick. Focus moves after a dialog are set at once
 * and again on a zero timer, once the dialog and editor are gone. Save runs CheckBill, then
 * InsertBill or UpdateBill, then offers AuditBill; by default these work on shownBill, which
 * subclasses override. A snapshot of the entries, compared with m_clean, decides whether closing
 * must ask first.
 */
#include "TfrmBaseBillInput.h"

#include "bills/LineProducts.h"
#include "bills/Posting.h"
#include "common/Common.h"
#include "common/DBGridEh.h"
#include "common/LxDataSet.h"
#include "common/LxError.h"
#include "common/Prompt.h"
#include "common/TextWidth.h"
#include "db/Tdm.h"
#include "masterdata/Employees.h"
#include "masterdata/PickDialogs.h"
#include "masterdata/Products.h"
#include "money/Money.h"
#include "reports/TfrmReport.h"
#include "settings/RunTime.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace {

// The product pick opened on the text typed into the code column: it
// searches the codes for the text first and, when no code holds it, the
// names, so a part of a bar code or of a name both find the product.
class SearchingSpPick : public TfrmSelectSp {
public:
    using TfrmSelectSp::TfrmSelectSp;
    // Text to search for once the list has loaded. It is emptied on first use, so a later reload
    // shows the whole list.
    QString search;

protected:
    // The base load runs first so the list exists, then each search field is tried in turn. If
    // neither field finds a row, the name field stays chosen with an empty list.
    void afterLoad() override
    {
        TfrmSelectSp::afterLoad();
        if (search.isEmpty())
            return;
        // std::exchange empties search here, so the search runs on the first load only.
        edtKey->setText(std::exchange(search, QString()));
        for (const char* field : {"商品编码", "商品名称"}) {
            cbbField->setCurrentIndex(cbbField->findText(QString::fromUtf8(field)));
            btnFindClick();
            if (!gdGrid->dataSet()->IsEmpty())
                break;
        }
    }
};

// Only key presses count, and the main Return key and the keypad Enter are treated alike.
bool isEnterKey(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Fixed height of a line. The pick button is two pixels lower, and sizeGridToColumns takes kLines
// of these for the grid height.
constexpr int kRowHeight = 23;
// Typing over a cell, F2 and a click on the chosen cell start an edit.
constexpr QAbstractItemView::EditTriggers kEditTriggers
    = QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked;

} // namespace

// The cell editor of the line grid. Numeric columns take only digits and
// one '.' (signed ones a leading '-' too). Enter in an editor ends the edit
// and walks on, as Enter on the grid does; the code column never writes its
// text into the cell: the window looks the code up and fills the whole line,
// or leaves it as it was, however the editor is left.
class BillGridDelegate : public QStyledItemDelegate {
public:
    // The delegate reads the window's column sets and shown text directly, so it lives exactly as
    // long as the window that owns it.
    explicit BillGridDelegate(TfrmBaseBillInput* window) : QStyledItemDelegate(window), m_window(window) { }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* e = new QLineEdit(parent);
        e->setFrame(false);
        // A numeric editor is chosen by the window's m_numeric set. A column in m_signed also lets
        // a minus sign through.
        if (m_window->isNumericColumn(index.column())) {
            // No length limit: a pasted number is taken whole, so the store
            // refuses one too long for the books instead of the box cutting
            // digits off unseen.
            static const QRegularExpression digits(QStringLiteral("\\d*\\.?\\d*"));
            // Both patterns accept an empty text and a lone '.'. So "12." and ".5" can be typed,
            // but "1.2.3" cannot.
            static const QRegularExpression signedDigits(QStringLiteral("-?\\d*\\.?\\d*"));
            e->setValidator(new QRegularExpressionValidator(
                m_window->m_signed.contains(index.column()) ? signedDigits : digits, e));
            e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        } else {
            // Text columns are cut at kBillNoteWidth characters, the same limit as the remark
            // field.
            e->setMaxLength(kBillNoteWidth);
        }
        return e;
    }

    // The item keeps the raw text, but what is drawn comes from shownCell. A numeric cell is
    // therefore painted in the runtime mask. Rows are zero-based and lines one-based, hence the
    // +1.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = m_window->shownCell(index.row() + 1, index.column());
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // In the code column, CodeLeft does the lookup and writes the cells itself. Returning here
        // keeps the typed text out of the item.
        if (index.column() == m_window->codeColumn()) {
            if (auto* e = qobject_cast<QLineEdit*>(editor))
                m_window->CodeLeft(index.row() + 1, e->text());
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

protected:
    // Enter in an editor is handled here rather than by the grid. Other keys keep the base
    // handling.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* editor = qobject_cast<QLineEdit*>(object);
        if (!editor || !isEnterKey(event))
            return QStyledItemDelegate::eventFilter(object, event);
        // Line, column kind and text are read before closeEditor, because the editor goes away
        // once it is closed.
        const int line = m_window->currentLine();
        const bool code = m_window->currentColumn() == m_window->codeColumn();
        const QString text = editor->text();
        // Only non-code columns commit. The code column's text is carried to CodeEntered instead,
        // so setModelData does not also send it to CodeLeft.
        if (!code)
            emit commitData(editor);
        emit closeEditor(editor, code ? RevertModelCache : NoHint);
        // The walk may open a pick dialog; it runs once the editor is gone.
        QPointer<TfrmBaseBillInput> w = m_window;
        QTimer::singleShot(0, m_window, [w, line, code, text] {
            if (!w)
                return;
            if (code)
                w->CodeEntered(line, text);
            else
                w->strGridEnter();
        });
        // Returning true keeps the grid from handling the same Enter a second time.
        return true;
    }

private:
    TfrmBaseBillInput* m_window;
};

// Maps a window name to the Enter walk of its line shape. Each walk holds from→to column steps; in
// a fee window, Enter on column 2 goes to column 3.
const BillEnterWalk* EnterWalkFor(const QString& windowName)
{
    static const BillEnterWalk trade{5, {{5, 6}, {6, 8}}, 8};
    static const BillEnterWalk warehouse{5, {{5, 6}}, 6};
    static const BillEnterWalk fee{2, {{2, 3}}, 3};
    static const BillEnterWalk settlement{6, {{6, 7}}, 7};
    // An unknown window name gives nullptr. Enter on the grid then does nothing, and
    // columnAfterPick falls back to the code column.
    const BillKind* kind = BillKindByEntryWindow(windowName);
    if (!kind)
        return nullptr;
    switch (kind->shape) {
    case LineShape::Trade:
        return &trade;
    case LineShape::Warehouse:
        return &warehouse;
    case LineShape::Fee:
        return &fee;
    case LineShape::Settlement:
        return &settlement;
    }
    return nullptr;
}

// The object name becomes the kind's entry window name. EnterWalkFor looks the walk up by that
// name later, so it must not be renamed.
TfrmBaseBillInput::TfrmBaseBillInput(BillKindId kind, QWidget* parent) : TfrmBaseInput(parent), m_kind(BillKindOf(kind))
{
    setObjectName(kindText(m_kind.entry.window));
    // Only kinds that have this text set it. Otherwise m_auditStoreFailed keeps its default.
    if (m_kind.texts.auditStoreFailed)
        m_auditStoreFailed = kindText(m_kind.texts.auditStoreFailed);
    // The fields and the grid walk on Enter themselves.
    setEnterMovesFocus(false);

    setFieldLabel(edtCode, QStringLiteral("单据编号"));
    // The number comes from the generator or the store, never from typing. The grey background
    // marks the field as fixed.
    edtCode->setReadOnly(true);
    edtCode->setStyleSheet(QStringLiteral("QLineEdit{background:#ECEEF1;}"));

    dDate = new QDateEdit(this);
    dDate->setObjectName(QStringLiteral("dDate"));
    Label1 = addField(QStringLiteral("业务日期 "), dDate, 0, 1);
    Label1->setObjectName(QStringLiteral("Label1"));
    dDate->setDate(QDate::currentDate());

    edtEmp = new QLineEdit(this);
    edtEmp->setObjectName(QStringLiteral("edtEmp"));
    // The handler is set only through the employee pick; Enter in this field opens that pick (see
    // eventFilter).
    edtEmp->setReadOnly(true);
    btnSelectEmp = new QPushButton(QStringLiteral("..."), this);
    btnSelectEmp->setObjectName(QStringLiteral("btnSelectEmp"));
    addField(QStringLiteral("经手人"), withPickButton(edtEmp, btnSelectEmp), 1, 0);
    btnSelectEmp->setAccessibleName(QStringLiteral("选择经手人"));

    edtRemark = new QLineEdit(this);
    edtRemark->setObjectName(QStringLiteral("edtRemark"));
    edtRemark->setMaxLength(kBillNoteWidth);
    addField(QStringLiteral("摘要说明"), edtRemark, 2, 0, 3);

    // The grid has one column per title of the kind; column 0 holds the line numbers.
    const QStringList titles = GridTitles(m_kind);
    strGrid = new QTableWidget(kLines, int(titles.size()), this);
    strGrid->setObjectName(QStringLiteral("strGrid"));
    strGrid->setAccessibleName(QStringLiteral("单据明细"));
    strGrid->verticalHeader()->hide();
    strGrid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    strGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    strGrid->horizontalHeader()->setHighlightSections(false);
    strGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    strGrid->setTabKeyNavigation(true);
    strGrid->setEditTriggers(kEditTriggers);
    strGrid->setItemDelegate(new BillGridDelegate(this));
    strGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strGrid->installEventFilter(this);
    // Every cell gets an item up front, so cell() and setCell() find one for every line. No cell
    // is editable until setEditableColumns grants it.
    for (int r = 0; r < kLines; ++r)
        for (int c = 0; c < strGrid->columnCount(); ++c) {
            auto* item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (c == 0) {
                item->setTextAlignment(Qt::AlignCenter);
                item->setBackground(QColor(0xF2, 0xF3, 0xF5));
            }
            strGrid->setItem(r, c, item);
        }
    // The grid goes between the header fields and the line above the buttons.
    auto* outer = static_cast<QVBoxLayout*>(layout());
    outer->insertWidget(1, strGrid);

    // The button is a child of the viewport, so it uses the same coordinates as visualRect.
    // NoFocus leaves the keyboard with the grid or its editor.
    btnSelectSP = new QPushButton(QStringLiteral("..."), strGrid->viewport());
    btnSelectSP->setObjectName(QStringLiteral("btnSelectSP"));
    btnSelectSP->setAccessibleName(QStringLiteral("选择商品"));
    btnSelectSP->setFocusPolicy(Qt::NoFocus);
    btnSelectSP->setFixedSize(22, kRowHeight - 2);
    btnSelectSP->hide();

    btnPrint = new QPushButton(QStringLiteral("打印(&P)"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnSh = new QPushButton(QStringLiteral("审核(&Y)"), this);
    btnSh->setObjectName(QStringLiteral("btnSh"));
    // Print and Audit are put right after Save, in whichever row of the outer layout holds Save.
    for (int i = 0; i < outer->count(); ++i) {
        auto* row = qobject_cast<QHBoxLayout*>(outer->itemAt(i)->layout());
        const int at = row ? row->indexOf(btnSave) : -1;
        if (at < 0)
            continue;
        for (QPushButton* b : {btnPrint, btnSh}) {
            // Without the auto-default, Enter in a header field cannot press these buttons.
            b->setAutoDefault(false);
            b->setMinimumWidth(84);
        }
        row->insertWidget(at + 1, btnPrint);
        row->insertWidget(at + 2, btnSh);
    }

    connect(btnAdd, &QPushButton::clicked, this, &TfrmBaseBillInput::btnAddClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmBaseBillInput::btnSaveClick);
    connect(btnSh, &QPushButton::clicked, this, &TfrmBaseBillInput::btnShClick);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmBaseBillInput::btnPrintClick);
    connect(btnSelectEmp, &QPushButton::clicked, this, &TfrmBaseBillInput::btnSelectEmpClick);
    connect(btnSelectSP, &QPushButton::clicked, this, [this] { btnSelectSPClick(); });
    connect(strGrid, &QTableWidget::currentCellChanged, this, [this] { placePickButton(); });
    connect(strGrid, &QTableWidget::cellDoubleClicked, this, [this](int, int column) {
        // A double-click on columns 1 or 2 opens the product pick, the same as the "..." button,
        // unless the entries are locked.
        if ((column == 1 || column == 2) && !m_locked)
            btnSelectSPClick();
    });
    connect(strGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Column 0 only ever holds line numbers, so only changes in the entry columns call
        // LinesChanged.
        if (item->column() > 0)
            LinesChanged();
    });
    edtEmp->installEventFilter(this);

    // Add stays off until this bill has been saved or posted.
    btnAdd->setEnabled(false);
}

TfrmBaseBillInput::~TfrmBaseBillInput()
{
    // The dialog base hides the children after this window's own members are
    // gone; an open cell editor would then ask the delegate for its shown text.
    strGrid->setItemDelegate(nullptr);
}

// The field stretches and the button is 28 pixels wide. The focus proxy sends focus given to the
// box on to the field, and controlAfter skips such proxies.
QWidget* TfrmBaseBillInput::withPickButton(QLineEdit* edit, QPushButton* button)
{
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(edit, 1);
    row->addWidget(button);
    button->setFixedWidth(28);
    button->setAutoDefault(false);
    // Enter in the field opens the pick; the button is for the mouse.
    button->setFocusPolicy(Qt::NoFocus);
    box->setFocusProxy(edit);
    return box;
}

// Lines are one-based. A line or column outside the grid gives an empty text, and the text is
// always trimmed.
QString TfrmBaseBillInput::cell(int line, int column) const
{
    const QTableWidgetItem* item = strGrid->item(line - 1, column);
    return item ? item->text().trimmed() : QString();
}

// A line or column outside the grid is ignored.
void TfrmBaseBillInput::setCell(int line, int column, const QString& text)
{
    if (QTableWidgetItem* item = strGrid->item(line - 1, column))
        item->setText(text);
}

// A column without a format, or with General, is shown exactly as stored. Price, Count and Money
// columns are shown in the matching runtime mask.
QString TfrmBaseBillInput::shownCell(int line, int column) const
{
    const QString text = cell(line, column);
    QString mask;
    switch (m_formats.value(column, ColumnFormat::General)) {
    case ColumnFormat::Price:
        mask = rt().PriceSet;
        break;
    case ColumnFormat::Count:
        mask = rt().CountSet;
        break;
    case ColumnFormat::Money:
        mask = rt().MoneySet;
        break;
    default:
        return text;
    }
    // A text the books would refuse is shown as typed, so the operator sees
    // what the refusal is about.
    Money value;
    if (mask.isEmpty() || !ParseBillNumber(text, value))
        return text;
    return value.format(mask);
}

// This is 0 when no cell is current, since currentRow is then -1.
int TfrmBaseBillInput::currentLine() const
{
    return strGrid->currentRow() + 1;
}

int TfrmBaseBillInput::currentColumn() const
{
    return strGrid->currentColumn();
}

// Focus goes to the grid first, so the editor opened here gets the keyboard. An editor opens only
// on an editable column of an unlocked bill.
void TfrmBaseBillInput::gotoCell(int line, int column, bool editor)
{
    strGrid->setFocus();
    strGrid->setCurrentCell(line - 1, column);
    if (editor && !m_locked && m_editable.contains(column))
        strGrid->editItem(strGrid->item(line - 1, column));
}

// A codeColumn below 0 turns the product pick and the code lookup off. Column 0 is never made
// editable.
void TfrmBaseBillInput::setEditableColumns(const QSet<int>& editable, const QSet<int>& numeric, int codeColumn)
{
    m_editable = editable;
    m_numeric = numeric;
    m_codeColumn = codeColumn;
    for (int r = 0; r < kLines; ++r)
        for (int c = 1; c < strGrid->columnCount(); ++c) {
            QTableWidgetItem* item = strGrid->item(r, c);
            item->setFlags(
                editable.contains(c) ? item->flags() | Qt::ItemIsEditable : item->flags() & ~Qt::ItemIsEditable);
        }
}

void TfrmBaseBillInput::InitGrid()
{
    for (int line = 1; line <= kLines; ++line)
        setCell(line, 0, QString::number(line));
}

// A half-typed cell is committed before edit triggers are turned off, so its text is not lost.
// lockOwnFields locks the subclass's own header fields.
void TfrmBaseBillInput::setEntriesLocked(bool locked)
{
    m_locked = locked;
    dDate->setReadOnly(locked);
    btnSelectEmp->setEnabled(!locked);
    edtRemark->setReadOnly(locked);
    if (locked) {
        commitGridEdit();
        strGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        btnSelectSP->hide();
    } else {
        strGrid->setEditTriggers(kEditTriggers);
        placePickButton();
    }
    lockOwnFields(locked);
}

// The "..." shows only over columns 1 or 2 of an unlocked bill that is not being viewed. It sits
// one pixel inside the cell's right edge.
void TfrmBaseBillInput::placePickButton()
{
    btnSelectSP->hide();
    const int column = strGrid->currentColumn();
    if (m_locked || FOpt == otView || (column != 1 && column != 2))
        return;
    const QRect r = strGrid->visualRect(strGrid->currentIndex());
    btnSelectSP->move(r.right() - btnSelectSP->width() + 1, r.top() + 1);
    btnSelectSP->show();
    btnSelectSP->raise();
}

// This commits the open editor the same way leaving it does. For the code column that queues a
// pending code through CodeLeft, and takePendingCode(false) takes it now without walking on, so
// the caller sees the filled line.
void TfrmBaseBillInput::commitGridEdit()
{
    if (QWidget* editor = strGrid->indexWidget(strGrid->currentIndex())) {
        emit strGrid->itemDelegate()->commitData(editor);
        emit strGrid->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    takePendingCode(false);
}

void TfrmBaseBillInput::focusAfterDialog(QWidget* w)
{
    m_focusTarget.widget = w;
    m_focusTarget.line = 0;
    if (w)
        w->setFocus();
    if (!std::exchange(m_focusTarget.scheduled, true))
        QTimer::singleShot(0, this, [this] { applyFocusAfterDialog(); });
}

// The current cell moves now, without an editor. The editor opens only in applyFocusAfterDialog,
// once the dialog is gone.
void TfrmBaseBillInput::cellAfterDialog(int line, int column, bool editor)
{
    m_focusTarget.widget = nullptr;
    m_focusTarget.line = line;
    m_focusTarget.column = column;
    m_focusTarget.editor = editor;
    gotoCell(line, column, false);
    if (!std::exchange(m_focusTarget.scheduled, true))
        QTimer::singleShot(0, this, [this] { applyFocusAfterDialog(); });
}

// The flag is cleared first, so a later focusAfterDialog or cellAfterDialog schedules a new timer.
void TfrmBaseBillInput::applyFocusAfterDialog()
{
    m_focusTarget.scheduled = false;
    // Another dialog opened meanwhile is in charge of the keyboard.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this)
        return;
    if (m_focusTarget.line < 1) {
        QWidget* w = m_focusTarget.widget;
        // The operator has gone elsewhere in the meantime: leave it there.
        if (!w || focusWidget() != w)
            return;
        if (isVisible())
            activateWindow();
        w->setFocus();
        return;
    }
    const int row = m_focusTarget.line - 1;
    const int column = m_focusTarget.column;
    // A cell target applies only while that cell is still current; otherwise the operator has
    // moved on.
    if (strGrid->currentRow() != row || strGrid->currentColumn() != column)
        return;
    if (isVisible())
        activateWindow();
    // An editor the operator has already typed into keeps its text.
    if (QWidget* open = strGrid->indexWidget(strGrid->currentIndex())) {
        open->setFocus();
        return;
    }
    strGrid->setFocus();
    if (m_focusTarget.editor && !m_locked && m_editable.contains(column))
        strGrid->editItem(strGrid->currentItem());
}

// The column the walk goes to after a product fills a line. Without a walk for this window it is
// the code column.
int TfrmBaseBillInput::columnAfterPick() const
{
    const BillEnterWalk* walk = EnterWalkFor(objectName());
    return walk ? walk->afterPick : m_codeColumn;
}

// Reached from the delegate on Enter in the code editor, once the editor is closed. The comparison
// ignores case, so "ab12" typed over "AB12" counts as nothing new.
void TfrmBaseBillInput::CodeEntered(int line, const QString& text)
{
    if (m_locked || m_codeColumn < 0)
        return;
    const QString code = text.trimmed();
    strGrid->setCurrentCell(line - 1, m_codeColumn);
    if (code.isEmpty() || code.compare(cell(line, m_codeColumn), Qt::CaseInsensitive) == 0) {
        // Nothing new typed: Enter on the cell, which opens the pick. The
        // line is filled again only from a product chosen there.
        strGridEnter();
        return;
    }
    // A filled line walks on to the after-pick column with an editor open. A refused or failed
    // lookup leaves the operator on the code cell without an editor.
    if (takeTypedCode(line, code))
        cellAfterDialog(line, columnAfterPick(), true);
    else
        cellAfterDialog(line, m_codeColumn, false);
}

// Reached when the code editor closes without Enter, such as a click elsewhere or commitGridEdit.
// Only one code is pending at a time, and a newer one replaces the older.
void TfrmBaseBillInput::CodeLeft(int line, const QString& text)
{
    const QString code = text.trimmed();
    if (m_locked || m_codeColumn < 0 || code.isEmpty()
        || code.compare(cell(line, m_codeColumn), Qt::CaseInsensitive) == 0)
        return;
    // Looked up once the editor is gone: the lookup may open the pick.
    m_pendingCode = {line, code};
    // If commitGridEdit has already taken the code, m_pendingCode is empty by the time this runs,
    // and it returns at once.
    QTimer::singleShot(0, this, [this] { takePendingCode(true); });
}

void TfrmBaseBillInput::takePendingCode(bool walkOn)
{
    if (m_pendingCode.line < 1)
        return;
    // The pending code is cleared before the lookup, so a re-entry from the pick dialog finds
    // nothing to take twice.
    const PendingCode pending = std::exchange(m_pendingCode, {});
    if (m_locked)
        return;
    // Left for another field of the header: the line is filled, and the
    // focus stays where the operator put it.
    QWidget* elsewhere = focusWidget();
    if (elsewhere && (elsewhere == strGrid || strGrid->isAncestorOf(elsewhere)))
        elsewhere = nullptr;
    const bool taken = takeTypedCode(pending.line, pending.text);
    if (walkOn && elsewhere)
        focusAfterDialog(elsewhere);
    else if (walkOn && taken)
        cellAfterDialog(pending.line, columnAfterPick(), true);
    else
        cellAfterDialog(pending.line, m_codeColumn, false);
}

// A product that is found and in use goes through the stock refusal first, then fills the line. A
// product not found, or not in use, opens the pick with the typed text as its search. A lookup
// error is shown and counts as not filled.
bool TfrmBaseBillInput::takeTypedCode(int line, const QString& code)
{
    strGrid->setCurrentCell(line - 1, m_codeColumn);
    const QString pickCode = kindText(m_kind.pickCode);
    try {
        const std::optional<LineProduct> p = FindLineProduct(m_kind, code);
        if (p && p->inUse) {
            const QString refusal = Products::PickRefusal(pickCode, p->stock);
            if (!refusal.isEmpty()) {
                ShowWarning(refusal);
                return false;
            }
            FillSpToGrid(p->code, pickCode);
            return true;
        }
    } catch (const LxError& e) {
        ShowError(e.message());
        return false;
    }
    pickProduct(code);
    return true;
}

// The row is read before the dialog and set current again afterwards. FillSpToGrid then fills the
// line the pick was opened for. Cancelling the dialog leaves an empty code and returns false.
bool TfrmBaseBillInput::pickProduct(const QString& search)
{
    if (m_locked || m_codeColumn < 0)
        return false;
    if (strGrid->currentRow() < 0)
        strGrid->setCurrentCell(0, m_codeColumn);
    const int row = strGrid->currentRow();
    const QString pickCode = kindText(m_kind.pickCode);
    QString code;
    {
        // Goods bills without prices (stock-in, stock-out, stocktaking) get
        // the list without prices and without the stock refusal.
        SearchingSpPick dlg(this);
        dlg.search = search.trimmed();
        dlg.ShowSpInfo(pickCode);
        code = dlg.GetSpCode();
    }
    if (code.isEmpty())
        return false;
    strGrid->setCurrentCell(row, m_codeColumn);
    FillSpToGrid(code, pickCode);
    return true;
}

void TfrmBaseBillInput::btnSelectSPClick()
{
    if (m_locked || m_codeColumn < 0)
        return;
    if (strGrid->currentRow() < 0)
        strGrid->setCurrentCell(0, m_codeColumn);
    const int line = currentLine();
    const int column = currentColumn();
    // The "..." over a code being typed: the pick searches for it, and the
    // typed text is not looked up a second time when the editor goes.
    QString search;
    if (QWidget* open = strGrid->indexWidget(strGrid->currentIndex()); open && column == m_codeColumn) {
        if (auto* e = qobject_cast<QLineEdit*>(open);
            e && e->text().trimmed().compare(cell(line, column), Qt::CaseInsensitive) != 0)
            search = e->text();
        emit strGrid->itemDelegate()->closeEditor(open, QAbstractItemDelegate::RevertModelCache);
    }
    if (pickProduct(search))
        cellAfterDialog(line, columnAfterPick(), true);
    else
        cellAfterDialog(line, column, false);
}

// The snapshot holds the date, every line edit outside the grid as name=text, and every entry
// cell. It is joined with 0x1F, a control character that ordinary typing does not produce. Cell
// editors are left out as descendants of the grid.
QString TfrmBaseBillInput::entriesSnapshot() const
{
    QStringList parts;
    parts << dDate->date().toString(Qt::ISODate);
    for (const QLineEdit* e : findChildren<QLineEdit*>())
        if (!strGrid->isAncestorOf(e))
            parts << e->objectName() + QLatin1Char('=') + e->text();
    for (int line = 1; line <= kLines; ++line)
        for (int c = 1; c < strGrid->columnCount(); ++c)
            parts << cell(line, c);
    return parts.join(QChar(0x1F));
}

// A viewed bill never counts as changed.
bool TfrmBaseBillInput::hasUnsavedChanges() const
{
    return FOpt != otView && entriesSnapshot() != m_clean;
}

// Typed text is committed first, so it counts in the snapshot. Declining the question keeps the
// window open.
void TfrmBaseBillInput::reject()
{
    if (FOpt != otView) {
        commitGridEdit();
        if (hasUnsavedChanges() && !AskQuestion(QStringLiteral("单据尚未保存，是否放弃本次修改？")))
            return;
    }
    TfrmBaseInput::reject();
}

// The window runs modally through the current Prompt.
int TfrmBaseBillInput::ShowModal()
{
    return Prompt::current().exec(this);
}

// The warning comes first. The EAbort handlers in btnSaveClick and auditWithMessages then stop the
// save or post without a second message.
void TfrmBaseBillInput::Refuse(const QString& text)
{
    ShowWarning(text);
    Abort();
}

// The tab order runs from the header fields through the grid to the buttons. A disabled first
// field is not focused.
void TfrmBaseBillInput::showEvent(QShowEvent* event)
{
    TfrmBaseInput::showEvent(event);
    // The header fields, the grid, then the buttons.
    QList<QWidget*> order = headerTabOrder();
    order << strGrid << btnSave << btnSh << btnPrint << btnAdd << btnClose;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    if (FOpt == otView)
        btnClose->setFocus();
    else if (QWidget* w = firstFocus(); w && w->isEnabled())
        w->setFocus();
    placePickButton();
}

QList<QWidget*> TfrmBaseBillInput::headerTabOrder() const
{
    return {edtCode, dDate, edtEmp, edtRemark};
}

// This follows the focus chain for the next widget inside this window that is visible, enabled,
// takes Tab and is not a proxy. The chain wraps round, and the result is nullptr when nothing
// qualifies.
QWidget* TfrmBaseBillInput::controlAfter(QWidget* w) const
{
    for (QWidget* next = w->nextInFocusChain(); next && next != w; next = next->nextInFocusChain())
        if (isAncestorOf(next) && next->isVisibleTo(this) && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)
            && !next->focusProxy())
            return next;
    return nullptr;
}

bool TfrmBaseBillInput::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == strGrid && isEnterKey(event)) {
        strGridEnter();
        return true;
    }
    // Enter in the handler field is swallowed even when the bill is locked, so it never reaches
    // the dialog's default button.
    if (watched == edtEmp && isEnterKey(event)) {
        if (!m_locked)
            btnSelectEmpClick();
        return true;
    }
    return TfrmBaseInput::eventFilter(watched, event);
}

// Without a walk for this window, or with no current cell, Enter does nothing.
void TfrmBaseBillInput::strGridEnter()
{
    const BillEnterWalk* walk = EnterWalkFor(objectName());
    if (!walk || strGrid->currentRow() < 0)
        return;
    const int line = currentLine();
    const int column = currentColumn();
    // The cellAfterDialog here replaces the target set inside btnSelectSPClick. The walk goes on
    // to the after-pick column whether or not a product was chosen.
    if (column == 1) {
        if (!m_locked)
            btnSelectSPClick();
        cellAfterDialog(line, walk->afterPick, true);
        return;
    }
    // From the last column, Enter goes to column 1 of the next line. On the last line it saves
    // instead, when saving is allowed.
    if (column == walk->last) {
        if (line < kLines)
            gotoCell(line + 1, 1, false);
        else if (btnSave->isEnabled()) // a stored or posted bill is never saved again from here
            btnSaveClick();
        return;
    }
    // Enter on a column with no step in the walk does nothing.
    for (const auto& [from, to] : walk->next)
        if (from == column) {
            gotoCell(line, to, true);
            return;
        }
}

// The stored code is cleared, so auditStored will not post the bill saved before.
void TfrmBaseBillInput::btnAddClick()
{
    // Without a number for the next bill the window stays as it is.
    if (!NewBill())
        return;
    m_storedCode.clear();
    setEntriesLocked(false);
    btnAdd->setEnabled(false);
    btnSave->setEnabled(true);
    btnSh->setEnabled(true);
    markClean();
    if (QWidget* w = firstFocus())
        w->setFocus();
}

// The steps run in order: commit the open edit, let LinesChanged recompute, then check. An EAbort
// means the check has already told the operator.
void TfrmBaseBillInput::btnSaveClick()
{
    commitGridEdit(); // the text being typed counts
    LinesChanged();
    try {
        CheckBill();
    } catch (const EAbort&) {
        return;
    } catch (const LxError& e) {
        ShowError(e.message());
        return;
    }
    m_failure.clear();
    bool stored = false;
    // The proposed number is read before the insert, which may replace it with the next free one.
    const QString proposed = edtCode->text().trimmed();
    if (FOpt == otAdd) {
        // The store gives the bill the next free number when another counter
        // saved one under the proposed number first; the window shows it.
        stored = InsertBill();
        if (stored)
            m_storedCode = edtCode->text().trimmed();
    } else if (FOpt == otEdit) {
        stored = UpdateBill();
    }
    if (!stored) {
        // The detail the store step left in m_failure follows the general message.
        ShowError(QStringLiteral("保存失改。") + (m_failure.isEmpty() ? QString() : QLatin1Char('\n') + m_failure));
        return;
    }
    markClean();
    if (FOpt == otAdd) {
        // What is stored is what will be posted: the entries stay as stored.
        setEntriesLocked(true);
        btnAdd->setEnabled(true);
        btnSave->setEnabled(false);
        // The comparison ignores case, so a number differing only in case is not reported as
        // changed.
        if (m_storedCode.compare(proposed, Qt::CaseInsensitive) != 0)
            ShowInfo(QStringLiteral("单据编号“%1”已被其他操作员使用，本单已保存为“%2”。").arg(proposed, m_storedCode));
    }
    if (!AskQuestion(QStringLiteral("本单据尚未（审核）将保存为草稿，是否现在（审核）该单据？"))) {
        ShowInfo(QStringLiteral("单据已成功保存为草稿。"));
        return;
    }
    auditWithMessages();
}

void TfrmBaseBillInput::btnShClick()
{
    commitGridEdit(); // what is posted is what the window shows
    auditWithMessages();
}

void TfrmBaseBillInput::btnPrintClick()
{
    commitGridEdit();
    PrintBill();
}

// An EAbort has already shown its own message, so it returns silently. An LxError becomes the
// detail under the failure message.
void TfrmBaseBillInput::auditWithMessages()
{
    m_failure.clear();
    bool posted = false;
    try {
        posted = AuditBill();
    } catch (const EAbort&) {
        return;
    } catch (const LxError& e) {
        m_failure = e.message();
    }
    if (!posted) {
        ShowError(
            QStringLiteral("单据（审核）失败！") + (m_failure.isEmpty() ? QString() : QLatin1Char('\n') + m_failure));
        return;
    }
    markClean();
    // In a new window, Add opens again once the bill is posted.
    if (FOpt == otAdd)
        btnAdd->setEnabled(true);
    ShowInfo(QStringLiteral("单据（审核）成功！"));
}

void TfrmBaseBillInput::btnSelectEmpClick()
{
    QString code;
    {
        // The dialog is destroyed before the employee is loaded.
        TfrmSelectEmp dlg(this);
        dlg.Execute();
        code = dlg.GetEmpCode();
    }
    if (!code.isEmpty()) {
        try {
            // A chosen employee fills the field and moves focus on through EmpPicked. Cancelling,
            // an unknown code or an error sends focus back to the handler field.
            if (const auto e = Employees::Load(code)) {
                edtEmp->setText(e->name.trimmed());
                EmpPicked();
                return;
            }
        } catch (const LxError& e) {
            ShowError(QStringLiteral("获取经手人出错：") + e.message());
        }
    }
    focusAfterDialog(edtEmp);
}

// By default focus goes to the next control after the handler field. Subclasses can move it
// elsewhere.
void TfrmBaseBillInput::EmpPicked()
{
    focusAfterDialog(controlAfter(edtEmp));
}

// Does nothing here, so a window that does not override it never fills a line from a code.
void TfrmBaseBillInput::FillSpToGrid(const QString&, const QString&) { }

// FOpt is set before loading, because loadForWindow refuses posted bills only in edit mode and
// chooses its message by mode. Columns widen to fit the loaded values, and the window is then
// marked clean, so the loaded state does not count as a change.
void TfrmBaseBillInput::EditRecord(const QString& ABillCode)
{
    setWindowTitle(kindText(m_kind.captionEdit));
    FOpt = otEdit;
    if (!LoadRecord(ABillCode))
        return;
    fitColumnsToLines();
    markClean();
    ShowModal();
}

// Everything is locked and disabled before loading, so the loaded bill can only be looked at.
void TfrmBaseBillInput::ViewRecord(const QString& ABillCode)
{
    setWindowTitle(kindText(m_kind.captionView));
    FOpt = otView;
    setEntriesLocked(true);
    for (QWidget* w : std::initializer_list<QWidget*>{btnAdd, btnSave, btnSh, btnSelectEmp, strGrid})
        w->setEnabled(false);
    btnSelectSP->setEnabled(false);
    btnSelectSP->hide();
    if (!LoadRecord(ABillCode))
        return;
    fitColumnsToLines();
    markClean();
    btnClose->setFocus();
    ShowModal();
}

// Only the kind is filled here. A window that stores bills overrides this, usually through
// billFromGrid.
Bill TfrmBaseBillInput::shownBill() const
{
    Bill b;
    b.kind = m_kind.type;
    return b;
}

Bill TfrmBaseBillInput::billFromGrid(const LineColumns& c) const
{
    Bill b;
    b.kind = m_kind.type;
    b.header.code = edtCode->text().trimmed();
    b.header.date = dDate->date();
    b.header.man = edtEmp->text().trimmed();
    const auto at = [this](int line, int column) { return column < 0 ? QString() : cell(line, column); };
    for (int line = 1; line <= kLines; ++line) {
        if (at(line, c.item).isEmpty())
            continue;
        BillLine l;
        l.sh = line;
        l.item = at(line, c.item);
        l.itemName = at(line, c.itemName);
        l.model = at(line, c.model);
        l.unit = at(line, c.unit);
        l.billType = at(line, c.billType);
        l.quantity = at(line, c.quantity);
        l.price = at(line, c.price);
        l.amount = at(line, c.amount);
        l.note = at(line, c.note);
        b.lines << l;
    }
    return b;
}

// Lines outside 1..kLines are dropped. With the grid's signals blocked, the filling does not call
// LinesChanged, and the remark is not set here.
void TfrmBaseBillInput::showBill(const Bill& bill, const LineColumns& c)
{
    dDate->setDate(bill.header.date);
    edtCode->setText(bill.header.code);
    edtEmp->setText(bill.header.man);
    clearLines();
    const QSignalBlocker quiet(strGrid);
    const auto put = [this](int line, int column, const QString& text) {
        if (column >= 0)
            setCell(line, column, text);
    };
    for (const BillLine& l : bill.lines) {
        if (l.sh < 1 || l.sh > kLines)
            continue;
        put(l.sh, c.item, l.item);
        put(l.sh, c.itemName, l.itemName);
        put(l.sh, c.model, l.model);
        put(l.sh, c.unit, l.unit);
        put(l.sh, c.billType, l.billType);
        put(l.sh, c.quantity, l.quantity);
        put(l.sh, c.price, l.price);
        put(l.sh, c.amount, l.amount);
        put(l.sh, c.note, l.note);
    }
}

// step is the store function to run. A code it returns replaces the shown one, as when another
// counter took the proposed number, and billStored carries the final code.
bool TfrmBaseBillInput::storeShown(BillResult (*step)(const BooksContext&, const Bill&))
{
    const Bill bill = shownBill();
    const BillResult r = step(BooksContext::current(), bill);
    if (!r.ok()) {
        setFailure(r.message);
        return false;
    }
    if (!r.code.isEmpty())
        edtCode->setText(r.code);
    emit billStored(edtCode->text().trimmed());
    return true;
}

// The second argument tells the check whether the bill is new. A refused handler or unit opens its
// pick, and a refused code gets focus.
void TfrmBaseBillInput::checkShown()
{
    const std::optional<BillCheck> failed = ::CheckBill(shownBill(), FOpt == otAdd);
    if (!failed)
        return;
    ShowWarning(failed->message);
    switch (failed->field) {
    case BillField::Code:
        edtCode->setFocus();
        break;
    case BillField::Man:
        btnSelectEmpClick();
        break;
    case BillField::Unit:
        UnitPickRequested();
        break;
    default:
        break;
    }
    Abort();
}

bool TfrmBaseBillInput::auditStored(const QString& storeFailedText)
{
    const QString code = edtCode->text().trimmed();
    // A new window posts only the bill it stored itself: a stored bill of
    // the same number (typed twice, or saved by another counter that was
    // offered the same number) is not what the window shows.
    if (FOpt == otAdd && (m_storedCode.isEmpty() || code != m_storedCode)) {
        ShowWarning(kindText(m_kind.texts.notSaved));
        return false;
    }
    // In edit mode CheckBill may abort here, and that ends the post before anything is stored.
    if (FOpt == otEdit) {
        // The changes on screen are stored first, checked as a save checks them.
        CheckBill();
        if (!UpdateBill()) {
            ShowError(storeFailedText + QLatin1Char('\n') + storeFailure());
            // The detail has already been shown, so it is cleared and the later failure message
            // does not repeat it.
            setFailure({});
            return false;
        }
    }
    const BillResult r = post(BooksContext::current(), m_kind.type, code);
    switch (r.status) {
    // A posted bill can no longer be saved or posted from this window, and its entries stay
    // locked.
    case BillResult::Ok:
        btnSh->setEnabled(false);
        btnSave->setEnabled(false);
        setEntriesLocked(true);
        return true;
    case BillResult::Busy:
        ShowWarning(kBusyEntryText);
        return false;
    case BillResult::Refused:
        ShowWarning(r.message);
        return false;
    case BillResult::Failed:
        // The kind's text and the detail are shown here. The message is kept for the failure
        // message in auditWithMessages.
        if (m_kind.texts.entryPostFailed)
            ShowError(kindText(m_kind.texts.entryPostFailed) + r.detail);
        setFailure(r.message);
        return false;
    }
    return false;
}

void TfrmBaseBillInput::printStored()
{
    const QString code = edtCode->text().trimmed();
    try {
        // Only a bill already in the kind's table, found by BillCode, can be printed; the window's
        // unsaved entries are not.
        if (code.isEmpty() || !dm()->HaveValue(QString::fromLatin1(m_kind.table), QStringLiteral("BillCode"), code)) {
            ShowWarning(QStringLiteral("不能执行打印，系统找不到该单据，请保存本单据再执行打印。"));
            return;
        }
    } catch (const LxError& e) {
        ShowError(QStringLiteral("打印出错,读取系统表失败，错误信息：") + e.message());
        return;
    }
    TfrmReport report(this);
    report.ShowReport(m_kind.type, code);
}

void TfrmBaseBillInput::addNew()
{
    setWindowTitle(kindText(m_kind.captionNew));
    FOpt = otAdd;
    // When no number can be had, the window is not shown.
    if (!NewBill())
        return;
    markClean();
    ShowModal();
}

// Entry columns are emptied with signals blocked, and InitGrid then writes the line numbers into
// column 0.
void TfrmBaseBillInput::clearLines()
{
    const QSignalBlocker quiet(strGrid);
    for (int line = 1; line <= kLines; ++line)
        for (int c = 1; c < strGrid->columnCount(); ++c)
            setCell(line, c, QString());
    InitGrid();
}

bool TfrmBaseBillInput::resetForNewBill()
{
    QString code;
    try {
        // A generator error leaves the number, date and lines as they were and returns false.
        code = dm()->GetBillCode(QString::fromLatin1(m_kind.table), QStringLiteral("BillCode"),
                       QString::fromLatin1(m_kind.prefix))
                   .trimmed();
    } catch (const LxError& e) {
        // The generator's own words say why (the day's numbers used up, a
        // number of another shape in the way).
        ShowError(QStringLiteral("新建单据失败。原因：生成单据出错。") + QLatin1Char('\n') + e.message());
        return false;
    }
    edtCode->setText(code);
    dDate->setDate(QDate::currentDate());
    clearLines();
    strGrid->setCurrentCell(0, 1);
    return true;
}

// Returns nullopt, after a message, on a load error, on a missing bill, or on a posted bill opened
// for editing.
std::optional<Bill> TfrmBaseBillInput::loadForWindow(const QString& ABillCode)
{
    std::optional<Bill> bill;
    try {
        bill = LoadBill(m_kind.type, ABillCode);
    } catch (const LxError& e) {
        ShowError(e.message());
        return std::nullopt;
    }
    if (!bill) {
        ShowWarning(kindText(FOpt == otEdit ? m_kind.texts.noRowEdit : m_kind.texts.noRowOpen));
        return std::nullopt;
    }
    if (FOpt == otEdit && bill->header.posted) {
        ShowWarning(kindText(m_kind.texts.editPosted));
        return std::nullopt;
    }
    return bill;
}

// A column without a given width gets 80. These widths are also the floor for fitColumnsToLines,
// and numberColumns are right-aligned and drawn through shownCell in their format.
void TfrmBaseBillInput::layOutGrid(const QList<int>& widths, const QMap<int, ColumnFormat>& numberColumns)
{
    strGrid->setHorizontalHeaderLabels(GridTitles(kind()));
    m_laidOutWidths.clear();
    for (int c = 0; c < strGrid->columnCount(); ++c) {
        m_laidOutWidths << widths.value(c, 80);
        strGrid->setColumnWidth(c, m_laidOutWidths.last());
    }
    sizeGridToColumns();
    strGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_formats = numberColumns;
    for (int r = 0; r < kLines; ++r)
        for (int c : numberColumns.keys())
            strGrid->item(r, c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// The grid is sized exactly to its columns and kLines rows, so no scroll bar is needed. Columns of
// 40, 80 and 80 with a one-pixel frame give 202 pixels.
void TfrmBaseBillInput::sizeGridToColumns()
{
    int width = 2 * strGrid->frameWidth();
    for (int c = 0; c < strGrid->columnCount(); ++c)
        width += strGrid->columnWidth(c);
    strGrid->setFixedSize(width,
        strGrid->horizontalHeader()->sizeHint().height() + kLines * strGrid->verticalHeader()->defaultSectionSize()
            + 2 * strGrid->frameWidth());
}

// Each entry column is widened to fit its widest shown text but never narrowed below its laid-out
// width.
void TfrmBaseBillInput::fitColumnsToLines()
{
    const QFontMetrics fm = strGrid->fontMetrics();
    for (int c = 1; c < strGrid->columnCount(); ++c) {
        int units = 0;
        for (int line = 1; line <= kLines; ++line)
            units = qMax(units, TextWidthUnits(shownCell(line, c)));
        strGrid->setColumnWidth(c, qMax(m_laidOutWidths.value(c, 80), FittedColumnWidth(fm, units)));
    }
    sizeGridToColumns();
}

// The default check validates shownBill through the shared bill check.
void TfrmBaseBillInput::CheckBill()
{
    checkShown();
}

// A new bill is inserted; the store may give it another number.
bool TfrmBaseBillInput::InsertBill()
{
    return storeShown(&::InsertBill);
}

// An edited bill replaces its stored draft.
bool TfrmBaseBillInput::UpdateBill()
{
    return storeShown(&::ReplaceDraft);
}

// Posting uses the kind's store-failure text for the save that edit mode does first.
bool TfrmBaseBillInput::AuditBill()
{
    return auditStored(m_auditStoreFailed);
}

void TfrmBaseBillInput::PrintBill()
{
    printStored();
}

void TfrmBaseBillInput::AddRecord()
{
    addNew();
}
