/*
 * Drives the master-data windows (staff, trading units, product classes, products and fee items)
 * with Qt Test: it opens their lists and pick dialogs, scripts the modal editors inside them, and
 * then checks the prompt texts, the focus, and the rows left in the database. Each test first
 * builds a fresh Env, seeds tables through it, and only then creates the window, so the window's
 * first query sees the seeded rows. A ScriptedPrompt is given dialog callbacks and yes/no answers
 * before the action that needs them. Afterwards it is read back through texts(), shown, dialogsRun
 * and problems. Data-driven slots pair with a _data slot whose columns QFETCH reads by name.
 */
#include "ScriptedPrompt.h"
#include "app/TfrmMain.h"
#include "app/TfrmUI.h"
#include "TestEnv.h"
#include "common/DBGridEh.h"
#include "masterdata/EmployeeWindows.h"
#include "masterdata/FeeItemWindows.h"
#include "masterdata/PickDialogs.h"
#include "masterdata/ProductWindows.h"
#include "masterdata/TradingUnitWindows.h"
#include "settings/RunTime.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Puts the operator code and name into the shared run-time settings after TestEnv's own setup. The
// rights rows edited later are looked up under this code, and the employee test expects OperMan to
// hold this name.
struct Env : TestEnv {
    Env()
    {
        rt().CurUserCode = QStringLiteral("admin");
        rt().CurUserName = QStringLiteral("超级管理员");
    }
};

// findChild searches all descendants by default. A missing name stops the whole run through
// qFatal, so a renamed widget fails loudly instead of handing a null pointer to the caller.
template <class T> T* child(QObject* w, const QString& name)
{
    T* c = w->findChild<T*>(name);
    if (!c)
        qFatal("no child %s", qPrintable(name));
    return c;
}

// Clearing first means the new text replaces the old rather than joining it, so each call leaves
// exactly the given text, subject to the editor's limits.
void type(QWidget* w, const QString& name, const QString& text)
{
    auto* le = child<QLineEdit>(w, name);
    le->clear();
    le->insert(text); // as typed: the length limit and the validator apply
}

void choose(QWidget* w, const QString& name, const QString& text)
{
    auto* cb = child<QComboBox>(w, name);
    // findText gives -1 when no entry matches, and setCurrentIndex(-1) leaves the combo with no
    // selection. A misspelt entry therefore shows up as an empty choice, not as an error here.
    cb->setCurrentIndex(cb->findText(text));
}

void save(QWidget* editor)
{
    // Every editor here, and the class dialog opened from the product editor, exposes its save
    // button under this one name.
    child<QPushButton>(editor, QStringLiteral("btnSave"))->click();
}

// Searches the whole tree, not only top-level items, for an exact caption. It returns the first
// hit or null; setCurrentItem(nullptr) would then clear the selection.
QTreeWidgetItem* node(QTreeWidget* tree, const QString& text)
{
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

int rowsOf(DBGridEh* grid)
{
    // Fetches first so that the count covers every row, not only a first fetched batch.
    grid->dataSet()->fetchAll();
    return grid->dataSet()->rowCount();
}

// Reads one field of every row in grid order, using EditRole to get the stored value rather than
// its display form. For example, after the supplier filter, column(grid, "CusCode") gives {"G1"}.
QStringList column(DBGridEh* grid, const QString& field)
{
    QStringList out;
    grid->dataSet()->fetchAll();
    // The field is looked up by name once; the loop then reads the same column for each row.
    const int c = grid->dataSet()->fieldIndex(field);
    for (int r = 0; r < grid->dataSet()->rowCount(); ++r)
        out << grid->dataSet()->index(r, c).data(Qt::EditRole).toString();
    return out;
}

void insertEmployee(TestEnv& env, const QString& code, const QString& name, const QString& state)
{
    // Sex is always stored as the same fixed value; only code, name and state vary.
    env.exec("INSERT INTO ZlEmployee(EmpCode,EmpName,EmpSex,EmpState) VALUES(?,?,'男性',?)", {code, name, state});
}
void insertUnit(TestEnv& env, const QString& code, const QString& type, const QString& state, double ys = 0)
{
    // The name is built from the code, so K1 becomes "单位K1". YfMoney is always 0, and YsMoney
    // defaults to 0 unless a test needs a balance.
    env.exec("INSERT INTO ZlCustom(CusCode,CusName,CusType,CusState,YsMoney,YfMoney) VALUES(?,?,?,?,?,0)",
        {code, QStringLiteral("单位") + code, type, state, ys});
}
void insertProduct(TestEnv& env, const QString& code, const QString& cls, const QString& state, double count = 0)
{
    // Spec, unit and both prices are fixed (A4, 包, 12.5, 18). Stock count defaults to 0, which the
    // no-out-stock pick tests rely on.
    env.exec("INSERT INTO ZlSpInfo(SpCode,SpName,SpKg,SpClass,SpDw,SpPrice,SpOutPrice,SpCount,SpState) "
             "VALUES(?,?,'A4',?,'包',12.5,18,?,?)",
        {code, QStringLiteral("商品") + code, cls, count, state});
}

// The list window of a short name: emp, unit, sp, cls, fee.
std::unique_ptr<TfrmBaseBaseInfoManager> makeList(const QString& list)
{
    // Any short name other than the first four falls through to the fee-item list.
    if (list == "emp")
        return std::make_unique<TfrmZlEmployee>();
    if (list == "unit")
        return std::make_unique<TfrmZlCustom>();
    if (list == "sp")
        return std::make_unique<TfrmZlSp>();
    if (list == "cls")
        return std::make_unique<TfrmZlSpClass>();
    return std::make_unique<TfrmZlFeeClass>();
}

} // namespace

// Qt Test runs the private slots in declaration order, each _data slot feeding the slot of the
// same name without the suffix.
class TestMasterDataWindows : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a main-menu action name with the module window it should open, that window's
    // title, and the home-page button expected to open the same window.
    void menuOpensTheWindows_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("homeButton");
        QTest::newRow("staff") << "mmEmp"
                               << "frmZlEmployee"
                               << "公司职员信息管理"
                               << "btn3";
        QTest::newRow("units") << "mmCustom"
                               << "frmZlCustom"
                               << "往来单位信息管理"
                               << "btn4";
        QTest::newRow("classes") << "mmSpClass"
                                 << "frmZlSpClass"
                                 << "商品分类管理"
                                 << "btn5";
        QTest::newRow("products") << "mmSpInfo"
                                  << "frmZlSp"
                                  << "商品资料管理"
                                  << "btn6";
        QTest::newRow("fee items") << "mmFeeClass"
                                   << "frmZlFeeClass"
                                   << "费用项目(名称)管理"
                                   << "btn7";
    }
    void menuOpensTheWindows()
    {
        QFETCH(QString, item);
        QFETCH(QString, window);
        QFETCH(QString, caption);
        QFETCH(QString, homeButton);
        Env env;
        ScriptedPrompt prompt;
        TfrmMain main;
        // The home page is created before the window is shown, and its pointer is kept for the
        // button check after the menu path.
        TfrmUI* home = main.ShowHomePage();
        main.show();
        QAction* action = main.menuItem(item);
        QVERIFY(action && action->isEnabled());
        // Triggering the action stands in for the menu click; the new module window is then
        // expected to be the active one.
        action->trigger();
        QWidget* w = main.activeModuleWindow();
        QVERIFY(w);
        QCOMPARE(w->objectName(), window);
        QCOMPARE(w->windowTitle(), caption);

        // The home page's button reaches the same window (it exists once).
        auto opened = [&] {
            int n = 0;
            for (QWidget* m : main.moduleWindows())
                n += m && m->objectName() == window;
            return n;
        };
        w->close();
        // Close may only schedule deletion. Sending the pending DeferredDelete events makes the
        // window really go before counting, so a closed window does not count as still open.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(opened(), 0);
        QVERIFY(home->button(homeButton)->isEnabled());
        home->button(homeButton)->click();
        // Exactly one: the button must reuse a single window rather than add a second copy.
        QCOMPARE(opened(), 1);
        QCOMPARE(main.activeModuleWindow()->objectName(), window);
        // Neither path may raise any prompt.
        QVERIFY(prompt.shown.isEmpty());
    }

    // ---- editors through their lists -----------------------------------

    void employeeAddChecksInOrderThenStaysOpen()
    {
        Env env;
        // One existing employee with code E1 gives the duplicate-code check something to hit.
        insertEmployee(env, QStringLiteral("E1"), QStringLiteral("王五"), QStringLiteral("在职"));
        ScriptedPrompt prompt;
        TfrmZlEmployee list;
        list.show();
        QStringList focusTrail;
        // The callback runs when the editor opens modally. Its return value becomes the dialog's
        // result, and it records the focused widget after each failed save.
        prompt.dialog([&](QDialog* d) {
            auto* ed = qobject_cast<TfrmEditEmployee*>(d);
            d->show();
            // With nothing filled in, the first check to fail is the code, and focus must land on
            // the code field.
            save(d); // empty code
            focusTrail << d->focusWidget()->objectName();
            // Spaces and lower case are deliberate. " e1 " must still clash with E1, which means
            // the check trims and ignores case.
            type(d, QStringLiteral("edtCode"), QStringLiteral(" e1 "));
            save(d); // no name
            focusTrail << d->focusWidget()->objectName();
            // The quote and percent sign must survive into the stored name, which the later query
            // reads back as "O'Brien 100%" with the outer spaces gone.
            type(d, QStringLiteral("edtName"), QStringLiteral("  O'Brien 100% "));
            save(d); // code taken (letter case ignored)
            focusTrail << d->focusWidget()->objectName();
            // On a duplicate, the code field must keep its text exactly as typed and have it
            // selected; otherwise the trail gets an extra entry and the comparison fails.
            if (ed->edtCode->selectedText() != QStringLiteral(" e1 "))
                focusTrail << QStringLiteral("code not selected");
            type(d, QStringLiteral("edtCode"), QStringLiteral("E2"));
            choose(d, QStringLiteral("cbbSex"), QStringLiteral("女性"));
            ed->dDate->setDate(QDate(2021, 3, 4));
            ed->mmNote->insertPlainText(QStringLiteral("备注"));
            // A successful add leaves the editor in add mode. The expected trail after this shows
            // the title, add disabled as "0", save enabled as "1", an emptied code, and the sex
            // choice kept.
            save(d); // stored; the window stays for the next record
            focusTrail << d->windowTitle() << QString::number(ed->btnAdd->isEnabled())
                       << QString::number(ed->btnSave->isEnabled()) << ed->edtCode->text() << ed->cbbSex->currentText();
            // Returning Rejected closes the editor as a cancel, yet the record saved earlier must
            // stay.
            return int(QDialog::Rejected);
        });
        list.AddRecord();
        QCOMPARE(prompt.texts(),
            QStringList(
                {"工号不能为空。", "姓名不能为空。", "系统已存在相同的工号。", "保存成功，可继续录入下笔记录。"}));
        // The order of entries mirrors the order of checks: code, name, duplicate code, then the
        // state after success.
        QCOMPARE(focusTrail, QStringList({"edtCode", "edtName", "edtCode", "新增记录", "0", "1", "", "女性"}));
        // Fields are joined with "|" in one query so that a single comparison checks name, sex,
        // ISO join date, note and operator together.
        QCOMPARE(env.scalar("SELECT EmpName||'|'||EmpSex||'|'||EmpInDate||'|'||EmpNote||'|'||OperMan "
                            "FROM ZlEmployee WHERE EmpCode='E2'")
                     .toString(),
            QStringLiteral("O'Brien 100%|女性|2021-03-04|备注|超级管理员"));
        // The list follows the new row.
        QCOMPARE(rowsOf(list.DBGrid), 2);
        QVERIFY(prompt.problems.isEmpty());
    }

    void editKeepsKeyAndViewLocks()
    {
        Env env;
        insertUnit(env, QStringLiteral("K1"), QStringLiteral("供应商"), QStringLiteral("启用"), 5);
        // A fixed, old input time lets the test prove that saving an edit does not rewrite it.
        env.exec("UPDATE ZlCustom SET InputDate='2001-01-01 00:00:00'");
        ScriptedPrompt prompt;
        TfrmZlCustom list;
        list.show();
        bool keyLocked = false, typeLoaded = false;
        prompt.dialog([&](QDialog* d) {
            auto* ed = qobject_cast<TfrmEditCustom*>(d);
            // In edit mode the key field and the add button must be disabled, and the title must
            // show the edit caption.
            keyLocked = !ed->edtCode->isEnabled() && !ed->btnAdd->isEnabled() && d->windowTitle() == "修改记录";
            // The loaded unit is a supplier, so the supplier radio button must start checked.
            typeLoaded = ed->btnGy->isChecked();
            type(d, QStringLiteral("edtPhone"), QStringLiteral("0571-1"));
            // Switching to the other-type button must change the stored type, as the query below
            // checks.
            ed->btnQt->setChecked(true);
            save(d);
            // Save closes the editor itself, so the callback hands back whatever result that close
            // set.
            return d->result();
        });
        list.EditRecord();
        QVERIFY(keyLocked);
        QVERIFY(typeLoaded);
        QCOMPARE(prompt.lastText(), QStringLiteral("保存成功，即将关闭该窗口。"));
        // YsMoney is untouched at 5, and SQLite renders the real value as "5.0" when concatenated.
        QCOMPARE(env.scalar("SELECT CusPhone||'|'||CusType||'|'||YsMoney||'|'||InputDate FROM ZlCustom").toString(),
            QStringLiteral("0571-1|其它|5.0|2001-01-01 00:00:00"));

        QStringList enabled;
        // Collects the enabled input widgets of the view dialog, skipping widgets whose parent is
        // a combo box, such as an editable combo's inner line edit.
        prompt.dialog([&](QDialog* d) {
            for (QWidget* w : d->findChildren<QWidget*>())
                if ((qobject_cast<QLineEdit*>(w) || qobject_cast<QPushButton*>(w) || qobject_cast<QComboBox*>(w)
                        || qobject_cast<QRadioButton*>(w))
                    && w->isEnabled() && !qobject_cast<QComboBox*>(w->parentWidget()))
                    enabled << w->objectName();
            return 0;
        });
        list.ViewRecord();
        // In view mode, close must be the only enabled control of those kinds.
        QCOMPARE(enabled, QStringList({"btnClose"}));
    }

    void stoppingAUnitAsksEveryTime()
    {
        Env env;
        // The unit is already stopped, yet saving any edit must still ask for confirmation.
        insertUnit(env, QStringLiteral("K1"), QStringLiteral("客户"), QStringLiteral("停用"));
        ScriptedPrompt prompt;
        TfrmZlCustom list;
        list.show();
        prompt.dialog([&](QDialog* d) {
            type(d, QStringLiteral("edtPhone"), QStringLiteral("999"));
            save(d);
            return 0;
        });
        // Answering No must drop the whole save, so the phone stays null. ifnull turns it into an
        // empty string for the comparison.
        prompt.no();
        list.EditRecord();
        QCOMPARE(
            prompt.texts(), QStringList({"是否要停用该往来单位信息？停用后在业务单据中将不能使用本信息，继续吗？"}));
        QCOMPARE(
            env.scalar("SELECT ifnull(CusPhone,'')||'|'||CusState FROM ZlCustom").toString(), QStringLiteral("|停用"));
    }

    void unitTypeFilterAndSearchDoNotCombine()
    {
        Env env;
        insertUnit(env, QStringLiteral("K1"), QStringLiteral("客户"), QStringLiteral("启用"), 10.5);
        insertUnit(env, QStringLiteral("K2"), QStringLiteral("客户"), QStringLiteral("启用"), 0.25);
        insertUnit(env, QStringLiteral("G1"), QStringLiteral("供应商"), QStringLiteral("启用"));
        ScriptedPrompt prompt;
        TfrmZlCustom list;
        list.show();
        // The receivable footer sums all rows: 10.5 + 0.25 + 0 gives 10.75.
        QCOMPARE(list.DBGrid->footerText(list.DBGrid->dataSet()->fieldIndex("YsMoney")), QStringLiteral("10.75"));
        list.btnGy->click();
        QCOMPARE(column(list.DBGrid, "CusCode"), QStringList({"G1"}));
        // The drop-down handler is called first, so the field list is filled before "编码" is looked
        // up.
        list.cbbFieldDropDown();
        list.cbbField->setCurrentIndex(list.cbbField->findText(QStringLiteral("编码")));
        list.edtKey->setText(QStringLiteral("1"));
        list.btnSearch->click();
        // The search must ignore the supplier filter. Codes containing "1" give K1 and G1, not G1
        // alone, and not K2.
        QCOMPARE(column(list.DBGrid, "CusCode"), QStringList({"K1", "G1"}));
        // 32767 is QLineEdit's default limit, so the search box has no length cap of its own.
        QCOMPARE(child<QLineEdit>(&list, "edtKey")->maxLength(), 32767); // the search box is free text
    }

    void productEditorPricesAndClasses()
    {
        Env env;
        env.exec("INSERT INTO ZlSpClass(ClsName) VALUES('文具')");
        ScriptedPrompt prompt;
        TfrmZlSp list;
        list.show();
        QString prices;
        int maxLen = 0;
        prompt.dialog([&](QDialog* d) {
            auto* ed = qobject_cast<TfrmEditSp*>(d);
            // Sixty key presses against a 50-character limit show the cap; the text is then
            // replaced by the real code.
            QTest::keyClicks(ed->edtCode, QString(60, QChar('9')));
            maxLen = ed->edtCode->text().size();
            type(d, QStringLiteral("edtCode"), QStringLiteral("P1"));
            type(d, QStringLiteral("edtName"), QStringLiteral("笔记本"));
            type(d, QStringLiteral("edtKg"), QStringLiteral("A5"));
            QTest::keyClicks(ed->edtPrices, QStringLiteral("1.2.3x"));
            prices = ed->edtPrices->text();
            // The price box is emptied, so both prices must be stored as 0.0.
            ed->edtPrices->clear();
            save(d); // no class chosen yet
            // A class added from the editor is offered at the next drop-down.
            prompt.dialog([](QDialog* c) {
                type(c, QStringLiteral("edtCode"), QStringLiteral("纸品"));
                save(c);
                return 0;
            });
            ed->btnAddCls->click();
            // The class combo is refilled through its drop-down handler; without this the new
            // class would not be offered to choose.
            ed->cbbClsDropDown();
            choose(d, QStringLiteral("cbbCls"), QStringLiteral("纸品"));
            save(d);
            return 0;
        });
        list.AddRecord();
        QCOMPARE(maxLen, 50);
        QCOMPARE(prices, QStringLiteral("1.23")); // digits and one point only: the second "." and the "x" are refused
        // The second message comes from the class dialog's save and the third from the product
        // save.
        QCOMPARE(prompt.texts(),
            QStringList({"该商品所属类别不能为空，请检查是否添加了商品分类信息。", "保存成功，可继续录入下笔记录。",
                "保存成功，可继续录入下笔记录。"}));
        QCOMPARE(env.scalar("SELECT SpClass||'|'||SpPrice||'|'||SpOutPrice||'|'||SpCount||'|'||SpState FROM ZlSpInfo")
                     .toString(),
            QStringLiteral("纸品|0.0|0.0|0.0|启用"));
        // The tree learnt of the new class while the list was open.
        QTreeWidgetItem* root = list.tvSpClass->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("所有类别"));
        // Two classes under the root: the seeded one and the one added from the editor.
        QCOMPARE(root->childCount(), 2);
    }

    void productClassTree()
    {
        Env env;
        env.exec("INSERT INTO ZlSpClass(ClsName) VALUES('文具'),('纸品'),('空类')");
        insertProduct(env, QStringLiteral("P1"), QStringLiteral("文具"), QStringLiteral("启用"));
        insertProduct(env, QStringLiteral("P2"), QStringLiteral("纸品"), QStringLiteral("启用"), 2.5);
        // The count format is set before the window opens, which gives the stock footer two
        // decimals: 0 + 2.5 shows as "2.50".
        rt().CountSet = QStringLiteral("0.00");
        ScriptedPrompt prompt;
        TfrmZlSp list;
        list.show();
        QTreeWidgetItem* root = list.tvSpClass->topLevelItem(0);
        QCOMPARE(rowsOf(list.DBGrid), 2);
        QCOMPARE(list.DBGrid->footerText(list.DBGrid->dataSet()->fieldIndex("SpCount")), QStringLiteral("2.50"));
        // Selecting a class node filters the grid to that class.
        list.tvSpClass->setCurrentItem(node(list.tvSpClass, QStringLiteral("纸品")));
        QCOMPARE(column(list.DBGrid, "SpCode"), QStringList({"P2"}));

        // Three deletes in a row: the root (refused), a class in use (refused without asking), and
        // an unused class (asked, then deleted).
        list.tvSpClass->setCurrentItem(root);
        list.N17Click();
        list.tvSpClass->setCurrentItem(node(list.tvSpClass, QStringLiteral("文具")));
        list.N17Click();
        // The Yes answer is queued only now, since the first two attempts must not ask at all.
        prompt.yes();
        list.tvSpClass->setCurrentItem(node(list.tvSpClass, QStringLiteral("空类")));
        list.N17Click();
        QCOMPARE(prompt.texts(),
            QStringList({"这是根类别，不能删除。",
                "该商品类别已经在商品资料中引用，不能删除，请删除该类别下相关的商品资料再删除该类别。",
                "是否真的要删除该商品类别，将会删除该类别下的所有商品资料，继续吗？", "已成功删除该商品类别。"}));
        QCOMPARE(env.scalar("SELECT group_concat(ClsName) FROM ZlSpClass").toString(), QStringLiteral("文具,纸品"));
        QCOMPARE(list.tvSpClass->topLevelItem(0)->childCount(), 2);
        // After deleting, the selection must go back to the root, and the grid must show every
        // product again.
        QCOMPARE(list.tvSpClass->currentItem(), list.tvSpClass->topLevelItem(0));
        QCOMPARE(rowsOf(list.DBGrid), 2);
    }

    void feeItemViewOnly()
    {
        Env env;
        env.exec("INSERT INTO ZlFeeClass(FeeName) VALUES('房租')");
        ScriptedPrompt prompt;
        TfrmZlFeeClass list;
        list.show();
        // Fee items can be added and viewed, but the edit button is hidden.
        QVERIFY(!list.btnMod->isVisible());
        QString shownName;
        bool readOnly = false;
        prompt.dialog([&](QDialog* d) {
            auto* ed = qobject_cast<TfrmEditFeeClass*>(d);
            shownName = ed->edtCode->text();
            // In view mode both the name field and save must be disabled.
            readOnly = !ed->edtCode->isEnabled() && !ed->btnSave->isEnabled();
            return 0;
        });
        list.ViewRecord();
        QCOMPARE(shownName, QStringLiteral("房租"));
        QVERIFY(readOnly);
    }

    void failedReadIsReported_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("edit");
        QTest::newRow("employee, edit") << "emp"
                                        << "ZlEmployee" << true;
        QTest::newRow("employee, view") << "emp"
                                        << "ZlEmployee" << false;
        QTest::newRow("unit, edit") << "unit"
                                    << "ZlCustom" << true;
        QTest::newRow("product, view") << "sp"
                                       << "ZlSpInfo" << false;
        QTest::newRow("class, view") << "cls"
                                     << "ZlSpClass" << false;
        QTest::newRow("fee item, view") << "fee"
                                        << "ZlFeeClass" << false;
    }
    void failedReadIsReported()
    {
        QFETCH(QString, list);
        QFETCH(QString, table);
        QFETCH(bool, edit);
        Env env;
        insertEmployee(env, QStringLiteral("E1"), QStringLiteral("王五"), QStringLiteral("在职"));
        insertUnit(env, QStringLiteral("K1"), QStringLiteral("客户"), QStringLiteral("启用"));
        env.exec("INSERT INTO ZlSpClass(ClsName) VALUES('文具')");
        insertProduct(env, QStringLiteral("P1"), QStringLiteral("文具"), QStringLiteral("启用"));
        env.exec("INSERT INTO ZlFeeClass(FeeName) VALUES('房租')");
        ScriptedPrompt prompt;
        // The same steps run over each list kind through their common base class.
        std::unique_ptr<TfrmBaseBaseInfoManager> w = makeList(list);
        w->show();
        QCOMPARE(rowsOf(w->DBGrid), 1);
        // The table goes away under the open list: the editor's read fails.
        env.exec(QStringLiteral("ALTER TABLE %1 RENAME TO Gone").arg(table));
        // Some rows open for editing and others for viewing, so both entry points are covered.
        edit ? w->runEdit() : w->runView();
        QVERIFY(prompt.dialogsRun.isEmpty()); // no editor on a record that could not be read
        QCOMPARE(prompt.shown.size(), 1);
        // Exactly one error prompt with the error caption, carrying SQLite's "no such table" text
        // and naming the table.
        QCOMPARE(prompt.shown[0].caption, QStringLiteral("错误提示"));
        QVERIFY2(
            prompt.shown[0].text.contains(QStringLiteral("no such table: ") + table), qPrintable(prompt.shown[0].text));
    }

    // ---- deletion from every list ----------------------------------------

    void deleteRules_data()
    {
        // setup is a list of SQL statements run before the window opens. answer is queued for any
        // confirmation, messages are the prompt texts expected in order, and rowsLeft is the grid
        // count afterwards.
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("rowsLeft");
        // Each setup inserts only the columns that its rule reads.
        QTest::newRow("employee in service")
            << "emp" << QStringList{"INSERT INTO ZlEmployee(EmpCode,EmpName,EmpState) VALUES('E1','王五','在职')"}
            << false << QStringList{"该职员在职中。。。不允许删除, 请作离职后再执行删除。"} << 1;
        QTest::newRow("employee on a payment")
            << "emp"
            << QStringList{"INSERT INTO ZlEmployee(EmpCode,EmpName,EmpState) VALUES('E1','王五','离职')",
                   "INSERT INTO JHFK(BillCode,FKMan) VALUES('F1','王五')"}
            << false << QStringList{"该人事资料已经开始使用，不能删除，如不使用请修改为离职状态。"} << 1;
        QTest::newRow("employee deleted")
            << "emp" << QStringList{"INSERT INTO ZlEmployee(EmpCode,EmpName,EmpState) VALUES('E1','王五','离职')"}
            << true << QStringList{"是否真的要删除该人事资料。", "删除成功。"} << 0;
        QTest::newRow("employee kept on No")
            << "emp" << QStringList{"INSERT INTO ZlEmployee(EmpCode,EmpName,EmpState) VALUES('E1','王五','离职')"}
            << false << QStringList{"是否真的要删除该人事资料。"} << 1;
        QTest::newRow("unit owing")
            << "unit"
            << QStringList{"INSERT INTO ZlCustom(CusCode,CusState,YsMoney,YfMoney) VALUES('K1','停用',0.01,0)"} << false
            << QStringList{"该往来单位尚未结清货款，不能执行删除。"} << 1;
        QTest::newRow("unit in use")
            << "unit" << QStringList{"INSERT INTO ZlCustom(CusCode,CusState,YsMoney,YfMoney) VALUES('K1','启用',0,0)"}
            << false << QStringList{"该往来单位正在使用中，不能删除，请停用后再执行删除。"} << 1;
        QTest::newRow("unit on a sale")
            << "unit"
            << QStringList{"INSERT INTO ZlCustom(CusCode,CusState,YsMoney,YfMoney) VALUES('K1','停用',0,0)",
                   "INSERT INTO SXCH(BillCode,UnitCode) VALUES('S1','K1')"}
            << false << QStringList{"该往来单位已经开始使用，不能删除，如不使用请修改为停用状态。"} << 1;
        QTest::newRow("unit deleted")
            << "unit" << QStringList{"INSERT INTO ZlCustom(CusCode,CusState,YsMoney,YfMoney) VALUES('K1','停用',0,0)"}
            << true << QStringList{"是否真的要删除当前选中的往来单位信息。", "删除成功。"} << 0;
        QTest::newRow("product in stock")
            << "sp" << QStringList{"INSERT INTO ZlSpInfo(SpCode,SpState,SpCount) VALUES('P1','停用',0.5)"} << false
            << QStringList{"该商品已发生库存数量，不能执行删除。"} << 1;
        QTest::newRow("product in use")
            << "sp" << QStringList{"INSERT INTO ZlSpInfo(SpCode,SpState,SpCount) VALUES('P1','启用',0)"} << false
            << QStringList{"商品已启用，请停用后再删除。"} << 1;
        QTest::newRow("product on a stocktaking")
            << "sp"
            << QStringList{"INSERT INTO ZlSpInfo(SpCode,SpState,SpCount) VALUES('P1','停用',0)",
                   "INSERT INTO KCPD(BillCode) VALUES('D1')",
                   "INSERT INTO KCPD_2(BillCode,SH,SpCode) VALUES('D1',1,'P1')"}
            << false << QStringList{"该商品已经开始使用，不能删除，如不使用请修改为停用状态。"} << 1;
        QTest::newRow("product deleted")
            << "sp" << QStringList{"INSERT INTO ZlSpInfo(SpCode,SpState,SpCount) VALUES('P1','停用',0)"} << true
            << QStringList{"是否真的要删除当前选中的商品资料。", "删除成功。"} << 0;
        QTest::newRow("class used")
            << "cls"
            << QStringList{"INSERT INTO ZlSpClass(ClsName) VALUES('文具')",
                   "INSERT INTO ZlSpInfo(SpCode,SpClass,SpState) VALUES('P1','文具','停用')"}
            << false
            << QStringList{"该商品类别已经在商品资料中引用，不能删除，请删除该类别下相关的商品资料再删除该类别。"} << 1;
        QTest::newRow("class deleted") << "cls" << QStringList{"INSERT INTO ZlSpClass(ClsName) VALUES('文具')"} << true
                                       << QStringList{"是否真的要删除当前选中的商品类别。", "删除成功。"} << 0;
        // Unlike staff, units and products, a fee item named on an expense bill is still deleted
        // after confirmation.
        QTest::newRow("fee used on an expense bill is deleted")
            << "fee"
            << QStringList{"INSERT INTO ZlFeeClass(FeeName) VALUES('房租')", "INSERT INTO ZCDJ(BillCode) VALUES('Z1')",
                   "INSERT INTO ZCDJ_2(BillCode,SH,FeeName) VALUES('Z1',1,'房租')"}
            << true << QStringList{"是否真的要删除当前选中的费用项目类别。", "删除成功。"} << 0;
        // With no rows there is nothing to confirm; the queued answer goes unused and only the
        // empty-list notice appears.
        QTest::newRow("empty fee list") << "fee" << QStringList{} << true << QStringList{"当前没有费用项目类别记录。"}
                                        << 0;
    }
    void deleteRules()
    {
        QFETCH(QString, list);
        QFETCH(QStringList, setup);
        QFETCH(bool, answer);
        QFETCH(QStringList, messages);
        QFETCH(int, rowsLeft);
        Env env;
        for (const QString& sql : setup)
            env.exec(sql);
        ScriptedPrompt prompt;
        std::unique_ptr<TfrmBaseBaseInfoManager> w = makeList(list);
        w->show();
        // The window must be active before the shortcut is sent, or Ctrl+D may never reach it.
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        // The answer is queued before the key press because the confirmation opens modally during
        // it.
        answer ? prompt.yes() : prompt.no();
        // Ctrl+D in the grid runs the delete, as the menu item does.
        w->DBGrid->view()->setFocus();
        QTest::keyClick(w->DBGrid->view(), Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(prompt.texts(), messages);
        QCOMPARE(rowsOf(w->DBGrid), rowsLeft);
    }

    void operatorRightsReachButtonsShortcutsAndDoubleClick()
    {
        Env env;
        insertEmployee(env, QStringLiteral("E1"), QStringLiteral("王五"), QStringLiteral("离职"));
        // Denies delete and view for the current operator, only for the entries whose parent is
        // the staff menu item.
        env.exec("UPDATE ZlUserModule SET CanPop=0 WHERE UserCode='admin' AND ModuleEnName IN ('btnDel','btnView') "
                 "AND UpKey=(SELECT MainKey FROM ZlUserModule WHERE UserCode='admin' AND ModuleEnName='mmEmp')");
        ScriptedPrompt prompt;
        TfrmZlEmployee list;
        list.show();
        QApplication::setActiveWindow(&list);
        QVERIFY(QTest::qWaitForWindowActive(&list));
        QVERIFY(!list.btnDel->isEnabled());
        QVERIFY(!list.btnView->isEnabled());
        QVERIFY(list.btnAdd->isEnabled());
        // Neither the shortcut nor a double-click may bypass the disabled buttons; no prompt, no
        // dialog, and the row stays.
        QTest::keyClick(list.DBGrid->view(), Qt::Key_D, Qt::ControlModifier);
        emit list.DBGrid->rowDoubleClicked();
        QVERIFY(prompt.shown.isEmpty());
        QVERIFY(prompt.dialogsRun.isEmpty());
        QCOMPARE(rowsOf(list.DBGrid), 1);
    }

    void disabledDeleteButtonDisablesItsShortcut()
    {
        Env env;
        env.exec("INSERT INTO ZlSpClass(ClsName) VALUES('文具')");
        ScriptedPrompt prompt;
        TfrmZlSpClass list;
        list.show();
        QApplication::setActiveWindow(&list);
        QVERIFY(QTest::qWaitForWindowActive(&list));
        // Only the button is disabled here, with no rights change, so the shortcut must follow the
        // button's state alone.
        list.btnDel->setEnabled(false);
        list.DBGrid->view()->setFocus();
        QTest::keyClick(list.DBGrid->view(), Qt::Key_D, Qt::ControlModifier);
        QVERIFY(prompt.shown.isEmpty());
        QCOMPARE(rowsOf(list.DBGrid), 1);
    }

    void classTreeMenuFollowsAddAndDeleteRights_data()
    {
        // denied names the module whose right is removed under the product menu. An empty name
        // matches no row, so everything stays granted.
        QTest::addColumn<QString>("denied");
        QTest::addColumn<bool>("canAdd");
        QTest::addColumn<bool>("canDelete");
        QTest::newRow("all granted") << "" << true << true;
        QTest::newRow("no add") << "btnAdd" << false << true;
        QTest::newRow("no delete") << "btnDel" << true << false;
    }
    void classTreeMenuFollowsAddAndDeleteRights()
    {
        QFETCH(QString, denied);
        QFETCH(bool, canAdd);
        QFETCH(bool, canDelete);
        Env env;
        env.exec("INSERT INTO ZlSpClass(ClsName) VALUES('文具')");
        env.exec(QStringLiteral("UPDATE ZlUserModule SET CanPop=0 WHERE UserCode='admin' AND ModuleEnName='%1' AND "
                                "UpKey=(SELECT MainKey FROM ZlUserModule WHERE UserCode='admin' AND "
                                "ModuleEnName='mmSpInfo')")
                     .arg(denied));
        ScriptedPrompt prompt;
        TfrmZlSp list;
        list.show();
        QTreeWidgetItem* cls = list.tvSpClass->topLevelItem(0)->child(0);
        list.tvSpClass->setCurrentItem(cls);
        // The signal is emitted by hand so the menu refreshes its items' enabled state without
        // actually popping up.
        emit list.pmClass->aboutToShow();
        QCOMPARE(list.N16->isEnabled(), canAdd);
        QCOMPARE(list.N17->isEnabled(), canDelete);
        // No is queued only when a confirmation is expected; the class must survive either way.
        if (canDelete)
            prompt.no();
        list.N17->trigger(); // asks only when deleting is allowed
        // One prompt when deleting is allowed (the confirmation), none when it is denied.
        QCOMPARE(prompt.shown.size(), canDelete ? 1 : 0);
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM ZlSpClass").toInt(), 1);
    }

    // ---- pick dialogs ----------------------------------------------------

    void employeePickOffersStaffInServiceAndPicksByEnter()
    {
        Env env;
        insertEmployee(env, QStringLiteral("E1"), QStringLiteral("O'Brien"), QStringLiteral("在职"));
        // A second name starting with O' who has left shows that the search stays within staff in
        // service.
        insertEmployee(env, QStringLiteral("E2"), QStringLiteral("O'Neil"), QStringLiteral("离职"));
        insertEmployee(env, QStringLiteral("E3"), QStringLiteral("张三"), QStringLiteral("在职"));
        ScriptedPrompt prompt;
        QStringList offered, found;
        prompt.dialog([&](QDialog* d) {
            auto* dlg = qobject_cast<TfrmSelectEmp*>(d);
            offered = column(dlg->gdGrid, "EmpCode");
            // Each empty search attempt must prompt instead of running: first with no field
            // chosen, then with no key.
            dlg->btnFind->click(); // no field
            dlg->cbbField->setCurrentIndex(dlg->cbbField->findText(QStringLiteral("姓名")));
            dlg->btnFind->click(); // no key
            dlg->edtKey->setText(QStringLiteral("O'"));
            // Return in the key box must search, the same as the find button does.
            QTest::keyClick(dlg->edtKey, Qt::Key_Return); // searches, like the find button
            found = column(dlg->gdGrid, "EmpCode");
            dlg->gdGrid->setCurrentRow(0);
            // Return on the grid picks the current row and accepts, which the result returned
            // below reflects.
            QTest::keyClick(dlg->gdGrid->view(), Qt::Key_Return);
            return d->result();
        });
        TfrmSelectEmp dlg;
        QCOMPARE(dlg.Execute(), int(QDialog::Accepted));
        // Staff who have left are not offered: E2 is missing from both lists.
        QCOMPARE(offered, QStringList({"E1", "E3"}));
        QCOMPARE(found, QStringList({"E1"}));
        QCOMPARE(dlg.GetEmpCode(), QStringLiteral("E1"));
        QCOMPARE(prompt.texts(), QStringList({"请选择一个查询字段。", "请输入查询关键字。"}));
    }

    void unitPickByTreeAndAddOnTheSpot()
    {
        Env env;
        insertUnit(env, QStringLiteral("K1"), QStringLiteral("客户"), QStringLiteral("启用"));
        insertUnit(env, QStringLiteral("G1"), QStringLiteral("供应商"), QStringLiteral("启用"));
        insertUnit(env, QStringLiteral("G2"), QStringLiteral("供应商"), QStringLiteral("停用"));
        ScriptedPrompt prompt;
        TfrmZlCustom openList; // a unit list open in another page follows the addition
        openList.show();
        QStringList suppliers, afterAdd;
        prompt.dialog([&](QDialog* d) {
            auto* dlg = qobject_cast<TfrmSelectCustom*>(d);
            // The second child of the root is the supplier node; the stopped supplier G2 must not
            // be listed.
            dlg->tvClass->setCurrentItem(dlg->tvClass->topLevelItem(0)->child(1));
            suppliers = column(dlg->gdGrid, "CusCode");
            // Registered before the add button, which opens the unit editor modally inside this
            // callback.
            prompt.dialog([](QDialog* e) {
                type(e, QStringLiteral("edtCode"), QStringLiteral("K9"));
                type(e, QStringLiteral("edtName"), QStringLiteral("新客户"));
                save(e);
                return 0;
            });
            dlg->btnAdd->click();
            // After the addition the grid lists all enabled units, not only suppliers, and
            // includes the new K9.
            afterAdd = column(dlg->gdGrid, "CusCode");
            dlg->gdGrid->Locate(QStringLiteral("CusCode"), QStringLiteral("K9"));
            dlg->btnSelect->click();
            return d->result();
        });
        TfrmSelectCustom dlg;
        dlg.Execute();
        QCOMPARE(suppliers, QStringList({"G1"}));
        QCOMPARE(afterAdd, QStringList({"K1", "G1", "K9"}));
        QCOMPARE(dlg.GetCusCode(), QStringLiteral("K9"));
        // Pending events are processed so the separately open list can react to the addition
        // before its column is read.
        QCoreApplication::processEvents();
        // The full list also shows the stopped unit G2, unlike the pick dialog.
        QCOMPARE(column(openList.DBGrid, "CusCode"), QStringList({"K1", "G1", "G2", "K9"}));

        // Leaving with the return button gives nothing.
        prompt.dialog([](QDialog* d) {
            auto* dlg = qobject_cast<TfrmSelectCustom*>(d);
            dlg->gdGrid->setCurrentRow(0);
            dlg->btnReturn->click();
            return d->result();
        });
        TfrmSelectCustom again;
        // A leftover code must be cleared when leaving with the return button, so GetCusCode gives
        // an empty string.
        again.FstrCusCode = QStringLiteral("stale");
        again.Execute();
        QCOMPARE(again.GetCusCode(), QString());
    }

    void productPickNoOutStock_data()
    {
        QTest::addColumn<QString>("billType");
        QTest::addColumn<int>("noOutStock");
        QTest::addColumn<QString>("picked");
        // Picking a zero-stock product is refused on sales and purchase returns and allowed on
        // purchases and sales returns; setting the option to 0 allows it everywhere.
        QTest::newRow("sale refused") << "SX" << 1 << "";
        QTest::newRow("purchase return refused") << "TH" << 1 << "";
        QTest::newRow("purchase allowed") << "JH" << 1 << "P0";
        QTest::newRow("sales return allowed") << "ST" << 1 << "P0";
        QTest::newRow("setting off") << "SX" << 0 << "P0";
    }
    void productPickNoOutStock()
    {
        QFETCH(QString, billType);
        QFETCH(int, noOutStock);
        QFETCH(QString, picked);
        Env env;
        rt().NoOutStock = noOutStock;
        env.exec("INSERT INTO ZlSpClass(ClsName) VALUES('文具')");
        // Stock is exactly 0, the case that the no-out-stock setting guards.
        insertProduct(env, QStringLiteral("P0"), QStringLiteral("文具"), QStringLiteral("启用"), 0);
        ScriptedPrompt prompt;
        bool stayed = false;
        prompt.dialog([&](QDialog* d) {
            auto* dlg = qobject_cast<TfrmSelectSp*>(d);
            // This grid is located by its column title, not by a database field name.
            dlg->gdGrid->Locate(QStringLiteral("商品编码"), QStringLiteral("P0"));
            dlg->btnSelect->click();
            // A refused pick leaves the dialog open, so its result is not Accepted when the click
            // returns.
            stayed = d->result() != QDialog::Accepted;
            return d->result();
        });
        TfrmSelectSp dlg;
        dlg.ShowSpInfo(billType);
        QCOMPARE(dlg.GetSpCode(), picked);
        QCOMPARE(stayed, picked.isEmpty());
        QCOMPARE(prompt.texts(), picked.isEmpty() ? QStringList{"当前商品没有库存，不允许出货。"} : QStringList{});
    }

    void productPickTreeAndNoClasses()
    {
        Env env;
        // Both products have an empty class, so the tree starts with no class nodes.
        insertProduct(env, QStringLiteral("P1"), QStringLiteral(""), QStringLiteral("启用"), 3);
        insertProduct(env, QStringLiteral("P2"), QStringLiteral(""), QStringLiteral("停用"), 3);
        ScriptedPrompt prompt;
        QStringList rootOnly, columns, afterAdd;
        prompt.dialog([&](QDialog* d) {
            auto* dlg = qobject_cast<TfrmSelectSp*>(d);
            rootOnly << dlg->trvClass->topLevelItem(0)->text(0)
                     << QString::number(dlg->trvClass->topLevelItem(0)->childCount());
            // Only the enabled product is offered; the stopped P2 is hidden.
            rootOnly << column(dlg->gdGrid, QStringLiteral("商品编码"));
            for (int c = 0; c < dlg->gdGrid->dataSet()->columnCount(); ++c)
                columns << dlg->gdGrid->columnTitle(c);
            // A product added on the spot, with the class it needed.
            prompt.dialog([&](QDialog* e) {
                auto* ed = qobject_cast<TfrmEditSp*>(e);
                prompt.dialog([](QDialog* c) {
                    type(c, QStringLiteral("edtCode"), QStringLiteral("纸品"));
                    save(c);
                    return 0;
                });
                ed->btnAddCls->click();
                ed->cbbClsDropDown();
                choose(e, QStringLiteral("cbbCls"), QStringLiteral("纸品"));
                type(e, QStringLiteral("edtCode"), QStringLiteral("P3"));
                type(e, QStringLiteral("edtName"), QStringLiteral("复印纸"));
                type(e, QStringLiteral("edtKg"), QStringLiteral("A4"));
                save(e);
                return 0;
            });
            dlg->btnAdd->click();
            QTreeWidgetItem* root = dlg->trvClass->topLevelItem(0);
            // After the addition the tree holds the new class, and the grid shows P1 and P3.
            // Selecting that class then leaves only P3.
            afterAdd << QString::number(root->childCount()) << column(dlg->gdGrid, QStringLiteral("商品编码"));
            dlg->trvClass->setCurrentItem(root->child(0));
            afterAdd << column(dlg->gdGrid, QStringLiteral("商品编码"));
            // Leaving with the return button must give no product code, even after adding one.
            dlg->btnReturn->click();
            return d->result();
        });
        TfrmSelectSp dlg;
        dlg.ShowSpInfo(QStringLiteral("JH"));
        QCOMPARE(rootOnly, QStringList({"所有类别", "0", "P1"}));
        QCOMPARE(columns, QStringList({"商品编码", "商品名称", "规格型号", "单位", "预设进价", "库存数量", "备注"}));
        QCOMPARE(afterAdd, QStringList({"1", "P1", "P3", "P3"}));
        QCOMPARE(dlg.GetSpCode(), QString());
    }

    void feePick()
    {
        Env env;
        ScriptedPrompt prompt;
        prompt.dialog([](QDialog* d) {
            // Selecting with no fee items must show the empty notice and leave the name empty.
            qobject_cast<TfrmSelectFee*>(d)->btnSelect->click();
            return d->result();
        });
        TfrmSelectFee empty;
        empty.Execute();
        QCOMPARE(prompt.texts(), QStringList({"当前没有费用项目，请在基础资料中新增。"}));
        QCOMPARE(empty.FstrFeeName, QString());

        env.exec("INSERT INTO ZlFeeClass(FeeName) VALUES('房租'),('水电')");
        prompt.dialog([](QDialog* d) {
            auto* dlg = qobject_cast<TfrmSelectFee*>(d);
            // The second row is made current, and a double-click then picks it: "水电".
            dlg->DBGrid->setCurrentRow(1);
            emit dlg->DBGrid->rowDoubleClicked();
            return d->result();
        });
        TfrmSelectFee fee;
        QCOMPARE(fee.Execute(), int(QDialog::Accepted));
        QCOMPARE(fee.FstrFeeName, QStringLiteral("水电"));
    }
};

QTEST_MAIN(TestMasterDataWindows)
#include "test_masterdata_windows.moc"
