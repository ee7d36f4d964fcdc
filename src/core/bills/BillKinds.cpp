#include "BillKinds.h"

#include "common/LxError.h"

namespace {

#define TRADE_LINES(t)                                                                                              \
    "SELECT SpCode AS 商品编码,SpName AS 商品名称,SpKg AS 规格型号,SpDW AS 单位,SpPrice AS 单价,SpQty AS 数量,"       \
    "SpMoney AS 金额,SpNote AS 备注, SH AS 序号 FROM " t " WHERE BillCode=:sCode "
#define STOCK_LINES(t, qty)                                                                                         \
    "SELECT SpCode AS 商品编码,SpName AS 商品名称,SpKg AS 规格型号,SpDW AS 单位,SpQty AS " qty ",SpNote AS 备注, "   \
    "SH AS 序号 FROM " t " WHERE BillCode=:sCode "

// clang-format off
const BillKind kCatalogue[kBillKindCount] = {
    {btCKJH, "CKJH", "CKJH_2", "JH.", LineShape::Trade, "JhMan", "JhNote", nullptr, "BillMoney", "JH", "SpPrice",
     +1, "YfMoney", +1, "采购入库单", +1, btCKFK, "mmCKJH", "dsQryCKJH1", "采购进货",
     "采购入库单管理", "新建采购入库单", "编辑采购入库单", "查看采购入库单",
     "序号,商品编码,商品名称,规格型号,单位,数量,进价,金额,备注", TRADE_LINES("CKJH_2"),
     {"当前没有采购入库单记录。", "当前没有采购进货单记录。", "已审核单据不能修改，请去审后再修改。",
      "已审核的单据不能删除，请去审后再删除。", "是否真的要删除当前选中的采购进货单？", "删除失败。错误信息：",
      "当前没有采购入库单据。", "没有采购进货单据。", "单据已经处于审核状态，不需再执行此操作。",
      "单据已经处于未审核状态，不需再再执行此操作。", "单据去审失败，已发生付款记录，此单据不能去审。",
      "单据审核成功。", "单据去审成功。", "单据尚未保存，不能执行审核操作。", nullptr, "请选择供应商。",
      "本次发生的合计金额为0,请您认真填写好商品的【单价】或【数量】。", "表格中的商品资料填写不完整。"}},
    {btCKTH, "CKTH", "CKTH_2", "TH.", LineShape::Trade, "ThMan", "ThNote", nullptr, "BillMoney", "TH", "SpPrice",
     -1, "YfMoney", -1, "采购退货单", -1, btCKFK, "mmCKTH", "dsQryCKTH1", "采购退货",
     "采购退货单管理", "新建采购退货单", "编辑采购退货单", "浏览采购退货单",
     "序号,商品编码,商品名称,规格型号,单位,数量,退价,金额,备注", TRADE_LINES("CKTH_2"),
     {"当前没有采购退货单记录。", "当前没有采购退货单记录。", "已审核的单据不能修改，请去审后再修改。",
      "已审核的单据不能删除，请去审后再删除。", "是否真的要删除当前选中的采购退货单？", "删除失败。错误信息：",
      "当前没有采购退货单据。", "当前没有采购退货单据。", "单据已经处于审核状态，不能执行此操作。",
      "单据已经处于未审核状态。不需执行此操作。", "单据去审失败，已有付款记录，不能去审。",
      "单据审核成功。", "单据去审成功。", "单据尚未保存，不能执行审核操作。", nullptr, "请选择待退货的供应商名称。",
      "本次发生的合计金额为0,请您认真填写好商品的单价或数量。", "表格中的商品资料填写不完整。"}},
    {btSXCH, "SXCH", "SXCH_2", "SX.", LineShape::Trade, "SXMan", "SxNote", nullptr, "BillMoney", "SX", "SpOutPrice",
     -1, "YsMoney", +1, "销售出货单", +1, btSXSK, "mmSXCH", "dsQrySXCH1", "销售出货",
     "销售出库单管理", "新建销售出货单", "编辑销售出库单", "浏览销售出货单",
     "序号,商品编码,商品名称,规格型号,单位,数量,售价,金额,备注", TRADE_LINES("SXCH_2"),
     {"当前没有销售出货单记录。", "当前没有销售出货单记录。", "已审核的单据不能修改，请去审后再修改。",
      "单据已审核不能删除，请去审后再删除。", "是否真的要删除当前选中的销售出货单？", "单据删除失败。错误信息：",
      "当前没有销售出货单据。", "当前没有销售出货单据。", "单据已经处于审核状态，不需执行此操作。",
      "单据已经处于未审核状态，不需执行此操作。", "单据去审失败，已有收款记录，不能去审。",
      "单据审核成功。", "单据去审成功。", "单据尚未保存，不能执行审核操作。", nullptr, "请选择销售出库客户。",
      "本次发生的单据金额为0,请您认真填写好商品的单价或数量。", "表格中的商品资料填写不完整。"}},
    {btSXTH, "SXTH", "SXTH_2", "ST.", LineShape::Trade, "SXMan", "SxNote", nullptr, "BillMoney", "ST", "SpOutPrice",
     +1, "YsMoney", -1, "销售退货单", -1, btSXSK, "mmSXTH", "dsQrySXTH1", "销售退货",
     "销售退货单管理", "新建销售退货单", "编辑销售退货单", "浏览销售退货单",
     "序号,商品编码,商品名称,规格型号,单位,数量,退价,金额,备注", TRADE_LINES("SXTH_2"),
     {"当前没有销售退货单记录。", "当前没有销售退货单记录。", "已审核单据不能修改，请去审后再修改。。。",
      "已审核的单据不能删除，请去审后再删除。", "是否真的要删除当前选中的销售退货单？", "单据删除失败。错误信息：",
      "当前没有销售退货单据。", "当前没有销售退货单据。", "单据已经处于审核状态。不需要执行此操作",
      "单据已经处于未审核状态。不需要执行此操作", "单据去审失败，已有收款记录，不能去审。",
      "单据审核成功。", "单据去审成功。", "本单据尚未保存，不能执行审核操作。", nullptr, "请选择销退的客户名称。",
      "本次发生的单据金额为0,请您认真填写好商品的单价或数量。", "表格中的商品资料填写不完整。"}},
    {btSPRK, "SPRK", "SPRK_2", "RK.", LineShape::Warehouse, "RKMan", "RKNote", "RKRemark", nullptr, nullptr, nullptr,
     +1, nullptr, 0, nullptr, 0, btSPRK, "mmRKDJ", "dsQrySPRK1", "商品入库",
     "其它入库单管理", "新建商品入库单", "编辑其它入库单", "浏览商品入库单",
     "序号,商品编码,商品名称,规格型号,单位,数量,备注", STOCK_LINES("SPRK_2", "数量"),
     {"当前没有商品入库单记录。", "当前没有商品入库单记录。", "已审核的单据不能修改，请去审后再修改。",
      "单据已审核不能删除，请去审后再删除。", "是否真的要删除当前选中的商品入库单？", "单据删除失败。错误信息：",
      "没有商品入库单据。", "当前没有商品入库单据。", "单据已经处于审核状态，不需执行此操作。",
      "单据已经处于未审核状态，不需执行此操作。", nullptr, "单据审核成功。", "单据去审成功。",
      "单据尚未保存，不能执行审核操作。", nullptr, nullptr, nullptr, "表格中的商品资料填写不完整。"}},
    {btSPCK, "SPCK", "SPCK_2", "CK.", LineShape::Warehouse, "CKMan", "CKNote", "CKRemark", nullptr, nullptr, nullptr,
     -1, nullptr, 0, nullptr, 0, btSPCK, "mmCKDJ", "dsQrySPCK1", "商品出库",
     "其它出库单管理", "新建商品出库单", "编辑商品出库单", "浏览商品出库单",
     "序号,商品编码,商品名称,规格型号,单位,数量,备注", STOCK_LINES("SPCK_2", "数量"),
     {"当前没有商品出库单记录。", "当前没有商品出库单记录。", "已审核的单据不能修改，请去审后再修改。",
      "单据已审核不能删除，请去审后再删除。", "是否真的要删除当前选中的商品出库？", "单据删除失败。错误信息：",
      "当前没有商品出库单据。", "当前没有商品出库单据。", "单据已经处于审核状态。。。不需要执行此操作。",
      "单据已经处于未审核状态。不需执行此操作。。。", nullptr, "单据审核成功。", "单据去审成功。",
      "本单据尚未保存，不能执行审核操作。", "审核失败。", nullptr, nullptr, "表格中的商品资料填写不完整。"}},
    {btKCPD, "KCPD", "KCPD_2", "PD.", LineShape::Warehouse, "PDMan", "PDNote", "PDRemark", nullptr, nullptr, nullptr,
     +1, nullptr, 0, nullptr, 0, btKCPD, "mmKCPD", "dsQryKCPD1", "库存盘点",
     "商品库存盘点单管理", "新建商品盘点单", "编辑商品盘点单", "浏览商品盘点单",
     "序号,商品编码,商品名称,规格型号,单位,损溢数量,备注", STOCK_LINES("KCPD_2", "损溢数量"),
     {"当前没有库存盘点单记录。", "当前没有商品库存盘点单记录。", "已审核的单据不能修改，请去审后再修改。",
      "已审核的单据不能删除，请去审后再删除。", "是否真的要删除当前选中的商品库存盘点单？", "单据删除失败。错误信息：",
      "当前没有商品库存盘点单据。", "当前没有商品库存盘点单据。", "单据已经处于审核状态，不需再执行此操作。",
      "单据已经处于未审核状态，不需执行此操作。", nullptr, "单据审核成功。", "单据去审成功。",
      "本单据尚未保存，不能执行审核操作。", nullptr, nullptr, nullptr, "表格中的商品资料填写不完整。"}},
    {btSRDJ, "SRDJ", "SRDJ_2", "SR.", LineShape::Fee, "SRMan", "SRNote", "SRRemark", "BillMoney", nullptr, nullptr,
     0, nullptr, 0, nullptr, 0, btSRDJ, "mmSRDJ", "dsQrySRDJ1", "收入单",
     "日常收入管理", "新建收入单据", "编辑收入单据", "浏览收入单",
     "序号,费用项目(名称),收入金额,备注",
     "SELECT FeeName AS 费用项目,FeeMoney AS 收入金额,FeeNote AS 备注, SH AS 序号 FROM SRDJ_2 WHERE BillCode=:sCode ",
     {"当前没有收入单据记录。", "当前没有收入单据记录。", "已审核的单据不能修改，请作去审处理后再修改。",
      "单据已审核不能删除，请作去审处理后再删除。", "是否真的要删除当前选中的收入单据？", "单据删除失败。错误信息：",
      "没有收入单据记录。", "当前没有收入单据记录。", "此单据已经处于审核状态，不需执行此操作。",
      "此单据已经处于未审核状态，不需执行此操作。", nullptr, "单据审核成功。", "单据去审成功。",
      "本单据尚未保存，不能执行审核操作。", "审核失败。", nullptr,
      "本次发生的单据金额为0,请您认真填写好商品的单价或数量。", "表格中的费用项目资料填写不完整。"}},
    {btZCDJ, "ZCDJ", "ZCDJ_2", "ZC.", LineShape::Fee, "ZCMan", "ZCNote", "ZCRemark", "BillMoney", nullptr, nullptr,
     0, nullptr, 0, nullptr, 0, btZCDJ, "mmZCDJ", "dsQryZCDJ1", "支出单",
     "日常支出管理", "新建支出单据", "编辑支出单据", "浏览支出单",
     "序号,费用项目(名称),支出金额,备注",
     "SELECT FeeName AS 费用项目,FeeMoney AS 支出金额,FeeNote AS 备注, SH AS 序号 FROM ZCDJ_2 WHERE BillCode=:sCode ",
     {"当前没有支出单据记录。", "当前没有支出单据记录。", "本单据已审核，修改失败，请作去审处理后再修改。",
      "本单据已审核不能删除，请作去审处理后再删除。", "是否真的要删除当前选中的支出单据？", "单据删除失败。错误信息：",
      "没有支出单据记录。", "当前没有支出单据记录。", "此单据已经处于审核状态，不需执行此操作。",
      "此单据已经处于未审核状态，不需执行此操作。", nullptr, "单据审核成功。", "单据去审成功。",
      "本单据尚未保存，不能执行审核操作。", "单据审核失败。", nullptr,
      "本次发生的单据金额为0,请您认真填写好商品的单价或数量。", "表格中的费用项目资料填写不完整。"}},
    {btSXSK, "SXSK", "SXSK_2", "SK.", LineShape::Settlement, "SKMan", "SKNote", nullptr, "GetedMoney", nullptr, nullptr,
     0, "YsMoney", -1, nullptr, 0, btSXSK, "mmSXSK", "dsQrySK1", "收款单",
     "收款单据管理", "新建收款单", "编辑收款单", "浏览收款单",
     "序号,业务单号,单据类型,应收金额,已收金额,未收金额,收款金额,备注",
     "SELECT BusBillCode AS 业务单据号,BillType AS 单据类型,BillMoney AS 单据金额,GetedMoney AS 已收金额,"
     "(BillMoney-GetedMoney) AS 未收金额,ThisGet AS 本次收款,GetNote AS 备注, SH AS 序号 FROM SXSK_2 WHERE BillCode=:sCode ",
     {"当前没有收款单记录。", "当前没有收款单记录。", "已审核的单据不能修改，请去审后再修改。",
      "已审核的单据不能删除，请作去审处理后再删除。", "是否真的要删除当前选中的收款单？", "删除失败。错误信息：",
      "当前没有收款单据。", "当前没有收款单据。", "单据已经处于审核状态，不需执行此操作。",
      "单据已经处于未审核状态，不需执行此操作。", nullptr, "单据审核已成功。", "单据去审已成功。",
      "本单据尚未保存，不能执行审核操作。", nullptr, "请选择待收款的客户名称。", nullptr,
      "表格中的业务单据信息填写不完整。"}},
    {btCKFK, "JHFK", "JHFK_2", "FK.", LineShape::Settlement, "FKMan", "FKNote", nullptr, "GetedMoney", nullptr, nullptr,
     0, "YfMoney", -1, nullptr, 0, btCKFK, "mmCKFK", "dsQryFK1", "付款单",
     "采购付款单据管理", "新建付款单", "编辑付款单", "浏览付款单",
     "序号,业务单号,单据类型,应付金额,已付金额,未付金额,付款金额,备注",
     "SELECT BusBillCode AS 业务单据号,BillType AS 单据类型,BillMoney AS 单据金额,GetedMoney AS 已付金额,"
     "(BillMoney-GetedMoney) AS 未付金额,ThisGet AS 本次付款,GetNote AS 备注, SH AS 序号 FROM JHFK_2 WHERE BillCode=:sCode ",
     {"当前没有付款单记录。", "当前没有付款单记录。", "已审核的单据不能修改，请去审后再修改。",
      "已审核的单据不能删除，请作去审处理后再删除。", "是否真的要删除当前选中的付款单？", "单据删除失败。错误信息：",
      "当前没有付款单据。", "当前没有付款单据。", "单据已经处于审核状态，不需执行此操作。",
      "单据已经处于去审状态，不需执行此操作。", nullptr, "单据审核已成功。", "单据去审已成功。",
      "本单据尚未保存，不能执行审核操作。", nullptr, "请选择待付款的供应商名称。", nullptr,
      "表格中的业务单据信息填写不完整。"}},
};
// clang-format on

#undef TRADE_LINES
#undef STOCK_LINES

} // namespace

std::span<const BillKind> BillKinds()
{
    return kCatalogue;
}

const BillKind* FindBillKind(TBillType type)
{
    return int(type) >= 0 && int(type) < kBillKindCount ? &kCatalogue[type] : nullptr;
}

const BillKind& BillKindOf(TBillType type)
{
    if (const BillKind* k = FindBillKind(type))
        return *k;
    throw LxError(QStringLiteral("报表类型 %1 不是单据。").arg(int(type)));
}

const BillKind* BillKindByTable(const QString& table)
{
    const QString t = table.trimmed();
    for (const BillKind& k : kCatalogue)
        if (t.compare(QLatin1String(k.table), Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

const BillKind* BillKindByPickCode(const QString& code)
{
    const QString c = code.trimmed();
    for (const BillKind& k : kCatalogue)
        if (k.pickCode && c.compare(QLatin1String(k.pickCode), Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

const BillKind* BillKindByBusinessText(const QString& text)
{
    const QString t = text.trimmed();
    for (const BillKind& k : kCatalogue)
        if (k.businessText && t == QString::fromUtf8(k.businessText))
            return &k;
    return nullptr;
}

QList<const BillKind*> SettledKinds(const BillKind& money)
{
    QList<const BillKind*> out;
    for (const BillKind& k : kCatalogue)
        if (k.isTrade() && k.settledBy == money.type)
            out << &k;
    return out;
}

QStringList GridTitles(const BillKind& kind)
{
    return QString::fromUtf8(kind.gridTitles).split(QLatin1Char(','));
}

QList<BillColumn> HandlerColumns()
{
    // Stock-in/out, stocktaking and fee bills do not count: the books only
    // need the handler of trade and money bills to stay known.
    QList<BillColumn> out;
    for (const BillKind& k : kCatalogue)
        if (k.hasUnit())
            out << BillColumn{k.table, k.manColumn};
    return out;
}

QList<BillColumn> UnitColumns()
{
    QList<BillColumn> out;
    for (const BillKind& k : kCatalogue)
        if (k.hasUnit())
            out << BillColumn{k.table, "UnitCode"};
    return out;
}

QList<BillColumn> ProductColumns()
{
    QList<BillColumn> out;
    for (const BillKind& k : kCatalogue)
        if (k.isGoods())
            out << BillColumn{k.lineTable, "SpCode"};
    return out;
}

QString BillListSelect(const BillKind& kind)
{
    return QStringLiteral("SELECT *, CASE WHEN IsSH <> 0 THEN '已审核' ELSE '未审核' END AS SHState FROM ")
        + QString::fromLatin1(kind.table);
}

QString FormatBillCode(const QString& header, const QDate& day, int serial)
{
    return header.trimmed() + day.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-')
        + QString::number(serial).rightJustified(5, QLatin1Char('0'));
}
