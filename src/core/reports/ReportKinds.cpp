/*
 * Maps each print kind, a bill kind or a report kind, to its name, template file and data set
 * name. It also loads a stored bill for printing, sets the variables every template gets, and
 * holds the data sets report windows publish. Bill kinds are answered from the bill-kind
 * catalogue. Report kinds come from kReports, a table indexed by kind number minus
 * kFirstReportKind, which a compile-time check keeps in step with ReportKindId. Published sets
 * live in one process-wide hash keyed by data set name.
 */
#include "ReportKinds.h"

#include "ReportEngine.h"
#include "common/Common.h"
#include "common/LxError.h"
#include "db/Tdm.h"
#include "money/Money.h"
#include "settings/RunTime.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <iterator>

namespace {
// The report kinds that are not bills: name, data set and template, in the
// order of their numbers. The bill kinds take theirs from the catalogue.
struct ReportInfo {
    ReportKindId kind;
    const char* name;
    // The name a report window publishes its rows under and printing looks them up by.
    const char* dataSet;
    // Template base name, without the Reports/ folder and the .fr3 extension.
    const char* file;
};
// clang-format off
constexpr ReportInfo kReports[] = {
    {btNotGet, "btNotGet", "dsQryCountNotGet", "应收账款对单"},
    {btNotPay, "btNotPay", "dsQryCountNotPay", "应付账款对单"},
    {btSXDetail, "btSXDetail", "dsQrySXCHDetail", "销售出货明细"},
    {btSTDetail, "btSTDetail", "dsQrySXTHDetail", "销售退货明细"},
    {btJHDetail, "btJHDetail", "dsQryCKJHDetail", "采购进货明细"},
    {btTHDetail, "btTHDetail", "dsQryCKTHDetail", "采购退货明细"},
    {btRKDetail, "btRKDetail", "dsQrySpRKDetail", "入库明细"},
    {btCKDetail, "btCKDetail", "dsQrySpCKDetail", "出库明细"},
    {btPDDetail, "btPDDetail", "dsQryKCPDDetail", "盘点明细"},
    {btSRDetail, "btSRDetail", "dsQrySRDJDetail", "收入明细"},
    {btZCDetail, "btZCDetail", "dsQryZCDJDetail", "支出明细"},
    {btSKCount, "btSKCount", "dsQrySKDJDetail", "收款统计"},
    {btFKCount, "btFKCount", "dsQryFKDJDetail", "付款统计"},
    {btDayReport, "btDayReport", "dsQryDaySale", "日销售报表"},
    {btMonthReport, "btMonthReport", "dsQryMonthSale", "月度销售报表"},
    {btYearReport, "btYearReport", "dsQryYearSale", "年终销售报表"},
    {btCustomReport, "btCustomReport", "dsQryCustomSale", "客户销售排行榜"},
    {btInOutReport, "btInOutReport", "dsQryInOutDetail", "商品出入库明细报表"},
    {btStockView, "btStockView", "dsQryViewStock", "库存报表"},
    {btFKDetail, "btFKDetail", "dsQryJHFKDetail", "付款单明细"},
    {btSKDetail, "btSKDetail", "dsQrySXSKDetail", "收款单明细"},
    {btGrossProfit, "btGrossProfit", "dsQryGrossProfit", "毛利分析"},
    {btStockValue, "btStockValue", "dsQryStockValue", "库存金额"},
    {btStockCard, "btStockCard", "dsQryStockCard", "商品库存台账"},
};
// clang-format on

constexpr bool reportsInOrder()
{
    // Each row's kind must equal kFirstReportKind plus its position, and the table must end
    // exactly at kPrintKindCount. A kind added to the enum without its row, or a row out of place,
    // stops the build.
    for (int i = 0; i < int(std::size(kReports)); ++i)
        if (kReports[i].kind != kFirstReportKind + i)
            return false;
    return kFirstReportKind + int(std::size(kReports)) == kPrintKindCount;
}
static_assert(reportsInOrder(), "report kinds follow ReportKindId");

// The report kind's row; nullptr for a bill kind.
const ReportInfo* reportInfo(PrintKind kind)
{
    // Kind 11 gives row 0. Bill numbers fall below zero and numbers past the table fall outside
    // it; both give nullptr.
    const int i = kind.number() - kFirstReportKind;
    return i >= 0 && i < int(std::size(kReports)) ? &kReports[i] : nullptr;
}
} // namespace

// Bill numbers are accepted only when the catalogue has them, while report numbers are accepted by
// range alone.
std::optional<PrintKind> PrintKind::fromNumber(int number)
{
    if (const BillKind* k = FindBillKind(number))
        return PrintKind(k->type);
    if (number >= kFirstReportKind && number < kPrintKindCount)
        return PrintKind(ReportKindId(number));
    return std::nullopt;
}

// Bill kinds take the catalogue's name and report kinds the table's; a number that is neither
// gives an empty string.
QString PrintKindName(PrintKind kind)
{
    if (const BillKind* k = kind.bill())
        return QLatin1String(k->name);
    const ReportInfo* r = reportInfo(kind);
    return r ? QLatin1String(r->name) : QString();
}

// Bill names are tried before report names, each in any letter case, and the first match wins.
std::optional<PrintKind> PrintKindFromName(const QString& name)
{
    for (const BillKind& k : BillKinds())
        if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0)
            return PrintKind(k.type);
    for (const ReportInfo& r : kReports)
        if (name.compare(QLatin1String(r.name), Qt::CaseInsensitive) == 0)
            return PrintKind(r.kind);
    return std::nullopt;
}

bool IsBillKind(PrintKind kind)
{
    return kind.bill() != nullptr;
}

// A bill kind's catalogue file is used when there is one; otherwise the table's. For example
// btDayReport gives "Reports/日销售报表.fr3", and a number that is neither gives an empty string.
QString ReportFileName(PrintKind kind)
{
    const BillKind* k = kind.bill();
    const ReportInfo* r = reportInfo(kind);
    if (!k && !r)
        return QString();
    return QStringLiteral("Reports/") + QString::fromUtf8(k ? k->reportFile : r->file) + QStringLiteral(".fr3");
}

QString ReportDataSetName(PrintKind kind)
{
    const BillKind* k = kind.bill();
    const ReportInfo* r = reportInfo(kind);
    if (!k && !r)
        return QString();
    return QLatin1String(k ? k->reportDataSet : r->dataSet);
}

// The header comes from SELECT * on the kind's table and the lines from the kind's own print
// statement. Both bind the trimmed code to :sCode, so that statement must use that placeholder.
// When the bill is missing, master has already been replaced by the empty result before the throw,
// and detail is untouched.
void LoadBillData(PrintKind kind, const QString& billCode, ReportDataSet& master, ReportDataSet& detail)
{
    const BillKind* k = kind.bill();
    if (!k)
        throw LxError(QStringLiteral("报表类型 %1 不是单据").arg(PrintKindName(kind)));
    const QString code = billCode.trimmed();
    QSqlQuery q(dm()->db());
    // Table names come from the bill-kind catalogue; the code is bound.
    q.prepare(QStringLiteral("SELECT * FROM ") + QLatin1String(k->table) + QStringLiteral(" WHERE BillCode=:sCode"));
    q.bindValue(QStringLiteral(":sCode"), code);
    if (!q.exec())
        throw LxError(QStringLiteral("读取单据失败：") + q.lastError().text());
    master = ReportDataSet::fromQuery(q);
    if (master.rowCount() == 0)
        throw LxError(QStringLiteral("找不到单据“%1”。").arg(code));
    master.setCurrentRow(0);

    QSqlQuery lines(dm()->db());
    lines.prepare(QString::fromUtf8(k->printLines));
    lines.bindValue(QStringLiteral(":sCode"), code);
    if (!lines.exec())
        throw LxError(QStringLiteral("读取单据明细失败：") + lines.lastError().text());
    detail = ReportDataSet::fromQuery(lines);
}

// Clearing first means each report starts from these variables alone. SumRow and RecordCount go in
// as number text.
void SetStandardReportVariables(ReportEngine& engine, int recordCount)
{
    engine.clearVariables();
    engine.addCategory(QStringLiteral(" 岚序软件变量"));
    engine.addVariable(QStringLiteral("SumRow"), QString::number(kSumRow));
    engine.addVariable(QStringLiteral("RecordCount"), QString::number(recordCount));
    engine.addCategory(QStringLiteral(" 企业信息"));
    // The engine evaluates a variable's value as an expression, so texts go in
    // as quoted literals.
    const RunTime& r = rt();
    engine.addVariable(QStringLiteral("CompanyName"), QuotedStr(r.CompanyName));
    engine.addVariable(QStringLiteral("CompanyPhone"), QuotedStr(r.CompanyPhone));
    engine.addVariable(QStringLiteral("CompanyFax"), QuotedStr(r.CompanyFax));
    engine.addVariable(QStringLiteral("CompanyMan"), QuotedStr(r.CompanyMan));
    engine.addVariable(QStringLiteral("CompanyEmail"), QuotedStr(r.CompanyEmail));
    engine.addVariable(QStringLiteral("CompanyAddress"), QuotedStr(r.CompanyAddr));

    // The declaration tells the engine the function exists, and the callback below computes it.
    // Other names return false and are left to the engine. A call without an argument converts 0.
    engine.addFunction(QStringLiteral("function SmallToBig(dSmall: real): string;"));
    engine.setOnUserFunction([](const QString& name, const QVariantList& args, QVariant& result) {
        if (name.toUpper() != QLatin1String("SMALLTOBIG"))
            return false;
        double d = 0;
        if (!args.isEmpty())
            ToNumber(args[0], d);
        result = SmallToBig(d);
        return true;
    });
}

namespace {
// A function-local static, so the hash exists on first use. Publishing under a name already
// present replaces the earlier set.
QHash<QString, ReportDataSet>& published()
{
    static QHash<QString, ReportDataSet> sets;
    return sets;
}
} // namespace

void PublishReportDataSet(const QString& dataSetName, const ReportDataSet& data)
{
    published().insert(dataSetName, data);
}

void WithdrawReportDataSet(const QString& dataSetName)
{
    published().remove(dataSetName);
}

// The pointer refers into the hash, so once the name is withdrawn it no longer points at a
// published set.
const ReportDataSet* PublishedReportDataSet(const QString& dataSetName)
{
    auto it = published().constFind(dataSetName);
    return it == published().constEnd() ? nullptr : &*it;
}
