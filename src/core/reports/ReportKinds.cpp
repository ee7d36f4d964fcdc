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

namespace {
// Report kinds that are not bills: data set and template. The bill kinds
// take both from the bill-kind catalogue.
struct ReportInfo {
    const char* name;
    const char* dataSet;
    const char* file;
};
// clang-format off
const ReportInfo kReports[kBillTypeCount] = {
    {"btCKJH", nullptr, nullptr}, {"btCKTH", nullptr, nullptr}, {"btSXCH", nullptr, nullptr},
    {"btSXTH", nullptr, nullptr}, {"btSPRK", nullptr, nullptr}, {"btSPCK", nullptr, nullptr},
    {"btKCPD", nullptr, nullptr}, {"btSRDJ", nullptr, nullptr}, {"btZCDJ", nullptr, nullptr},
    {"btSXSK", nullptr, nullptr}, {"btCKFK", nullptr, nullptr},
    {"btNotGet", "dsQryCountNotGet", "应收账款对单"},
    {"btNotPay", "dsQryCountNotPay", "应付账款对单"},
    {"btSXDetail", "dsQrySXCHDetail", "销售出货明细"},
    {"btSTDetail", "dsQrySXTHDetail", "销售退货明细"},
    {"btJHDetail", "dsQryCKJHDetail", "采购进货明细"},
    {"btTHDetail", "dsQryCKTHDetail", "采购退货明细"},
    {"btRKDetail", "dsQrySpRKDetail", "入库明细"},
    {"btCKDetail", "dsQrySpCKDetail", "出库明细"},
    {"btPDDetail", "dsQryKCPDDetail", "盘点明细"},
    {"btSRDetail", "dsQrySRDJDetail", "收入明细"},
    {"btZCDetail", "dsQryZCDJDetail", "支出明细"},
    {"btSKCount", "dsQrySKDJDetail", "收款统计"},
    {"btFKCount", "dsQryFKDJDetail", "付款统计"},
    {"btDayReport", "dsQryDaySale", "日销售报表"},
    {"btMonthReport", "dsQryMonthSale", "月度销售报表"},
    {"btYearReport", "dsQryYearSale", "年终销售报表"},
    {"btCustomReport", "dsQryCustomSale", "客户销售排行榜"},
    {"btInOutReport", "dsQryInOutDetail", "商品出入库明细报表"},
    {"btStockView", "dsQryViewStock", "库存报表"},
    {"btFKDetail", "dsQryJHFKDetail", "付款单明细"},
    {"btSKDetail", "dsQrySXSKDetail", "收款单明细"},
};
// clang-format on

bool valid(TBillType t)
{
    return int(t) >= 0 && int(t) < kBillTypeCount;
}
} // namespace

QString BillTypeName(TBillType type)
{
    return valid(type) ? QLatin1String(kReports[type].name) : QString();
}

bool BillTypeFromName(const QString& name, TBillType& type)
{
    for (int i = 0; i < kBillTypeCount; ++i) {
        if (name.compare(QLatin1String(kReports[i].name), Qt::CaseInsensitive) == 0) {
            type = TBillType(i);
            return true;
        }
    }
    return false;
}

bool IsBillKind(TBillType type)
{
    return FindBillKind(type) != nullptr;
}

QString ReportFileName(TBillType type)
{
    if (!valid(type))
        return QString();
    const BillKind* k = FindBillKind(type);
    return QStringLiteral("Reports/") + QString::fromUtf8(k ? k->reportFile : kReports[type].file) + QStringLiteral(".fr3");
}

QString ReportDataSetName(TBillType type)
{
    if (!valid(type))
        return QString();
    const BillKind* k = FindBillKind(type);
    return QLatin1String(k ? k->reportDataSet : kReports[type].dataSet);
}

void LoadBillData(TBillType type, const QString& billCode, ReportDataSet& master, ReportDataSet& detail)
{
    const BillKind* k = FindBillKind(type);
    if (!k)
        throw LxError(QStringLiteral("报表类型 %1 不是单据").arg(BillTypeName(type)));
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

const ReportDataSet* PublishedReportDataSet(const QString& dataSetName)
{
    auto it = published().constFind(dataSetName);
    return it == published().constEnd() ? nullptr : &*it;
}
