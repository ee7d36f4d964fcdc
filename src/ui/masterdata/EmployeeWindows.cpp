/*
 * Provides the employee windows: a record editor built on the shared input form and a list window
 * that shows employees in a grid and opens that editor. The editor collects its boxes into an
 * EmployeeInput through input(), and CheckInput, InsertRecord and UpdateRecord all work from that
 * value, leaving validation and storage to Employees. The list's add, edit and view actions open
 * the same editor in different modes (otAdd, otEdit, otView). Delete passes Employees' refusal
 * check and delete call to the base class's DeleteWithRules.
 */
#include "EmployeeWindows.h"

#include "MasterDataUi.h"

#include "common/LxError.h"
#include "common/Prompt.h"
#include "masterdata/MasterLists.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

TfrmEditEmployee::TfrmEditEmployee(QWidget* parent) : TfrmBaseBaseInfoInput(parent)
{
    setObjectName(QStringLiteral("frmEditEmployee"));
    // edtCode comes from the base form; here it only gets its caption.
    setFieldLabel(edtCode, QStringLiteral("工号"));

    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    addField(QStringLiteral("姓名"), edtName, 0, 1);

    // FixedChoices gives a list that cannot be typed into, filled from Employees::kSexes, so only
    // those values can be chosen.
    cbbSex = FixedChoices(Employees::kSexes, QStringLiteral("cbbSex"), this);
    addField(QStringLiteral("性别 "), cbbSex, 1, 0);
    cbbState = FixedChoices(Employees::kStates, QStringLiteral("cbbState"), this);
    addField(QStringLiteral("职员状态"), cbbState, 1, 1);

    edtPhone = new QLineEdit(this);
    edtPhone->setObjectName(QStringLiteral("edtPhone"));
    addField(QStringLiteral("联系电话"), edtPhone, 2, 0);
    // A new record starts with today's date.
    dDate = new QDateEdit(QDate::currentDate(), this);
    dDate->setObjectName(QStringLiteral("dDate"));
    dDate->setCalendarPopup(true);
    dDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    addField(QStringLiteral("入职日期"), dDate, 2, 1);

    edtAddr = new QLineEdit(this);
    edtAddr->setObjectName(QStringLiteral("edtAddr"));
    addField(QStringLiteral("联系地址"), edtAddr, 3, 0, 2);

    mmNote = new QPlainTextEdit(this);
    mmNote->setObjectName(QStringLiteral("mmNote"));
    mmNote->setFixedHeight(64);
    // Tab moves on to the next control instead of typing a tab character into the note.
    mmNote->setTabChangesFocus(true);
    addField(QStringLiteral("备注 "), mmNote, 4, 0, 2)->setAlignment(Qt::AlignRight | Qt::AlignTop);

    // Start with the most common choices; later records keep the last ones.
    cbbSex->setCurrentIndex(0);
    cbbState->setCurrentIndex(0);
    // Sets the maximum length of the line edits named in Employees::kTextFields.
    LimitTextFields(this, Employees::kTextFields);
    // The casts give the initializer list a single element type.
    for (QWidget* w : {static_cast<QWidget*>(edtCode), static_cast<QWidget*>(edtName), static_cast<QWidget*>(edtPhone)})
        w->setMinimumWidth(170);
}

EmployeeInput TfrmEditEmployee::input() const
{
    // Every caller builds its value here, so the check and the save see the same texts, after
    // e.trimmed().
    EmployeeInput e;
    e.code = edtCode->text();
    e.name = edtName->text();
    e.sex = cbbSex->currentText();
    e.state = cbbState->currentText();
    e.phone = edtPhone->text();
    e.addr = edtAddr->text();
    e.note = mmNote->toPlainText();
    e.inDate = dDate->date();
    return e.trimmed();
}

bool TfrmEditEmployee::LoadRecord(const QString& code)
{
    const auto e = Employees::Load(code);
    // An empty optional means no record has this code, and the method returns false without
    // touching the boxes.
    if (!e)
        return false;
    edtCode->setText(e->code);
    edtName->setText(e->name);
    // A stored value the boxes do not offer leaves their choice as it is.
    for (auto [box, value] : {std::pair{cbbSex, e->sex}, std::pair{cbbState, e->state}})
        if (const int i = box->findText(value); i >= 0)
            box->setCurrentIndex(i);
    edtPhone->setText(e->phone);
    edtAddr->setText(e->addr);
    // An invalid stored date leaves the date box as it was, which is today for a fresh editor.
    if (e->inDate.isValid())
        dDate->setDate(e->inDate);
    mmNote->setPlainText(e->note);
    return true;
}

void TfrmEditEmployee::CheckInput()
{
    // Employees::CheckInput returns a failure only when the input is refused; its second argument
    // is true only when adding. RefuseInput does not return, so the save stops there.
    if (auto f = Employees::CheckInput(input(), FOpt == otAdd))
        RefuseInput(this, *f);
}

bool TfrmEditEmployee::InsertRecord()
{
    Employees::Insert(input());
    // The new record's code, as returned by input(), becomes the current code.
    setCurrentCode(input().code);
    return true;
}

bool TfrmEditEmployee::UpdateRecord()
{
    EmployeeInput e = input();
    e.code = currentCode(); // the key box is locked; the record keeps its key
    Employees::Update(e);
    return true;
}

// ---------------------------------------------------------------------------

TfrmZlEmployee::TfrmZlEmployee(QWidget* parent) : TfrmBaseBaseInfoLeftManager(parent)
{
    setObjectName(QStringLiteral("frmZlEmployee"));
    setWindowTitle(QStringLiteral("公司职员信息管理"));
    setModuleKey(QStringLiteral("mmEmp"));
    // The grid's rows come from MasterListQuery; setKeyField names EmpCode as the column that
    // identifies a row.
    setBaseSql(MasterListQuery(MasterList::Employees));
    setKeyField(QStringLiteral("EmpCode"));
    setEmptyText(QStringLiteral("当前没有职员记录。"));
    DBGrid->addColumn(QStringLiteral("EmpCode"), QStringLiteral("工号"));
    DBGrid->addColumn(QStringLiteral("EmpName"), QStringLiteral("职员姓名"));
    DBGrid->addColumn(QStringLiteral("EmpSex"), QStringLiteral("性别"));
    DBGrid->addColumn(QStringLiteral("EmpPhone"), QStringLiteral("电话"));
    DBGrid->addColumn(QStringLiteral("EmpAddr"), QStringLiteral("联系地址"));
    DBGrid->addColumn(QStringLiteral("EmpInDate"), QStringLiteral("入职日期"), ColumnFormat::Date);
    DBGrid->addColumn(QStringLiteral("EmpNote"), QStringLiteral("职员说明"));
    DBGrid->addColumn(QStringLiteral("EmpState"), QStringLiteral("状态"));
    DBGrid->addColumn(QStringLiteral("OperMan"), QStringLiteral("操作员"));
    DBGrid->addColumn(QStringLiteral("InputDate"), QStringLiteral("录入时间"), ColumnFormat::DateTime);
    DBGrid->addColumn(QStringLiteral("LastModDate"), QStringLiteral("最后修改时间"), ColumnFormat::DateTime);
}

void TfrmZlEmployee::FillFieldCombo()
{
    // Each search entry pairs the caption shown to the user with the column it searches.
    addSearchField(QStringLiteral("工号"), QStringLiteral("EmpCode"));
    addSearchField(QStringLiteral("姓名"), QStringLiteral("EmpName"));
    addSearchField(QStringLiteral("性别"), QStringLiteral("EmpSex"));
    addSearchField(QStringLiteral("联系电话"), QStringLiteral("EmpPhone"));
    addSearchField(QStringLiteral("联系地址"), QStringLiteral("EmpAddr"));
    addSearchField(QStringLiteral("入职日期"), QStringLiteral("EmpInDate"));
    addSearchField(QStringLiteral("职员状态"), QStringLiteral("EmpState"));
}

void TfrmZlEmployee::AddRecord()
{
    // Add, edit and view all open TfrmEditEmployee and differ only in the mode passed.
    OpenEditor<TfrmEditEmployee>(otAdd);
}

void TfrmZlEmployee::EditRecord()
{
    OpenEditor<TfrmEditEmployee>(otEdit);
}

void TfrmZlEmployee::ViewRecord()
{
    OpenEditor<TfrmEditEmployee>(otView);
}

void TfrmZlEmployee::DelRecord()
{
    // Hands the confirmation text, the refusal check and the delete call to the base class's
    // DeleteWithRules.
    DeleteWithRules(QStringLiteral("是否真的要删除该人事资料。"), Employees::DeleteRefusal, Employees::Delete);
}
