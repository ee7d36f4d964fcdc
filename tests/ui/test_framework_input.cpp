// The record editor base and the base window's keyboard and control rules,
// through a small employee editor made only for these tests.
#include "ScriptedPrompt.h"
#include "TestEnv.h"

#include "db/Tdm.h"
#include "forms/TfrmBaseBaseInfoManager.h"
#include "forms/TfrmBaseInput.h"
#include "masterdata/Employees.h"
#include "settings/RunTime.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Stores through the employee rules of the core, as every editor does.
class TestEmployeeEditor : public TfrmBaseBaseInfoInput {
public:
    // Adds name, state, date and note to the code field the base already provides. Every field
    // gets an object name, which the view test prints when a field is still enabled.
    explicit TestEmployeeEditor(QWidget* parent = nullptr) : TfrmBaseBaseInfoInput(parent)
    {
        setObjectName(QStringLiteral("frmTestEditEmployee"));
        setFieldLabel(edtCode, QStringLiteral("工号"));
        edtName = new QLineEdit;
        edtName->setObjectName(QStringLiteral("edtName"));
        addField(QStringLiteral("姓名"), edtName, 0, 1);
        cbbState = new QComboBox;
        cbbState->setObjectName(QStringLiteral("cbbState"));
        cbbState->addItems({QStringLiteral("在职"), QStringLiteral("离职")});
        addField(QStringLiteral("职员状态"), cbbState, 1, 0);
        dDate = new QDateEdit;
        dDate->setObjectName(QStringLiteral("dDate"));
        addField(QStringLiteral("入职日期"), dDate, 1, 1);
        mmNote = new QPlainTextEdit;
        mmNote->setObjectName(QStringLiteral("mmNote"));
        addField(QStringLiteral("备注 "), mmNote, 2, 0, 2);
    }
    // Counts every call, so the Enter-key test can tell whether the save button was pressed. The
    // test that adds a record expects only the first failed rule to be shown.
    void CheckInput() override
    {
        ++checks;
        if (edtCode->text().trimmed().isEmpty())
            Warn(QStringLiteral("工号不能为空。"), edtCode);
        if (edtName->text().trimmed().isEmpty())
            Warn(QStringLiteral("姓名不能为空。"), edtName);
        // The duplicate lookup runs only while adding. skipKeyCheck turns it off so that the
        // core's own refusal of the same code can be reached. The duplicate test expects this
        // warning for a typed e01 when E01 is stored.
        if (FOpt == otAdd && !skipKeyCheck
            && dm()->HaveValue(QStringLiteral("ZlEmployee"), QStringLiteral("EmpCode"), edtCode->text()))
            Warn(QStringLiteral("系统已存在相同的工号。"), edtCode);
    }
    EmployeeInput input() const
    {
        EmployeeInput e;
        // While adding, the code comes from the field. Otherwise it is currentCode(), because the
        // code field is disabled while changing or viewing.
        e.code = FOpt == otAdd ? edtCode->text() : currentCode();
        e.name = edtName->text();
        // The sex is fixed because the editor has no field for it.
        e.sex = QStringLiteral("男性");
        e.state = cbbState->currentText();
        e.inDate = dDate->date();
        e.note = mmNote->toPlainText();
        return e;
    }
    bool InsertRecord() override
    {
        Employees::Insert(input());
        // The trimmed code becomes current, so a later update or reload finds the row under its
        // stored key: a typed " E01 " is stored and found as E01.
        setCurrentCode(input().code.trimmed());
        return true;
    }
    bool UpdateRecord() override
    {
        Employees::Update(input());
        return true;
    }
    // Returns false when no employee has the code. The stored name "甲 " comes back as 甲 in the
    // edit test, so Employees::Load hands over trimmed values.
    bool LoadRecord(const QString& code) override
    {
        const auto e = Employees::Load(code);
        if (!e)
            return false;
        edtCode->setText(e->code);
        edtName->setText(e->name);
        cbbState->setCurrentText(e->state);
        mmNote->setPlainText(e->note);
        return true;
    }
    QLineEdit* edtName;
    QComboBox* cbbState;
    QDateEdit* dDate;
    QPlainTextEdit* mmNote;
    // Incremented by every CheckInput call and read by the Enter-key test.
    int checks = 0;
    // When true, the editor's own duplicate lookup is skipped, so the save reaches the core and is
    // refused there.
    bool skipKeyCheck = false;
};

// A list without rules of its own before the question: the core's delete
// still asks them.
class TestEmployeeList : public TfrmBaseBaseInfoNotLeftManager {
public:
    // The key field EmpCode picks the row to open or delete. The empty text is the warning when
    // edit, view or delete run on no rows, and it is also the error shown when the row vanished
    // before deleting.
    TestEmployeeList()
    {
        setObjectName(QStringLiteral("frmTestEmployees"));
        setBaseSql(QStringLiteral("SELECT * FROM ZlEmployee"));
        setKeyField(QStringLiteral("EmpCode"));
        setEmptyText(QStringLiteral("当前没有职员记录。"));
        DBGrid->addColumn(QStringLiteral("EmpCode"), QStringLiteral("工号"));
        DBGrid->addColumn(QStringLiteral("EmpName"), QStringLiteral("职员姓名"));
    }
    void AddRecord() override { OpenEditor<TestEmployeeEditor>(otAdd); }
    void EditRecord() override { OpenEditor<TestEmployeeEditor>(otEdit); }
    void ViewRecord() override { OpenEditor<TestEmployeeEditor>(otView); }
    void DelRecord() override
    {
        // Employees::Delete is the step that can still refuse after the Yes, as for E01 while it
        // is still in service.
        DeleteWithRules(QStringLiteral("是否真的要删除该人事资料。"), nullptr, Employees::Delete);
    }
};

// Clears a line edit, then types ASCII text as real key clicks and inserts any other text
// directly. Any other kind of widget is left unchanged. Returns the text, so calls can be used
// inside checks.
QString type(QWidget* w, const QString& text)
{
    if (auto* le = qobject_cast<QLineEdit*>(w)) {
        le->clear();
        bool ascii = true;
        // One character at or above 128 makes the whole text inserted: " 张三 " goes in through
        // insert, while " E01 " is typed key by key.
        for (QChar c : text)
            ascii = ascii && c.unicode() < 128;
        if (ascii)
            QTest::keyClicks(le, text);
        else
            le->insert(text); // QTest types only ASCII keys
    }
    return text;
}

} // namespace

class TestFrameworkInput : public QObject {
    Q_OBJECT
private slots:
    // The callback runs while ed.AddRecord() is in progress, because the checks after it read the
    // title and focus that the callback captured. Returning Rejected ends the dialog.
    void addStaysOpenAndClears()
    {
        TestEnv env;
        // Spaces around the user name; the stored OperMan is 管理员, so it is trimmed on the way in.
        rt().CurUserName = QStringLiteral(" 管理员 ");
        ScriptedPrompt prompt;
        TestEmployeeEditor ed;
        QString title;
        QWidget* focus = nullptr;
        prompt.dialog([&](QDialog*) -> int {
            ed.show();
            QApplication::setActiveWindow(&ed);
            title = ed.windowTitle();
            focus = QApplication::focusWidget();
            // The first failed check is the only message; nothing stored.
            ed.btnSave->click();
            // QCOMPARE returns from the function it is written in. A lambda keeps that plain
            // return away from the callback, which must return an int, while the failure is still
            // recorded.
            [&] { QCOMPARE(prompt.lastText(), QStringLiteral("工号不能为空。")); }();
            type(ed.edtCode, QStringLiteral(" E01 "));
            type(ed.edtName, QStringLiteral(" 张三 "));
            ed.cbbState->setCurrentIndex(1);
            ed.dDate->setDate(QDate(2010, 5, 6));
            ed.mmNote->setPlainText(QStringLiteral("第一行\n第二行"));
            // The second save has valid data. It stores the row and, because adding stays open,
            // the editor clears itself for the next record.
            ed.btnSave->click();
            return int(QDialog::Rejected);
        });
        ed.AddRecord();
        QCOMPARE(title, QStringLiteral("新增记录"));
        QCOMPARE(focus, ed.edtCode);
        QVERIFY(prompt.problems.isEmpty());
        // Only two messages: the first save had both code and name empty, yet only the code
        // warning was shown.
        QCOMPARE(prompt.texts(), (QStringList{"工号不能为空。", "保存成功，可继续录入下笔记录。"}));
        QCOMPARE(prompt.shown[0].caption, QStringLiteral("系统警告"));
        QCOMPARE(prompt.shown[1].caption, QStringLiteral("友情提示"));
        QCOMPARE(env.scalar("SELECT EmpName || '|' || EmpState || '|' || EmpInDate || '|' || OperMan FROM ZlEmployee "
                            "WHERE EmpCode = 'E01'")
                     .toString(),
            QStringLiteral("张三|离职|2010-05-06|管理员"));
        // InputDate is filled when storing, although the editor has no field for it.
        QVERIFY(!env.scalar("SELECT InputDate FROM ZlEmployee").toString().isEmpty());
        // Open, empty, still adding; combo keeps its choice, the date is today.
        QCOMPARE(ed.FOpt, otAdd);
        QCOMPARE(ed.windowTitle(), QStringLiteral("新增记录"));
        QVERIFY(ed.edtCode->text().isEmpty());
        QVERIFY(ed.mmNote->toPlainText().isEmpty());
        QCOMPARE(ed.cbbState->currentText(), QStringLiteral("离职"));
        QCOMPARE(ed.dDate->date(), QDate::currentDate());
        QVERIFY(ed.btnSave->isEnabled());
        // btnAdd stays disabled while the editor is already adding.
        QVERIFY(!ed.btnAdd->isEnabled());
        QVERIFY(ed.isVisible());
    }

    void duplicateKeyAndStoreFailure()
    {
        TestEnv env;
        env.exec("INSERT INTO ZlEmployee (EmpCode, EmpName) VALUES ('E01', '甲')");
        ScriptedPrompt prompt;
        TestEmployeeEditor ed;
        prompt.dialog([&](QDialog*) -> int {
            ed.show();
            QApplication::setActiveWindow(&ed);
            // The first save is refused by the editor's own lookup and puts focus back on the
            // code. The second save skips that lookup, so the core refuses, and its text is
            // wrapped in the save-failure message under the error caption.
            type(ed.edtCode, QStringLiteral("e01"));
            type(ed.edtName, QStringLiteral("乙"));
            ed.btnSave->click();
            [&] { QCOMPARE(QApplication::focusWidget(), ed.edtCode); }();
            // Without the editor's check, the core refuses: the error is told.
            ed.skipKeyCheck = true;
            ed.btnSave->click();
            return int(QDialog::Rejected);
        });
        ed.AddRecord();
        QCOMPARE(prompt.shown.size(), 2);
        QCOMPARE(prompt.shown[0].text, QStringLiteral("系统已存在相同的工号。"));
        QCOMPARE(prompt.shown[1].text, QStringLiteral("保存失败，错误信息：系统已存在相同的工号。"));
        QCOMPARE(prompt.shown[1].caption, QStringLiteral("错误提示"));
        QCOMPARE(ed.edtName->text(), QStringLiteral("乙")); // entries kept
        // Only the row inserted before the test remains; the refused insert left nothing.
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM ZlEmployee").toInt(), 1);
    }

    // Edit, view and three deletes run on one list. E02 has left, so the first delete succeeds.
    // E01 is still in service, so the second delete is refused by the core.
    void editThroughTheList()
    {
        TestEnv env;
        env.exec("INSERT INTO ZlEmployee (EmpCode, EmpName, EmpState, EmpNote, InputDate) VALUES ('E01', '甲 ', "
                 "'在职', ' 旧 ', '2011-01-01 08:00:00')");
        env.exec("INSERT INTO ZlEmployee (EmpCode, EmpName, EmpState) VALUES ('E02', '乙', '离职')");
        ScriptedPrompt prompt;
        TestEmployeeList list;
        list.show();
        // Row 0 is E01, the row the edit below opens.
        list.DBGrid->setCurrentRow(0);
        prompt.dialog([&](QDialog* d) -> int {
            auto* ed = static_cast<TestEmployeeEditor*>(d);
            ed->show();
            [&] {
                QCOMPARE(ed->windowTitle(), QStringLiteral("修改记录"));
                QCOMPARE(ed->edtName->text(), QStringLiteral("甲")); // trimmed
                QCOMPARE(ed->mmNote->toPlainText(), QStringLiteral("旧"));
                QVERIFY(!ed->edtCode->isEnabled());
                QVERIFY(!ed->btnAdd->isEnabled());
            }();
            type(ed->edtName, QStringLiteral("甲改"));
            ed->btnSave->click(); // the key check does not run when changing
            // On success the edit closes the editor, so its result tells the list whether the save
            // went through.
            return ed->result();
        });
        list.runEdit();
        QVERIFY(prompt.problems.isEmpty());
        QCOMPARE(prompt.texts(), QStringList{"保存成功，即将关闭该窗口。"});
        // InputDate keeps its first value on update while LastModDate is filled in.
        QCOMPARE(env.scalar("SELECT EmpName || '|' || InputDate FROM ZlEmployee WHERE EmpCode = 'E01'").toString(),
            QStringLiteral("甲改|2011-01-01 08:00:00"));
        QVERIFY(!env.scalar("SELECT LastModDate FROM ZlEmployee WHERE EmpCode = 'E01'").isNull());
        // The list shows the change on the same row.
        QCOMPARE(list.CurrentText(QStringLiteral("EmpName")), QStringLiteral("甲改"));

        // View: locked but close; saving there is refused.
        prompt.dialog([&](QDialog* d) -> int {
            auto* ed = static_cast<TestEmployeeEditor*>(d);
            [&] {
                QCOMPARE(ed->windowTitle(), QStringLiteral("查看记录"));
                for (QWidget* w : QList<QWidget*>{
                         ed->edtCode, ed->edtName, ed->cbbState, ed->dDate, ed->mmNote, ed->btnAdd, ed->btnSave})
                    QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
                QVERIFY(ed->btnClose->isEnabled());
            }();
            // btnSaveClick is called directly because a disabled button ignores clicks; the view
            // state itself must refuse the save.
            ed->btnSaveClick();
            return int(QDialog::Rejected);
        });
        list.runView();
        QCOMPARE(prompt.lastText(), QStringLiteral("保存失败，不是新增或修改状态。"));
        QCOMPARE(prompt.shown.last().caption, QStringLiteral("错误提示"));

        // Delete through the list: question, then the row goes.
        list.DBGrid->setCurrentRow(1);
        // prompt.yes() answers the delete question with Yes.
        prompt.yes();
        list.runDelete();
        QCOMPARE(prompt.lastText(), QStringLiteral("删除成功。"));
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM ZlEmployee").toInt(), 1);
        QCOMPARE(list.DBGrid->dataSet()->rowCount(), 1);

        // The core asks the rules again and refuses: the row stays.
        prompt.yes();
        list.runDelete();
        QCOMPARE(prompt.lastText(),
            QStringLiteral("删除失败。错误信息：该职员在职中。。。不允许删除, 请作离职后再执行删除。"));
        QCOMPARE(prompt.shown.last().caption, QStringLiteral("错误提示"));
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM ZlEmployee").toInt(), 1);

        // A row that vanished underneath is not reported as deleted.
        env.exec("DELETE FROM ZlEmployee");
        prompt.yes();
        list.runDelete();
        QCOMPARE(prompt.lastText(), QStringLiteral("删除失败。错误信息：当前没有职员记录。"));
        QCOMPARE(prompt.shown.last().caption, QStringLiteral("错误提示"));
    }

    // With no rows, edit, view and delete each warn with the empty text and never open an editor.
    void emptyListWarns()
    {
        TestEnv env;
        ScriptedPrompt prompt;
        TestEmployeeList list;
        list.show();
        list.runEdit();
        list.runView();
        list.runDelete();
        QCOMPARE(prompt.texts(), (QStringList{"当前没有职员记录。", "当前没有职员记录。", "当前没有职员记录。"}));
        QVERIFY(prompt.dialogsRun.isEmpty());
    }

    // Return and Enter both move focus to the next field. In the multi-line note, Return moves to
    // save instead of adding a line, and Return on the save button presses it.
    void enterMovesFocus()
    {
        TestEnv env;
        ScriptedPrompt prompt;
        TestEmployeeEditor ed;
        ed.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ed));
        ed.edtCode->setFocus();
        QTest::keyClick(ed.edtCode, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), ed.edtName);
        QTest::keyClick(ed.edtName, Qt::Key_Enter);
        QCOMPARE(QApplication::focusWidget(), ed.cbbState);
        ed.mmNote->setFocus();
        QTest::keyClicks(ed.mmNote, "ab");
        QTest::keyClick(ed.mmNote, Qt::Key_Return);
        QCOMPARE(ed.mmNote->toPlainText(), QStringLiteral("ab")); // no line break
        QCOMPARE(QApplication::focusWidget(), ed.btnSave); // the last field leads to saving
        int checks = ed.checks;
        QTest::keyClick(ed.btnSave, Qt::Key_Return, {}, -1);
        QCOMPARE(ed.checks, checks + 1); // Enter pressed it
        // Switched off (bill entry), Enter reaches the control.
        ed.setEnterMovesFocus(false);
        ed.mmNote->setFocus();
        QTest::keyClick(ed.mmNote, Qt::Key_Return);
        QCOMPARE(ed.mmNote->toPlainText(), QStringLiteral("ab\n"));
    }

    // Names are matched whole and without regard to case: BtnClose and btnprint stay enabled, the
    // longer btnCloseX is disabled. Inputs are disabled, and the label is left enabled.
    void lockControlsByName()
    {
        TestEnv env;
        TfrmBase w;
        auto* a = new QPushButton(QStringLiteral("a"), &w);
        a->setObjectName(QStringLiteral("BtnClose"));
        auto* b = new QPushButton(QStringLiteral("b"), &w);
        b->setObjectName(QStringLiteral("btnprint"));
        auto* c = new QPushButton(QStringLiteral("c"), &w);
        c->setObjectName(QStringLiteral("btnCloseX"));
        auto* e = new QLineEdit(&w);
        auto* k = new QCheckBox(&w);
        auto* l = new QLabel(QStringLiteral("l"), &w);
        w.LockControls();
        QVERIFY(a->isEnabled());
        QVERIFY(b->isEnabled());
        QVERIFY(!c->isEnabled());
        QVERIFY(!e->isEnabled());
        QVERIFY(!k->isEnabled());
        QVERIFY(l->isEnabled());
    }
};

QTEST_MAIN(TestFrameworkInput)
#include "test_framework_input.moc"
