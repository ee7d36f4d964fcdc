/*
 * Builds the bill report windows on the query pane of TfrmBaseQueryLeftManager: each constructor
 * lays out the grid's columns and the pane's filters, RefreshRecord reads the filters into a query
 * and hands it to RunReport, ViewRecord opens the current row's bill through viewBill, and
 * PrintRecord prints the dates' period through a report template. TfrmBillDetailReport takes its
 * names, titles, filters and messages from the kind's catalogue entry (its detail or its count
 * report), TfrmStatement from the money kind's statement fields, and TfrmInOutDetail from the
 * stock movement fields. An LxError while building or running a query ends in a message box
 * followed by the error text.
 */
#include "QueryReportWindows.h"

#include "bills/BillListWindows.h"
#include "bills/TfrmBaseBillInput.h"
#include "common/LxError.h"
#include "common/Prompt.h"
#include "reports/ReportJobs.h"
#include "reports/ReportQueries.h"

#include <QDateEdit>
#include <QToolButton>

namespace {

// Catalogue strings are UTF-8 C strings; every window text taken from the catalogue passes through
// here.
QString text(const char* s)
{
    return QString::fromUtf8(s);
}

// Maps a detail field's report format to the grid's column format; any format without its own case
// shows as General.
ColumnFormat formatOf(const QString& field)
{
    switch (BillDetailFormat(field)) {
    case ReportFormat::Money:
        return ColumnFormat::Money;
    case ReportFormat::Price:
        return ColumnFormat::Price;
    case ReportFormat::Count:
        return ColumnFormat::Count;
    default:
        return ColumnFormat::General;
    }
}

// An LxError gives its own message; any other exception gives its what() text read as UTF-8.
QString errorText(const std::exception& e)
{
    if (const auto* lx = dynamic_cast<const LxError*>(&e))
        return lx->message();
    return QString::fromUtf8(e.what());
}

// Shows a stored bill in its entry window, read only.
void viewBill(BillKindId kind, const QString& code, QWidget* parent)
{
    // An EAbort from making the window or opening the bill ends quietly with no message; any other
    // std::exception shows 打开窗体失败 followed by its text.
    try {
        std::unique_ptr<TfrmBaseBillInput> w = TfrmBillList::MakeEntryWindow(kind, parent);
        w->ViewRecord(code);
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("打开窗体失败。") + errorText(e));
    }
}

} // namespace

// Two passes, so every detail report comes before every count report, each in BillKinds order; a
// money kind with both reports appears twice, once with billByBill false and once true.
QList<DetailMember> DetailMembers()
{
    QList<DetailMember> out;
    for (const BillKind& k : BillKinds())
        if (k.detail.window)
            out << DetailMember{&k, false, &k.detail};
    for (const BillKind& k : BillKinds())
        if (k.count.window)
            out << DetailMember{&k, true, &k.count};
    return out;
}

// m_report is read from m_kind in this initialiser list, so m_kind must stay declared before
// m_report in the class.
TfrmBillDetailReport::TfrmBillDetailReport(BillKindId kind, bool billByBill, QWidget* parent)
    : TfrmBaseQueryLeftManager(parent), m_kind(BillKindOf(kind)), m_billByBill(billByBill),
      m_report(billByBill ? m_kind.count : m_kind.detail)
{
    // A kind without the chosen report has no window name; the constructor throws rather than
    // build a window with nothing to show.
    if (!m_report.window)
        throw LxError(QStringLiteral("no such report of ") + QLatin1String(m_kind.table));
    setObjectName(QLatin1String(m_report.window));
    setWindowTitle(text(m_report.caption));

    const QStringList fields = billByBill ? MoneyBillCountFields(kind) : BillDetailFields(kind);
    // Titles are paired with fields by position and the shorter list wins: five fields with four
    // titles give four columns.
    const QStringList titles = text(m_report.titles).split(QLatin1Char(','));
    for (int i = 0; i < titles.size() && i < fields.size(); ++i)
        DBGrid->addColumn(fields[i], titles[i], formatOf(fields[i]));

    // Only kinds with a trading unit get the unit filter; manFirst then decides whether it comes
    // before or after the operator filter in the pane.
    auto addUnit = [&] {
        if (m_kind.hasUnit())
            addUnitFilter();
    };
    if (m_report.manFirst) {
        addManFilter();
        addUnit();
    } else {
        addUnit();
        addManFilter();
    }
    // Goods kinds get the three product filters, code, name and spec, in that order.
    if (m_kind.isGoods()) {
        addProductFilter(
            FilterRole::SpCode, QStringLiteral("btnSpCode"), QStringLiteral("商品编码"), QStringLiteral("cbbSpCode"));
        addProductFilter(
            FilterRole::SpName, QStringLiteral("btnSpName"), QStringLiteral("商品名称"), QStringLiteral("cbbSpName"));
        addProductFilter(
            FilterRole::SpKg, QStringLiteral("btnSpKg"), QStringLiteral("商品规格"), QStringLiteral("cbbkg"));
    }
    if (m_kind.shape == LineShape::Fee)
        addFeeFilter();
    if (m_report.stateFilter)
        addStateGroup();
}

void TfrmBillDetailReport::RefreshRecord()
{
    const ReportFilter f = readFilter();
    QString error;
    bool ok = false;
    try {
        // The count report queries one row per money bill, the detail report one row per bill
        // line.
        const ReportQuery q = m_billByBill ? MoneyBillCountQuery(m_kind.type, f) : BillDetailQuery(m_kind.type, f);
        ok = RunReport(q, {text(m_report.sums), false}, &error);
    } catch (const LxError& e) {
        error = e.message();
    }
    // On failure the message is the catalogue's failed text followed by the error; failedIsWarning
    // picks a warning box over an error box.
    if (ok)
        return;
    const QString message = text(m_report.failed) + error;
    if (m_report.failedIsWarning)
        ShowWarning(message);
    else
        ShowError(message);
}

void TfrmBillDetailReport::ViewRecord()
{
    // No current row (-1) is treated like a blank bill code, and the code is trimmed, so both end
    // in the noRow warning.
    const QString code
        = DBGrid->currentRow() < 0 ? QString() : DBGrid->value(QStringLiteral("BillCode")).toString().trimmed();
    if (code.isEmpty()) {
        ShowWarning(text(m_report.noRow));
        return;
    }
    viewBill(m_kind.type, code, this);
}

void TfrmBillDetailReport::PrintRecord()
{
    // Prints the catalogue's print kind, with the period of the two date edits as its text.
    PrintReportKind(m_report.print, PeriodText(dDate1->date(), dDate2->date()));
}

// ---------------------------------------------------------------------------

TfrmStatement::TfrmStatement(BillKindId moneyKind, QWidget* parent)
    : TfrmBaseQueryLeftManager(parent), m_money(BillKindOf(moneyKind)), m_receivable(moneyKind == btSXSK)
{
    // Only btSXSK makes a receivable statement; every other money kind gets the payable names and
    // texts.
    setObjectName(m_receivable ? QStringLiteral("frmYsGetCount") : QStringLiteral("frmYfPayCount"));
    setWindowTitle(m_receivable ? QStringLiteral("应收往来账款对账单") : QStringLiteral("应付往来账款对账单"));
    const QStringList fields = StatementFields(moneyKind);
    for (int i = 0; i < fields.size(); ++i)
        DBGrid->addColumn(fields[i], fields[i], i >= 7 && i <= 9 ? ColumnFormat::Money : ColumnFormat::General);
    // Both are chosen from their pickers only.
    addUnitFilter(false);
    addManFilter(false);
}

void TfrmStatement::RefreshRecord()
{
    const QStringList fields = StatementFields(m_money.type);
    QString error;
    bool ok = false;
    try {
        // fields.mid(7, 3) takes fields 7, 8 and 9; with fewer than ten fields it takes only those
        // present.
        ok = RunReport(
            StatementQuery(m_money.type, readFilter()), {fields.mid(7, 3).join(QLatin1Char(',')), true}, &error);
    } catch (const LxError& e) {
        error = e.message();
    }
    if (!ok)
        ShowError((m_receivable ? QStringLiteral("统计应收账款对账单时发生错误：")
                                : QStringLiteral("统计应付账款对账单时发生错误："))
            + error);
}

void TfrmStatement::ViewRecord()
{
    // Statement rows carry the bill code in the 单据编号 column, not BillCode as the detail reports
    // do.
    const QString code
        = DBGrid->currentRow() < 0 ? QString() : DBGrid->value(QStringLiteral("单据编号")).toString().trimmed();
    if (code.isEmpty()) {
        ShowWarning(
            m_receivable ? QStringLiteral("当前没有往来账款对账单。") : QStringLiteral("当前没有往来账款单据要统计。"));
        return;
    }
    // The statement lists the trade kinds the money kind settles.
    const BillKind* k = BillKindByCode(code);
    // A code whose kind is not found, or whose kind this money kind does not settle, opens nothing
    // and shows no message.
    if (k && SettledKinds(m_money).contains(k))
        viewBill(k->type, code, this);
}

void TfrmStatement::PrintRecord()
{
    // Receivable statements print through btNotGet, payable ones through btNotPay.
    PrintReportKind(m_receivable ? btNotGet : btNotPay, PeriodText(dDate1->date(), dDate2->date()));
}

// ---------------------------------------------------------------------------

TfrmInOutDetail::TfrmInOutDetail(QWidget* parent) : TfrmBaseQueryLeftManager(parent)
{
    setObjectName(QStringLiteral("frmInOutDetail"));
    setWindowTitle(QStringLiteral("商品出入库明细报表"));
    // The movement report overrides no ViewRecord, so its view button is both disabled and hidden.
    btnView->setEnabled(false);
    btnView->setVisible(false);
    const QStringList fields = StockMovementFields();
    // Only the first eight movement fields become columns; only 库存变动 shows as a count.
    for (const QString& f : fields.mid(0, 8))
        DBGrid->addColumn(f, f, f == QStringLiteral("库存变动") ? ColumnFormat::Count : ColumnFormat::General);
    addProductFilter(
        FilterRole::SpCode, QStringLiteral("btnSpCode"), QStringLiteral("商品编码"), QStringLiteral("cbbSpCode"));
    addProductFilter(
        FilterRole::SpName, QStringLiteral("btnSpName"), QStringLiteral("商品名称"), QStringLiteral("cbbSpName"));
    addProductFilter(
        FilterRole::SpKg, QStringLiteral("btnSpKg"), QStringLiteral("规格型号"), QStringLiteral("cbbSpKg"));
    addStateGroup();
}

void TfrmInOutDetail::RefreshRecord()
{
    QString error;
    bool ok = false;
    try {
        // 库存变动 is passed as the sums, the same column shown as a count.
        ok = RunReport(StockMovementQuery(readFilter()), {QStringLiteral("库存变动"), true}, &error);
    } catch (const LxError& e) {
        error = e.message();
    }
    if (!ok)
        ShowError(QStringLiteral("生成商品出入库明细报表错误,请重试：") + error);
}

void TfrmInOutDetail::PrintRecord()
{
    PrintReportKind(btInOutReport, PeriodText(dDate1->date(), dDate2->date()));
}
