/*
 * Checks that every bill kind in the catalogue opens the windows an operator expects, comparing
 * what those windows show against the hand-written table kSeen. The data-driven slot runs once per
 * kind from BillKinds() and finds the kind's kSeen row by table name. It then triggers the list's
 * menu item and inspects the list window. It clicks the list's add button and inspects the entry
 * dialog through a ScriptedPrompt handler. Finally it opens each report the row names. The helper
 * functions flatten grids, combos, labels and filter boxes into one joined string each, so a whole
 * window is checked with a single QCOMPARE. A second slot checks that generated bill numbers map
 * back to their kind.
 */
#include "ScriptedPrompt.h"
#include "TestEnv.h"
#include "app/TfrmMain.h"
#include "bills/BillListWindows.h"
#include "bills/TfrmBaseBillInput.h"
#include "common/DBGridEh.h"
#include "db/Tdm.h"
#include "reports/QueryReportWindows.h"
#include "settings/RunTime.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

namespace {

// Each test builds its own Env before any window is created, so windows see this user code and
// name in rt().
struct Env : TestEnv {
    Env()
    {
        rt().CurUserCode = QStringLiteral("admin");
        rt().CurUserName = QStringLiteral("超级管理员");
    }
};

// What the operator sees of each kind's windows, written out here rather
// than read from the catalogue, so that a slip in a catalogue row or in the
// code that builds windows from it shows. Grid columns are the declared ones
// in order: titles of those shown, (field) of the hidden ones, whose place
// saved layouts remember. Labels are each field label with the objectName of
// the control it names, sorted.
struct ListSeen {
    // Object name passed to TfrmMain::menuItem to open the list window.
    const char* menuItem;
    const char* window;
    const char* caption;
    // Same format that columns() produces from DBGridMain.
    const char* columns;
    // Items of the list's cbbField combo after its drop-down signal, in combo order, comma-joined.
    const char* searchFields;
};
struct EntrySeen {
    const char* window;
    const char* caption; // in new mode
    // Horizontal header texts of the entry window's strGrid, left to right.
    const char* gridTitles;
    // Format produced by labels(): "text=buddyObjectName" entries sorted as whole strings and
    // joined with '|', so rows must be written in that sorted order.
    const char* labels;
};
struct ReportSeen {
    // The null defaults let a row leave a report out; the report loop skips any ReportSeen whose
    // menuItem is null.
    const char* menuItem = nullptr;
    const char* window = nullptr;
    const char* caption = nullptr;
    const char* columns = nullptr;
    const char* filters = nullptr; // the pane's filter check boxes, then the state group
};
struct KindSeen {
    const char* table;
    ListSeen list;
    EntrySeen entry;
    ReportSeen detail;
    // Left all-null for kinds without a count report; the test requires this to be set exactly
    // when the catalogue kind has a count window.
    ReportSeen count = {}; // money kinds: one row per bill
};

// clang-format off
const KindSeen kSeen[] = {
    {.table = "CKJH",
     .list = {"mmCKJH", "frmCKJH", "采购入库单管理",
              "单据编号,业务日期,经手人,往来单位编码,往来单位名称,(UnitAddr),(UnitPhone),(UnitMan),订单号码,"
              "单据金额,已付金额,(NotGetMoney),采购说明,审核状态,(IsOver),(IsSH),(IsPrint),操作员,录入时间,"
              "最后修改时间",
              "单据编号,经手人,往来单位简码,往来单位名称,订单号"},
     .entry = {"frmCKJHBill", "新建采购入库单",
               "序号,商品编码,商品名称,规格型号,单位,数量,进价,金额,备注",
               "业务日期 =dDate|供 应  商=edtCustomName|单据编号=edtCode|合计金额=edtMoney|经手人=edtEmp|"
               "订货单号=edtDBillCode|采购备注=edtRemark"},
     .detail = {"mmCKJHDetail", "frmCKJHDetail", "采购入库明细统计",
                "单据编号,业务日期,往来单位编码,往来单位名称,经手人,订货单号,审核状态,商品编码,商品名称,规格及型号,"
                "计量单位,采购数量,采购价格,采购金额,采购描述",
                "往来单位,经手人,商品编码,商品名称,商品规格,状态选项"}},
    {.table = "CKTH",
     .list = {"mmCKTH", "frmCKTH", "采购退货单管理",
              "单据编号,业务日期,经手人,往来单位简码,往来单位名称,(UnitAddr),(UnitPhone),(UnitMan),订货单号,"
              "单据金额,已收账款,(NotGetMoney),退货说明,审核状态,(IsOver),(IsSH),(IsPrint),操作员,录入时间,"
              "最后修改时间",
              "单据编号,经手人,往来单位名称,往来单位简码,订单号"},
     .entry = {"frmCKTHBill", "新建采购退货单",
               "序号,商品编码,商品名称,规格型号,单位,数量,退价,金额,备注",
               "业务日期 =dDate|供 应  商=edtCustomName|单据编号=edtCode|合计金额=edtMoney|经手人=edtEmp|"
               "订货单号=edtDBillCode|退货备注=edtRemark"},
     .detail = {"mmCKTHDetail", "frmCKTHDetail", "采购退货明细报表",
                "单据编号,业务日期,往来单位简码,往来单位名称,经手人,订货单号,审核状态,商品编码,商品名称,规格及型号,"
                "计量单位,退货数量,退货价格,退货金额,退货描述",
                "往来单位,经手人,商品编码,商品名称,商品规格,状态选项"}},
    {.table = "SXCH",
     .list = {"mmSXCH", "frmSXCH", "销售出库单管理",
              "单据编号,业务日期,经手人,往来单位简码,往来单位名称,(UnitAddr),(UnitPhone),(UnitMan),订货单号,"
              "单据金额,已收金额,(NotGetMoney),销售说明,(IsOver),审核状态,(IsSH),(IsPrint),操作员,录入时间,"
              "最后修改时间",
              "单据编号,经手人,往来单位名称,往来单位简码,订单号"},
     .entry = {"frmSXCHBill", "新建销售出货单",
               "序号,商品编码,商品名称,规格型号,单位,数量,售价,金额,备注",
               "业务日期 =dDate|单据编号=edtCode|合计金额=edtMoney|经手人=edtEmp|订货单号=edtDBillCode|"
               "销售备注=edtRemark|销售客户=edtCustomName"},
     .detail = {"mmSXCHDetail", "frmSXCHDetail", "销售出库明细报表",
                "单据编号,业务日期,往来单位简码,往来单位名称,经手人,订货单号,审核状态,商品编码,商品名称,规格及型号,"
                "计量单位,销售数量,单价,销售金额,描述",
                "往来单位,经手人,商品编码,商品名称,商品规格,状态选项"}},
    {.table = "SXTH",
     .list = {"mmSXTH", "frmSXTH", "销售退货单管理",
              "单据编号,业务日期,经手人,往来单位简码,往来单位名称,(UnitAddr),(UnitPhone),(UnitMan),订货单号,"
              "单据金额,已付金额,(NotGetMoney),销退说明,审核状态,(IsOver),(IsSH),(IsPrint),操作员,录入时间,"
              "最后修改时间",
              "单据编号,经手人,往来单位名称,往来单位简码,订单号"},
     .entry = {"frmSXTHBill", "新建销售退货单",
               "序号,商品编码,商品名称,规格型号,单位,数量,退价,金额,备注",
               "业务日期 =dDate|单据编号=edtCode|合计金额=edtMoney|经手人=edtEmp|订货单号=edtDBillCode|"
               "销售客户=edtCustomName|销退备注=edtRemark"},
     .detail = {"mmSXTHDetail", "frmSXTHDetail", "销售退货明细报表",
                "单据编号,业务日期,往来单位简码,往来单位名称,经手人,订货单号,审核状态,商品编码,商品名称,规格及型号,"
                "计量单位,退货数量,单价,退货金额,描述",
                "往来单位,经手人,商品编码,商品名称,商品规格,状态选项"}},
    {.table = "SPRK",
     .list = {"mmRKDJ", "frmSPRK", "其它入库单管理",
              "单据编号,业务日期,经手人,入库说明,备注,审核状态,(IsSH),(IsPrint),操作员,录入时间,最后修改时间",
              "单据编号,经手人"},
     .entry = {"frmSPRKBill", "新建商品入库单",
               "序号,商品编码,商品名称,规格型号,单位,数量,备注",
               "业务日期 =dDate|入库说明=edtNote|单据编号=edtCode|备注信息=edtRemark|经手人=edtEmp"},
     .detail = {"mmSPRKDetail", "frmSpRKDetail", "其它入库明细报表",
                "单据编号,业务日期,经手人,审核状态,商品编码,商品名称,规格及型号,计量单位,数量,描述",
                "经手人,商品编码,商品名称,商品规格,状态选项"}},
    {.table = "SPCK",
     .list = {"mmCKDJ", "frmSPCK", "其它出库单管理",
              "单据编号,业务日期,经手人,出库说明,备注,审核状态,(IsSH),(IsPrint),操作员,录入时间,最后修改时间",
              "单据编号,经手人"},
     .entry = {"frmSPCKBill", "新建商品出库单",
               "序号,商品编码,商品名称,规格型号,单位,数量,备注",
               "业务日期 =dDate|出库说明=edtNote|单据编号=edtCode|备注信息=edtRemark|经手人=edtEmp"},
     .detail = {"mmSPCKDetail", "frmSPCKDetail", "其它出库明细报表",
                "单据编号,业务日期,经手人,审核状态,商品编码,商品名称,规格及型号,计量单位,数量,描述",
                "经手人,商品编码,商品名称,商品规格,状态选项"}},
    {.table = "KCPD",
     .list = {"mmKCPD", "frmKCPD", "商品库存盘点单管理",
              "单据编号,业务日期,经手人,盘点说明,备注,审核状态,(IsSH),(IsPrint),操作员,录入时间,最后修改时间",
              "单据编号,经手人"},
     .entry = {"frmKCPDBill", "新建商品盘点单",
               "序号,商品编码,商品名称,规格型号,单位,损溢数量,备注",
               "业务日期 =dDate|单据编号=edtCode|盘点备注=edtRemark|盘点说明=edtNote|经手人=edtEmp"},
     .detail = {"mmKCPDDetail", "frmKCPDDetail", "库存盘点明细报表",
                "单据编号,业务日期,经手人,审核状态,商品编码,商品名称,规格及型号,计量单位,损溢数量,描述",
                "经手人,商品编码,商品名称,商品规格,状态选项"}},
    {.table = "SRDJ",
     .list = {"mmSRDJ", "frmSRDJ", "日常收入管理",
              "单据编号,业务日期,经手人,单据金额,收入说明,备注,审核状态,(IsSH),(IsPrint),操作员,入录时间,"
              "最后修改时间",
              "单据编号,经手人"},
     .entry = {"frmSRDJBill", "新建收入单据",
               "序号,费用项目(名称),收入金额,备注",
               "业务日期 =dDate|单据编号=edtCode|单据金额=edtMoney|摘要说明=edtRemark|收入说明=edtSRNote|"
               "经手人=edtEmp"},
     .detail = {"mmSRDJDetail", "frmSRDJDetail", "收入单据明细报表",
                "单据编号,业务日期,经手人,费用项目名称,收入金额,描述",
                "经手人,费用项目"}},
    {.table = "ZCDJ",
     .list = {"mmZCDJ", "frmZCDJ", "日常支出管理",
              "单据编号,业务日期,经手人,单据金额,支出说明,备注,审核状态,(IsSH),(IsPrint),操作员,录入时间,"
              "最后修改时间",
              "单据编号,经手人"},
     .entry = {"frmZCDJBill", "新建支出单据",
               "序号,费用项目(名称),支出金额,备注",
               "业务日期 =dDate|单据编号=edtCode|单据金额=edtMoney|备注信息=edtRemark|支出说明=edtZCNote|"
               "经手人=edtEmp"},
     .detail = {"mmZCDJDetail", "frmZCDJDetail", "支出单据明细报表",
                "单据编号,业务日期,经手人,费用项目名称,支出金额,描述",
                "经手人,费用项目"}},
    {.table = "SXSK",
     .list = {"mmSXSK", "frmSXSK", "收款单据管理",
              "单据编号,业务日期,经手人,往来单位简码,往来单位名称,收款说明,收款金额,审核状态,(IsSH),(IsPrint),"
              "操作员,录入时间,最后修改时间",
              "单据编号,经手人,往来单位名称,往来单位简码"},
     .entry = {"frmSXSKBill", "新建收款单",
               "序号,业务单号,单据类型,应收金额,已收金额,未收金额,收款金额,备注",
               "业务日期 =dDate|单据编号=edtCode|收款备注=edtRemark|本次收款=edtMoney|经手人=edtEmp|"
               "销售客户=edtCustomName"},
     .detail = {"mmSKDetail", "frmSXSKDetail", "销售收款单明细",
                "单据编号,业务日期,往来单位编码,往来单位名称,经手人,审核状态,业务单据号,单据类型,收款抵账金额,备注",
                "往来单位,经手人,状态选项"},
     .count = {"mmSKDJCount", "frmSKDJDetail", "收款单据统计报表",
               "单据编号,业务日期,经手人,往来单位简码,往来单位名称,收款金额,操作员,描述",
               "经手人,往来单位"}},
    {.table = "JHFK",
     .list = {"mmCKFK", "frmJHFK", "采购付款单据管理",
              "单据编号,业务日期,经手人,往来单位简码,往来单位名称,付款说明,付款金额,审核状态,(IsSH),(IsPrint),"
              "操作员,录入时间,最后修改时间",
              "单据编号,经手人,往来单位名称,往来单位简码"},
     .entry = {"frmJHFKBill", "新建付款单",
               "序号,业务单号,单据类型,应付金额,已付金额,未付金额,付款金额,备注",
               "业务日期 =dDate|付款备注=edtRemark|付款金额=edtMoney|供 应  商=edtCustomName|单据编号=edtCode|"
               "经手人=edtEmp"},
     .detail = {"mmFKDetail", "frmJHFKDetail", "采购付款单据明细",
                "单据编号,业务日期,往来单位编码,往来单位名称,经手人,审核状态,业务单据号,单据类型,付款抵账金额,备注",
                "往来单位,经手人,状态选项"},
     .count = {"mmFKDJCount", "frmFKDJDetail", "付款单据统计报表",
               "单据编号,业务日期,经手人,往来单位简码,往来单位名称,付款金额,操作员,付款说明",
               "经手人,往来单位"}},
};
// clang-format on

const KindSeen* seenOf(const BillKind& k)
{
    // Linear search on the table name; qstrcmp compares the C strings by content, not by pointer.
    for (const KindSeen& s : kSeen)
        if (qstrcmp(s.table, k.table) == 0)
            return &s;
    // A catalogue kind with no row here ends up here and fails the QVERIFY2 that follows the
    // lookup.
    return nullptr;
}

// Visible columns give their title and hidden ones give their field in parentheses, e.g. a shown
// "单据编号" then hidden UnitAddr yields "单据编号,(UnitAddr)".
QString columns(DBGridEh* grid)
{
    QStringList t;
    for (const DBGridEh::Column& c : grid->columns())
        t << (c.visible ? c.title : QLatin1Char('(') + c.field + QLatin1Char(')'));
    return t.join(QLatin1Char(','));
}

QString searchFields(TfrmBillList* list)
{
    // Emits the drop-down signal first, so whatever the list connects to it has run before the
    // items are read.
    emit list->cbbField->aboutToDropDown();
    QStringList t;
    for (int i = 0; i < list->cbbField->count(); ++i)
        t << list->cbbField->itemText(i);
    return t.join(QLatin1Char(','));
}

QString gridTitles(QTableWidget* grid)
{
    QStringList t;
    // Reads every header item's text in column order; a column with no header item set would
    // return null here.
    for (int c = 0; c < grid->columnCount(); ++c)
        t << grid->horizontalHeaderItem(c)->text();
    return t.join(QLatin1Char(','));
}

QString labels(QWidget* w)
{
    QStringList t;
    // findChildren searches recursively, and only labels with a buddy are kept.
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->buddy())
            t << l->text() + QLatin1Char('=') + l->buddy()->objectName();
    // Sorting makes the result independent of the order in which child labels were created.
    t.sort();
    return t.join(QLatin1Char('|'));
}

QString filters(TfrmBaseQueryLeftManager* report)
{
    QStringList t;
    // Check boxes come in findChildren order, then the state group's title if RadioGroup1 exists,
    // matching the filters format in ReportSeen.
    for (QCheckBox* c : report->findChildren<QCheckBox*>())
        t << c->text();
    if (report->RadioGroup1)
        t << report->RadioGroup1->title();
    return t.join(QLatin1Char(','));
}

} // namespace

class TestBillKindCatalogue : public QObject {
    Q_OBJECT
private slots:
    // Each kind's list opens from its menu item, its entry window from the
    // list's 新建 in new mode, and its reports from theirs.
    void everyKindOpensItsWindows_data()
    {
        // The kind travels as an int and is turned back into a BillKindId after QFETCH; each row
        // is named by the kind's table.
        QTest::addColumn<int>("kind");
        for (const BillKind& k : BillKinds())
            QTest::newRow(k.table) << int(k.type);
    }
    void everyKindOpensItsWindows()
    {
        QFETCH(int, kind);
        const BillKind& k = BillKindOf(BillKindId(kind));
        const KindSeen* seen = seenOf(k);
        // Fails for a catalogue kind that has no row in kSeen.
        QVERIFY2(seen, "a kind nobody has looked at yet");
        Env env;
        // The prompt exists before the main window so it records every dialog and message the run
        // shows; the last check requires that nothing else was shown.
        ScriptedPrompt prompt;
        TfrmMain main;
        main.show();

        main.menuItem(QLatin1String(seen->list.menuItem))->trigger();
        auto* list = qobject_cast<TfrmBillList*>(main.activeModuleWindow());
        QVERIFY(list);
        // Compares addresses, so the list must refer to the catalogue's own BillKind entry and not
        // a copy.
        QCOMPARE(&list->kind(), &k);
        QCOMPARE(list->objectName(), QLatin1String(seen->list.window));
        QCOMPARE(list->windowTitle(), QString::fromUtf8(seen->list.caption));
        QCOMPARE(columns(list->DBGridMain), QString::fromUtf8(seen->list.columns));
        QCOMPARE(searchFields(list), QString::fromUtf8(seen->list.searchFields));

        QString window, caption, titles, named, number;
        bool newMode = false, walks = false;
        // Values are copied inside the handler while the entry window still exists. Dialogs other
        // than TfrmBaseBillInput are passed over. The comparisons after the click rely on this
        // handler having run during the click.
        prompt.dialog([&](QDialog* d) {
            auto* w = qobject_cast<TfrmBaseBillInput*>(d);
            if (!w)
                return 0;
            window = w->objectName();
            caption = w->windowTitle();
            titles = gridTitles(w->strGrid);
            named = labels(w);
            number = w->edtCode->text();
            // True only when the entry window was opened in add mode.
            newMode = w->FOpt == otAdd;
            // The entry window's object name must have an Enter-key walk registered.
            walks = EnterWalkFor(window) != nullptr;
            return 0;
        });
        list->btnAdd->click();
        QCOMPARE(window, QLatin1String(seen->entry.window));
        QCOMPARE(caption, QString::fromUtf8(seen->entry.caption));
        QCOMPARE(titles, QString::fromUtf8(seen->entry.gridTitles));
        QCOMPARE(named, QString::fromUtf8(seen->entry.labels));
        QVERIFY(newMode);
        QVERIFY(walks);
        // The number the new bill starts with must map back to this very kind.
        QCOMPARE(BillKindByCode(number), &k);

        // Visits the detail report and then the count report; a null menuItem means the kind has
        // no such report.
        for (const ReportSeen* r : {&seen->detail, &seen->count}) {
            if (!r->menuItem)
                continue;
            main.menuItem(QLatin1String(r->menuItem))->trigger();
            auto* report = qobject_cast<TfrmBillDetailReport*>(main.activeModuleWindow());
            // The failure message names the menu item that did not open a TfrmBillDetailReport.
            QVERIFY2(report, r->menuItem);
            QCOMPARE(&report->kind(), &k);
            QCOMPARE(report->objectName(), QLatin1String(r->window));
            QCOMPARE(report->windowTitle(), QString::fromUtf8(r->caption));
            QCOMPARE(columns(report->DBGrid), QString::fromUtf8(r->columns));
            QCOMPARE(filters(report), QString::fromUtf8(r->filters));
        }
        // Ties kSeen to the catalogue: a count row must exist exactly when the kind declares a
        // count window.
        QCOMPARE(bool(seen->count.menuItem), k.count.window != nullptr);
        // On failure, the message lists the texts of every unexpected prompt joined by '|'.
        QVERIFY2(prompt.shown.isEmpty(), qPrintable(prompt.texts().join(QLatin1Char('|'))));
    }

    // A number the books give a bill of each kind leads back to that kind,
    // as the settlement lines and the statements look bills up by number.
    void numbersFindTheirKind()
    {
        Env env;
        for (const BillKind& k : BillKinds()) {
            // Asks the data module for a fresh number for the kind's table, using its BillCode
            // field and the kind's prefix.
            const QString code
                = env.data().GetBillCode(QLatin1String(k.table), QStringLiteral("BillCode"), QLatin1String(k.prefix));
            QCOMPARE(BillKindByCode(code), &k);
            // A leading space and lower case must still resolve to the same kind.
            QCOMPARE(BillKindByCode(QLatin1Char(' ') + code.toLower()), &k);
        }
        // A number whose prefix no kind carries resolves to nullptr.
        QCOMPARE(BillKindByCode(QStringLiteral("XX.20261213-00001")), nullptr);
        // An empty string also resolves to nullptr rather than to some kind.
        QCOMPARE(BillKindByCode(QString()), nullptr);
    }
};

// QTEST_MAIN supplies main(), which runs both slots. The moc include is needed because the
// Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TestBillKindCatalogue)
#include "test_bill_kind_catalogue.moc"
