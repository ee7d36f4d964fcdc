/*
 * Builds the trading-unit windows: an editor for one unit and a list window with a type filter.
 * The editor lays its fields out on the base form's grid and reads them all into a CustomInput
 * through input(). The TradingUnits functions check, store and load that input. The list window
 * sets up its grid columns and search fields, opens the editor in add, edit or view mode, and
 * deletes through the base class's rule-checked delete. Its type radio buttons rerun the query
 * with one type condition, or with none for all units.
 */
#include "TradingUnitWindows.h"

#include "MasterDataUi.h"

#include "common/LxError.h"
#include "common/Prompt.h"
#include "masterdata/MasterLists.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmEditCustom::TfrmEditCustom(QWidget* parent) : TfrmBaseBaseInfoInput(parent)
{
    setObjectName(QStringLiteral("frmEditCustom"));
    setFieldLabel(edtCode, QStringLiteral("编码"));

    // Each call makes a named line edit and places it at a row and a label/field pair. Fields
    // given one pair get a 180-pixel minimum width; those given two (address, web site, remark)
    // get none.
    auto edit = [this](const char* name, const QString& label, int row, int pair, int pairs = 1) {
        auto* le = new QLineEdit(this);
        le->setObjectName(QLatin1String(name));
        le->setMinimumWidth(pairs == 1 ? 180 : 0);
        addField(label, le, row, pair, pairs);
        return le;
    };
    edtName = edit("edtName", QStringLiteral("单位名称"), 0, 1);
    edtMan = edit("edtMan", QStringLiteral("联系人"), 1, 0);
    edtPhone = edit("edtPhone", QStringLiteral("电话"), 1, 1);
    edtFax = edit("edtFax", QStringLiteral("传真"), 2, 0);
    edtEmail = edit("edtEmail", QStringLiteral("电子邮箱"), 2, 1);
    edtAddr = edit("edtAddr", QStringLiteral("联系地址"), 3, 0, 2);
    edtUrl = edit("edtUrl", QStringLiteral("企业网址"), 4, 0, 2);
    edtBank = edit("edtBank", QStringLiteral("开户行"), 5, 0);
    edtAcc = edit("edtAcc", QStringLiteral("帐号"), 5, 1);
    edtTax = edit("edtTax", QStringLiteral("税号"), 6, 0);

    // Index 0 of TradingUnits::kStates is the starting state. A new unit keeps it unless the
    // operator changes it, and LoadRecord keeps it when a stored state is not among the choices.
    cbbState = FixedChoices(TradingUnits::kStates, QStringLiteral("cbbState"), this);
    cbbState->setCurrentIndex(0);
    addField(QStringLiteral("使用状态 "), cbbState, 6, 1);

    // The three type buttons share one panel, so Qt's automatic exclusivity lets only one be
    // checked; customer is checked at the start.
    auto* types = new QWidget(this);
    types->setObjectName(QStringLiteral("pnlType"));
    auto* tl = new QHBoxLayout(types);
    tl->setContentsMargins(0, 0, 0, 0);
    btnKh = new QRadioButton(TradingUnits::kCustomer, types);
    btnKh->setObjectName(QStringLiteral("btnKh"));
    btnGy = new QRadioButton(TradingUnits::kSupplier, types);
    btnGy->setObjectName(QStringLiteral("btnGy"));
    btnQt = new QRadioButton(TradingUnits::kOther, types);
    btnQt->setObjectName(QStringLiteral("btnQt"));
    for (QRadioButton* b : {btnKh, btnGy, btnQt})
        tl->addWidget(b);
    tl->addStretch(1);
    btnKh->setChecked(true);
    addField(QStringLiteral("单位类型"), types, 7, 0, 2);

    edtRemark = edit("edtRemark", QStringLiteral("备注"), 8, 0, 2);
    // This comes last so that every line edit already exists when the TradingUnits::kTextFields
    // limits are applied to the form.
    LimitTextFields(this, TradingUnits::kTextFields);
}

CustomInput TfrmEditCustom::input() const
{
    CustomInput c;
    c.code = edtCode->text();
    c.name = edtName->text();
    c.man = edtMan->text();
    c.phone = edtPhone->text();
    c.fax = edtFax->text();
    c.addr = edtAddr->text();
    c.email = edtEmail->text();
    c.url = edtUrl->text();
    c.bank = edtBank->text();
    c.accNo = edtAcc->text();
    c.taxNo = edtTax->text();
    c.note = edtRemark->text();
    // Supplier wins if it is checked, then other; with neither checked the unit is a customer.
    c.type = btnGy->isChecked() ? TradingUnits::kSupplier
        : btnQt->isChecked()    ? TradingUnits::kOther
                                : TradingUnits::kCustomer;
    c.state = cbbState->currentText();
    return c.trimmed();
}

bool TfrmEditCustom::LoadRecord(const QString& code)
{
    // When Load gives nothing, this returns false at once and leaves every box as it was.
    const auto c = TradingUnits::Load(code);
    if (!c)
        return false;
    const std::pair<QLineEdit*, QString> texts[] = {{edtCode, c->code}, {edtName, c->name}, {edtMan, c->man},
        {edtPhone, c->phone}, {edtFax, c->fax}, {edtAddr, c->addr}, {edtEmail, c->email}, {edtUrl, c->url},
        {edtBank, c->bank}, {edtAcc, c->accNo}, {edtTax, c->taxNo}, {edtRemark, c->note}};
    for (const auto& [box, text] : texts)
        box->setText(text);
    // A value the editor does not offer leaves the initial choice.
    if (const int i = cbbState->findText(c->state); i >= 0)
        cbbState->setCurrentIndex(i);
    // A stored type matching none of the three constants leaves the radio choice untouched, which
    // is customer on a fresh form.
    if (c->type == TradingUnits::kCustomer)
        btnKh->setChecked(true);
    else if (c->type == TradingUnits::kSupplier)
        btnGy->setChecked(true);
    else if (c->type == TradingUnits::kOther)
        btnQt->setChecked(true);
    return true;
}

void TfrmEditCustom::CheckInput()
{
    // TradingUnits::CheckInput is told whether this is an add, and any failure it returns goes to
    // RefuseInput. If a unit passes NeedsStopQuestion, the operator is asked, and answering no
    // calls Abort().
    const CustomInput c = input();
    if (auto f = TradingUnits::CheckInput(c, FOpt == otAdd))
        RefuseInput(this, *f);
    if (TradingUnits::NeedsStopQuestion(c)
        && !AskQuestion(QStringLiteral("是否要停用该往来单位信息？停用后在业务单据中将不能使用本信息，继续吗？")))
        Abort();
}

bool TfrmEditCustom::InsertRecord()
{
    // setCurrentCode records the code as typed in the box as the form's current record.
    TradingUnits::Insert(input());
    setCurrentCode(input().code);
    return true;
}

bool TfrmEditCustom::UpdateRecord()
{
    // The key comes from currentCode(), the loaded record, and not from the code box, so the
    // update lands on that record.
    CustomInput c = input();
    c.code = currentCode();
    TradingUnits::Update(c);
    return true;
}

// ---------------------------------------------------------------------------

TfrmZlCustom::TfrmZlCustom(QWidget* parent) : TfrmBaseBaseInfoLeftManager(parent)
{
    setObjectName(QStringLiteral("frmZlCustom"));
    setWindowTitle(QStringLiteral("往来单位信息管理"));
    setModuleKey(QStringLiteral("mmCustom"));
    setBaseSql(MasterListQuery(MasterList::TradingUnits));
    setKeyField(QStringLiteral("CusCode"));
    setEmptyText(QStringLiteral("当前没有往来单位记录。"));
    // Field names pair with column titles. The date columns and the two money columns are added
    // afterwards with their own formats, and CusPrice is loaded but hidden.
    const QList<QPair<const char*, const char*>> cols = {{"CusCode", "往来单位编码"}, {"CusName", "往来单位名称"},
        {"CusMan", "联系人"}, {"CusAddr", "联系地址"}, {"CusPhone", "联系电话"}, {"CusEmail", "电子邮箱"},
        {"CusUrl", "企业网址"}, {"CusFax", "传真号码"}, {"CusNote", "往来单位描述"}, {"CusBank", "开户银行"},
        {"CusAccNo", "开户帐号"}, {"CusTaxNo", "税号"}, {"CusType", "单位类型"}, {"CusState", "状态"}};
    for (const auto& [field, title] : cols)
        DBGrid->addColumn(QLatin1String(field), QString::fromUtf8(title));
    DBGrid->addColumn(QStringLiteral("InputDate"), QStringLiteral("录入时间"), ColumnFormat::DateTime);
    DBGrid->addColumn(QStringLiteral("LastModDate"), QStringLiteral("最后修改时间"), ColumnFormat::DateTime);
    DBGrid->addColumn(QStringLiteral("OperMan"), QStringLiteral("操作员"));
    DBGrid->addColumn(QStringLiteral("YsMoney"), QStringLiteral("应收账款"), ColumnFormat::Money);
    DBGrid->addColumn(QStringLiteral("YfMoney"), QStringLiteral("应付账款"), ColumnFormat::Money);
    DBGrid->addHiddenColumn(QStringLiteral("CusPrice"));
    // The sum captions are the titles of the two money columns, so the totals cover receivables
    // and payables.
    setSumCaptions(QStringLiteral("应收账款,应付账款"));

    gbType = new QGroupBox(QStringLiteral("类型过滤"), tsLeft);
    gbType->setObjectName(QStringLiteral("gbType"));
    auto* gl = new QVBoxLayout(gbType);
    btnKh = new QRadioButton(QStringLiteral("显示客户类型的信息"), gbType);
    btnKh->setObjectName(QStringLiteral("btnKh"));
    btnGy = new QRadioButton(QStringLiteral("显示供应商类型信息"), gbType);
    btnGy->setObjectName(QStringLiteral("btnGy"));
    btnQt = new QRadioButton(QStringLiteral("显示其它单位类型信息"), gbType);
    btnQt->setObjectName(QStringLiteral("btnQt"));
    btnAll = new QRadioButton(QStringLiteral("显示全部单位信息"), gbType);
    btnAll->setObjectName(QStringLiteral("btnAll"));
    for (QRadioButton* b : {btnKh, btnGy, btnQt, btnAll})
        gl->addWidget(b);
    // The layout's stretch stays last, so the group sits under the search.
    leftLayout()->insertWidget(leftLayout()->count() - 1, gbType);

    // Each filter button reruns the query on click. btnAll passes an empty type, which
    // FilterByType reads as no filter.
    connect(btnKh, &QRadioButton::clicked, this, [this] { FilterByType(TradingUnits::kCustomer); });
    connect(btnGy, &QRadioButton::clicked, this, [this] { FilterByType(TradingUnits::kSupplier); });
    connect(btnQt, &QRadioButton::clicked, this, [this] { FilterByType(TradingUnits::kOther); });
    connect(btnAll, &QRadioButton::clicked, this, [this] { FilterByType(QString()); });
}

void TfrmZlCustom::FilterByType(const QString& type)
{
    // Without a type the plain RefreshRecord runs; with one, a single TradingUnitTypeCondition is
    // passed. An LxError from either is shown here instead of being passed on.
    try {
        if (type.isEmpty())
            RefreshRecord();
        else
            RefreshRecord({TradingUnitTypeCondition(type)});
    } catch (const LxError& e) {
        ShowError(e.message());
    }
}

void TfrmZlCustom::FillFieldCombo()
{
    // Here the caption comes first and the field second, the reverse of the column list; each pair
    // becomes a search choice.
    const QList<QPair<const char*, const char*>> fields = {{"编码", "CusCode"}, {"单位名称", "CusName"},
        {"负责人", "CusMan"}, {"联系地址", "CusAddr"}, {"联系电话", "CusPhone"}, {"电子邮箱", "CusEmail"},
        {"单位网址", "CusUrl"}, {"传真号码", "CusFax"}, {"开户行", "CusBank"}, {"帐号", "CusAccNo"},
        {"税号", "CusTaxNo"}, {"状态", "CusState"}, {"操作员", "OperMan"}};
    for (const auto& [caption, field] : fields)
        addSearchField(QString::fromUtf8(caption), QLatin1String(field));
}

void TfrmZlCustom::AddRecord()
{
    // Add, edit and view open the same editor and differ only by mode.
    OpenEditor<TfrmEditCustom>(otAdd);
}

void TfrmZlCustom::EditRecord()
{
    OpenEditor<TfrmEditCustom>(otEdit);
}

void TfrmZlCustom::ViewRecord()
{
    OpenEditor<TfrmEditCustom>(otView);
}

void TfrmZlCustom::DelRecord()
{
    // DeleteWithRules gets the confirmation text, TradingUnits::DeleteRefusal as the check that
    // may refuse, and TradingUnits::Delete as the action.
    DeleteWithRules(
        QStringLiteral("是否真的要删除当前选中的往来单位信息。"), TradingUnits::DeleteRefusal, TradingUnits::Delete);
}
