/*
 * Implements the list window shared by every bill kind. The constructor builds the grid columns,
 * column sums and base query from the kind's catalogue entry, then runs the first search. Each row
 * action first checks for a current row and, where it matters, the posted flag held in the hidden
 * IsSH column. Add, edit and view go through openEntry, which runs an entry window from
 * MakeEntryWindow and then reloads the list. Posting and un-posting call the core and then reread
 * in place, while deleting calls DeleteDraft and reloads; the outcome is reported according to its
 * BillResult status.
 */
#include "BillListWindows.h"

#include "MoneyBillWindows.h"
#include "TradeBillWindows.h"
#include "WarehouseBillWindows.h"

#include "bills/BillStore.h"
#include "bills/Posting.h"
#include "common/LxDataSet.h"
#include "common/LxError.h"
#include "common/TextWidth.h"
#include "common/Prompt.h"
#include "reports/TfrmReport.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QTableView>

namespace {

// Catalogue texts are UTF-8 C strings; this turns them into QString for widgets and queries.
QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// Success and "busy" are information, a refusal by the books a warning,
// a database failure an error.
void tell(const BillResult& r)
{
    // Busy shows the core's own message here, whereas DelRecord replaces it with kBusyListText.
    switch (r.status) {
    case BillResult::Ok:
    case BillResult::Busy:
        ShowInfo(r.message);
        break;
    case BillResult::Refused:
        ShowWarning(r.message);
        break;
    case BillResult::Failed:
        ShowError(r.message);
        break;
    }
}

// Shown by EditRecord and ViewRecord only when the kind's catalogue entry asks for a warning on an
// empty code; otherwise an empty code is ignored silently.
const QString kCodeEmpty = QStringLiteral("单据编号不能为空。");

} // namespace

// m_kind is a reference to the catalogue entry returned by BillKindOf, so every later lookup reads
// that entry directly.
TfrmBillList::TfrmBillList(BillKindId kind, QWidget* parent) : TfrmBaseDataLeftManager(parent), m_kind(BillKindOf(kind))
{
    // cols holds the list-window part of the entry: the window name, column titles and the flags
    // that choose column and search order.
    const BillListWindow& cols = m_kind.list;
    setObjectName(u(cols.window));
    setWindowTitle(u(m_kind.listCaption));
    setModuleKey(u(m_kind.moduleKey));
    // The key field BillCode is what Reload and Reopen use to put the cursor back on a bill after
    // the query is read again.
    setBaseSql(BillListSelect(m_kind));
    setKeyField(QStringLiteral("BillCode"));

    DBGrid->addColumn(QStringLiteral("BillCode"), QStringLiteral("单据编号"));
    DBGrid->addColumn(QStringLiteral("dDate"), QStringLiteral("业务日期"), ColumnFormat::Date);
    DBGrid->addColumn(u(m_kind.manColumn), QStringLiteral("经手人"));
    // Trade kinds show the unit, the order number and both money columns. The unit's address,
    // phone and contact are loaded but kept hidden.
    if (m_kind.isTrade()) {
        DBGrid->addColumn(QStringLiteral("UnitCode"), u(cols.unitTitle));
        DBGrid->addColumn(QStringLiteral("TheUnit"), QStringLiteral("往来单位名称"));
        for (const char* hidden : {"UnitAddr", "UnitPhone", "UnitMan"})
            DBGrid->addHiddenColumn(u(hidden));
        DBGrid->addColumn(QStringLiteral("DBillCode"), u(cols.orderTitle));
        DBGrid->addColumn(QStringLiteral("BillMoney"), QStringLiteral("单据金额"), ColumnFormat::Money);
        DBGrid->addColumn(QStringLiteral("GetedMoney"), u(cols.settledTitle), ColumnFormat::Money);
        DBGrid->addHiddenColumn(QStringLiteral("NotGetMoney"));
        DBGrid->addColumn(u(m_kind.noteColumn), u(cols.noteTitle));
        // overBeforeState only moves the hidden IsOver column before or after SHState. The two
        // tests are opposites, so IsOver is added exactly once.
        if (cols.overBeforeState)
            DBGrid->addHiddenColumn(QStringLiteral("IsOver"));
        DBGrid->addColumn(QStringLiteral("SHState"), QStringLiteral("审核状态"));
        if (!cols.overBeforeState)
            DBGrid->addHiddenColumn(QStringLiteral("IsOver"));
        // Both money columns are summed in every trade list.
        setBillSums(QStringLiteral("单据金额,") + u(cols.settledTitle));
    } else if (m_kind.isSettlement()) {
        // Settlement kinds sum only their total column, titled with settledTitle.
        DBGrid->addColumn(QStringLiteral("UnitCode"), u(cols.unitTitle));
        DBGrid->addColumn(QStringLiteral("TheUnit"), QStringLiteral("往来单位名称"));
        DBGrid->addColumn(u(m_kind.noteColumn), u(cols.noteTitle));
        DBGrid->addColumn(u(m_kind.totalColumn), u(cols.settledTitle), ColumnFormat::Money);
        DBGrid->addColumn(QStringLiteral("SHState"), QStringLiteral("审核状态"));
        setBillSums(u(cols.settledTitle));
    } else if (m_kind.shape == LineShape::Fee) {
        DBGrid->addColumn(QStringLiteral("BillMoney"), QStringLiteral("单据金额"), ColumnFormat::Money);
        DBGrid->addColumn(u(m_kind.noteColumn), u(cols.noteTitle));
        DBGrid->addColumn(u(m_kind.remarkColumn), QStringLiteral("备注"));
        DBGrid->addColumn(QStringLiteral("SHState"), QStringLiteral("审核状态"));
        setBillSums(QStringLiteral("单据金额"));
    } else {
        DBGrid->addColumn(u(m_kind.noteColumn), u(cols.noteTitle));
        DBGrid->addColumn(u(m_kind.remarkColumn), QStringLiteral("备注"));
        DBGrid->addColumn(QStringLiteral("SHState"), QStringLiteral("审核状态"));
    }
    // IsSH is added for every kind because rowPosted reads it; with a column missing, every row
    // would look like a draft.
    DBGrid->addHiddenColumn(QStringLiteral("IsSH"));
    DBGrid->addHiddenColumn(QStringLiteral("IsPrint"));
    DBGrid->addColumn(QStringLiteral("OperMan"), QStringLiteral("操作员"));
    DBGrid->addColumn(QStringLiteral("InputDate"), u(cols.inputDateTitle), ColumnFormat::DateTime);
    DBGrid->addColumn(QStringLiteral("LastDate"), QStringLiteral("最后修改时间"), ColumnFormat::DateTime);

    // The list opens on the current month's bills of every state.
    Search();
}

void TfrmBillList::FormShow()
{
    // The check runs before the base FormShow applies a saved layout. fitColumns runs only when no
    // layout file was found, so a user's saved widths are never overridden.
    const bool firstOpen = !QFileInfo::exists(GridLayoutFile(objectName()));
    TfrmBaseDataLeftManager::FormShow();
    if (firstOpen)
        fitColumns();
}

void TfrmBillList::fitColumns()
{
    // Columns fitted to this month's rows are widened to what the columns
    // hold (a bill number, a date, a time stamp), so that an empty month
    // shows them as wide as a full one.
    static const QList<QPair<const char*, int>> widths = {{"BillCode", 17}, {"dDate", 11}, {"UnitCode", 10},
        {"TheUnit", 16}, {"DBillCode", 10}, {"BillMoney", 10}, {"GetedMoney", 10}, {"InputDate", 19}, {"LastDate", 19}};
    LxDataSet* ds = DBGrid->dataSet();
    QHeaderView* h = DBGrid->view()->horizontalHeader();
    // Each visible column gets the larger of its title width and a floor from the table, plus one
    // unit. For example, BillCode titled at 8 units is widened to pixelsForUnits(18). A column
    // already wider is never narrowed.
    for (int c : DBGrid->visibleColumns()) {
        int units = TextWidthUnits(DBGrid->columnTitle(c));
        for (const auto& [field, w] : widths)
            if (ds->fieldName(c).compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
                units = qMax(units, w);
        // The kind's note column, whatever its field name, gets at least 20 units.
        if (ds->fieldName(c).compare(u(m_kind.noteColumn), Qt::CaseInsensitive) == 0)
            units = qMax(units, 20);
        h->resizeSection(c, qMax(h->sectionSize(c), DBGrid->pixelsForUnits(units + 1)));
    }
}

// The bill code and handler are searchable for every kind. Settlement kinds add the unit name and
// then the code.
void TfrmBillList::FillComboBoxField()
{
    addSearchField(QStringLiteral("单据编号"), QStringLiteral("BillCode"));
    addSearchField(QStringLiteral("经手人"), u(m_kind.manColumn));
    if (m_kind.isSettlement()) {
        addSearchField(QStringLiteral("往来单位名称"), QStringLiteral("TheUnit"));
        addSearchField(QStringLiteral("往来单位简码"), QStringLiteral("UnitCode"));
    }
    // Kinds that are neither trade nor settlement stop here, with only the two fields above.
    if (!m_kind.isTrade())
        return;
    // Trade kinds add the unit code and name in the order the catalogue flag gives, then the order
    // number.
    if (m_kind.list.unitCodeSearchFirst) {
        addSearchField(QStringLiteral("往来单位简码"), QStringLiteral("UnitCode"));
        addSearchField(QStringLiteral("往来单位名称"), QStringLiteral("TheUnit"));
    } else {
        addSearchField(QStringLiteral("往来单位名称"), QStringLiteral("TheUnit"));
        addSearchField(QStringLiteral("往来单位简码"), QStringLiteral("UnitCode"));
    }
    addSearchField(QStringLiteral("订单号"), QStringLiteral("DBillCode"));
}

std::unique_ptr<TfrmBaseBillInput> TfrmBillList::MakeEntryWindow(BillKindId kind, QWidget* parent)
{
    // Both an unknown kind and an unmatched line shape throw LxError; openEntry catches it and
    // shows the text after its own prefix.
    const BillKind* k = FindBillKind(kind);
    if (!k)
        throw LxError(QStringLiteral("没有这种单据的录入窗口。"));
    switch (k->shape) {
    case LineShape::Trade:
        return std::make_unique<TfrmTradeBillInput>(kind, parent);
    case LineShape::Warehouse:
        return std::make_unique<TfrmWarehouseBillInput>(kind, parent);
    case LineShape::Fee:
        return std::make_unique<TfrmFeeBillInput>(kind, parent);
    case LineShape::Settlement:
        return std::make_unique<TfrmSettlementBillInput>(kind, parent);
    }
    throw LxError(QStringLiteral("没有这种单据的录入窗口。"));
}

bool TfrmBillList::haveRow(const char* text, bool warn)
{
    // A row counts only when the data set has rows and the grid has a current row.
    if (!DBGrid->dataSet()->IsEmpty() && DBGrid->currentRow() >= 0)
        return true;
    if (warn)
        ShowWarning(u(text));
    else
        ShowInfo(u(text));
    return false;
}

bool TfrmBillList::rowPosted() const
{
    // A null IsSH reads as 0 through QVariant::toInt, so such a row is treated as a draft.
    return DBGrid->value(QStringLiteral("IsSH")).toInt() != 0;
}

void TfrmBillList::openEntry(TOpType mode, const QString& code)
{
    // shown starts as the code passed in, so that even a window that failed to open leaves the
    // cursor where it was.
    QString shown = code;
    QStringList stored; // every bill the window stored, in order
    try {
        std::unique_ptr<TfrmBaseBillInput> w = MakeEntryWindow(m_kind.type, this);
        // The connection ends when w is destroyed at the end of the try block, while stored lives
        // until the end of this method.
        connect(w.get(), &TfrmBaseBillInput::billStored, this, [&stored](const QString& saved) {
            // A bill stored again is moved to the end, matched case-insensitively, so each code
            // appears once in the order of its last save. Saves of A, B and then a give [B, a].
            stored.removeIf([&](const QString& c) { return c.compare(saved, Qt::CaseInsensitive) == 0; });
            stored << saved;
        });
        if (mode == otAdd)
            w->AddRecord();
        else if (mode == otEdit)
            w->EditRecord(code);
        else
            w->ViewRecord(code);
        // Once the entry call returns, the code shown in the window becomes the reload target; for
        // a new bill this is its assigned code.
        shown = w->edtCode->text().trimmed();
    } catch (const EAbort&) {
    } catch (const LxError& e) {
        ShowError(QStringLiteral("打开窗体失败。") + e.message());
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("打开窗体失败。") + QString::fromUtf8(e.what()));
    }
    // The window may have stored or posted the bill. A stored bill stays in
    // view even when the period or filter shown leaves it out.
    if (stored.isEmpty())
        Reload(shown);
    else
        ShowSavedRecords(stored);
}

void TfrmBillList::reread()
{
    // The cursor stays on the bill, wherever the sort order now puts it (or
    // on its place when the state filter now leaves it out), so that the
    // next Ctrl+S never acts on another bill; no wait panel for a read this
    // short.
    if (!DBGrid->Reopen(keyField())) {
        ShowError(DBGrid->dataSet()->lastErrorText());
        return;
    }
    if (!billSums().isEmpty())
        DBGridEhSum(DBGrid, billSums());
}

void TfrmBillList::AddRecord()
{
    openEntry(otAdd, {});
}

void TfrmBillList::EditRecord()
{
    if (!haveRow(m_kind.texts.noRowEdit, true))
        return;
    if (rowPosted()) {
        ShowWarning(u(m_kind.texts.editPosted));
        return;
    }
    // The bill code is read only after the posted check, so a posted bill is refused before its
    // code is looked at.
    const QString code = CurrentText(QStringLiteral("BillCode"));
    if (code.isEmpty()) {
        if (m_kind.list.emptyCodeEdit)
            ShowWarning(kCodeEmpty);
        return;
    }
    openEntry(otEdit, code);
}

void TfrmBillList::ViewRecord()
{
    if (!haveRow(m_kind.texts.noRowOpen, true))
        return;
    const QString code = CurrentText(QStringLiteral("BillCode"));
    if (code.isEmpty()) {
        if (m_kind.list.emptyCodeView)
            ShowWarning(kCodeEmpty);
        return;
    }
    openEntry(otView, code);
}

void TfrmBillList::DelRecord()
{
    if (!haveRow(m_kind.texts.noRowOpen, true))
        return;
    if (rowPosted()) {
        ShowWarning(u(m_kind.texts.deletePosted));
        return;
    }
    // Nothing is deleted unless the user confirms the kind's question.
    if (!AskQuestion(u(m_kind.texts.deleteQuestion)))
        return;
    // The code is taken from the current row before Reload moves the cursor.
    const BillResult r = DeleteDraft(BooksContext::current(), m_kind.type, CurrentText(QStringLiteral("BillCode")));
    Reload(QString(), false); // committed or not, show what is stored
    switch (r.status) {
    case BillResult::Ok:
        ShowInfo(r.message);
        break;
    case BillResult::Busy:
        ShowInfo(kBusyListText);
        break;
    case BillResult::Refused:
        ShowWarning(r.message);
        break;
    case BillResult::Failed:
        // The core's detail is preferred over its message when both are present, after the kind's
        // own failure text.
        ShowError(u(m_kind.texts.deleteFailed) + (r.detail.isEmpty() ? r.message : r.detail));
        break;
    }
}

void TfrmBillList::PrintRecord()
{
    // Unlike the other actions, printing always warns with a fixed text when there is no row.
    if (DBGrid->dataSet()->IsEmpty() || DBGrid->currentRow() < 0) {
        ShowWarning(QStringLiteral("没有数据可打印。"));
        return;
    }
    const QString code = CurrentText(QStringLiteral("BillCode"));
    // A row without a code is skipped silently.
    if (code.isEmpty())
        return;
    TfrmReport report(this);
    report.ShowReport(m_kind.type, code);
}

void TfrmBillList::ConfirRecord()
{
    // Settlement kinds show the missing-row text as a warning, all others as information.
    if (!haveRow(m_kind.texts.noRowPost, m_kind.isSettlement()))
        return;
    if (rowPosted()) {
        ShowWarning(u(m_kind.texts.alreadyPosted));
        return;
    }
    const QString code = CurrentText(QStringLiteral("BillCode"));
    const BillResult r = post(BooksContext::current(), m_kind.type, code);
    // reread comes before tell, so the list already shows the stored state when the message
    // appears.
    reread();
    tell(r);
}

void TfrmBillList::CancelRecord()
{
    if (!haveRow(m_kind.texts.noRowUnpost, m_kind.isSettlement()))
        return;
    if (!rowPosted()) {
        ShowWarning(u(m_kind.texts.alreadyDraft));
        return;
    }
    const QString code = CurrentText(QStringLiteral("BillCode"));
    // Warehouse bills can be un-posted at any time; a trade bill only while
    // no collection or payment line names it (the core asks again inside
    // its transaction).
    if (m_kind.isTrade()) {
        // namedBy checks whether any bill of the kinds in settledBy names this code. It is only a
        // check made ahead of the core; the core checks again inside its transaction.
        if (namedBy(m_kind.settledBy, code)) {
            ShowWarning(u(m_kind.texts.unpostSettled));
            return;
        }
    }
    const BillResult r = unpost(BooksContext::current(), m_kind.type, code);
    reread();
    tell(r);
}
