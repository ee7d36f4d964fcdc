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
struct KindInfo {
    const char* name;
    const char* dataSet;
    const char* file;
    const char* table; // bills only
};
// clang-format off
const KindInfo kKinds[kBillTypeCount] = {
    {"btCKJH", "dsQryCKJH1", "采购进货", "CKJH"},
    {"btCKTH", "dsQryCKTH1", "采购退货", "CKTH"},
    {"btSXCH", "dsQrySXCH1", "销售出货", "SXCH"},
    {"btSXTH", "dsQrySXTH1", "销售退货", "SXTH"},
    {"btSPRK", "dsQrySPRK1", "商品入库", "SPRK"},
    {"btSPCK", "dsQrySPCK1", "商品出库", "SPCK"},
    {"btKCPD", "dsQryKCPD1", "库存盘点", "KCPD"},
    {"btSRDJ", "dsQrySRDJ1", "收入单", "SRDJ"},
    {"btZCDJ", "dsQryZCDJ1", "支出单", "ZCDJ"},
    {"btSXSK", "dsQrySK1", "收款单", "SXSK"},
    {"btCKFK", "dsQryFK1", "付款单", "JHFK"},
    {"btNotGet", "dsQryCountNotGet", "应收账款对单", nullptr},
    {"btNotPay", "dsQryCountNotPay", "应付账款对单", nullptr},
    {"btSXDetail", "dsQrySXCHDetail", "销售出货明细", nullptr},
    {"btSTDetail", "dsQrySXTHDetail", "销售退货明细", nullptr},
    {"btJHDetail", "dsQryCKJHDetail", "采购进货明细", nullptr},
    {"btTHDetail", "dsQryCKTHDetail", "采购退货明细", nullptr},
    {"btRKDetail", "dsQrySpRKDetail", "入库明细", nullptr},
    {"btCKDetail", "dsQrySpCKDetail", "出库明细", nullptr},
    {"btPDDetail", "dsQryKCPDDetail", "盘点明细", nullptr},
    {"btSRDetail", "dsQrySRDJDetail", "收入明细", nullptr},
    {"btZCDetail", "dsQryZCDJDetail", "支出明细", nullptr},
    {"btSKCount", "dsQrySKDJDetail", "收款统计", nullptr},
    {"btFKCount", "dsQryFKDJDetail", "付款统计", nullptr},
    {"btDayReport", "dsQryDaySale", "日销售报表", nullptr},
    {"btMonthReport", "dsQryMonthSale", "月度销售报表", nullptr},
    {"btYearReport", "dsQryYearSale", "年终销售报表", nullptr},
    {"btCustomReport", "dsQryCustomSale", "客户销售排行榜", nullptr},
    {"btInOutReport", "dsQryInOutDetail", "商品出入库明细报表", nullptr},
    {"btStockView", "dsQryViewStock", "库存报表", nullptr},
    {"btFKDetail", "dsQryJHFKDetail", "付款单明细", nullptr},
    {"btSKDetail", "dsQrySXSKDetail", "收款单明细", nullptr},
};
// clang-format on

bool valid(TBillType t)
{
    return int(t) >= 0 && int(t) < kBillTypeCount;
}
} // namespace

QString BillTypeName(TBillType type)
{
    return valid(type) ? QLatin1String(kKinds[type].name) : QString();
}

bool BillTypeFromName(const QString& name, TBillType& type)
{
    for (int i = 0; i < kBillTypeCount; ++i) {
        if (name.compare(QLatin1String(kKinds[i].name), Qt::CaseInsensitive) == 0) {
            type = TBillType(i);
            return true;
        }
    }
    return false;
}

bool IsBillKind(TBillType type)
{
    return valid(type) && kKinds[type].table != nullptr;
}

QString ReportFileName(TBillType type)
{
    return valid(type) ? QStringLiteral("Reports/") + QString::fromUtf8(kKinds[type].file) + QStringLiteral(".fr3")
                       : QString();
}

QString ReportDataSetName(TBillType type)
{
    return valid(type) ? QLatin1String(kKinds[type].dataSet) : QString();
}

QString BillHeaderTable(TBillType type)
{
    return IsBillKind(type) ? QLatin1String(kKinds[type].table) : QString();
}

QString BillLineTable(TBillType type)
{
    return IsBillKind(type) ? BillHeaderTable(type) + QStringLiteral("_2") : QString();
}

QString BillLineQuery(TBillType type)
{
    const QString t = BillLineTable(type);
    switch (type) {
    case btCKJH:
    case btCKTH:
    case btSXCH:
    case btSXTH:
        return QStringLiteral("SELECT SpCode AS 商品编码,SpName AS 商品名称,SpKg AS 规格型号,SpDW AS 单位,"
                              "SpPrice AS 单价,SpQty AS 数量,SpMoney AS 金额,SpNote AS 备注, SH AS 序号 FROM ")
            + t + QStringLiteral(" WHERE BillCode=:sCode ");
    case btSPRK:
    case btSPCK:
        return QStringLiteral("SELECT SpCode AS 商品编码,SpName AS 商品名称,SpKg AS 规格型号,SpDW AS 单位,"
                              "SpQty AS 数量,SpNote AS 备注, SH AS 序号 FROM ")
            + t + QStringLiteral(" WHERE BillCode=:sCode ");
    case btKCPD:
        return QStringLiteral("SELECT SpCode AS 商品编码,SpName AS 商品名称,SpKg AS 规格型号,SpDW AS 单位,"
                              "SpQty AS 损溢数量,SpNote AS 备注, SH AS 序号 FROM KCPD_2 WHERE BillCode=:sCode ");
    case btSRDJ:
        return QStringLiteral("SELECT FeeName AS 费用项目,FeeMoney AS 收入金额,FeeNote AS 备注, SH AS 序号 "
                              "FROM SRDJ_2 WHERE BillCode=:sCode ");
    case btZCDJ:
        return QStringLiteral("SELECT FeeName AS 费用项目,FeeMoney AS 支出金额,FeeNote AS 备注, SH AS 序号 "
                              "FROM ZCDJ_2 WHERE BillCode=:sCode ");
    case btSXSK:
        return QStringLiteral("SELECT BusBillCode AS 业务单据号,BillType AS 单据类型,BillMoney AS 单据金额,"
                              "GetedMoney AS 已收金额,(BillMoney-GetedMoney) AS 未收金额,ThisGet AS 本次收款,"
                              "GetNote AS 备注, SH AS 序号 FROM SXSK_2 WHERE BillCode=:sCode ");
    case btCKFK:
        return QStringLiteral("SELECT BusBillCode AS 业务单据号,BillType AS 单据类型,BillMoney AS 单据金额,"
                              "GetedMoney AS 已付金额,(BillMoney-GetedMoney) AS 未付金额,ThisGet AS 本次付款,"
                              "GetNote AS 备注, SH AS 序号 FROM JHFK_2 WHERE BillCode=:sCode ");
    default:
        return QString();
    }
}

void LoadBillData(TBillType type, const QString& billCode, ReportDataSet& master, ReportDataSet& detail)
{
    if (!IsBillKind(type))
        throw LxError(QStringLiteral("报表类型 %1 不是单据").arg(BillTypeName(type)));
    const QString code = billCode.trimmed();
    QSqlQuery q(dm()->db());
    // Table names come from the fixed list above; the code is bound.
    q.prepare(QStringLiteral("SELECT * FROM ") + BillHeaderTable(type) + QStringLiteral(" WHERE BillCode=:sCode"));
    q.bindValue(QStringLiteral(":sCode"), code);
    if (!q.exec())
        throw LxError(QStringLiteral("读取单据失败：") + q.lastError().text());
    master = ReportDataSet::fromQuery(q);
    if (master.rowCount() == 0)
        throw LxError(QStringLiteral("找不到单据“%1”。").arg(code));
    master.setCurrentRow(0);

    QSqlQuery lines(dm()->db());
    lines.prepare(BillLineQuery(type));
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
