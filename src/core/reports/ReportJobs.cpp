/*
 * Builds the jobs that run a report kind without its window, then runs or exports them. makeJobs
 * builds one ReportJob per report kind and sorts the list by kind number. The jobs are: two
 * statements, a detail and a count job for each bill kind whose catalogue entry has that window,
 * four sales summaries, stock movements, the stock view and three ledger reports. ReportJobs
 * builds that list once and keeps it. A caller finds a job by kind or name, may pick a grouping
 * with ReportJobGrouped and builds its filter with ReportJobFilter. RunReportJob then turns the
 * job's query and columns into a data set whose fields are the column titles, and
 * ExportReportJobXlsx writes the same query's rows to a sheet.
 */
#include "ReportJobs.h"

#include "LedgerReports.h"
#include "ReportEngine.h"
#include "ReportQueries.h"
#include "SalesSummaries.h"
#include "StockQueries.h"
#include "common/Common.h"
#include "common/LxError.h"
#include "db/Sql.h"
#include "export/ExcelExport.h"
#include "settings/RunTime.h"

#include <QSqlRecord>
#include <algorithm>

namespace {

// Each field becomes a column whose title is the field itself, all with the same format; an empty
// list gives no columns.
QList<ReportColumn> namedColumns(const QStringList& fields, ReportFormat format = ReportFormat::General)
{
    QList<ReportColumn> out;
    for (const QString& f : fields)
        out << ReportColumn{f, f, format};
    return out;
}

// billByBill picks the count window's settings (k.count) or the detail window's (k.detail), and
// with them the query and field list the lambdas use. Everything the lambdas need is captured by
// value, so the job does not refer to k once this returns.
ReportJob billReport(const BillKind& k, bool billByBill)
{
    const BillReportWindow& r = billByBill ? k.count : k.detail;
    ReportJob job;
    job.kind = r.print;
    job.name = kindText(r.caption);
    job.byUnit = k.hasUnit();
    const BillKindId type = k.type;
    const bool stateFilter = r.stateFilter;
    job.query = [type, billByBill, stateFilter](const ReportFilter& f) {
        ReportFilter own = f;
        // Without the 状态选项 group the window counts bills of every state.
        if (!stateFilter)
            own.posted = PostedFilter::All;
        return billByBill ? MoneyBillCountQuery(type, own) : BillDetailQuery(type, own);
    };
    const QString titles = kindText(r.titles);
    job.columns = [type, billByBill, titles] {
        const QStringList fields = billByBill ? MoneyBillCountFields(type) : BillDetailFields(type);
        const QStringList heads = titles.split(QLatin1Char(','));
        QList<ReportColumn> out;
        // Headings are paired with fields by position and the shorter list sets the count. With
        // fields A,B,C and titles "x,y" the job has two columns, A headed x and B headed y.
        for (int i = 0; i < heads.size() && i < fields.size(); ++i)
            out << ReportColumn{fields[i], heads[i], BillDetailFormat(fields[i])};
        return out;
    };
    return job;
}

// moneyKind picks the money bill kind that the statement query and its field list are built for.
// Every column starts as General, and only positions 7 to 9 become Money when the list is long
// enough.
ReportJob statement(ReportKindId kind, BillKindId moneyKind, const char* name)
{
    ReportJob job;
    job.kind = kind;
    job.name = QString::fromUtf8(name);
    job.byUnit = true;
    job.query = [moneyKind](const ReportFilter& f) { return StatementQuery(moneyKind, f); };
    job.columns = [moneyKind] {
        QList<ReportColumn> out = namedColumns(StatementFields(moneyKind));
        // The bill's amount, its settled and its open part.
        for (int i = 7; i <= 9 && i < out.size(); ++i)
            out[i].format = ReportFormat::Money;
        return out;
    };
    return job;
}

// Year summaries open on the current year and the others on the month. The key columns are text,
// followed by one quantity column as Count and one amount column as Money, named as
// SalesSummaryColumns gives them.
ReportJob salesSummary(ReportKindId kind, SummaryKind summary, const char* name)
{
    ReportJob job;
    job.kind = kind;
    job.name = QString::fromUtf8(name);
    job.period = summary == SummaryKind::Year ? ReportJob::Period::Year : ReportJob::Period::Month;
    job.byUnit = true;
    // The window opens on the shipments.
    job.query = [summary](const ReportFilter& f) { return SalesSummaryQuery(summary, false, f); };
    job.columns = [summary] {
        const SummaryColumns c = SalesSummaryColumns(summary);
        QList<ReportColumn> out = namedColumns(c.keys, ReportFormat::Text);
        out << ReportColumn{c.quantity, c.quantity, ReportFormat::Count}
            << ReportColumn{c.amount, c.amount, ReportFormat::Money};
        return out;
    };
    return job;
}

QList<ReportJob> makeJobs()
{
    QList<ReportJob> jobs;
    jobs << statement(btNotGet, btSXSK, "应收往来账款对账单") << statement(btNotPay, btCKFK, "应付往来账款对账单");
    // Detail jobs of every bill kind are appended first, then count jobs, but only for kinds whose
    // entry has that window. The final sort decides the order anyway.
    for (const bool billByBill : {false, true})
        for (const BillKind& k : BillKinds())
            if ((billByBill ? k.count : k.detail).window)
                jobs << billReport(k, billByBill);
    jobs << salesSummary(btDayReport, SummaryKind::Day, "日销售报表")
         << salesSummary(btMonthReport, SummaryKind::Month, "月度销售报表")
         << salesSummary(btYearReport, SummaryKind::Year, "年终销售报表")
         << salesSummary(btCustomReport, SummaryKind::Customer, "客户销售排行榜");

    ReportJob movements;
    movements.kind = btInOutReport;
    movements.name = QStringLiteral("商品出入库明细报表");
    movements.query = [](const ReportFilter& f) { return StockMovementQuery(f); };
    movements.columns = [] {
        // Only the first eight movement fields become columns, and QList::mid returns the whole
        // list when it is shorter than eight.
        QList<ReportColumn> out = namedColumns(StockMovementFields().mid(0, 8));
        for (ReportColumn& c : out)
            if (c.field == QStringLiteral("库存变动"))
                c.format = ReportFormat::Count;
        return out;
    };
    jobs << movements;

    ReportJob stock;
    stock.kind = btStockView;
    stock.name = QStringLiteral("查看商品库存");
    stock.period = ReportJob::Period::None;
    // The stock view ignores the filter: it has no period, unit or product, so it lists everything
    // stockview::All returns.
    stock.query = [](const ReportFilter&) { return stockview::All(); };
    stock.columns = [] {
        const ReportFormat text = ReportFormat::Text;
        // RunReportJob looks these field names up in the stockview::All result, so each one must
        // be a column of that statement or the run throws.
        return QList<ReportColumn>{{QStringLiteral("SpCode"), QStringLiteral("商品编码"), text},
            {QStringLiteral("SpName"), QStringLiteral("商品名称"), text},
            {QStringLiteral("SpKg"), QStringLiteral("型格型号"), text},
            {QStringLiteral("SpClass"), QStringLiteral("所属类别"), text},
            {QStringLiteral("SpDw"), QStringLiteral("计量单位"), text},
            {QStringLiteral("SpNote"), QStringLiteral("商品描述"), text},
            {QStringLiteral("SpCount"), QStringLiteral("库存数量"), ReportFormat::Count},
            {QStringLiteral("SpState"), QStringLiteral("状态"), text},
            {QStringLiteral("SpCosPrice"), QStringLiteral("平均成本"), ReportFormat::Price},
            {QStringLiteral("SpValue"), QStringLiteral("库存金额"), ReportFormat::Money}};
    };
    jobs << stock;

    // The ledger's reports, as their windows open: gross profit by product
    // over the month, the stock's worth now, one product's card over the month.
    ReportJob profit;
    profit.kind = btGrossProfit;
    profit.name = QStringLiteral("毛利分析");
    profit.byUnit = true;
    profit.sums = kGrossProfitSums;
    profit.groupings = GrossProfitByItems();
    // by is an index into groupings and is cast straight to GrossProfitBy, so the list's order
    // must follow that enum. The lookup at the end of this job relies on the same correspondence.
    profit.groupedQuery = [](const ReportFilter& f, int by) { return GrossProfitQuery(GrossProfitBy(by), f); };
    profit.groupedColumns = [](int by) {
        QList<ReportColumn> out = namedColumns(GrossProfitKeyColumns(GrossProfitBy(by)), ReportFormat::Text);
        return out
            + namedColumns(QStringList{QStringLiteral("数量"), QStringLiteral("销售金额"), QStringLiteral("销售成本"),
                QStringLiteral("毛利"), QStringLiteral("毛利率")});
    };
    // The job keeps the grouped functions, and through ReportJobGrouped also the plain query and
    // columns of the by-product grouping, the window's opening choice. The dereference needs that
    // item to be in the list.
    jobs << *ReportJobGrouped(profit, GrossProfitByItems().at(int(GrossProfitBy::Product)));

    // The window's 历史日期 is the period's end; its 按商品类别汇总 a grouping.
    ReportJob worth;
    worth.kind = btStockValue;
    worth.name = QStringLiteral("库存金额");
    worth.period = ReportJob::Period::Day;
    worth.sums = kStockValueSums;
    worth.groupings = StockValueGroupings();
    // Only the filter's end date is used. Grouping 0 lists products, and any other index sums by
    // product class with a different set of columns.
    worth.groupedQuery = [](const ReportFilter& f, int byClass) { return StockValueQuery(f.to, byClass != 0); };
    worth.groupedColumns = [](int byClass) {
        if (byClass)
            return namedColumns({QStringLiteral("所属类别")}, ReportFormat::Text)
                + namedColumns({QStringLiteral("商品种数"), QStringLiteral("库存数量"), QStringLiteral("库存金额")});
        return namedColumns({QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("规格型号"),
                                QStringLiteral("所属类别"), QStringLiteral("计量单位")},
                   ReportFormat::Text)
            + namedColumns({QStringLiteral("库存数量"), QStringLiteral("平均成本"), QStringLiteral("库存金额")});
    };
    // The job opens on the first grouping, which lists each product.
    jobs << *ReportJobGrouped(worth, StockValueGroupings().first());

    ReportJob card;
    card.kind = btStockCard;
    card.name = QStringLiteral("商品库存台账");
    card.byProduct = true;
    card.sums = kStockCardSums;
    // A blank or whitespace-only product code throws before any statement is built, so both
    // running and exporting this job fail with this message.
    card.query = [](const ReportFilter& f) {
        if (f.spCode.trimmed().isEmpty())
            throw LxError(QStringLiteral("商品库存台账需要指定一种商品。"));
        return StockCardQuery(f.spCode, f.from, f.to);
    };
    card.columns = [] {
        QList<ReportColumn> out = namedColumns(QStringList{QStringLiteral("日期"), QStringLiteral("摘要"),
                                                   QStringLiteral("单据类型"), QStringLiteral("单据编号")},
            ReportFormat::Text);
        return out
            + namedColumns(
                QStringList{QStringLiteral("入库数量"), QStringLiteral("出库数量"), QStringLiteral("单位成本"),
                    QStringLiteral("发生金额"), QStringLiteral("结存数量"), QStringLiteral("结存金额")});
    };
    jobs << card;

    // Sorting by kind number gives ReportJobs the order it promises, whatever order the jobs were
    // appended in.
    std::sort(jobs.begin(), jobs.end(), [](const ReportJob& a, const ReportJob& b) { return a.kind < b.kind; });
    return jobs;
}

} // namespace

// Money, Price and Count read their mask from rt() at each call rather than keeping a copy.
// General and Text have no mask.
QString ReportFormatMask(ReportFormat format)
{
    switch (format) {
    case ReportFormat::Money:
        return rt().MoneySet;
    case ReportFormat::Price:
        return rt().PriceSet;
    case ReportFormat::Count:
        return rt().CountSet;
    default:
        return {};
    }
}

// Names compare in any letter case, so "spmoney" is Money; any field not named here is General.
ReportFormat BillDetailFormat(const QString& field)
{
    static const QStringList money = {"SpMoney", "FeeMoney", "GetedMoney", "ThisGet"};
    if (money.contains(field, Qt::CaseInsensitive))
        return ReportFormat::Money;
    if (field.compare(QLatin1String("SpPrice"), Qt::CaseInsensitive) == 0)
        return ReportFormat::Price;
    if (field.compare(QLatin1String("SpQty"), Qt::CaseInsensitive) == 0)
        return ReportFormat::Count;
    return ReportFormat::General;
}

// A function-local static, built on the first call. The pointers FindReportJob returns point into
// this list.
const QList<ReportJob>& ReportJobs()
{
    static const QList<ReportJob> jobs = makeJobs();
    return jobs;
}

const ReportJob* FindReportJob(PrintKind kind)
{
    for (const ReportJob& j : ReportJobs())
        if (PrintKind(j.kind) == kind)
            return &j;
    return nullptr;
}

// The name is trimmed first. The job's name must match exactly, while the kind's name matches in
// any letter case. The first match in kind order wins.
const ReportJob* FindReportJob(const QString& name)
{
    const QString n = name.trimmed();
    for (const ReportJob& j : ReportJobs())
        if (j.name == n || PrintKindName(j.kind).compare(n, Qt::CaseInsensitive) == 0)
            return &j;
    return nullptr;
}

// The trimmed name is looked up exactly, and its index is stored in grouping and captured into
// fresh query and columns lambdas. For groupings {"A","B"}, "B " gives a copy whose query(f) is
// groupedQuery(f, 1). A job without grouped functions gives nullopt even when the name matches.
std::optional<ReportJob> ReportJobGrouped(const ReportJob& job, const QString& grouping)
{
    const int at = int(job.groupings.indexOf(grouping.trimmed()));
    if (at < 0 || !job.groupedQuery || !job.groupedColumns)
        return std::nullopt;
    ReportJob out = job;
    out.grouping = at;
    out.query = [query = job.groupedQuery, at](const ReportFilter& f) { return query(f, at); };
    out.columns = [columns = job.groupedColumns, at] { return columns(at); };
    return out;
}

// Unit and product codes are kept only for jobs narrowed by them, so a unit given for the stock
// view is dropped. Every other field keeps ReportFilter's defaults.
ReportFilter ReportJobFilter(
    const ReportJob& job, const QDate& from, const QDate& to, const QString& unitCode, const QString& productCode)
{
    ReportFilter f;
    f.from = from;
    f.to = to;
    if (job.byUnit)
        f.unitCode = unitCode.trimmed();
    if (job.byProduct)
        f.spCode = productCode.trimmed();
    return f;
}

// A Day job gets two null dates, meaning now. None falls through to the month exactly as Month
// does.
std::pair<QDate, QDate> ReportJobDefaultPeriod(const ReportJob& job, const QDate& today)
{
    if (job.period == ReportJob::Period::Day)
        return {};
    const DatePeriod p = job.period == ReportJob::Period::Year ? YearOf(today) : MonthOf(today);
    return {p.from, p.to};
}

// Day reports word only the end date, and None reports get an empty period line.
QString ReportJobPeriodText(const ReportJob& job, const QDate& from, const QDate& to)
{
    switch (job.period) {
    case ReportJob::Period::None:
        return {};
    case ReportJob::Period::Day:
        return StockValueDayText(to);
    default:
        return PeriodText(from, to);
    }
}

// Every column is looked up in the statement's record by field name before any row is read, and a
// missing one throws naming the job and the field. With columns SpCode and SpCount over a record
// holding SpCount at 6 and SpCode at 0, at becomes {0, 6}, and each row keeps just those values in
// column order.
ReportDataSet RunReportJob(const ReportJob& job, const ReportFilter& filter)
{
    const ReportQuery q = job.query(filter);
    const QList<ReportColumn> columns = job.columns();
    QSqlQuery rows = sql::run(q.sql, q.binds);
    QStringList titles;
    QList<int> at;
    for (const ReportColumn& c : columns) {
        const int i = rows.record().indexOf(c.field);
        if (i < 0)
            throw LxError(QStringLiteral("报表“%1”的查询没有列“%2”。").arg(job.name, c.field));
        titles << c.title;
        at << i;
    }
    ReportDataSet data(titles);
    // Masks and key marks are set by title because titles are the data set's field names. Whether
    // a column is a key is decided by its statement field name.
    for (const ReportColumn& c : columns) {
        data.setFieldFormat(c.title, ReportFormatMask(c.format));
        data.setKeyField(c.title, IsReportKeyField(c.field));
    }
    while (rows.next()) {
        QVector<QVariant> row;
        row.reserve(at.size());
        for (int i : at)
            row << rows.value(i);
        data.appendRow(row);
    }
    // The sums text is split at commas without trimming, so each part must equal a column title
    // exactly.
    if (!job.sums.isEmpty())
        data.setSumFields(job.sums.split(QLatin1Char(',')));
    data.setCurrentRow(0);
    return data;
}

// Text columns export as text, General lets the exporter decide, and Money, Price and Count export
// as numbers under their masks. The query is run anew here, separately from RunReportJob.
bool ExportReportJobXlsx(const ReportJob& job, const ReportFilter& filter, const QString& fileName, QString* error)
{
    QList<ExportColumn> columns;
    for (const ReportColumn& c : job.columns()) {
        ExportColumn e;
        e.field = c.field;
        e.caption = c.title;
        e.mask = ReportFormatMask(c.format);
        e.kind = c.format == ReportFormat::Text ? ExportKind::Text
            : c.format == ReportFormat::General ? ExportKind::Auto
                                                : ExportKind::Number;
        columns << e;
    }
    const ReportQuery q = job.query(filter);
    QSqlQuery rows = sql::run(q.sql, q.binds);
    // An empty result replaces the exporter's reason with a fixed message, and any other failure
    // passes the exporter's reason on. *error is written only on failure and only when error is
    // non-null.
    QString why;
    switch (ExportQueryToXlsx(rows, columns, job.name, fileName, {}, &why)) {
    case ExportResult::Exported:
        return true;
    case ExportResult::NothingToExport:
        why = QStringLiteral("没有数据可导出。");
        break;
    default:
        break;
    }
    if (error)
        *error = why;
    return false;
}

// Both texts go in quoted because the engine evaluates a variable's value as an expression.
// SetStandardReportVariables clears the engine's variables, so this must be called after it.
void SetListReportVariables(ReportEngine& engine, const QString& title, const QString& period)
{
    engine.addCategory(QStringLiteral(" 报表参数"));
    engine.addVariable(QStringLiteral("ReportTitle"), QuotedStr(title));
    engine.addVariable(QStringLiteral("ReportPeriod"), QuotedStr(period));
}
