#include "QueryReportWindows.h"

#include "bills/BillListWindows.h"
#include "bills/TfrmBaseBillInput.h"
#include "common/LxError.h"
#include "common/Prompt.h"
#include "reports/ReportQueries.h"

#include <QDateEdit>
#include <QToolButton>

namespace {

// clang-format off
const DetailMember kMembers[] = {
    {"frmCKJHDetail", btCKJH, false, "采购入库明细统计",
     "单据编号,业务日期,往来单位编码,往来单位名称,经手人,订货单号,审核状态,商品编码,商品名称,规格及型号,计量单位,采购数量,采购价格,采购金额,采购描述",
     "采购数量,采购金额,采购价格", true, false, "当前没有采购入库明细报表。", "生成采购入库明细报表出错,请重试：", true, btJHDetail},
    {"frmCKTHDetail", btCKTH, false, "采购退货明细报表",
     "单据编号,业务日期,往来单位简码,往来单位名称,经手人,订货单号,审核状态,商品编码,商品名称,规格及型号,计量单位,退货数量,退货价格,退货金额,退货描述",
     "退货数量,退货价格,退货金额", true, false, "当前没有采购退货明细报表。", "生成采购退货明细报表出错,请重试：", true, btTHDetail},
    {"frmSXCHDetail", btSXCH, false, "销售出库明细报表",
     "单据编号,业务日期,往来单位简码,往来单位名称,经手人,订货单号,审核状态,商品编码,商品名称,规格及型号,计量单位,销售数量,单价,销售金额,描述",
     "销售数量,单价,销售金额", true, false, "当前没有销售出货明细报表。", "生成销售出货明细报表出错：", false, btSXDetail},
    {"frmSXTHDetail", btSXTH, false, "销售退货明细报表",
     "单据编号,业务日期,往来单位简码,往来单位名称,经手人,订货单号,审核状态,商品编码,商品名称,规格及型号,计量单位,退货数量,单价,退货金额,描述",
     "退货数量,单价,退货金额", true, false, "当前没有销售退货明细报表。", "生成销售退货明细报表出错,请重试：", true, btSTDetail},
    {"frmSpRKDetail", btSPRK, false, "其它入库明细报表",
     "单据编号,业务日期,经手人,审核状态,商品编码,商品名称,规格及型号,计量单位,数量,描述",
     "数量", true, false, "当前没有其它入库明细报表。", "生成其它入库明细报表出错,请重试：", true, btRKDetail},
    {"frmSPCKDetail", btSPCK, false, "其它出库明细报表",
     "单据编号,业务日期,经手人,审核状态,商品编码,商品名称,规格及型号,计量单位,数量,描述",
     "数量", true, false, "当前没有其它出库明细报表。", "生成其它出库明细报表出错,请重试：", true, btCKDetail},
    {"frmKCPDDetail", btKCPD, false, "库存盘点明细报表",
     "单据编号,业务日期,经手人,审核状态,商品编码,商品名称,规格及型号,计量单位,损溢数量,描述",
     "损溢数量", true, false, "当前没有库存盘点单据。", "生成库存盘点明细报表出错,请重试：", true, btPDDetail},
    {"frmSRDJDetail", btSRDJ, false, "收入单据明细报表",
     "单据编号,业务日期,经手人,费用项目名称,收入金额,描述",
     "收入金额", false, true, "当前没有收入单据明细报表。", "生成收入单据明细报表出错：", false, btSRDetail},
    {"frmZCDJDetail", btZCDJ, false, "支出单据明细报表",
     "单据编号,业务日期,经手人,费用项目名称,支出金额,描述",
     "支出金额", false, true, "当前支出单据明细报表。", "生成支出单据明细报表出错：", false, btZCDetail},
    {"frmSKDJDetail", btSXSK, true, "收款单据统计报表",
     "单据编号,业务日期,经手人,往来单位简码,往来单位名称,收款金额,操作员,描述",
     "收款金额", false, true, "当前没有收款单据明细报表。", "生成收款单据明细报表出错：", false, btSKCount},
    {"frmFKDJDetail", btCKFK, true, "付款单据统计报表",
     "单据编号,业务日期,经手人,往来单位简码,往来单位名称,付款金额,操作员,付款说明",
     "付款金额", false, true, "当前没有付款单据明细报表。", "生成付款单据明细报表出错：", false, btFKCount},
    {"frmSXSKDetail", btSXSK, false, "销售收款单明细",
     "单据编号,业务日期,往来单位编码,往来单位名称,经手人,审核状态,业务单据号,单据类型,收款抵账金额,备注",
     "收款抵账金额", true, false, "当前没有销售收款明细报表。", "生成销售收款明细报表出错,请重试：", true, btSKDetail},
    {"frmJHFKDetail", btCKFK, false, "采购付款单据明细",
     "单据编号,业务日期,往来单位编码,往来单位名称,经手人,审核状态,业务单据号,单据类型,付款抵账金额,备注",
     "付款抵账金额", true, false, "当前没有采购付款明细报表。", "生成采购付款明细报表出错,请重试：", true, btFKDetail},
};
// clang-format on

QString text(const char* s)
{
    return QString::fromUtf8(s);
}

ColumnFormat formatOf(const QString& field)
{
    static const QStringList money = {"SpMoney", "FeeMoney", "GetedMoney", "ThisGet"};
    if (money.contains(field, Qt::CaseInsensitive))
        return ColumnFormat::Money;
    if (field.compare(QLatin1String("SpPrice"), Qt::CaseInsensitive) == 0)
        return ColumnFormat::Price;
    if (field.compare(QLatin1String("SpQty"), Qt::CaseInsensitive) == 0)
        return ColumnFormat::Count;
    return ColumnFormat::General;
}

QString errorText(const std::exception& e)
{
    if (const auto* lx = dynamic_cast<const LxError*>(&e))
        return lx->message();
    return QString::fromUtf8(e.what());
}

// Shows a stored bill in its entry window, read only.
void viewBill(TBillType kind, const QString& code, QWidget* parent)
{
    try {
        std::unique_ptr<TfrmBaseBillInput> w = TfrmBillList::MakeEntryWindow(kind, parent);
        w->ViewRecord(code);
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("打开窗体失败。") + errorText(e));
    }
}

} // namespace

std::span<const DetailMember> DetailMembers()
{
    return kMembers;
}

const DetailMember& DetailMemberOf(const char* objectName)
{
    for (const DetailMember& m : kMembers)
        if (qstrcmp(m.objectName, objectName) == 0)
            return m;
    throw LxError(QStringLiteral("no detail report ") + QLatin1String(objectName));
}

TfrmBillDetailReport::TfrmBillDetailReport(const DetailMember& member, QWidget* parent)
    : TfrmBaseQueryLeftManager(parent), m_member(member)
{
    setObjectName(QLatin1String(member.objectName));
    setWindowTitle(text(member.caption));
    const BillKind& kind = BillKindOf(member.bill);

    const QStringList fields = member.billByBill ? MoneyBillCountFields(member.bill) : BillDetailFields(member.bill);
    const QStringList titles = text(member.titles).split(QLatin1Char(','));
    for (int i = 0; i < titles.size() && i < fields.size(); ++i)
        DBGrid->addColumn(fields[i], titles[i], formatOf(fields[i]));

    auto addUnit = [&] {
        if (kind.hasUnit())
            addUnitFilter();
    };
    if (member.manFirst) {
        addManFilter();
        addUnit();
    } else {
        addUnit();
        addManFilter();
    }
    if (kind.isGoods()) {
        addProductFilter(FilterRole::SpCode, QStringLiteral("btnSpCode"), QStringLiteral("商品编码"), QStringLiteral("cbbSpCode"));
        addProductFilter(FilterRole::SpName, QStringLiteral("btnSpName"), QStringLiteral("商品名称"), QStringLiteral("cbbSpName"));
        addProductFilter(FilterRole::SpKg, QStringLiteral("btnSpKg"), QStringLiteral("商品规格"), QStringLiteral("cbbkg"));
    }
    if (kind.shape == LineShape::Fee)
        addFeeFilter();
    if (member.stateFilter)
        addStateGroup();
}

void TfrmBillDetailReport::RefreshRecord()
{
    const ReportFilter f = readFilter();
    QString error;
    bool ok = false;
    try {
        const ReportQuery q = m_member.billByBill ? MoneyBillCountQuery(m_member.bill, f) : BillDetailQuery(m_member.bill, f);
        ok = RunReport(q, {text(m_member.sums), false}, &error);
    } catch (const LxError& e) {
        error = e.message();
    }
    if (ok)
        return;
    const QString message = text(m_member.failed) + error;
    if (m_member.failedIsWarning)
        ShowWarning(message);
    else
        ShowError(message);
}

void TfrmBillDetailReport::ViewRecord()
{
    const QString code = DBGrid->currentRow() < 0 ? QString() : DBGrid->value(QStringLiteral("BillCode")).toString().trimmed();
    if (code.isEmpty()) {
        ShowWarning(text(m_member.noRow));
        return;
    }
    viewBill(m_member.bill, code, this);
}

void TfrmBillDetailReport::PrintRecord()
{
    PrintReportKind(m_member.report, PeriodText(dDate1->date(), dDate2->date()));
}

// ---------------------------------------------------------------------------

TfrmStatement::TfrmStatement(TBillType moneyKind, QWidget* parent)
    : TfrmBaseQueryLeftManager(parent), m_money(BillKindOf(moneyKind)), m_receivable(moneyKind == btSXSK)
{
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
        ok = RunReport(StatementQuery(m_money.type, readFilter()),
                       {fields.mid(7, 3).join(QLatin1Char(',')), true}, &error);
    } catch (const LxError& e) {
        error = e.message();
    }
    if (!ok)
        ShowError((m_receivable ? QStringLiteral("统计应收账款对账单时发生错误：") : QStringLiteral("统计应付账款对账单时发生错误："))
                  + error);
}

void TfrmStatement::ViewRecord()
{
    const QString code = DBGrid->currentRow() < 0 ? QString() : DBGrid->value(QStringLiteral("单据编号")).toString().trimmed();
    if (code.isEmpty()) {
        ShowWarning(m_receivable ? QStringLiteral("当前没有往来账款对账单。") : QStringLiteral("当前没有往来账款单据要统计。"));
        return;
    }
    // The bill's kind by its number's first two letters ("SX", "ST"; "JH", "TH").
    for (const BillKind* k : SettledKinds(m_money)) {
        if (code.left(2).toUpper() == QString::fromLatin1(k->prefix).left(2)) {
            viewBill(k->type, code, this);
            return;
        }
    }
}

void TfrmStatement::PrintRecord()
{
    PrintReportKind(m_receivable ? btNotGet : btNotPay, PeriodText(dDate1->date(), dDate2->date()));
}

// ---------------------------------------------------------------------------

TfrmInOutDetail::TfrmInOutDetail(QWidget* parent)
    : TfrmBaseQueryLeftManager(parent)
{
    setObjectName(QStringLiteral("frmInOutDetail"));
    setWindowTitle(QStringLiteral("商品出入库明细报表"));
    btnView->setEnabled(false);
    btnView->setVisible(false);
    const QStringList fields = StockMovementFields();
    for (const QString& f : fields.mid(0, 8))
        DBGrid->addColumn(f, f, f == QStringLiteral("库存变动") ? ColumnFormat::Count : ColumnFormat::General);
    addProductFilter(FilterRole::SpCode, QStringLiteral("btnSpCode"), QStringLiteral("商品编码"), QStringLiteral("cbbSpCode"));
    addProductFilter(FilterRole::SpName, QStringLiteral("btnSpName"), QStringLiteral("商品名称"), QStringLiteral("cbbSpName"));
    addProductFilter(FilterRole::SpKg, QStringLiteral("btnSpKg"), QStringLiteral("规格型号"), QStringLiteral("cbbSpKg"));
    addStateGroup();
}

void TfrmInOutDetail::RefreshRecord()
{
    QString error;
    bool ok = false;
    try {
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
