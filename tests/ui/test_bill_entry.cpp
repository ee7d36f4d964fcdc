/*
 * Drives the bill entry windows through keys, mouse clicks and scripted dialogs against seeded
 * books, then checks what each window showed, which messages it raised, and what ended up stored
 * and posted: headers, lines, stock counts and unit balances. Each case builds an Env first, then
 * a ScriptedPrompt, and opens a window with AddRecord, EditRecord or ViewRecord. The lambda given
 * to prompt.dialog runs while that window is up. It queues pick scripts and yes/no answers just
 * before the action that raises them. The helpers settle, keys and enter stand in for the
 * operator, pickRow and its wrappers stand in for a choice in a pick dialog, and storeDraft writes
 * stored bills to edit, post or collect against.
 */
#include "BillFixtures.h"
#include "ScriptedPrompt.h"
#include "TestEnv.h"
#include "bills/BillListWindows.h"
#include "bills/BillStore.h"
#include "bills/MoneyBillWindows.h"
#include "bills/Posting.h"
#include "bills/TradeBillWindows.h"
#include "bills/WarehouseBillWindows.h"
#include "common/DBGridEh.h"
#include "common/LxDataSet.h"
#include "masterdata/PickDialogs.h"
#include "settings/RunTime.h"

#include <QAccessible>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

const QString kSupplier = QStringLiteral("GY)01"); // a ")" in the code: the field shows "GY)01)华东纸业"
const QString kCustomer = QStringLiteral("KH01");
// A product code that Env seeds with stock 0; it is typed as a scanner would send it and used in
// the no-stock rows of scannedCode.
const QString kBarCode = QStringLiteral("6901234567892");

// The seeded books every case builds before any window: one employee, a supplier and a customer at
// zero balances, four products and the bill templates. Windows and pick lists read these rows, so
// it must exist before AddRecord or EditRecord runs.
struct Env : TestEnv {
    Env()
    {
        // The user the windows record, and the stock rules off by default; scannedCode sets
        // NoOutStock to 1 for its rows where goods leave without stock.
        rt().CurUserCode = QStringLiteral("admin");
        rt().CurUserName = QStringLiteral("超级管理员");
        rt().NoOutStock = 0;
        rt().IfZeroStock = 0;
        // The only employee: pickEmp chooses E01, and stored headers show its name 张伟 as the
        // handler.
        exec("INSERT INTO ZlEmployee(EmpCode,EmpName,EmpSex,EmpState) VALUES('E01','张伟','男性','在职')");
        // The supplier carries a phone, which the receipt case expects copied into the header's
        // UnitPhone.
        exec("INSERT INTO ZlCustom(CusCode,CusName,CusType,CusState,CusPhone,YsMoney,YfMoney) "
             "VALUES(?,?,'供应商','启用','0571-1',0,0)",
            {kSupplier, QStringLiteral("华东纸业")});
        exec("INSERT INTO ZlCustom(CusCode,CusName,CusType,CusState,YsMoney,YfMoney) "
             "VALUES(?,'恒通商贸','客户','启用',0,0)",
            {kCustomer});
        // Products as code, name, in price, out price, stock and state. P001 buys at 12.5, sells
        // at 18 and holds 10, so a receipt of 2 leaves 12 and a shipment of 2 leaves 8. The
        // bar-coded product starts at 0, and P009 is stopped.
        product(QStringLiteral("P001"), QStringLiteral("晨光中性笔"), 12.5, 18, 10, QStringLiteral("启用"));
        product(QStringLiteral("P002"), QStringLiteral("得力订书机"), 20, 30, 10, QStringLiteral("启用"));
        product(kBarCode, QStringLiteral("条码笔记本"), 3, 5, 0, QStringLiteral("启用"));
        product(QStringLiteral("P009"), QStringLiteral("停用商品"), 1, 2, 10, QStringLiteral("停用"));
        BillFixtures::installTemplates(*this);
    }
    // Inserts a product row with the same spec, class and unit for every product; only code, name,
    // prices, count and state differ.
    void product(const QString& code, const QString& name, double in, double out, double count, const QString& state)
    {
        exec("INSERT INTO ZlSpInfo(SpCode,SpName,SpKg,SpClass,SpDw,SpPrice,SpOutPrice,SpCount,SpState) "
             "VALUES(?,?,'0.5mm','文具','支',?,?,?,?)",
            {code, name, in, out, count, state});
    }
    // The product's current SpCount, read back after posting to check what the bill moved.
    double stock(const QString& code) const
    {
        return scalar("SELECT SpCount FROM ZlSpInfo WHERE SpCode=?", {code}).toDouble();
    }
    // Reads one balance column of a unit. The column name is formatted into the SQL text, so
    // callers pass only the fixed names YsMoney or YfMoney.
    double balance(const QString& column, const QString& unit) const
    {
        return scalar(QStringLiteral("SELECT %1 FROM ZlCustom WHERE CusCode=?").arg(column), {unit}).toDouble();
    }
};

// Runs the steps the windows queue for after the current event (a walk after
// an editor closes, the focus after a dialog), and the steps those queue.
void settle()
{
    // Each pass runs what the previous pass queued, so a chain of up to four queued steps has
    // finished before the caller reads the window.
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// Keys as the operator (or a scanner) types them: each goes to the widget
// that has the focus at that moment, and queued steps run in between.
void keys(QWidget* window, const QString& text)
{
    for (QChar c : text) {
        // The focus is read again for each character because typing can move it: the first
        // character typed over a grid cell opens the cell's editor, and the next goes to that
        // editor.
        QWidget* to = window->focusWidget();
        // QTest::keyClick takes a Latin-1 char, so only characters below 128 go that way. Others
        // are sent as bare press and release events that carry just the text, as an input method
        // commits it.
        if (c.unicode() < 128) {
            QTest::keyClick(to, c.toLatin1());
        } else { // an input method's text
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(to, &press);
            QApplication::sendEvent(to, &release);
        }
        // Lets an editor opened by this key exist before the next character asks for the focus.
        QCoreApplication::processEvents();
    }
}
// Return to the focused widget, then settle, so the walk's queued moves, pick dialogs and focus
// changes have happened before the next step reads or types.
void enter(QWidget* window)
{
    QTest::keyClick(window->focusWidget(), Qt::Key_Return);
    settle();
}

// A scripted pick: the row whose `field` is `code`, then 选中.
std::function<int(QDialog*)> pickRow(const QString& field, const QString& code)
{
    // Captures field and code by value because the returned function runs later, when the code
    // under test opens the pick.
    return [=](QDialog* d) {
        auto* grid = d->findChild<DBGridEh*>(QStringLiteral("gdGrid"));
        if (!grid) // the business-bill pick
            grid = d->findChild<DBGridEh*>(QStringLiteral("DBGrid"));
        // Fetches every row first, so the loop over rowCount below sees the whole list and not
        // only a first batch.
        grid->dataSet()->fetchAll();
        const int c = grid->dataSet()->fieldIndex(field);
        // Each matching row becomes current, so with duplicates the last one is chosen; with no
        // match the current row stays where the pick put it.
        for (int r = 0; r < grid->dataSet()->rowCount(); ++r)
            if (grid->dataSet()->index(r, c).data(Qt::EditRole).toString() == code)
                grid->setCurrentRow(r);
        // 选中 closes the pick. Its result is handed back as the script's return value, standing in
        // for what the dialog would have returned.
        d->findChild<QPushButton*>(QStringLiteral("btnSelect"))->click();
        return d->result();
    };
}
// Chooses a product by the pick's 商品编码 column.
auto pickSp(const QString& code)
{
    return pickRow(QStringLiteral("商品编码"), code);
}
// Chooses a unit by its CusCode column.
auto pickUnit(const QString& code)
{
    return pickRow(QStringLiteral("CusCode"), code);
}
// Always chooses the single seeded employee E01.
auto pickEmp()
{
    return pickRow(QStringLiteral("EmpCode"), QStringLiteral("E01"));
}

// The trade window for a kind. Any kind not listed, btCKJH among them, gets a purchase receipt
// window.
std::unique_ptr<TfrmTradeBillInput> makeWindow(TBillType kind)
{
    switch (kind) {
    case btCKTH:
        return std::make_unique<TfrmCKTHBill>();
    case btSXCH:
        return std::make_unique<TfrmSXCHBill>();
    case btSXTH:
        return std::make_unique<TfrmSXTHBill>();
    default:
        return std::make_unique<TfrmCKJHBill>();
    }
}

// A stored draft of `kind` with the given lines (SH, product, quantity,
// price), numbered `code` or the first number of 2026-12-01.
QString storeDraft(TBillType kind, const QString& unit, const QList<std::tuple<int, QString, QString, QString>>& lines,
    const QString& code = {})
{
    // Builds the bill in memory and stores it through InsertBill without any window; it stays
    // unposted until a case calls post on it.
    Bill b;
    b.kind = kind;
    b.header.code
        = !code.isEmpty() ? code : QString::fromLatin1(BillKindOf(kind).prefix) + QStringLiteral("20261201-00001");
    b.header.date = QDate(2026, 12, 1);
    b.header.man = QStringLiteral("张伟");
    b.header.unitCode = unit;
    b.header.unitName = QStringLiteral("单位");
    for (const auto& [sh, code, qty, price] : lines) {
        BillLine l;
        l.sh = sh;
        l.item = code;
        l.itemName = code;
        l.quantity = qty;
        l.price = price;
        b.lines << l;
    }
    // A failed insert stops the whole run through qFatal, since no case can go on without its
    // draft.
    if (!InsertBill(BooksContext::current(), b).ok())
        qFatal("draft not stored");
    return b.header.code;
}

} // namespace

// Each private slot is one QtTest case. A slot ending in _data feeds rows to the slot of the same
// name, which reads them with QFETCH and QTEST.
class TestBillEntry : public QObject {
    Q_OBJECT
private slots:
    // A collection typed through the window: the customer's open shipment
    // and return picked into two lines, the same bill refused a second time,
    // a change of customer declined, then saved and posted. The customer's
    // receivable ends equal to what is still open on its bills.
    void keyboardWalkEntersAndPostsCollection()
    {
        // The shipment is 5 × 20 = 100 and the return is 1 × 20.5 = 20.5. Once both are posted the
        // customer owes 100 − 20.5 = 79.5, checked before any collection.
        Env env;
        const QString ship
            = storeDraft(btSXCH, kCustomer, {{1, QStringLiteral("P001"), QStringLiteral("5"), QStringLiteral("20")}});
        const QString ret
            = storeDraft(btSXTH, kCustomer, {{1, QStringLiteral("P001"), QStringLiteral("1"), QStringLiteral("20.5")}});
        QVERIFY(post(BooksContext::current(), btSXCH, ship).ok() && post(BooksContext::current(), btSXTH, ret).ok());
        QCOMPARE(env.balance("YsMoney", kCustomer), 79.5);

        ScriptedPrompt prompt;
        TfrmSXSKBill w;
        QString code;
        QStringList trail;
        // The window's script. AddRecord runs the window, and this lambda drives it while it is
        // up. Each prompt.dialog inside queues the script for the next dialog opened from the
        // window.
        prompt.dialog([&](QDialog* d) {
            d->show();
            // The number proposed on opening, used after the window has closed to find the stored
            // header.
            code = w.edtCode->text();
            prompt.dialog(pickEmp());
            enter(d); // edtEmp: the handler pick
            prompt.dialog(pickUnit(kCustomer));
            enter(d); // edtCustomName: the unit pick, then the note
            // Expected edtRemark: the note field follows the unit pick.
            trail << d->focusWidget()->objectName();
            keys(d, QStringLiteral("月结"));
            enter(d); // line 1, bill column
            prompt.dialog(pickRow(QStringLiteral("单据编号"), ship));
            enter(d); // the business-bill pick, then the amount
            trail << QStringLiteral("%1,%2").arg(w.currentLine()).arg(w.currentColumn());
            enter(d);
            enter(d); // the note: line 2
            prompt.dialog(pickRow(QStringLiteral("单据编号"), ret));
            enter(d);
            enter(d);
            enter(d);
            prompt.dialog(pickRow(QStringLiteral("单据编号"), ship));
            enter(d); // line 3: the shipment again
            trail << w.cell(1, 6) + QLatin1Char('|') + w.cell(2, 5) + QLatin1Char('|') + w.cell(2, 6) + QLatin1Char('|')
                    + w.cell(3, 1) + QLatin1Char('|') + w.edtMoney->text();
            prompt.dialog(pickUnit(kSupplier));
            prompt.no();
            w.btnSelectCustom->click();
            trail << w.edtCustomName->text() + QLatin1Char('|') + w.cell(1, 1);
            // Set LANXU_SCREENSHOTS to a directory to save an image of the window at this point.
            if (const QString dir = qEnvironmentVariable("LANXU_SCREENSHOTS"); !dir.isEmpty())
                d->grab().save(dir + QStringLiteral("/money-sxskbill.png"));
            // Yes to the question raised by saving, so the collection is stored and posted at
            // once.
            prompt.yes();
            w.btnSave->click();
            return 0;
        });
        w.AddRecord();

        QCOMPARE(w.windowTitle(), QStringLiteral("新建收款单"));
        QCOMPARE(trail, QStringList({"edtRemark", "1,6", "100|-20.5|-20.5||79.50", "KH01)恒通商贸|" + ship}));
        QCOMPARE(prompt.texts(),
            QStringList({QStringLiteral("本单据【单据编号：%1】已经存在于列表中，请重新选择。").arg(ship),
                "更换往来单位将清除已选业务单据，是否继续？",
                "本单据尚未（审核）将保存为草稿，是否现在（审核）该单据？", "单据（审核）成功！"}));
        QVERIFY(prompt.problems.isEmpty());
        QCOMPARE(
            env.scalar(
                   "SELECT IsSH||'|'||SKMan||'|'||UnitCode||'|'||SKNote||'|'||GetedMoney FROM SXSK WHERE BillCode=?",
                   {code})
                .toString(),
            QStringLiteral("1|张伟|KH01|月结|79.5"));
        // Posting records what was collected on each business bill, 100 on the shipment and 20.5
        // on the return, and the receivable falls from 79.5 to 0.
        QCOMPARE(env.scalar("SELECT GetedMoney FROM SXCH").toDouble(), 100.0);
        QCOMPARE(env.scalar("SELECT GetedMoney FROM SXTH").toDouble(), 20.5);
        QCOMPARE(env.balance("YsMoney", kCustomer), 0.0);
    }

    // Another unit for a payment with lines drops them, once confirmed: they
    // name bills of the old unit.
    void changingTheUnitDropsTheLines()
    {
        Env env;
        // A posted receipt of 2 × 10 = 20 gives the first supplier an open bill to pay; GY02 is a
        // second supplier with none.
        const QString receipt
            = storeDraft(btCKJH, kSupplier, {{1, QStringLiteral("P001"), QStringLiteral("2"), QStringLiteral("10")}});
        QVERIFY(post(BooksContext::current(), btCKJH, receipt).ok());
        env.exec("INSERT INTO ZlCustom(CusCode,CusName,CusType,CusState,YsMoney,YfMoney) "
                 "VALUES('GY02','南方纸业','供应商','启用',0,0)");
        ScriptedPrompt prompt;
        TfrmJHFKBill w;
        QStringList trail;
        prompt.dialog([&](QDialog* d) {
            d->show();
            prompt.dialog(pickUnit(kSupplier));
            w.btnSelectCustom->click();
            w.gotoCell(4, 1, false);
            prompt.dialog(pickRow(QStringLiteral("单据编号"), receipt));
            enter(d);
            trail << w.cell(4, 1) + QLatin1Char('|') + w.edtMoney->text();
            prompt.dialog(pickUnit(QStringLiteral("GY02")));
            // Yes to the clearing question this time.
            prompt.yes();
            w.btnSelectCustom->click();
            trail << w.edtCustomName->text() + QLatin1Char('|') + w.cell(4, 1) + QLatin1Char('|') + w.cell(4, 6)
                    + QLatin1Char('|') + w.edtMoney->text();
            return 0;
        });
        w.AddRecord();
        QCOMPARE(w.windowTitle(), QStringLiteral("新建付款单"));
        QCOMPARE(trail, QStringList({receipt + "|20.00", "GY02)南方纸业|||0.00"}));
        QCOMPARE(prompt.texts(), QStringList({"更换往来单位将清除已选业务单据，是否继续？"}));
        QVERIFY(prompt.problems.isEmpty());
    }

    // An income bill typed through the window: a fee item picked, an amount
    // with four decimals kept exactly in the store, shown to the cent.
    void keyboardWalkEntersAndPostsIncome()
    {
        Env env;
        // Two fee items, so choosing 利息 is a real choice and not simply the only row.
        env.exec("INSERT INTO ZlFeeClass(FeeName) VALUES('房租收入'),('利息')");
        ScriptedPrompt prompt;
        TfrmSRDJBill w;
        QString code;
        QStringList trail;
        prompt.dialog([&](QDialog* d) {
            d->show();
            code = w.edtCode->text();
            prompt.dialog(pickEmp());
            enter(d); // edtEmp: the handler pick
            trail << d->focusWidget()->objectName();
            // 十二月 goes into the note and x into the remark, as the stored header checked below
            // shows.
            keys(d, QStringLiteral("十二月"));
            enter(d);
            keys(d, QStringLiteral("x"));
            enter(d); // line 1, fee column
            prompt.dialog(pickRow(QStringLiteral("费用项目名称"), QStringLiteral("利息")));
            enter(d); // the fee pick, then the amount
            trail << QStringLiteral("%1,%2").arg(w.currentLine()).arg(w.currentColumn());
            // Four decimals: the store keeps 12.3456 in both header and line, while edtMoney shows
            // 12.35.
            keys(d, QStringLiteral("12.3456"));
            enter(d);
            enter(d);
            trail << w.cell(1, 1) + QLatin1Char('|') + w.edtMoney->text();
            if (const QString dir = qEnvironmentVariable("LANXU_SCREENSHOTS"); !dir.isEmpty())
                d->grab().save(dir + QStringLiteral("/money-srdjbill.png"));
            prompt.yes();
            w.btnSave->click();
            return 0;
        });
        w.AddRecord();

        QCOMPARE(w.windowTitle(), QStringLiteral("新建收入单据"));
        QCOMPARE(trail, QStringList({"edtSRNote", "1,2", "利息|12.35"}));
        QVERIFY(prompt.problems.isEmpty());
        QCOMPARE(
            env.scalar("SELECT IsSH||'|'||SRMan||'|'||SRNote||'|'||SRRemark||'|'||BillMoney FROM SRDJ WHERE BillCode=?",
                   {code})
                .toString(),
            QStringLiteral("1|张伟|十二月|x|12.3456"));
        QCOMPARE(env.scalar("SELECT SH||'|'||FeeName||'|'||FeeMoney FROM SRDJ_2").toString(),
            QStringLiteral("1|利息|12.3456"));
    }

    // A purchase receipt walked field by field. Printing is refused before saving; then come the
    // unit and handler picks, a product pick on an empty code and a scanned bar code. The bill is
    // then saved, posted and printed.
    void keyboardWalkEntersAndPostsReceipt()
    {
        Env env;
        ScriptedPrompt prompt;
        TfrmCKJHBill w;
        QString code;
        QStringList trail;
        prompt.dialog([&](QDialog* d) {
            d->show();
            code = w.edtCode->text();
            w.btnPrint->click(); // nothing stored yet
            // Expected edtCustomName: the refused print leaves the focus on the unit field.
            trail << d->focusWidget()->objectName();
            prompt.dialog(pickUnit(kSupplier));
            enter(d); // edtCustomName: the unit pick
            trail << d->focusWidget()->objectName();
            prompt.dialog(pickEmp());
            enter(d); // edtEmp: the handler pick
            trail << d->focusWidget()->objectName();
            keys(d, QStringLiteral("PO-7"));
            enter(d);
            keys(d, QStringLiteral("月初备货"));
            enter(d); // into line 1, code column, editor open
            trail << QStringLiteral("%1,%2").arg(w.currentLine()).arg(w.currentColumn());
            prompt.dialog(pickSp(QStringLiteral("P001")));
            enter(d); // empty code: the product pick, then the quantity
            trail << QStringLiteral("%1,%2").arg(w.currentLine()).arg(w.currentColumn());
            // 2-x typed as the quantity; the stored SpQty is 2.0 and the amount is worked from 2.
            keys(d, QStringLiteral("2-x"));
            enter(d);
            // Price 3.456 gives 2 × 3.456 = 6.912, shown and stored as 6.91.
            keys(d, QStringLiteral("3.456"));
            enter(d);
            keys(d, QStringLiteral("赠品"));
            enter(d); // the last column: line 2, code column
            trail << QStringLiteral("%1,%2").arg(w.currentLine()).arg(w.currentColumn());
            keys(d, kBarCode); // a scanner: the code, then Enter
            enter(d);
            // Expected 2,5: a known code fills the line with the product's in price 3 and moves on
            // to its quantity.
            trail << QStringLiteral("%1,%2").arg(w.currentLine()).arg(w.currentColumn());
            keys(d, QStringLiteral("1.1"));
            enter(d);
            trail << w.edtMoney->text() + QLatin1Char('|') + w.cell(1, 7) + QLatin1Char('|') + w.cell(2, 7);
            prompt.yes();
            // The next dialog, the print report, is accepted only if it is frmReport; any other
            // dialog here gets −1.
            prompt.dialog([](QDialog* report) { return report->objectName() == "frmReport" ? 0 : -1; });
            w.btnSave->click();
            w.btnPrint->click();
            return 0;
        });
        w.AddRecord();

        QCOMPARE(w.windowTitle(), QStringLiteral("新建采购入库单"));
        QCOMPARE(trail,
            QStringList({"edtCustomName", "edtEmp", "edtDBillCode", "1,1", "1,5", "2,1", "2,5", "10.21|6.91|3.30"}));
        QCOMPARE(w.edtCustomName->text(), QStringLiteral("GY)01)华东纸业"));
        QCOMPARE(prompt.texts(),
            QStringList({"不能执行打印，系统找不到该单据，请保存本单据再执行打印。",
                "本单据尚未（审核）将保存为草稿，是否现在（审核）该单据？", "单据（审核）成功！"}));
        QVERIFY(prompt.dialogsRun.contains("frmReport"));
        QVERIFY(prompt.problems.isEmpty());

        // The header keeps the supplier code with its ")", the name and phone copied from the
        // unit, and the typed reference and note.
        QCOMPARE(env.scalar("SELECT "
                            "IsSH||'|'||JhMan||'|'||UnitCode||'|'||TheUnit||'|'||UnitPhone||'|'||DBillCode||'|'||"
                            "JhNote||'|'||BillMoney "
                            "FROM CKJH WHERE BillCode=?",
                        {code})
                     .toString(),
            QStringLiteral("1|张伟|GY)01|华东纸业|0571-1|PO-7|月初备货|10.21"));
        QCOMPARE(env.scalar("SELECT "
                            "group_concat(SH||':'||SpCode||':'||SpQty||':'||SpPrice||':'||SpMoney||':'||COALESCE("
                            "SpNote,''), ';') "
                            "FROM (SELECT * FROM CKJH_2 WHERE BillCode=? ORDER BY SH)",
                        {code})
                     .toString(),
            QStringLiteral("1:P001:2.0:3.456:6.91:赠品;2:%1:1.1:3.0:3.3:").arg(kBarCode));
        // Posting adds the received quantities: P001 10 + 2 = 12 and the bar code 0 + 1.1 = 1.1.
        // The supplier's payable rises by the 10.21 total.
        QCOMPARE(env.stock(QStringLiteral("P001")), 12.0);
        QCOMPARE(env.stock(kBarCode), 1.1);
        QCOMPARE(env.balance("YfMoney", kSupplier), 10.21);
        // After posting, saving and posting are disabled and only 新增 stays on.
        QVERIFY(!w.btnSave->isEnabled() && !w.btnSh->isEnabled() && w.btnAdd->isEnabled());
    }

    void editThenPost()
    {
        Env env;
        const QString code = storeDraft(btCKJH, kSupplier, {{1, "P001", "2", "12.5"}, {3, "P002", "1", "20"}});
        ScriptedPrompt prompt;
        TfrmCKJHBill w;
        QStringList seen;
        prompt.dialog([&](QDialog* d) {
            d->show();
            // Expected P001||P002|45.00: stored lines sit at their own SH.
            seen << w.cell(1, 1) + QLatin1Char('|') + w.cell(2, 1) + QLatin1Char('|') + w.cell(3, 1) + QLatin1Char('|')
                    + w.edtMoney->text();
            // Another product into line 1: its quantity stays, the price and amount follow at once.
            w.gotoCell(1, 2, false);
            prompt.dialog(pickSp(QStringLiteral("P002")));
            w.btnSelectSP->click();
            // Expected 2|20|40.00|60.00: quantity 2 stays, P002's in price 20 gives 40, and the
            // total is 40 + 20.
            seen << w.cell(1, 5) + QLatin1Char('|') + w.cell(1, 6) + QLatin1Char('|') + w.cell(1, 7) + QLatin1Char('|')
                    + w.edtMoney->text();
            enter(d); // the quantity stays
            keys(d, QStringLiteral("5"));
            enter(d);
            w.btnSh->click(); // stores the change, then posts it
            // A posted bill is never stored or posted again from the window.
            w.gotoCell(19, 8, false);
            enter(d);
            w.btnSaveClick();
            w.btnShClick();
            return 0;
        });
        w.EditRecord(code);

        QCOMPARE(w.windowTitle(), QStringLiteral("编辑采购入库单"));
        QCOMPARE(seen, QStringList({"P001||P002|45.00", "2|20|40.00|60.00"}));
        // The draft's default number JH.20261201-00001 appears in both refusals.
        const QString refused = QStringLiteral("单据“JH.20261201-00001”已审核或已不存在，不能保存。");
        QCOMPARE(prompt.texts(),
            QStringList({"单据（审核）成功！", "保存失改。\n" + refused,
                "审核失败，原因：正在保存本次修改的单据信息时发生异常错误。\n" + refused, "单据（审核）失败！"}));
        QCOMPARE(env.scalar("SELECT group_concat(SH||':'||SpCode||':'||SpQty||':'||SpPrice, ';') "
                            "FROM (SELECT * FROM CKJH_2 WHERE BillCode=? ORDER BY SH)",
                        {code})
                     .toString(),
            QStringLiteral("1:P002:2.0:5.0;3:P002:1.0:20.0"));
        // Posting counts the final lines: P002 10 + 2 + 1 = 13, P001 unchanged at 10, and the
        // payable is 2 × 5 + 1 × 20 = 30.
        QCOMPARE(env.stock(QStringLiteral("P002")), 13.0);
        QCOMPARE(env.stock(QStringLiteral("P001")), 10.0);
        QCOMPARE(env.balance("YfMoney", kSupplier), 30.0);
    }

    // The grid shows numbers in the set display formats, while the cells,
    // the editor and the books keep what was typed: a price typed as 2.5
    // reads "2.50" beside an amount of "5.00", and 2.5 is what is stored
    // and posted. An opened bill's long product name shows whole.
    void cellsShowTheDisplayFormats()
    {
        Env env;
        // Display formats of two places for prices, three for counts, and thousands separators for
        // money; they change only what the grid shows.
        rt().PriceSet = QStringLiteral("0.00");
        rt().CountSet = QStringLiteral("0.000");
        rt().MoneySet = QStringLiteral("#,##0.00");
        const QString longName = QStringLiteral("中性笔 0.5mm 黑色 晨光按动式 12支装 办公用 蓝");
        const QString code = storeDraft(btCKJH, kSupplier, {{1, "P001", "2", "12.5"}, {2, "P002", "400", "3"}});
        // The long name is written straight into the stored line, so the opened window must widen
        // its name column to show it.
        env.exec("UPDATE CKJH_2 SET SpName=? WHERE SpCode='P002'", {longName});
        ScriptedPrompt prompt;
        TfrmCKJHBill w;
        using C = TfrmTradeBillInput;
        QStringList shown;
        QString editorText;
        int nameWidth = 0;
        prompt.dialog([&](QDialog* d) {
            d->show();
            // Width read as the window opens, before any typing.
            nameWidth = w.strGrid->columnWidth(C::colName);
            w.gotoCell(1, C::colPrice, true);
            keys(d, QStringLiteral("2.5"));
            enter(d);
            // Each entry pairs the shown text with the cell text: 2 shows as 2.000, the typed 2.5
            // as 2.50, and the amount 2 × 2.5 as 5.00.
            for (int c : {C::colQty, C::colPrice, C::colAmount})
                shown << w.shownCell(1, c) + QLatin1Char('/') + w.cell(1, c);
            shown << w.shownCell(2, C::colAmount) << w.shownCell(2, C::colName);
            // Reopening the price editor exposes its raw text, expected 2.5 rather than 2.50.
            w.gotoCell(1, C::colPrice, true);
            if (auto* editor = qobject_cast<QLineEdit*>(d->focusWidget()))
                editorText = editor->text();
            w.btnSh->click(); // stores the change, then posts it
            return 0;
        });
        w.EditRecord(code);

        QCOMPARE(shown, QStringList({"2.000/2", "2.50/2.5", "5.00/5.00", "1,200.00", longName}));
        QCOMPARE(editorText, QStringLiteral("2.5"));
        // The name column fits the name plus 8 pixels, yet never exceeds kFittedWidthCap.
        QVERIFY(w.strGrid->fontMetrics().horizontalAdvance(longName) + 8 <= nameWidth);
        QVERIFY(nameWidth <= kFittedWidthCap);
        QCOMPARE(prompt.texts(), QStringList({"单据（审核）成功！"}));
        QCOMPARE(env.scalar("SELECT SpPrice FROM CKJH_2 WHERE BillCode=? AND SH=1", {code}).toString(),
            QStringLiteral("2.5"));
        QCOMPARE(env.scalar("SELECT IsSH FROM CKJH WHERE BillCode=?", {code}).toInt(), 1);
        QVERIFY(prompt.problems.isEmpty());
    }

    // What differs between the four windows, each entered, saved as a draft
    // (the entries then stay as stored) and posted from the window.
    void perKind_data()
    {
        // One row per trade kind: window name and caption, price column title, unit and remark
        // labels, the unit to pick, the price filled for P001, the balance column moved, its
        // change, and P001's stock after posting 2.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("priceTitle");
        QTest::addColumn<QString>("unitLabel");
        QTest::addColumn<QString>("remarkLabel");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<double>("moved");
        QTest::addColumn<double>("stock");
        // Receipt: 2 × 12.5 = 25 owed to the supplier, stock 10 + 2 = 12.
        QTest::newRow("purchase receipt") << int(btCKJH) << "frmCKJHBill"
                                          << "新建采购入库单"
                                          << "进价"
                                          << "供 应  商"
                                          << "采购备注" << kSupplier << "12.5"
                                          << "YfMoney" << 25.0 << 12.0;
        // Return to the supplier: −25 and stock 10 − 2 = 8.
        QTest::newRow("purchase return") << int(btCKTH) << "frmCKTHBill"
                                         << "新建采购退货单"
                                         << "退价"
                                         << "供 应  商"
                                         << "退货备注" << kSupplier << "12.5"
                                         << "YfMoney" << -25.0 << 8.0;
        // Shipment at the out price: 2 × 18 = 36 receivable, stock 10 − 2 = 8.
        QTest::newRow("sales shipment") << int(btSXCH) << "frmSXCHBill"
                                        << "新建销售出货单"
                                        << "售价"
                                        << "销售客户"
                                        << "销售备注" << kCustomer << "18"
                                        << "YsMoney" << 36.0 << 8.0;
        // Sales return: −36 and stock 10 + 2 = 12.
        QTest::newRow("sales return") << int(btSXTH) << "frmSXTHBill"
                                      << "新建销售退货单"
                                      << "退价"
                                      << "销售客户"
                                      << "销退备注" << kCustomer << "18"
                                      << "YsMoney" << -36.0 << 12.0;
    }
    void perKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, unit);
        QFETCH(QString, balance);
        Env env;
        ScriptedPrompt prompt;
        auto w = makeWindow(TBillType(kind));
        QString qtyAfterLock;
        prompt.dialog([&](QDialog* d) {
            d->show();
            prompt.dialog(pickUnit(unit));
            w->btnSelectCustom->click();
            prompt.dialog(pickEmp());
            w->btnSelectEmp->click();
            prompt.dialog(pickSp(QStringLiteral("P001")));
            w->gotoCell(1, 1, false);
            w->btnSelectSP->click();
            keys(d, QStringLiteral("2"));
            enter(d);
            // No to the question at saving, so the bill is kept only as a draft.
            prompt.no();
            w->btnSave->click();
            // 9 typed over the quantity after saving; the expected 2 shows the saved entries no
            // longer take typing.
            w->gotoCell(1, 5, true);
            keys(d, QStringLiteral("9"));
            enter(d);
            qtyAfterLock = w->cell(1, 5);
            // 审核 then posts the draft saved above, the third expected message.
            w->btnSh->click();
            return 0;
        });
        w->AddRecord();

        QTEST(w->objectName(), "name");
        QTEST(w->windowTitle(), "caption");
        // Column 6 heads the price. The unit label is found through edtCustomName's parent and has
        // edtCustomName itself as buddy.
        QTEST(w->strGrid->horizontalHeaderItem(6)->text(), "priceTitle");
        QTEST(w->fieldLabel(w->edtCustomName->parentWidget())->text(), "unitLabel");
        QTEST(w->fieldLabel(w->edtRemark)->text(), "remarkLabel");
        QCOMPARE(w->fieldLabel(w->edtCustomName->parentWidget())->buddy(), w->edtCustomName);
        QTEST(w->cell(1, 6), "price");
        QCOMPARE(qtyAfterLock, QStringLiteral("2"));
        QCOMPARE(prompt.texts(),
            QStringList({"本单据尚未（审核）将保存为草稿，是否现在（审核）该单据？", "单据已成功保存为草稿。",
                "单据（审核）成功！"}));
        QTEST(env.balance(balance, unit), "moved");
        QTEST(env.stock(QStringLiteral("P001")), "stock");
        // The other balance column stays at 0: each kind moves only its own one.
        const QString other = balance == "YfMoney" ? "YsMoney" : "YfMoney";
        QCOMPARE(env.balance(other, unit), 0.0);
    }

    // The list of each trade kind starts a new bill with 新建.
    void listStartsNewBill()
    {
        Env env;
        ScriptedPrompt prompt;
        QStringList opened;
        // Each kind's list opens its window with 新建; the script records name, caption and the
        // first three characters of the proposed number, the kind's prefix.
        for (TBillType kind : {btCKJH, btCKTH, btSXCH, btSXTH}) {
            prompt.dialog([&](QDialog* d) {
                opened << d->objectName() + ':' + d->windowTitle() + ':'
                        + d->findChild<QLineEdit*>(QStringLiteral("edtCode"))->text().left(3);
                return 0;
            });
            TfrmBillList list(kind);
            list.btnAdd->click();
        }
        QCOMPARE(opened,
            QStringList({"frmCKJHBill:新建采购入库单:JH.", "frmCKTHBill:新建采购退货单:TH.",
                "frmSXCHBill:新建销售出货单:SX.", "frmSXTHBill:新建销售退货单:ST."}));
    }

    // A code typed or scanned into the code column, then Enter.
    void scannedCode_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("noOutStock");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("lineAfter"); // code|name|price, column
        QTest::addColumn<QString>("pickSearch"); // the pick's search field and key, or empty when none opened
        QTest::addColumn<QString>("warning");
        // The bar code on a shipment fills name and out price 5, and the walk moves to column 5.
        QTest::newRow("bar code of a product") << int(btSXCH) << 0 << kBarCode << kBarCode + "|条码笔记本|5,5"
                                               << ""
                                               << "";
        // Lower-case p001 is taken as P001 and filled with the in price 12.5.
        QTest::newRow("code in other letter case") << int(btCKJH) << 0 << "p001"
                                                   << "P001|晨光中性笔|12.5,5"
                                                   << ""
                                                   << "";
        // With NoOutStock at 1, the bar-coded product at stock 0 is refused on a shipment: the
        // line stays empty and column 1 keeps the focus.
        QTest::newRow("no stock, goods leaving") << int(btSXCH) << 1 << kBarCode << "||,1"
                                                 << ""
                                                 << "当前商品没有库存，不允许出货。";
        // A sales return brings goods back, so the same product is filled despite no stock.
        QTest::newRow("no stock, goods coming back") << int(btSXTH) << 1 << kBarCode << kBarCode + "|条码笔记本|5,5"
                                                     << ""
                                                     << "";
        // Part of a code opens the pick searching 商品编码; its one row fills the line with the in
        // price 3.
        QTest::newRow("part of a code") << int(btCKJH) << 0 << "690123" << kBarCode + "|条码笔记本|3,5"
                                        << "商品编码:690123"
                                        << "";
        // Text that is no code searches 商品名称 and finds P002.
        QTest::newRow("part of a name") << int(btCKJH) << 0 << "订书"
                                        << "P002|得力订书机|20,5"
                                        << "商品名称:订书"
                                        << "";
        // The stopped product's code is not filled directly: the pick searches the name field for
        // P009 and the line stays empty.
        QTest::newRow("stopped product") << int(btCKJH) << 0 << "P009"
                                         << "||,5"
                                         << "商品名称:P009"
                                         << "";
    }
    void scannedCode()
    {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QString, pickSearch);
        QFETCH(int, noOutStock);
        Env env;
        rt().NoOutStock = noOutStock;
        ScriptedPrompt prompt;
        auto w = makeWindow(TBillType(kind));
        QString search, line;
        prompt.dialog([&](QDialog* d) {
            d->show();
            w->gotoCell(1, 1, false);
            // Only rows expecting a pick queue a script. It records the search field and key, and
            // picks the product if exactly one row is listed, otherwise returns 0.
            if (!pickSearch.isEmpty())
                prompt.dialog([&](QDialog* pick) {
                    auto* sp = static_cast<TfrmSelectSp*>(pick);
                    search = sp->cbbField->currentText() + ':' + sp->edtKey->text();
                    sp->gdGrid->dataSet()->fetchAll();
                    if (sp->gdGrid->dataSet()->rowCount() == 1)
                        return pickSp(sp->gdGrid->value(QStringLiteral("商品编码")).toString())(pick);
                    return 0;
                });
            keys(d, typed);
            enter(d);
            line
                = w->cell(1, 1) + '|' + w->cell(1, 2) + '|' + w->cell(1, 6) + ',' + QString::number(w->currentColumn());
            return 0;
        });
        w->AddRecord();

        QTEST(line, "lineAfter");
        QCOMPARE(search, pickSearch);
        QTEST(prompt.texts().join('|'), "warning");
        QVERIFY(prompt.problems.isEmpty());
    }

    // 审核 while a quantity is still being typed in its cell (Alt+Y moves no
    // focus; neither does click()): the typed quantity is stored, posted and
    // still shown.
    void postTakesTheCellBeingTyped_data()
    {
        // A quantity typed over the stored 2 and posted without leaving the cell: the receipt
        // makes 10 + 7 = 17, and the stocktaking −3 makes 10 − 3 = 7.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stock");
        QTest::newRow("purchase receipt") << int(btCKJH) << "7" << 17.0;
        QTest::newRow("stocktaking loss") << int(btKCPD) << "-3" << 7.0;
    }
    void postTakesTheCellBeingTyped()
    {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        Env env;
        // k gives the line table that the stored quantity is read back from.
        const BillKind& k = BillKindOf(TBillType(kind));
        const QString code = storeDraft(k.type, kSupplier, {{1, "P001", "2", "12.5"}});
        ScriptedPrompt prompt;
        // An entry window made for the kind with no parent, as the later cases that need kinds
        // without a makeWindow branch also use.
        auto w = TfrmBillList::MakeEntryWindow(k.type, nullptr);
        QString shown;
        prompt.dialog([&](QDialog* d) {
            d->show();
            w->gotoCell(1, 5, true);
            keys(d, typed); // over the stored quantity, selected as the editor opens
            w->btnSh->click();
            shown = w->cell(1, 5);
            return 0;
        });
        w->EditRecord(code);

        QCOMPARE(prompt.texts(), QStringList({"单据（审核）成功！"}));
        QCOMPARE(shown, typed);
        QCOMPARE(
            env.scalar(QStringLiteral("SELECT SpQty FROM %1 WHERE BillCode=?").arg(QLatin1String(k.lineTable)), {code})
                .toDouble(),
            typed.toDouble());
        QTEST(env.stock(QStringLiteral("P001")), "stock");
        QVERIFY(prompt.problems.isEmpty());
    }

    // A new window posts only the bill it stored itself. A typed number of a
    // stored draft is refused for saving and for posting; a proposed number
    // another counter took meanwhile gives way to the next free one.
    void newWindowPostsOnlyItsOwnBill()
    {
        Env env;
        // A stock-in draft stored under a typed number, which the window below then types into its
        // code field.
        const QString typedCode = storeDraft(btSPRK, {}, {{1, "P001", "5", "0"}}, QStringLiteral("RK-手工-1"));
        ScriptedPrompt prompt;
        TfrmSPRKBill stockIn;
        prompt.dialog([&](QDialog* d) {
            d->show();
            stockIn.edtCode->setText(typedCode);
            stockIn.edtEmp->setText(QStringLiteral("张伟"));
            stockIn.gotoCell(1, 1, false);
            stockIn.FillSpToGrid(QStringLiteral("P002"), {});
            stockIn.setCell(1, 5, QStringLiteral("3"));
            // With a stored draft's number typed: 审核 is refused as not saved, saving is refused as
            // already saved, and 审核 is refused again.
            stockIn.btnSh->click();
            stockIn.btnSave->click();
            stockIn.btnSh->click();
            return 0;
        });
        stockIn.AddRecord();
        const QString notSaved = kindText(BillKindOf(btSPRK).texts.notSaved);
        QCOMPARE(prompt.texts(),
            QStringList({notSaved, "单据（审核）失败！", "本单据已经保存，请新增另一张单据。", notSaved,
                "单据（审核）失败！"}));
        // The draft stays unposted, and neither product moves from 10.
        QCOMPARE(env.scalar("SELECT IsSH FROM SPRK WHERE BillCode=?", {typedCode}).toInt(), 0);
        QCOMPARE(env.stock(QStringLiteral("P001")), 10.0);
        QCOMPARE(env.stock(QStringLiteral("P002")), 10.0);

        // Clears the messages so far, so texts() holds only the receipt window's.
        prompt.shown.clear();
        TfrmCKJHBill receipt;
        QString proposed, taken;
        prompt.dialog([&](QDialog* d) {
            d->show();
            proposed = receipt.edtCode->text();
            // Another counter, offered the same number, saves first.
            storeDraft(btCKJH, kSupplier, {{1, "P002", "1", "20"}}, proposed);
            prompt.dialog(pickUnit(kSupplier));
            receipt.btnSelectCustom->click();
            prompt.dialog(pickEmp());
            receipt.btnSelectEmp->click();
            receipt.gotoCell(1, 1, false);
            prompt.dialog(pickSp(QStringLiteral("P001")));
            receipt.btnSelectSP->click();
            // 500 of P001, so the posted bill is easy to tell from the other counter's.
            receipt.setCell(1, 5, QStringLiteral("500"));
            // Not yet saved, so 审核 gives the not-saved message and 审核 failure first.
            receipt.btnSh->click(); // nothing of its own stored yet
            prompt.yes();
            receipt.btnSave->click();
            taken = receipt.edtCode->text();
            return 0;
        });
        receipt.AddRecord();
        // The window proposed today's number 1 and, finding it taken on save, stored as number 2
        // and said so.
        QCOMPARE(proposed, FormatBillCode(QStringLiteral("JH."), QDate::currentDate(), 1));
        QCOMPARE(taken, FormatBillCode(QStringLiteral("JH."), QDate::currentDate(), 2));
        QCOMPARE(prompt.texts(),
            QStringList({kindText(BillKindOf(btCKJH).texts.notSaved), "单据（审核）失败！",
                QStringLiteral("单据编号“%1”已被其他操作员使用，本单已保存为“%2”。").arg(proposed, taken),
                "本单据尚未（审核）将保存为草稿，是否现在（审核）该单据？", "单据（审核）成功！"}));
        // The other counter's draft under the proposed number is untouched: unposted, P002 × 1.
        QCOMPARE(
            env.scalar("SELECT h.IsSH||'|'||l.SpCode||'|'||l.SpQty FROM CKJH h JOIN CKJH_2 l ON l.BillCode=h.BillCode "
                       "WHERE h.BillCode=?",
                   {proposed})
                .toString(),
            QStringLiteral("0|P002|1.0"));
        QCOMPARE(
            env.scalar("SELECT h.IsSH||'|'||l.SpCode||'|'||l.SpQty FROM CKJH h JOIN CKJH_2 l ON l.BillCode=h.BillCode "
                       "WHERE h.BillCode=?",
                   {taken})
                .toString(),
            QStringLiteral("1|P001|500.0"));
        // Only the window's own posted bill moves stock: P001 10 + 500 = 510, while the draft's
        // P002 stays at 10.
        QCOMPARE(env.stock(QStringLiteral("P001")), 510.0);
        QCOMPARE(env.stock(QStringLiteral("P002")), 10.0);
        QVERIFY(prompt.problems.isEmpty());
    }

    // Enter on a filled code cell whose code was not changed opens the pick
    // (cancelled here) and the line keeps its typed price; only another
    // code fills the line again, keeping the quantity.
    void enterOnAFilledCodeCell_data()
    {
        QTest::addColumn<QString>("reach"); // how the code cell's editor was opened
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("pickOpens");
        QTest::addColumn<QString>("line"); // code|quantity|price|amount, column after
        // Unchanged code: the pick opens and is cancelled, and price 7 stays.
        QTest::newRow("from the remark, unchanged") << "remark"
                                                    << "" << true << "P001|2|7|14.00,5";
        QTest::newRow("F2, unchanged") << "F2"
                                       << "" << true << "P001|2|7|14.00,5";
        // p001 counts as the same code, so it too opens the pick.
        QTest::newRow("F2, same code in small letters") << "F2"
                                                        << "p001" << true << "P001|2|7|14.00,5";
        // Another code refills the line with P002's 20 while quantity 2 stays: 2 × 20 = 40.
        QTest::newRow("F2, another code") << "F2"
                                          << "P002" << false << "P002|2|20|40.00,5";
    }
    void enterOnAFilledCodeCell()
    {
        QFETCH(QString, reach);
        QFETCH(QString, typed);
        QFETCH(bool, pickOpens);
        Env env;
        ScriptedPrompt prompt;
        TfrmCKJHBill w;
        QString line, opened;
        prompt.dialog([&](QDialog* d) {
            d->show();
            w.gotoCell(1, 1, false);
            prompt.dialog(pickSp(QStringLiteral("P001")));
            enter(d); // the pick, then the quantity
            keys(d, QStringLiteral("2"));
            enter(d);
            keys(d, QStringLiteral("7"));
            enter(d);
            // From the remark, Enter is expected to open the code cell's editor, which is checked
            // below.
            if (reach == "remark") {
                w.edtRemark->setFocus();
                enter(d);
            } else {
                w.gotoCell(1, 1, false);
                QTest::keyClick(w.strGrid, Qt::Key_F2);
            }
            auto* editor = qobject_cast<QLineEdit*>(w.strGrid->indexWidget(w.strGrid->currentIndex()));
            // QVERIFY returns from the function it is in. Inside this lambda a failure returns
            // from the lambda alone, since the script itself must return an int.
            [&] { QVERIFY(editor); }();
            if (!typed.isEmpty()) {
                editor->selectAll();
                keys(d, typed);
            }
            if (pickOpens)
                prompt.dialog([&](QDialog* pick) {
                    opened = pick->objectName();
                    // Rejected cancels the pick.
                    return int(QDialog::Rejected);
                });
            enter(d);
            line = QStringList({w.cell(1, 1), w.cell(1, 5), w.cell(1, 6), w.cell(1, 7)}).join('|') + ','
                + QString::number(w.currentColumn());
            return 0;
        });
        w.AddRecord();

        QTEST(line, "line");
        QCOMPARE(opened, pickOpens ? QStringLiteral("frmSelectSp") : QString());
        QVERIFY2(prompt.problems.isEmpty(), qPrintable(prompt.problems.join('|')));
    }

    // After a pick closes the entry window is active again and the keys typed
    // next reach the field or cell the walk goes on to. The pick is shown and
    // active while it runs, as on a desktop, so once it is gone no window is
    // active unless the entry window asks to be.
    void keysAfterAPickReachTheNextField_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("from"); // where Enter opens the pick
        QTest::addColumn<QString>("focus"); // where the keys go then: "line,column" or a field
        QTest::addColumn<QString>("typed"); // what the field or cell holds after typing 3
        QTest::newRow("product, purchase receipt") << int(btCKJH) << "grid"
                                                   << "1,5"
                                                   << "3";
        QTest::newRow("product, other stock-out") << int(btSPCK) << "grid"
                                                  << "1,5"
                                                  << "3";
        // After the handler pick the keys go to edtDBillCode, which then holds 3.
        QTest::newRow("handler") << int(btCKJH) << "edtEmp"
                                 << "edtDBillCode"
                                 << "3";
        // After the supplier pick the focus is on edtEmp, and typing 3 is expected to leave no
        // text there.
        QTest::newRow("supplier") << int(btCKJH) << "edtCustomName"
                                  << "edtEmp"
                                  << "";
        QTest::newRow("fee item") << int(btSRDJ) << "grid"
                                  << "1,2"
                                  << "3";
        QTest::newRow("business bill") << int(btSXSK) << "grid"
                                       << "1,6"
                                       << "3";
    }
    void keysAfterAPickReachTheNextField()
    {
        QFETCH(int, kind);
        QFETCH(QString, from);
        Env env;
        // A fee item and a posted shipment give the income and collection windows something to
        // pick.
        env.exec("INSERT INTO ZlFeeClass(FeeName) VALUES('利息')");
        const QString ship = storeDraft(btSXCH, kCustomer, {{1, "P001", "5", "20"}});
        QVERIFY(post(BooksContext::current(), btSXCH, ship).ok());
        // The choice made in the pick: the product by default, the employee or supplier for the
        // header fields, and the fee item or the shipment for those windows' grids.
        std::function<int(QDialog*)> choose = pickSp(QStringLiteral("P001"));
        if (from == "edtEmp")
            choose = pickEmp();
        else if (from == "edtCustomName")
            choose = pickUnit(kSupplier);
        else if (kind == btSRDJ)
            choose = pickRow(QStringLiteral("费用项目名称"), QStringLiteral("利息"));
        else if (kind == btSXSK)
            choose = pickRow(QStringLiteral("单据编号"), ship);

        ScriptedPrompt prompt;
        auto w = TfrmBillList::MakeEntryWindow(TBillType(kind), nullptr);
        QString focus, typed;
        QWidget* active = nullptr;
        prompt.dialog([&](QDialog* d) {
            d->show();
            d->activateWindow();
            // A collection gets its customer first, as in the first case, before a business bill
            // is picked.
            if (kind == btSXSK) {
                prompt.dialog(pickUnit(kCustomer));
                d->findChild<QPushButton*>(QStringLiteral("btnSelectCustom"))->click();
            }
            // The pick is shown and activated as a desktop would, then hidden after the choice.
            // Once it is gone, the entry window is active only if it asks to be.
            prompt.dialog([&](QDialog* pick) {
                pick->show();
                pick->activateWindow();
                settle();
                const int r = choose(pick);
                pick->hide();
                return r;
            });
            if (from == "grid")
                w->gotoCell(1, 1, false);
            else
                d->findChild<QLineEdit*>(from)->setFocus();
            QTest::keyClick(d->focusWidget(), Qt::Key_Return);
            settle();
            active = QApplication::activeWindow();
            QWidget* f = QApplication::focusWidget();
            // With nothing focused the script stops, leaving focus and typed empty for the checks
            // to fail on.
            if (!f)
                return 0;
            // Inside the grid the focus is given as line,column, elsewhere as the widget's object
            // name.
            focus = w->strGrid->isAncestorOf(f) ? QStringLiteral("%1,%2").arg(w->currentLine()).arg(w->currentColumn())
                                                : f->objectName();
            QTest::keyClick(f, '3');
            if (auto* e = qobject_cast<QLineEdit*>(f))
                typed = e->text();
            return 0;
        });
        w->AddRecord();

        // The entry window is the active window once the pick is gone.
        QCOMPARE(active, w.get());
        QTEST(focus, "focus");
        QTEST(typed, "typed");
        QVERIFY2(prompt.problems.isEmpty(), qPrintable(prompt.problems.join('|')));
    }

    // A code typed or scanned into the code column and left by Tab, a click
    // elsewhere or Enter is taken as Enter takes it, in the trade and the
    // warehouse windows: one product in use fills the line; any other text
    // opens the pick searching for it. Left for a header field, the focus
    // stays there; the "..." over the typed text searches for it.
    void codeLeftAnyWayIsTaken_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("search"); // the pick's search, empty when none opened
        QTest::addColumn<QString>("line"); // code|name, the current cell, where the focus is
        // Tab out of the editor takes the code as Enter would: P002 fills the line and the walk
        // moves to column 5.
        QTest::newRow("purchase receipt, Tab") << int(btCKJH) << "tab"
                                               << "P002"
                                               << ""
                                               << "P002|得力订书机,1,5,grid";
        // A click on another cell takes the bar code the same way.
        QTest::newRow("sales shipment, click")
            << int(btSXCH) << "click" << kBarCode << "" << kBarCode + "|条码笔记本,1,5,grid";
        QTest::newRow("other stock-in, Tab")
            << int(btSPRK) << "tab" << kBarCode << "" << kBarCode + "|条码笔记本,1,5,grid";
        QTest::newRow("other stock-out, Enter") << int(btSPCK) << "enter"
                                                << "p001"
                                                << ""
                                                << "P001|晨光中性笔,1,5,grid";
        // Part of a name in the stocktaking window opens the pick searching 商品名称.
        QTest::newRow("stocktaking, click, part of a name") << int(btKCPD) << "click"
                                                            << "订书"
                                                            << "商品名称:订书"
                                                            << "P002|得力订书机,1,5,grid";
        // Clicking the remark takes the code but leaves the focus in the remark, with the current
        // cell still 1,1.
        QTest::newRow("sales return, click into the remark") << int(btSXTH) << "remark"
                                                             << "P001"
                                                             << ""
                                                             << "P001|晨光中性笔,1,1,edtRemark";
        // The ... button over typed text opens the pick searching with that text.
        QTest::newRow("purchase return, the ... button") << int(btCKTH) << "button"
                                                         << "订书"
                                                         << "商品名称:订书"
                                                         << "P002|得力订书机,1,5,grid";
    }
    void codeLeftAnyWayIsTaken()
    {
        QFETCH(int, kind);
        QFETCH(QString, how);
        QFETCH(QString, typed);
        QFETCH(QString, search);
        Env env;
        ScriptedPrompt prompt;
        auto w = TfrmBillList::MakeEntryWindow(TBillType(kind), nullptr);
        QString searched, line;
        prompt.dialog([&](QDialog* d) {
            d->show();
            w->gotoCell(1, 1, false);
            if (!search.isEmpty())
                prompt.dialog([&](QDialog* pick) {
                    auto* sp = static_cast<TfrmSelectSp*>(pick);
                    searched = sp->cbbField->currentText() + ':' + sp->edtKey->text();
                    // Records the search, then picks whatever row the pick shows as current.
                    return pickSp(sp->gdGrid->value(QStringLiteral("商品编码")).toString())(pick);
                });
            keys(d, typed); // typing over the cell opens its editor
            QWidget* editor = d->focusWidget();
            if (how == "tab") {
                QTest::keyClick(editor, Qt::Key_Tab);
            } else if (how == "click") {
                // Model row 3, column 2: a cell away from the one being typed.
                const QRect r = w->strGrid->visualRect(w->strGrid->model()->index(3, 2));
                QTest::mouseClick(w->strGrid->viewport(), Qt::LeftButton, {}, r.center());
            } else if (how == "remark") {
                QTest::mouseClick(w->edtRemark, Qt::LeftButton);
            } else if (how == "button") {
                w->btnSelectSP->click();
            } else {
                QTest::keyClick(editor, Qt::Key_Return);
            }
            settle();
            QWidget* f = d->focusWidget();
            line = w->cell(1, 1) + '|' + w->cell(1, 2) + ',' + QString::number(w->currentLine()) + ','
                + QString::number(w->currentColumn()) + ','
                + (f && (f == w->strGrid || w->strGrid->isAncestorOf(f)) ? QStringLiteral("grid")
                        : f                                              ? f->objectName()
                                                                         : QString());
            return 0;
        });
        w->AddRecord();

        QTEST(line, "line");
        QCOMPARE(searched, search);
        // No message box at all is expected in any row.
        QVERIFY2(prompt.shown.isEmpty(), qPrintable(prompt.texts().join('|')));
        QVERIFY2(prompt.problems.isEmpty(), qPrintable(prompt.problems.join('|')));
    }

    // Escape, 关闭 and the title bar ask before entries not stored are given
    // up; a window holding nothing unstored closes at once.
    void closingAsksForEntriesNotStored_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("answer"); // -1: no question expected, 0 No, 1 Yes
        QTest::addColumn<bool>("closed");
        // A new window holding nothing closes without asking.
        QTest::newRow("fresh new bill, Escape") << int(btCKJH) << "fresh"
                                                << "escape" << -1 << true;
        QTest::newRow("fresh collection, title bar") << int(btSXSK) << "fresh"
                                                     << "titlebar" << -1 << true;
        QTest::newRow("typed line, Escape, kept") << int(btCKJH) << "typed"
                                                  << "escape" << 0 << false;
        QTest::newRow("typed line, 关闭, given up") << int(btCKJH) << "typed"
                                                    << "button" << 1 << true;
        // A cell still being typed counts as unstored, and No keeps the typed 9.
        QTest::newRow("cell being typed, title bar, kept") << int(btCKJH) << "editing"
                                                           << "titlebar" << 0 << false;
        // Just saved as a draft, nothing is unstored, so no question is asked.
        QTest::newRow("just saved, Escape") << int(btCKJH) << "saved"
                                            << "escape" << -1 << true;
        QTest::newRow("stored draft unchanged, 关闭") << int(btCKJH) << "unchanged"
                                                      << "button" << -1 << true;
        // A changed note on a stored draft counts as unstored, and No keeps the window open.
        QTest::newRow("stored draft, note changed, Escape") << int(btSPCK) << "changed"
                                                            << "escape" << 0 << false;
        QTest::newRow("view, Escape") << int(btCKJH) << "view"
                                      << "escape" << -1 << true;
    }
    void closingAsksForEntriesNotStored()
    {
        QFETCH(int, kind);
        QFETCH(QString, state);
        QFETCH(QString, way);
        QFETCH(int, answer);
        Env env;
        const TBillType k = TBillType(kind);
        // unchanged, changed and view open a stored draft; the other states start a new bill.
        const bool stored = state == "unchanged" || state == "changed" || state == "view";
        const QString code = stored ? storeDraft(k, kSupplier, {{1, "P001", "2", "12.5"}}) : QString();
        ScriptedPrompt prompt;
        auto w = TfrmBillList::MakeEntryWindow(k, nullptr);
        QStringList asked;
        bool open = true;
        QString quantity;
        prompt.dialog([&](QDialog* d) {
            d->show();
            if (state == "typed" || state == "saved" || state == "editing") {
                prompt.dialog(pickUnit(kSupplier));
                d->findChild<QPushButton*>(QStringLiteral("btnSelectCustom"))->click();
                w->edtEmp->setText(QStringLiteral("张伟"));
                w->gotoCell(1, 1, false);
                w->FillSpToGrid(QStringLiteral("P001"), QStringLiteral("JH"));
                w->setCell(1, 5, QStringLiteral("2"));
            }
            if (state == "saved") {
                prompt.no();
                w->btnSave->click();
            }
            if (state == "editing") {
                w->gotoCell(1, 5, true);
                keys(d, QStringLiteral("9"));
            }
            if (state == "changed")
                d->findChild<QLineEdit*>(QStringLiteral("edtNote"))->setText(QStringLiteral("改"));
            // Messages shown before the close attempt are left out of those compared.
            const qsizetype before = prompt.shown.size();
            // An answer is queued only when a question is expected.
            if (answer >= 0)
                answer ? prompt.yes() : prompt.no();
            if (way == "escape")
                QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape);
            else if (way == "button")
                w->btnClose->click();
            else
                d->close();
            asked = prompt.texts().mid(before);
            // Visibility after the attempt tells whether the window closed.
            open = d->isVisible();
            quantity = w->cell(1, 5);
            return 0;
        });
        if (state == "view")
            w->ViewRecord(code);
        else if (stored)
            w->EditRecord(code);
        else
            w->AddRecord();

        QCOMPARE(asked, answer < 0 ? QStringList() : QStringList({"单据尚未保存，是否放弃本次修改？"}));
        QTEST(!open, "closed");
        if (state == "editing")
            QCOMPARE(quantity, QStringLiteral("9"));
        QVERIFY2(prompt.problems.isEmpty(), qPrintable(prompt.problems.join('|')));
    }

    // Every box of the eleven entry windows is announced by its label: the
    // boxes with a "..." button beside them too.
    void everyBoxIsNamedByItsLabel()
    {
        Env env;
        ScriptedPrompt prompt;
        // For every bill kind's window: the date box plus each line edit outside the grid and
        // outside the date box, with edtEmp expected among them.
        for (const BillKind& k : BillKinds()) {
            auto w = TfrmBillList::MakeEntryWindow(k.type, nullptr);
            QList<QWidget*> boxes{w->dDate};
            for (QLineEdit* e : w->findChildren<QLineEdit*>())
                if (!w->strGrid->isAncestorOf(e) && !w->dDate->isAncestorOf(e))
                    boxes << e;
            QVERIFY(boxes.contains(w->edtEmp));
            for (QWidget* box : boxes) {
                const QString where = QLatin1String(k.table) + ' ' + box->objectName();
                QLabel* label = nullptr;
                // The label whose buddy is the box; if several match, the last one found is kept.
                for (QLabel* l : w->findChildren<QLabel*>())
                    if (l->buddy() == box)
                        label = l;
                QVERIFY2(label, qPrintable(where));
                QAccessibleInterface* a = QAccessible::queryAccessibleInterface(box);
                QVERIFY2(a, qPrintable(where));
                QVERIFY2(!label->text().trimmed().isEmpty(), qPrintable(where));
                // The box's accessible name, the one read out by assistive tools, must equal its
                // label's text.
                QCOMPARE(a->text(QAccessible::Name), label->text());
            }
        }
    }

    // Today's numbers used up: no entry window opens, and 新增 in an open
    // window leaves the bill it shows as it was.
    void noNumberNoNewBill()
    {
        Env env;
        // Stores a header under the kind's number 99999 for today; after that no new number is
        // expected to be generated for that kind today.
        const auto useUp = [&](const BillKind& k) {
            env.exec(QStringLiteral("INSERT INTO %1(BillCode) VALUES(?)").arg(QLatin1String(k.table)),
                {FormatBillCode(QString::fromLatin1(k.prefix), QDate::currentDate(), 99999)});
        };
        const QString failed = QStringLiteral("新建单据失败。原因：生成单据出错。");
        ScriptedPrompt prompt;
        TfrmCKJHBill w;
        QString saved, after;
        QStringList said;
        prompt.dialog([&](QDialog* d) {
            d->show();
            prompt.dialog(pickUnit(kSupplier));
            w.btnSelectCustom->click();
            w.edtEmp->setText(QStringLiteral("张伟"));
            w.gotoCell(1, 1, false);
            w.FillSpToGrid(QStringLiteral("P001"), QStringLiteral("JH"));
            w.setCell(1, 5, QStringLiteral("2"));
            prompt.no();
            w.btnSave->click();
            saved = w.edtCode->text();
            // After saving, today's receipt numbers are used up, so 新增 must report the error and
            // leave the saved bill in place.
            useUp(BillKindOf(btCKJH));
            const qsizetype before = prompt.shown.size();
            w.btnAdd->click();
            for (qsizetype i = before; i < prompt.shown.size(); ++i)
                said << prompt.shown[i].caption + ':' + prompt.shown[i].text.section('\n', 0, 0);
            after = QStringList({w.edtCode->text(), w.cell(1, 1), w.cell(1, 5), w.edtCustomName->text()}).join('|');
            return 0;
        });
        w.AddRecord();
        QCOMPARE(said, QStringList({kCaptionError + ':' + failed}));
        QCOMPARE(after, saved + "|P001|2|GY)01)华东纸业");
        // The saved bill stays locked, with saving off and 新增 still available.
        QVERIFY(w.btnAdd->isEnabled() && !w.btnSave->isEnabled() && w.entriesLocked());

        // The receipt kind is already used up; each other kind is used up just before its window
        // tries to open.
        for (const BillKind& k : BillKinds()) {
            if (k.type != btCKJH)
                useUp(k);
            ScriptedPrompt p;
            auto nw = TfrmBillList::MakeEntryWindow(k.type, nullptr);
            // AddRecord is expected to run no dialog and show exactly one error, whose first line
            // is the failure text: the window never opens.
            nw->AddRecord();
            QVERIFY2(p.dialogsRun.isEmpty(), k.table);
            QCOMPARE(p.shown.size(), 1);
            QCOMPARE(p.shown[0].icon, Prompt::Icon::Error);
            QCOMPARE(p.shown[0].text.section('\n', 0, 0), failed);
        }
    }
};

// Creates the application object that widget cases need and runs every private slot in order.
QTEST_MAIN(TestBillEntry)
#include "test_bill_entry.moc"
