/*
 * Holds the single table that describes every bill kind: its header and line tables, columns,
 * stock, balance and settlement signs, operator texts and window names. It also holds the lookups
 * the program uses to find a kind by number, table, pick code, business text, entry window, bill
 * code or settlement side. Row i of kCatalogue must describe kind i, which a static_assert
 * enforces at compile time. FindBillKind can therefore index the array directly, while the other
 * lookups scan it in order and return the first match. The handler, unit and product column lists
 * are filtered from the rows with each kind's own predicates, so a new row joins them without
 * further code.
 */
#include "BillKinds.h"

#include "common/LxError.h"

#include <iterator>

namespace {

// Builds a trade kind's print query from string literals, so t must be a literal table name. The
// line columns get the captions the printed report uses, and the bill code is bound as :sCode.
// TRADE_LINES("CKJH_2") ends in "FROM CKJH_2 WHERE BillCode=:sCode ". Both macros are undefined
// after the table.
#define TRADE_LINES(t)                                                                                                            \
    "SELECT SpCode AS 商品编码,SpName AS 商品名称,SpKg AS 规格型号,SpDW AS 单位,SpPrice AS 单价,SpQty AS 数量," \
    "SpMoney AS 金额,SpNote AS 备注, SH AS 序号 FROM " t " WHERE BillCode=:sCode "
// Warehouse lines carry no price or amount. qty supplies the caption of the quantity column: "数量"
// for stock-in and stock-out, "损溢数量" for stocktaking, whose entry allows signed quantities.
#define STOCK_LINES(t, qty)                                                                                            \
    "SELECT SpCode AS 商品编码,SpName AS 商品名称,SpKg AS 规格型号,SpDW AS 单位,SpQty AS " qty ",SpNote AS 备注, "   \
    "SH AS 序号 FROM " t " WHERE BillCode=:sCode "

// Adding a kind: a row here, a migration that creates its tables and its
// rights and menu rows, and its templates. The rows keep the order of
// BillKindId.
// clang-format off
constexpr BillKind kCatalogue[] = {
    {.type = btCKJH, .name = "btCKJH", .table = "CKJH", .lineTable = "CKJH_2", .prefix = "JH.",
     .shape = LineShape::Trade, .manColumn = "JhMan", .noteColumn = "JhNote", .totalColumn = "BillMoney",
     .pickCode = "JH", .priceColumn = "SpPrice", .stockSign = +1, .stockAtLinePrice = true, .balanceColumn = "YfMoney", .balanceSign = +1,
     .businessText = "采购入库单", .settleSign = +1, .settledBy = btCKFK, .moduleKey = "mmCKJH",
     .reportDataSet = "dsQryCKJH1", .reportFile = "采购进货", .listCaption = "采购入库单管理",
     .captionNew = "新建采购入库单", .captionEdit = "编辑采购入库单", .captionView = "查看采购入库单",
     .gridTitles = "序号,商品编码,商品名称,规格型号,单位,数量,进价,金额,备注",
     .printLines = TRADE_LINES("CKJH_2"),
     .texts = {.noRowEdit = "当前没有采购入库单记录。", .noRowOpen = "当前没有采购进货单记录。",
               .editPosted = "已审核单据不能修改，请去审后再修改。",
               .deletePosted = "已审核的单据不能删除，请去审后再删除。",
               .deleteQuestion = "是否真的要删除当前选中的采购进货单？", .deleteFailed = "删除失败。错误信息：",
               .noRowPost = "当前没有采购入库单据。", .noRowUnpost = "没有采购进货单据。",
               .alreadyPosted = "单据已经处于审核状态，不需再执行此操作。",
               .alreadyDraft = "单据已经处于未审核状态，不需再再执行此操作。",
               .unpostSettled = "单据去审失败，已发生付款记录，此单据不能去审。", .posted = "单据审核成功。",
               .unposted = "单据去审成功。", .notSaved = "单据尚未保存，不能执行审核操作。", .noUnit = "请选择供应商。",
               .zeroTotal = "本次发生的合计金额为0,请您认真填写好商品的【单价】或【数量】。",
               .linesIncomplete = "表格中的商品资料填写不完整。"},
     .list = {.window = "frmCKJH", .unitTitle = "往来单位编码", .orderTitle = "订单号码", .settledTitle = "已付金额",
              .noteTitle = "采购说明", .unitCodeSearchFirst = true, .emptyCodeEdit = true},
     .entry = {.window = "frmCKJHBill", .unitLabel = "供 应  商", .remarkLabel = "采购备注", .gridEditorOn = true,
               .unitFirst = true},
     .detail = {.window = "frmCKJHDetail", .moduleKey = "mmCKJHDetail", .caption = "采购入库明细统计",
                .titles = "单据编号,业务日期,往来单位编码,往来单位名称,经手人,订货单号,审核状态,商品编码,商品名称,"
                          "规格及型号,计量单位,采购数量,采购价格,采购金额,采购描述",
                .sums = "采购数量,采购金额,采购价格", .stateFilter = true, .noRow = "当前没有采购入库明细报表。",
                .failed = "生成采购入库明细报表出错,请重试：", .failedIsWarning = true, .print = btJHDetail}},
    {.type = btCKTH, .name = "btCKTH", .table = "CKTH", .lineTable = "CKTH_2", .prefix = "TH.",
     .shape = LineShape::Trade, .manColumn = "ThMan", .noteColumn = "ThNote", .totalColumn = "BillMoney",
     .pickCode = "TH", .priceColumn = "SpPrice", .stockSign = -1, .stockAtLinePrice = true, .balanceColumn = "YfMoney", .balanceSign = -1,
     .businessText = "采购退货单", .settleSign = -1, .settledBy = btCKFK, .moduleKey = "mmCKTH",
     .reportDataSet = "dsQryCKTH1", .reportFile = "采购退货", .listCaption = "采购退货单管理",
     .captionNew = "新建采购退货单", .captionEdit = "编辑采购退货单", .captionView = "浏览采购退货单",
     .gridTitles = "序号,商品编码,商品名称,规格型号,单位,数量,退价,金额,备注",
     .printLines = TRADE_LINES("CKTH_2"),
     .texts = {.noRowEdit = "当前没有采购退货单记录。", .noRowOpen = "当前没有采购退货单记录。",
               .editPosted = "已审核的单据不能修改，请去审后再修改。",
               .deletePosted = "已审核的单据不能删除，请去审后再删除。",
               .deleteQuestion = "是否真的要删除当前选中的采购退货单？", .deleteFailed = "删除失败。错误信息：",
               .noRowPost = "当前没有采购退货单据。", .noRowUnpost = "当前没有采购退货单据。",
               .alreadyPosted = "单据已经处于审核状态，不能执行此操作。",
               .alreadyDraft = "单据已经处于未审核状态。不需执行此操作。",
               .unpostSettled = "单据去审失败，已有付款记录，不能去审。", .posted = "单据审核成功。",
               .unposted = "单据去审成功。", .notSaved = "单据尚未保存，不能执行审核操作。",
               .noUnit = "请选择待退货的供应商名称。",
               .zeroTotal = "本次发生的合计金额为0,请您认真填写好商品的单价或数量。",
               .linesIncomplete = "表格中的商品资料填写不完整。",
               .auditStoreFailed = "单据审核失败，原因：正在保存本次修改的单据信息时发生异常错误。"},
     .list = {.window = "frmCKTH", .unitTitle = "往来单位简码", .orderTitle = "订货单号", .settledTitle = "已收账款",
              .noteTitle = "退货说明", .emptyCodeEdit = true, .emptyCodeView = true},
     .entry = {.window = "frmCKTHBill", .unitLabel = "供 应  商", .remarkLabel = "退货备注", .enterOnRelease = true,
               .unitFirst = true},
     .detail = {.window = "frmCKTHDetail", .moduleKey = "mmCKTHDetail", .caption = "采购退货明细报表",
                .titles = "单据编号,业务日期,往来单位简码,往来单位名称,经手人,订货单号,审核状态,商品编码,商品名称,"
                          "规格及型号,计量单位,退货数量,退货价格,退货金额,退货描述",
                .sums = "退货数量,退货价格,退货金额", .stateFilter = true, .noRow = "当前没有采购退货明细报表。",
                .failed = "生成采购退货明细报表出错,请重试：", .failedIsWarning = true, .print = btTHDetail}},
    {.type = btSXCH, .name = "btSXCH", .table = "SXCH", .lineTable = "SXCH_2", .prefix = "SX.",
     .shape = LineShape::Trade, .manColumn = "SXMan", .noteColumn = "SxNote", .totalColumn = "BillMoney",
     .pickCode = "SX", .priceColumn = "SpOutPrice", .stockSign = -1, .balanceColumn = "YsMoney", .balanceSign = +1,
     .businessText = "销售出货单", .settleSign = +1, .settledBy = btSXSK, .moduleKey = "mmSXCH",
     .reportDataSet = "dsQrySXCH1", .reportFile = "销售出货", .listCaption = "销售出库单管理",
     .captionNew = "新建销售出货单", .captionEdit = "编辑销售出库单", .captionView = "浏览销售出货单",
     .gridTitles = "序号,商品编码,商品名称,规格型号,单位,数量,售价,金额,备注", .printLines = TRADE_LINES("SXCH_2"),
     .texts = {.noRowEdit = "当前没有销售出货单记录。", .noRowOpen = "当前没有销售出货单记录。",
               .editPosted = "已审核的单据不能修改，请去审后再修改。",
               .deletePosted = "单据已审核不能删除，请去审后再删除。",
               .deleteQuestion = "是否真的要删除当前选中的销售出货单？", .deleteFailed = "单据删除失败。错误信息：",
               .noRowPost = "当前没有销售出货单据。", .noRowUnpost = "当前没有销售出货单据。",
               .alreadyPosted = "单据已经处于审核状态，不需执行此操作。",
               .alreadyDraft = "单据已经处于未审核状态，不需执行此操作。",
               .unpostSettled = "单据去审失败，已有收款记录，不能去审。", .posted = "单据审核成功。",
               .unposted = "单据去审成功。", .notSaved = "单据尚未保存，不能执行审核操作。",
               .noUnit = "请选择销售出库客户。",
               .zeroTotal = "本次发生的单据金额为0,请您认真填写好商品的单价或数量。",
               .linesIncomplete = "表格中的商品资料填写不完整。",
               .auditStoreFailed = "单据审核失败，原因：正在保存本次修改的单据信息时发生异常错误。"},
     .list = {.window = "frmSXCH", .unitTitle = "往来单位简码", .orderTitle = "订货单号", .settledTitle = "已收金额",
              .noteTitle = "销售说明", .overBeforeState = true, .emptyCodeEdit = true, .emptyCodeView = true},
     .entry = {.window = "frmSXCHBill", .unitLabel = "销售客户", .remarkLabel = "销售备注", .unitFirst = true},
     .detail = {.window = "frmSXCHDetail", .moduleKey = "mmSXCHDetail", .caption = "销售出库明细报表",
                .titles = "单据编号,业务日期,往来单位简码,往来单位名称,经手人,订货单号,审核状态,商品编码,商品名称,"
                          "规格及型号,计量单位,销售数量,单价,销售金额,描述",
                .sums = "销售数量,单价,销售金额", .stateFilter = true, .noRow = "当前没有销售出货明细报表。",
                .failed = "生成销售出货明细报表出错：", .print = btSXDetail}},
    {.type = btSXTH, .name = "btSXTH", .table = "SXTH", .lineTable = "SXTH_2", .prefix = "ST.",
     .shape = LineShape::Trade, .manColumn = "SXMan", .noteColumn = "SxNote", .totalColumn = "BillMoney",
     .pickCode = "ST", .priceColumn = "SpOutPrice", .stockSign = +1, .balanceColumn = "YsMoney", .balanceSign = -1,
     .businessText = "销售退货单", .settleSign = -1, .settledBy = btSXSK, .moduleKey = "mmSXTH",
     .reportDataSet = "dsQrySXTH1", .reportFile = "销售退货", .listCaption = "销售退货单管理",
     .captionNew = "新建销售退货单", .captionEdit = "编辑销售退货单", .captionView = "浏览销售退货单",
     .gridTitles = "序号,商品编码,商品名称,规格型号,单位,数量,退价,金额,备注", .printLines = TRADE_LINES("SXTH_2"),
     .texts = {.noRowEdit = "当前没有销售退货单记录。", .noRowOpen = "当前没有销售退货单记录。",
               .editPosted = "已审核单据不能修改，请去审后再修改。。。",
               .deletePosted = "已审核的单据不能删除，请去审后再删除。",
               .deleteQuestion = "是否真的要删除当前选中的销售退货单？", .deleteFailed = "单据删除失败。错误信息：",
               .noRowPost = "当前没有销售退货单据。", .noRowUnpost = "当前没有销售退货单据。",
               .alreadyPosted = "单据已经处于审核状态。不需要执行此操作",
               .alreadyDraft = "单据已经处于未审核状态。不需要执行此操作",
               .unpostSettled = "单据去审失败，已有收款记录，不能去审。", .posted = "单据审核成功。",
               .unposted = "单据去审成功。", .notSaved = "本单据尚未保存，不能执行审核操作。",
               .noUnit = "请选择销退的客户名称。",
               .zeroTotal = "本次发生的单据金额为0,请您认真填写好商品的单价或数量。",
               .linesIncomplete = "表格中的商品资料填写不完整。",
               .auditStoreFailed = "单据审核失败，原因：正在保存本次修改的单据信息时发生异常错误。"},
     .list = {.window = "frmSXTH", .unitTitle = "往来单位简码", .orderTitle = "订货单号", .settledTitle = "已付金额",
              .noteTitle = "销退说明"},
     .entry = {.window = "frmSXTHBill", .unitLabel = "销售客户", .remarkLabel = "销退备注"},
     .detail = {.window = "frmSXTHDetail", .moduleKey = "mmSXTHDetail", .caption = "销售退货明细报表",
                .titles = "单据编号,业务日期,往来单位简码,往来单位名称,经手人,订货单号,审核状态,商品编码,商品名称,"
                          "规格及型号,计量单位,退货数量,单价,退货金额,描述",
                .sums = "退货数量,单价,退货金额", .stateFilter = true, .noRow = "当前没有销售退货明细报表。",
                .failed = "生成销售退货明细报表出错,请重试：", .failedIsWarning = true, .print = btSTDetail}},
    {.type = btSPRK, .name = "btSPRK", .table = "SPRK", .lineTable = "SPRK_2", .prefix = "RK.",
     .shape = LineShape::Warehouse, .manColumn = "RKMan", .noteColumn = "RKNote", .remarkColumn = "RKRemark",
     .stockSign = +1, .settledBy = btSPRK, .movementText = "其它入库单", .moduleKey = "mmRKDJ",
     .reportDataSet = "dsQrySPRK1", .reportFile = "商品入库", .listCaption = "其它入库单管理",
     .captionNew = "新建商品入库单", .captionEdit = "编辑其它入库单", .captionView = "浏览商品入库单",
     .gridTitles = "序号,商品编码,商品名称,规格型号,单位,数量,备注", .printLines = STOCK_LINES("SPRK_2", "数量"),
     .texts = {.noRowEdit = "当前没有商品入库单记录。", .noRowOpen = "当前没有商品入库单记录。",
               .editPosted = "已审核的单据不能修改，请去审后再修改。",
               .deletePosted = "单据已审核不能删除，请去审后再删除。",
               .deleteQuestion = "是否真的要删除当前选中的商品入库单？", .deleteFailed = "单据删除失败。错误信息：",
               .noRowPost = "没有商品入库单据。", .noRowUnpost = "当前没有商品入库单据。",
               .alreadyPosted = "单据已经处于审核状态，不需执行此操作。",
               .alreadyDraft = "单据已经处于未审核状态，不需执行此操作。", .posted = "单据审核成功。",
               .unposted = "单据去审成功。", .notSaved = "单据尚未保存，不能执行审核操作。",
               .linesIncomplete = "表格中的商品资料填写不完整。"},
     .list = {.window = "frmSPRK", .noteTitle = "入库说明"},
     .entry = {.window = "frmSPRKBill", .noteLabel = "入库说明", .remarkLabel = "备注信息", .typedNumber = true},
     .detail = {.window = "frmSpRKDetail", .moduleKey = "mmSPRKDetail", .caption = "其它入库明细报表",
                .titles = "单据编号,业务日期,经手人,审核状态,商品编码,商品名称,规格及型号,计量单位,数量,描述",
                .sums = "数量", .stateFilter = true, .noRow = "当前没有其它入库明细报表。",
                .failed = "生成其它入库明细报表出错,请重试：", .failedIsWarning = true, .print = btRKDetail}},
    {.type = btSPCK, .name = "btSPCK", .table = "SPCK", .lineTable = "SPCK_2", .prefix = "CK.",
     .shape = LineShape::Warehouse, .manColumn = "CKMan", .noteColumn = "CKNote", .remarkColumn = "CKRemark",
     .stockSign = -1, .settledBy = btSPCK, .movementText = "其它出库单", .moduleKey = "mmCKDJ",
     .reportDataSet = "dsQrySPCK1", .reportFile = "商品出库", .listCaption = "其它出库单管理",
     .captionNew = "新建商品出库单", .captionEdit = "编辑商品出库单", .captionView = "浏览商品出库单",
     .gridTitles = "序号,商品编码,商品名称,规格型号,单位,数量,备注", .printLines = STOCK_LINES("SPCK_2", "数量"),
     .texts = {.noRowEdit = "当前没有商品出库单记录。", .noRowOpen = "当前没有商品出库单记录。",
               .editPosted = "已审核的单据不能修改，请去审后再修改。",
               .deletePosted = "单据已审核不能删除，请去审后再删除。",
               .deleteQuestion = "是否真的要删除当前选中的商品出库？", .deleteFailed = "单据删除失败。错误信息：",
               .noRowPost = "当前没有商品出库单据。", .noRowUnpost = "当前没有商品出库单据。",
               .alreadyPosted = "单据已经处于审核状态。。。不需要执行此操作。",
               .alreadyDraft = "单据已经处于未审核状态。不需执行此操作。。。", .posted = "单据审核成功。",
               .unposted = "单据去审成功。", .notSaved = "本单据尚未保存，不能执行审核操作。",
               .entryPostFailed = "审核失败。",
               .linesIncomplete = "表格中的商品资料填写不完整。"},
     .list = {.window = "frmSPCK", .noteTitle = "出库说明", .emptyCodeEdit = true},
     .entry = {.window = "frmSPCKBill", .noteLabel = "出库说明", .remarkLabel = "备注信息"},
     .detail = {.window = "frmSPCKDetail", .moduleKey = "mmSPCKDetail", .caption = "其它出库明细报表",
                .titles = "单据编号,业务日期,经手人,审核状态,商品编码,商品名称,规格及型号,计量单位,数量,描述",
                .sums = "数量", .stateFilter = true, .noRow = "当前没有其它出库明细报表。",
                .failed = "生成其它出库明细报表出错,请重试：", .failedIsWarning = true, .print = btCKDetail}},
    {.type = btKCPD, .name = "btKCPD", .table = "KCPD", .lineTable = "KCPD_2", .prefix = "PD.",
     .shape = LineShape::Warehouse, .manColumn = "PDMan", .noteColumn = "PDNote", .remarkColumn = "PDRemark",
     .stockSign = +1, .settledBy = btKCPD, .movementText = "库存盘点单", .moduleKey = "mmKCPD",
     .reportDataSet = "dsQryKCPD1", .reportFile = "库存盘点", .listCaption = "商品库存盘点单管理",
     .captionNew = "新建商品盘点单", .captionEdit = "编辑商品盘点单", .captionView = "浏览商品盘点单",
     .gridTitles = "序号,商品编码,商品名称,规格型号,单位,损溢数量,备注",
     .printLines = STOCK_LINES("KCPD_2", "损溢数量"),
     .texts = {.noRowEdit = "当前没有库存盘点单记录。", .noRowOpen = "当前没有商品库存盘点单记录。",
               .editPosted = "已审核的单据不能修改，请去审后再修改。",
               .deletePosted = "已审核的单据不能删除，请去审后再删除。",
               .deleteQuestion = "是否真的要删除当前选中的商品库存盘点单？", .deleteFailed = "单据删除失败。错误信息：",
               .noRowPost = "当前没有商品库存盘点单据。", .noRowUnpost = "当前没有商品库存盘点单据。",
               .alreadyPosted = "单据已经处于审核状态，不需再执行此操作。",
               .alreadyDraft = "单据已经处于未审核状态，不需执行此操作。", .posted = "单据审核成功。",
               .unposted = "单据去审成功。", .notSaved = "本单据尚未保存，不能执行审核操作。",
               .linesIncomplete = "表格中的商品资料填写不完整。"},
     .list = {.window = "frmKCPD", .noteTitle = "盘点说明"},
     .entry = {.window = "frmKCPDBill", .noteLabel = "盘点说明", .remarkLabel = "盘点备注", .signedQuantity = true},
     .detail = {.window = "frmKCPDDetail", .moduleKey = "mmKCPDDetail", .caption = "库存盘点明细报表",
                .titles = "单据编号,业务日期,经手人,审核状态,商品编码,商品名称,规格及型号,计量单位,损溢数量,描述",
                .sums = "损溢数量", .stateFilter = true, .noRow = "当前没有库存盘点单据。",
                .failed = "生成库存盘点明细报表出错,请重试：", .failedIsWarning = true, .print = btPDDetail}},
    {.type = btSRDJ, .name = "btSRDJ", .table = "SRDJ", .lineTable = "SRDJ_2", .prefix = "SR.", .shape = LineShape::Fee,
     .manColumn = "SRMan", .noteColumn = "SRNote", .remarkColumn = "SRRemark", .totalColumn = "BillMoney",
     .settledBy = btSRDJ, .moduleKey = "mmSRDJ", .reportDataSet = "dsQrySRDJ1", .reportFile = "收入单",
     .listCaption = "日常收入管理", .captionNew = "新建收入单据", .captionEdit = "编辑收入单据",
     .captionView = "浏览收入单", .gridTitles = "序号,费用项目(名称),收入金额,备注",
     .printLines = "SELECT FeeName AS 费用项目,FeeMoney AS 收入金额,FeeNote AS 备注, SH AS 序号 FROM SRDJ_2 "
                   "WHERE BillCode=:sCode ",
     .texts = {.noRowEdit = "当前没有收入单据记录。", .noRowOpen = "当前没有收入单据记录。",
               .editPosted = "已审核的单据不能修改，请作去审处理后再修改。",
               .deletePosted = "单据已审核不能删除，请作去审处理后再删除。",
               .deleteQuestion = "是否真的要删除当前选中的收入单据？", .deleteFailed = "单据删除失败。错误信息：",
               .noRowPost = "没有收入单据记录。", .noRowUnpost = "当前没有收入单据记录。",
               .alreadyPosted = "此单据已经处于审核状态，不需执行此操作。",
               .alreadyDraft = "此单据已经处于未审核状态，不需执行此操作。", .posted = "单据审核成功。",
               .unposted = "单据去审成功。", .notSaved = "本单据尚未保存，不能执行审核操作。",
               .entryPostFailed = "审核失败。",
               .zeroTotal = "本次发生的单据金额为0,请您认真填写好商品的单价或数量。",
               .linesIncomplete = "表格中的费用项目资料填写不完整。"},
     .list = {.window = "frmSRDJ", .noteTitle = "收入说明", .inputDateTitle = "入录时间"},
     .entry = {.window = "frmSRDJBill", .noteBox = "edtSRNote", .noteLabel = "收入说明", .remarkLabel = "摘要说明"},
     .detail = {.window = "frmSRDJDetail", .moduleKey = "mmSRDJDetail", .caption = "收入单据明细报表",
                .titles = "单据编号,业务日期,经手人,费用项目名称,收入金额,描述", .sums = "收入金额", .manFirst = true,
                .noRow = "当前没有收入单据明细报表。", .failed = "生成收入单据明细报表出错：", .print = btSRDetail}},
    {.type = btZCDJ, .name = "btZCDJ", .table = "ZCDJ", .lineTable = "ZCDJ_2", .prefix = "ZC.", .shape = LineShape::Fee,
     .manColumn = "ZCMan", .noteColumn = "ZCNote", .remarkColumn = "ZCRemark", .totalColumn = "BillMoney",
     .settledBy = btZCDJ, .moduleKey = "mmZCDJ", .reportDataSet = "dsQryZCDJ1", .reportFile = "支出单",
     .listCaption = "日常支出管理", .captionNew = "新建支出单据", .captionEdit = "编辑支出单据",
     .captionView = "浏览支出单", .gridTitles = "序号,费用项目(名称),支出金额,备注",
     .printLines = "SELECT FeeName AS 费用项目,FeeMoney AS 支出金额,FeeNote AS 备注, SH AS 序号 FROM ZCDJ_2 "
                   "WHERE BillCode=:sCode ",
     .texts = {.noRowEdit = "当前没有支出单据记录。", .noRowOpen = "当前没有支出单据记录。",
               .editPosted = "本单据已审核，修改失败，请作去审处理后再修改。",
               .deletePosted = "本单据已审核不能删除，请作去审处理后再删除。",
               .deleteQuestion = "是否真的要删除当前选中的支出单据？", .deleteFailed = "单据删除失败。错误信息：",
               .noRowPost = "没有支出单据记录。", .noRowUnpost = "当前没有支出单据记录。",
               .alreadyPosted = "此单据已经处于审核状态，不需执行此操作。",
               .alreadyDraft = "此单据已经处于未审核状态，不需执行此操作。", .posted = "单据审核成功。",
               .unposted = "单据去审成功。", .notSaved = "本单据尚未保存，不能执行审核操作。",
               .entryPostFailed = "单据审核失败。",
               .zeroTotal = "本次发生的单据金额为0,请您认真填写好商品的单价或数量。",
               .linesIncomplete = "表格中的费用项目资料填写不完整。"},
     .list = {.window = "frmZCDJ", .noteTitle = "支出说明"},
     .entry = {.window = "frmZCDJBill", .noteBox = "edtZCNote", .noteLabel = "支出说明", .remarkLabel = "备注信息"},
     .detail = {.window = "frmZCDJDetail", .moduleKey = "mmZCDJDetail", .caption = "支出单据明细报表",
                .titles = "单据编号,业务日期,经手人,费用项目名称,支出金额,描述", .sums = "支出金额", .manFirst = true,
                .noRow = "当前支出单据明细报表。", .failed = "生成支出单据明细报表出错：", .print = btZCDetail}},
    {.type = btSXSK, .name = "btSXSK", .table = "SXSK", .lineTable = "SXSK_2", .prefix = "SK.",
     .shape = LineShape::Settlement, .manColumn = "SKMan", .noteColumn = "SKNote", .totalColumn = "GetedMoney",
     .balanceColumn = "YsMoney", .balanceSign = -1, .settledBy = btSXSK, .settleSide = "OUT", .moduleKey = "mmSXSK",
     .reportDataSet = "dsQrySK1", .reportFile = "收款单", .listCaption = "收款单据管理", .captionNew = "新建收款单",
     .captionEdit = "编辑收款单", .captionView = "浏览收款单",
     .gridTitles = "序号,业务单号,单据类型,应收金额,已收金额,未收金额,收款金额,备注",
     .printLines = "SELECT BusBillCode AS 业务单据号,BillType AS 单据类型,BillMoney AS 单据金额,GetedMoney AS 已收金额,"
                   "(BillMoney-GetedMoney) AS 未收金额,ThisGet AS 本次收款,GetNote AS 备注, SH AS 序号 FROM SXSK_2 "
                   "WHERE BillCode=:sCode ",
     .texts = {.noRowEdit = "当前没有收款单记录。", .noRowOpen = "当前没有收款单记录。",
               .editPosted = "已审核的单据不能修改，请去审后再修改。",
               .deletePosted = "已审核的单据不能删除，请作去审处理后再删除。",
               .deleteQuestion = "是否真的要删除当前选中的收款单？", .deleteFailed = "删除失败。错误信息：",
               .noRowPost = "当前没有收款单据。", .noRowUnpost = "当前没有收款单据。",
               .alreadyPosted = "单据已经处于审核状态，不需执行此操作。",
               .alreadyDraft = "单据已经处于未审核状态，不需执行此操作。", .posted = "单据审核已成功。",
               .unposted = "单据去审已成功。", .notSaved = "本单据尚未保存，不能执行审核操作。",
               .noUnit = "请选择待收款的客户名称。", .linesIncomplete = "表格中的业务单据信息填写不完整。"},
     .list = {.window = "frmSXSK", .unitTitle = "往来单位简码", .settledTitle = "收款金额", .noteTitle = "收款说明"},
     .entry = {.window = "frmSXSKBill", .unitLabel = "销售客户", .remarkLabel = "收款备注", .totalLabel = "本次收款"},
     .detail = {.window = "frmSXSKDetail", .moduleKey = "mmSKDetail", .caption = "销售收款单明细",
                .titles = "单据编号,业务日期,往来单位编码,往来单位名称,经手人,审核状态,业务单据号,单据类型,"
                          "收款抵账金额,备注",
                .sums = "收款抵账金额", .stateFilter = true, .noRow = "当前没有销售收款明细报表。",
                .failed = "生成销售收款明细报表出错,请重试：", .failedIsWarning = true, .print = btSKDetail},
     .count = {.window = "frmSKDJDetail", .moduleKey = "mmSKDJCount", .caption = "收款单据统计报表",
               .titles = "单据编号,业务日期,经手人,往来单位简码,往来单位名称,收款金额,操作员,描述", .sums = "收款金额",
               .manFirst = true, .noRow = "当前没有收款单据明细报表。", .failed = "生成收款单据明细报表出错：",
               .print = btSKCount}},
    {.type = btCKFK, .name = "btCKFK", .table = "JHFK", .lineTable = "JHFK_2", .prefix = "FK.",
     .shape = LineShape::Settlement, .manColumn = "FKMan", .noteColumn = "FKNote", .totalColumn = "GetedMoney",
     .balanceColumn = "YfMoney", .balanceSign = -1, .settledBy = btCKFK, .settleSide = "IN", .moduleKey = "mmCKFK",
     .reportDataSet = "dsQryFK1", .reportFile = "付款单", .listCaption = "采购付款单据管理", .captionNew = "新建付款单",
     .captionEdit = "编辑付款单", .captionView = "浏览付款单",
     .gridTitles = "序号,业务单号,单据类型,应付金额,已付金额,未付金额,付款金额,备注",
     .printLines = "SELECT BusBillCode AS 业务单据号,BillType AS 单据类型,BillMoney AS 单据金额,GetedMoney AS 已付金额,"
                   "(BillMoney-GetedMoney) AS 未付金额,ThisGet AS 本次付款,GetNote AS 备注, SH AS 序号 FROM JHFK_2 "
                   "WHERE BillCode=:sCode ",
     .texts = {.noRowEdit = "当前没有付款单记录。", .noRowOpen = "当前没有付款单记录。",
               .editPosted = "已审核的单据不能修改，请去审后再修改。",
               .deletePosted = "已审核的单据不能删除，请作去审处理后再删除。",
               .deleteQuestion = "是否真的要删除当前选中的付款单？", .deleteFailed = "单据删除失败。错误信息：",
               .noRowPost = "当前没有付款单据。", .noRowUnpost = "当前没有付款单据。",
               .alreadyPosted = "单据已经处于审核状态，不需执行此操作。",
               .alreadyDraft = "单据已经处于去审状态，不需执行此操作。", .posted = "单据审核已成功。",
               .unposted = "单据去审已成功。", .notSaved = "本单据尚未保存，不能执行审核操作。",
               .noUnit = "请选择待付款的供应商名称。", .linesIncomplete = "表格中的业务单据信息填写不完整。"},
     .list = {.window = "frmJHFK", .unitTitle = "往来单位简码", .settledTitle = "付款金额", .noteTitle = "付款说明"},
     .entry = {.window = "frmJHFKBill", .unitLabel = "供 应  商", .remarkLabel = "付款备注", .totalLabel = "付款金额"},
     .detail = {.window = "frmJHFKDetail", .moduleKey = "mmFKDetail", .caption = "采购付款单据明细",
                .titles = "单据编号,业务日期,往来单位编码,往来单位名称,经手人,审核状态,业务单据号,单据类型,"
                          "付款抵账金额,备注",
                .sums = "付款抵账金额", .stateFilter = true, .noRow = "当前没有采购付款明细报表。",
                .failed = "生成采购付款明细报表出错,请重试：", .failedIsWarning = true, .print = btFKDetail},
     .count = {.window = "frmFKDJDetail", .moduleKey = "mmFKDJCount", .caption = "付款单据统计报表",
               .titles = "单据编号,业务日期,经手人,往来单位简码,往来单位名称,付款金额,操作员,付款说明",
               .sums = "付款金额",
               .manFirst = true, .noRow = "当前没有付款单据明细报表。", .failed = "生成付款单据明细报表出错：",
               .print = btFKCount}},
};
// clang-format on

#undef TRADE_LINES
#undef STOCK_LINES

// Row n is the kind numbered n: the kind of a number is found at once, and
// the account-set generator counts kinds by their rows.
constexpr bool rowsInOrder()
{
    // Each row's type must equal its index: the first row btCKJH must be 0, btCKTH 1, and so on in
    // BillKindId order.
    for (int i = 0; i < int(std::size(kCatalogue)); ++i)
        if (kCatalogue[i].type != i)
            return false;
    // The size test also catches a missing or extra row at the end, which the index loop alone
    // would miss.
    return std::size(kCatalogue) == kBillKindCount;
}
// Because the check runs at compile time, a misordered catalogue fails the build instead of
// misdirecting lookups at run time.
static_assert(rowsInOrder(), "catalogue rows follow BillKindId");

bool sameText(const QString& text, const char* s)
{
    // A null field never matches, so rows that leave the field unset are passed over. The
    // comparison ignores case, so "ckjh" matches "CKJH".
    return s && text.compare(QLatin1String(s), Qt::CaseInsensitive) == 0;
}

} // namespace

std::span<const BillKind> BillKinds()
{
    // The span refers to the static array, so it is valid for the whole run and lists the kinds in
    // BillKindId order.
    return kCatalogue;
}

const BillKind* FindBillKind(int number)
{
    // Any number outside 0..kBillKindCount-1, such as -1 or kBillKindCount itself, gives nullptr
    // instead of reading past the array.
    return number >= 0 && number < kBillKindCount ? &kCatalogue[number] : nullptr;
}

const BillKind& BillKindOf(BillKindId type)
{
    if (const BillKind* k = FindBillKind(type))
        return *k;
    // Unlike FindBillKind, an out-of-range number is an error here, and the thrown LxError names
    // the number.
    throw LxError(QStringLiteral("报表类型 %1 不是单据。").arg(int(type)));
}

// Only header table names are matched: "JHFK" finds the btCKFK row, while the line table "JHFK_2"
// finds nothing. Surrounding spaces are trimmed and case is ignored.
const BillKind* BillKindByTable(const QString& table)
{
    const QString t = table.trimmed();
    for (const BillKind& k : kCatalogue)
        if (sameText(t, k.table))
            return &k;
    return nullptr;
}

// After trimming, case-insensitive: "sx" finds the SXCH row and "ST" the SXTH row. The four trade
// rows are the ones that set a pick code here.
const BillKind* BillKindByPickCode(const QString& code)
{
    const QString c = code.trimmed();
    for (const BillKind& k : kCatalogue)
        if (sameText(c, k.pickCode))
            return &k;
    return nullptr;
}

// This match is exact and case-sensitive after trimming, against the UTF-8 text of the row. Only
// rows that set businessText can match, which in this catalogue are the four trade kinds; "销售出货单"
// finds SXCH.
const BillKind* BillKindByBusinessText(const QString& text)
{
    const QString t = text.trimmed();
    for (const BillKind& k : kCatalogue)
        if (k.businessText && t == QString::fromUtf8(k.businessText))
            return &k;
    return nullptr;
}

// Unlike the other name lookups, the object name is not trimmed. Case is still ignored, so
// "frmsxchbill" finds SXCH.
const BillKind* BillKindByEntryWindow(const QString& objectName)
{
    for (const BillKind& k : kCatalogue)
        if (sameText(objectName, k.entry.window))
            return &k;
    return nullptr;
}

// The letters of the prefix before its '.' must start the code, compared without case; a prefix
// without a dot is used whole. "SX." gives "SX", so a code that FormatBillCode built with header
// "SX" finds SXCH. The eleven two-letter headers here all differ, so at most one row can match.
const BillKind* BillKindByCode(const QString& code)
{
    const QString c = code.trimmed();
    for (const BillKind& k : kCatalogue) {
        const QLatin1String header(k.prefix);
        const qsizetype letters = header.indexOf(QLatin1Char('.'));
        if (c.startsWith(letters < 0 ? header : header.left(letters), Qt::CaseInsensitive))
            return &k;
    }
    return nullptr;
}

// Lists the business kinds that a money kind settles. For SXSK, the rows whose settledBy is btSXSK
// are SXCH, SXTH and SXSK itself; the isTrade test decides which of them are returned. Warehouse
// and fee rows name their own kind as settledBy, so they meet no money kind here.
QList<const BillKind*> SettledKinds(const BillKind& money)
{
    QList<const BillKind*> out;
    for (const BillKind& k : kCatalogue)
        if (k.isTrade() && k.settledBy == money.type)
            out << &k;
    return out;
}

// Trimmed and case-insensitive, and only settlement rows are considered: "OUT" finds SXSK and "IN"
// finds the JHFK row of btCKFK.
const BillKind* MoneyKindBySide(const QString& side)
{
    const QString s = side.trimmed();
    for (const BillKind& k : kCatalogue)
        if (k.isSettlement() && sameText(s, k.settleSide))
            return &k;
    return nullptr;
}

QStringList GridTitles(const BillKind& kind)
{
    // The titles are split on ASCII commas without trimming. The CKJH row gives nine titles, from
    // 序号 to 备注.
    return QString::fromUtf8(kind.gridTitles).split(QLatin1Char(','));
}

QList<BillColumn> HandlerColumns()
{
    // Stock-in/out, stocktaking and fee bills do not count: the books only
    // need the handler of trade and money bills to stay known.
    QList<BillColumn> out;
    // Each pair is the header table with its handler column, for example {"SXCH", "SXMan"} or
    // {"JHFK", "FKMan"}. Which rows qualify is decided by hasUnit.
    for (const BillKind& k : kCatalogue)
        if (k.hasUnit())
            out << BillColumn{k.table, k.manColumn};
    return out;
}

QList<BillColumn> UnitColumns()
{
    QList<BillColumn> out;
    // Every row that hasUnit accepts stores the unit in a column named UnitCode, so only the table
    // varies.
    for (const BillKind& k : kCatalogue)
        if (k.hasUnit())
            out << BillColumn{k.table, "UnitCode"};
    return out;
}

QList<BillColumn> ProductColumns()
{
    QList<BillColumn> out;
    // Products are referenced from the line tables, not the headers: for CKJH the pair is
    // {"CKJH_2", "SpCode"}.
    for (const BillKind& k : kCatalogue)
        if (k.isGoods())
            out << BillColumn{k.lineTable, "SpCode"};
    return out;
}

QString BillListSelect(const BillKind& kind)
{
    // SHState reads any nonzero IsSH as posted (已审核) and zero as draft (未审核). The table name comes
    // from the catalogue row, never from caller text.
    return QStringLiteral("SELECT *, CASE WHEN IsSH <> 0 THEN '已审核' ELSE '未审核' END AS SHState FROM ")
        + QString::fromLatin1(kind.table);
}

QString FormatBillCode(const QString& header, const QDate& day, int serial)
{
    // The header is trimmed, the day becomes eight digits of year, month and day, and the serial
    // is zero-padded to five digits after a hyphen, so serial 42 ends in "-00042". rightJustified
    // does not truncate, so a serial above 99999 keeps all of its digits and makes a longer code.
    return header.trimmed() + day.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-')
        + QString::number(serial).rightJustified(5, QLatin1Char('0'));
}
