/*
 * Tests the low-stock features against a small seeded account set: the product editor's stock
 * limits, the reorder list that turns selected short products into draft purchase receipts, and
 * the alarm note that names short products. Each slot builds its own Env, then drives the real
 * windows while ScriptedPrompt answers their dialogs and records every message shown. The
 * assertions read back through the database or the prompt's record rather than trusting the
 * widgets alone.
 */
#include "ScriptedPrompt.h"
#include "TestEnv.h"

#include "bills/BillStore.h"
#include "common/DBGridEh.h"
#include "common/LxDataSet.h"
#include "masterdata/ProductWindows.h"
#include "reports/LowStockWindows.h"
#include "settings/RunTime.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

// Seeds, on top of TestEnv, one product class, two suppliers, three products and one audited
// purchase bill for each short product, so the reorder list has a last supplier to name for each.
struct Env : TestEnv {
    Env()
    {
        // The reorder and alarm windows run as this operator; the rights test in
        // reorderMakesDrafts adds and removes rows keyed on this code.
        rt().CurUserCode = QStringLiteral("admin");
        rt().CurUserName = QStringLiteral("超级管理员");
        exec(QStringLiteral("INSERT INTO ZlSpClass(ClsName) VALUES('文具')"));
        exec(QStringLiteral("INSERT INTO ZlCustom(CusCode,CusName,CusType) VALUES('G1','得力文具','供应商'),"
                            "('G2','晨光文具','供应商')"));
        // P1 and P2 short, bought last from G1 and G2; P3 well stocked.
        exec(QStringLiteral("INSERT INTO ZlSpInfo(SpCode,SpName,SpKg,SpClass,SpDw,SpPrice,SpCount,SpLow,SpHi,SpState) "
                            "VALUES('P1','中性笔','K35','文具','支',1,2,10,30,'启用'),"
                            "('P2','复印纸','A4','文具','包',18,1,5,NULL,'启用'),"
                            "('P3','订书机','S','文具','台',12,9,2,NULL,'启用')"));
        // One audited bill (IsSH=1) per supplier, each with a single line for one product at its
        // own price; drafts made later are told apart from these by IsSH=0.
        for (const auto& [code, unit, sp, price] :
            {std::tuple{"JH.20261101-00001", "G1", "P1", 0.9}, std::tuple{"JH.20261102-00001", "G2", "P2", 17.5}}) {
            // UnitCode and TheUnit both get the supplier code, so the supplier can be found from
            // the bill head alone.
            exec(QStringLiteral("INSERT INTO CKJH(BillCode,dDate,UnitCode,TheUnit,BillMoney,IsSH) "
                                "VALUES(?,'2026-11-01',?,?,1,1)"),
                {code, unit, unit});
            exec(QStringLiteral("INSERT INTO CKJH_2(BillCode,SH,SpCode,SpName,SpQty,SpPrice,SpMoney) "
                                "VALUES(?,1,?,?,1,?,?)"),
                {code, sp, sp, price, price});
        }
    }
};

} // namespace

class TestLowStockWindows : public QObject {
    Q_OBJECT
private slots:
    void productEditorLimits()
    {
        // Env comes first so the seeded rows exist before the product list opens and reads them.
        Env env;
        ScriptedPrompt prompt;
        TfrmZlSp list;
        list.show();
        QString shown;
        // The callback runs in place of the editor's modal loop, so both save attempts happen
        // inside one opening of the dialog; returning 0 ends it.
        prompt.dialog([&](QDialog* d) {
            auto* ed = qobject_cast<TfrmEditSp*>(d);
            // Records what the editor loaded for P1 before anything is typed, to check that the
            // stored limits are shown.
            shown = ed->edtLow->text() + QLatin1Char('|') + ed->edtHigh->text();
            ed->edtHigh->setText(QStringLiteral("8"));
            ed->btnSave->click(); // below the lower limit
            // The second attempt clears the lower limit, so an upper limit of 12.5 has nothing to
            // be compared against and the save goes through.
            ed->edtHigh->setText(QStringLiteral("12.5"));
            ed->edtLow->clear();
            ed->btnSave->click();
            return 0;
        });
        list.EditRecord(); // the first row: P1
        // P1 was seeded with a lower limit of 10 and an upper limit of 30.
        QCOMPARE(shown, QStringLiteral("10|30"));
        // Only the first message is checked: it must be the upper-below-lower warning from the
        // attempt with 8 against 10.
        QCOMPARE(prompt.texts().first(), QStringLiteral("库存上限不能小于库存下限。"));
        // A cleared lower-limit box is stored as NULL, not as zero.
        QVERIFY(env.scalar(QStringLiteral("SELECT SpLow FROM ZlSpInfo WHERE SpCode='P1'")).isNull());
        QCOMPARE(env.scalar(QStringLiteral("SELECT SpHi FROM ZlSpInfo WHERE SpCode='P1'")).toDouble(), 12.5);
    }

    // The selected rows become one draft per supplier, named to the operator.
    void reorderMakesDrafts()
    {
        Env env;
        ScriptedPrompt prompt;
        TfrmReorder w;
        // A wide window so the grid has room to show its columns before rows are read.
        w.resize(1200, 600);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("补货建议"));
        LxDataSet* ds = w.DBGrid->dataSet();
        // Reads every row so that rowCount reports the full list rather than the first page.
        ds->fetchAll();
        // Only P1 and P2 are short; P3 holds 9 against a lower limit of 2 and stays off the list.
        QCOMPARE(ds->rowCount(), 2);
        // For P1 the expected figure is the upper limit minus stock, 30 - 2 = 28.
        QCOMPARE(ds->rawValue(0, ds->fieldIndex(QStringLiteral("建议采购数量"))).toDouble(), 28.0);
        // P2 has no upper limit, and the expected figure is its lower limit minus stock, 5 - 1 =
        // 4.
        QCOMPARE(ds->rawValue(1, ds->fieldIndex(QStringLiteral("建议采购数量"))).toDouble(), 4.0);

        // With no row selected the make button must refuse with a message and create nothing.
        w.DBGrid->view()->clearSelection();
        w.btnMake->click();
        QCOMPARE(prompt.lastText(), QStringLiteral("请先选择要采购的商品。"));
        w.DBGrid->view()->selectAll();
        // selectedCodes returns the product codes of the selected rows in grid order.
        QCOMPARE(w.selectedCodes(), QStringList({"P1", "P2"}));
        // Drafts are new purchase receipts: an operator who may not add them makes none.
        const QString right = QStringLiteral(
            "INSERT INTO ZlUserModule(UserCode,MainKey,UpKey,ModuleEnName,IfForm,CanPop) VALUES('admin',?,?,?,?,?)");
        // The module row for the purchase receipt window, with form and pop flags set to 1.
        env.exec(right, {900, 0, "mmCKJH", 1, 1});
        // A child of that module for its add button with CanPop 0, which is what takes the add
        // right away from this operator.
        env.exec(right, {901, 900, "btnAdd", 0, 0});
        w.btnMake->click();
        QCOMPARE(prompt.lastText(), QStringLiteral("当前操作员没有新增采购入库单的权限。"));
        // The refusal must leave no draft behind: no bill with IsSH=0 exists yet.
        QCOMPARE(env.scalar(QStringLiteral("SELECT count(*) FROM CKJH WHERE IsSH=0")).toInt(), 0);
        // With both rows gone the same click succeeds, so the refusal came from these rows alone.
        env.exec(QStringLiteral("DELETE FROM ZlUserModule WHERE MainKey IN (900,901)"));
        w.btnMake->click();
        // Two suppliers, so two drafts: P1 goes to G1 and P2 to G2, the supplier of each product's
        // last purchase.
        QCOMPARE(env.scalar(QStringLiteral("SELECT count(*) FROM CKJH WHERE IsSH=0")).toInt(), 2);
        // Ordering by BillCode gives the drafts in creation order, so the supplier list also
        // checks the order in which they were made.
        QCOMPARE(env.scalar(QStringLiteral("SELECT group_concat(UnitCode) FROM (SELECT UnitCode FROM CKJH "
                                           "WHERE IsSH=0 ORDER BY BillCode)"))
                     .toString(),
            QStringLiteral("G1,G2"));
        const QString made = prompt.lastText();
        // The message starts with the draft count and the first new bill code; only its prefix is
        // compared because the rest of each code is generated.
        QVERIFY2(made.startsWith(QStringLiteral("已生成 2 张未审核的采购入库单：JH.")), qPrintable(made));
        QVERIFY(prompt.problems.isEmpty());
    }

    // With the switch on: at login every product short, afterwards only the
    // ones that came to be short; ten names at most.
    void alarmNote()
    {
        Env env;
        QWidget area;
        area.resize(900, 600);
        area.show();
        int opened = 0;
        // The callback stands for opening the reorder window; counting calls checks that the
        // note's button uses it.
        LowStockAlarm alarm(&area, [&] { ++opened; });
        // With the start-up switch off, checkAll shows nothing even though two products are short.
        rt().StartWarning = 0;
        alarm.checkAll();
        QVERIFY(!alarm.note()->isVisible());

        rt().StartWarning = 1;
        alarm.checkAll();
        QVERIFY(alarm.note()->isVisible());
        // Names are joined with the enumeration comma and listed in product order; P3 is absent.
        QCOMPARE(alarm.note()->lblText->text(), QStringLiteral("以下商品库存低于下限：中性笔、复印纸。"));
        // The note is placed inside the area it belongs to and never runs past its right edge.
        QVERIFY(alarm.note()->geometry().bottomRight().x() <= area.width());
        alarm.note()->btnReorder->click();
        QCOMPARE(opened, 1);
        // Choosing reorder also hides the note.
        QVERIFY(!alarm.note()->isVisible());
        // checkAll shows the note again so that the hide button can be tested on its own.
        alarm.checkAll();
        alarm.note()->btnHide->click();
        QVERIFY(!alarm.note()->isVisible());

        // Nothing new: no note.
        alarm.checkNew();
        QVERIFY(!alarm.note()->isVisible());
        // Stock 1 against a lower limit of 2 makes P3 short now.
        env.exec(QStringLiteral("UPDATE ZlSpInfo SET SpCount=1 WHERE SpCode='P3'"));
        alarm.checkNew();
        QVERIFY(alarm.note()->isVisible());
        // Only the newly short product is named; the two reported earlier are left out.
        QCOMPARE(alarm.note()->lblText->text(), QStringLiteral("以下商品库存低于下限：订书机。"));
        // The switch is set back to off before the test ends.
        rt().StartWarning = 0;
    }
};

QTEST_MAIN(TestLowStockWindows)
#include "test_low_stock_windows.moc"
