/*
 * Builds a settings dialog with three tabs and moves each tab's values between its widgets and
 * storage. The first tab holds company details kept in the database, the second the decimal places
 * for price, count and money, and the third a set of on/off switches. The tables kSwitches and
 * kDecimals pair each widget member with its settings key, so loading and saving walk the same
 * list. MainPageChange reloads only the tab now showing and runs on every tab change and once at
 * construction; btnSaveClick writes only that tab. m_companyRead is set by the company load and
 * gates saving of the company tab.
 */
#include "TfrmSysSet.h"

#include "common/DialogParts.h"
#include "common/FixedComboBox.h"
#include "common/LxError.h"
#include "common/LxIcons.h"
#include "common/Prompt.h"
#include "db/Tdm.h"
#include "settings/RunTime.h"
#include "settings/SysSettings.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// The tab captions identify the pages: MainPageChange and btnSaveClick compare the current tab's
// text with these constants, so a tab added under any other caption would never be loaded, and
// btnSaveClick would write the switch values for it.
const QString kCompanyPage = QStringLiteral("企业信息设置");
const QString kFloatPage = QStringLiteral("小数点设置");
const QString kSwitchPage = QStringLiteral("系统参数");

// The switches in the order they are written, with their keys.
struct Switch {
    // A pointer to the checkbox member, so that loading and saving both reach the widget through
    // this->*box from the same table.
    QCheckBox* TfrmSysSet::*box;
    const char* key;
};
// This is the order in which the values are written, not the order shown on the page (see the
// constructor's checks table). Each key gets the "SysSet/" prefix when it is read or written.
const Switch kSwitches[] = {
    {&TfrmSysSet::btnOutTip, "OutIfTip"},
    {&TfrmSysSet::btnZero, "IfZeroStock"},
    {&TfrmSysSet::btnIfOut, "NoOutStock"},
    {&TfrmSysSet::btnWarning, "StartWarning"},
    {&TfrmSysSet::btnUpUser, "IfLogin"},
    {&TfrmSysSet::btnAutoBackup, "AutoBackup"},
};

struct Decimals {
    QComboBox* TfrmSysSet::*box;
    const char* key;
    // The mask that ReadSysSetValue returns when the key is absent; StoredMaskDecimals turns it
    // into the combo index.
    const char* missing;
};
const Decimals kDecimals[] = {
    {&TfrmSysSet::cbbPrice, "FloatSet/PriceSet", "0.00"},
    {&TfrmSysSet::cbbCnt, "FloatSet/CountSet", "0."},
    {&TfrmSysSet::cbbMoney, "FloatSet/MoneySet", "0.00"},
};
} // namespace

TfrmSysSet::TfrmSysSet(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSysSet"));
    setWindowTitle(QStringLiteral("系统设置"));
    setWindowIcon(AppIcon());

    MainPage = new QTabWidget(this);
    MainPage->setObjectName(QStringLiteral("MainPage"));

    // Creates the line edit and assigns it through the reference, so the loop below fills edtName
    // to edtNote through member pointers.
    auto edit = [this](QLineEdit*& e, const char* name) {
        e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMinimumWidth(300);
    };
    // The page widgets start without a parent; addTab reparents them into MainPage.
    tbCompany = new QWidget;
    tbCompany->setObjectName(QStringLiteral("tbCompany"));
    auto* companyForm = new QFormLayout(tbCompany);
    companyForm->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const struct {
        QLineEdit* TfrmSysSet::*edit;
        const char* name;
        const char* label;
    } edits[] = {
        {&TfrmSysSet::edtName, "edtName", "企业名称"},
        {&TfrmSysSet::edtAddr, "edtAddr", "联系地址"},
        {&TfrmSysSet::edtMan, "edtMan", "联系人"},
        {&TfrmSysSet::edtPhone, "edtPhone", "联系电话"},
        {&TfrmSysSet::edtFax, "edtFax", "传真"},
        {&TfrmSysSet::edtEmail, "edtEmail", "电子邮箱"},
        {&TfrmSysSet::edtYB, "edtYB", "邮政编码"},
        {&TfrmSysSet::edtURL, "edtURL", "企业网址"},
        {&TfrmSysSet::edtNote, "edtNote", "企业描述"},
    };
    for (const auto& e : edits) {
        // edit() assigns the member first, and addRow then reads it back through the same member
        // pointer, so the order of these two calls matters.
        edit(this->*e.edit, e.name);
        companyForm->addRow(QString::fromUtf8(e.label), this->*e.edit);
    }
    MainPage->addTab(tbCompany, kCompanyPage);

    tbFloat = new QWidget;
    tbFloat->setObjectName(QStringLiteral("tbFloat"));
    auto* floatForm = new QFormLayout(tbFloat);
    floatForm->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Keeps the combos at their size hint instead of stretching them across the page.
    floatForm->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    const struct {
        QComboBox* TfrmSysSet::*box;
        const char* name;
        const char* label;
    } combos[] = {
        {&TfrmSysSet::cbbPrice, "cbbPrice", "单价小数位数"},
        {&TfrmSysSet::cbbCnt, "cbbCnt", "数量小数位数"},
        {&TfrmSysSet::cbbMoney, "cbbMoney", "金额小数位数"},
    };
    for (const auto& c : combos) {
        QComboBox* box = new TFixedComboBox(this);
        box->setObjectName(QLatin1String(c.name));
        // The items are "0" up to kMaxDecimals, so each item's index equals its number of decimal
        // places. Loading (StoredMaskDecimals) and saving (DecimalMask) both rely on this.
        for (int n = 0; n <= kMaxDecimals; ++n)
            box->addItem(QString::number(n));
        box->setMinimumWidth(120);
        this->*c.box = box;
        floatForm->addRow(QString::fromUtf8(c.label), box);
    }
    MainPage->addTab(tbFloat, kFloatPage);

    tbSysSet = new QWidget;
    tbSysSet->setObjectName(QStringLiteral("tbSysSet"));
    auto* switches = new QVBoxLayout(tbSysSet);
    const struct {
        QCheckBox* TfrmSysSet::*box;
        const char* name;
        const char* caption;
    } checks[] = {
        {&TfrmSysSet::btnOutTip, "btnOutTip", "退出系统时不显示提示信息框"},
        {&TfrmSysSet::btnZero, "btnZero", "不允许负库存"},
        {&TfrmSysSet::btnIfOut, "btnIfOut", "当商品库存小于等于零时不允许出库"},
        {&TfrmSysSet::btnUpUser, "btnUpUser", "记住上次登陆的用户名"},
        {&TfrmSysSet::btnAutoBackup, "btnAutoBackup", "退出系统时自动备份当前账套"},
        {&TfrmSysSet::btnWarning, "btnWarning", "启动商品库存警报"},
    };
    for (const auto& c : checks) {
        auto* box = new QCheckBox(QString::fromUtf8(c.caption), tbSysSet);
        box->setObjectName(QLatin1String(c.name));
        this->*c.box = box;
        switches->addWidget(box);
    }
    // btnWarning is only valid after the loop above has assigned it.
    btnWarning->setToolTip(QStringLiteral("登录时和单据审核使商品库存低于下限时，提示这些商品"));
    switches->addStretch();
    MainPage->addTab(tbSysSet, kSwitchPage);

    // Labels made by the form layouts lead the keyboard to their fields.
    for (QFormLayout* form : {companyForm, floatForm})
        for (int row = 0; row < form->rowCount(); ++row)
            if (auto* label = qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget()))
                label->setBuddy(form->itemAt(row, QFormLayout::FieldRole)->widget());

    btnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    QHBoxLayout* buttons = ButtonRow({btnSave, btnClose});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MainPage);
    layout->addLayout(buttons);

    connect(MainPage, &QTabWidget::currentChanged, this, &TfrmSysSet::MainPageChange);
    connect(btnSave, &QPushButton::clicked, this, &TfrmSysSet::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // After the first addTab, index 0 is already current, so setCurrentIndex emits no
    // currentChanged. The direct MainPageChange call loads the company page and sets m_companyRead
    // before any caller can ask companyRead().
    MainPage->setCurrentIndex(0);
    MainPageChange();
}

QString TfrmSysSet::pageCaption() const
{
    // Caption of the current tab, compared by both slots against the page constants.
    return MainPage->tabText(MainPage->currentIndex());
}

void TfrmSysSet::MainPageChange()
{
    const QString page = pageCaption();
    if (page == kCompanyPage) {
        CompanyInfo c;
        // On failure the flag is cleared and the method returns before touching the boxes, so they
        // keep their old text. A later successful read, when the tab is shown again, sets the flag
        // back to true.
        try {
            c = LoadCompany(dm()->db());
            m_companyRead = true;
        } catch (const LxError& e) {
            m_companyRead = false;
            ShowError(QStringLiteral("读取企业信息失败，错误信息：") + e.message());
            return;
        }
        // values and edits must stay in the same order, because the i-th value goes into the i-th
        // box; the count of 9 in the loop is fixed by hand.
        const QString values[] = {c.CompanyName, c.CompanyAddr, c.CompanyMan, c.CompanyPhone, c.CompanyFax,
            c.CompanyEMail, c.CompanyYB, c.CompanyURL, c.CompanyNote};
        QLineEdit* edits[] = {edtName, edtAddr, edtMan, edtPhone, edtFax, edtEmail, edtYB, edtURL, edtNote};
        for (int i = 0; i < 9; ++i)
            edits[i]->setText(values[i]);
    } else if (page == kFloatPage) {
        for (const Decimals& d : kDecimals) {
            // The setting is stored as a mask string; StoredMaskDecimals converts it to the combo
            // index, which equals the number of decimals.
            const QString mask = ReadSysSetValue(QLatin1String(d.key), QLatin1String(d.missing)).toString();
            (this->*d.box)->setCurrentIndex(StoredMaskDecimals(mask));
        }
    } else if (page == kSwitchPage) {
        // A missing key reads as 0 and shows unchecked; any nonzero integer checks the box.
        for (const Switch& s : kSwitches)
            (this->*s.box)
                ->setChecked(ReadSysSetValue(QStringLiteral("SysSet/") + QLatin1String(s.key), 0).toInt() != 0);
    }
}

void TfrmSysSet::btnSaveClick()
{
    const QString page = pageCaption();
    if (page == kCompanyPage) {
        if (!m_companyRead) {
            ShowWarning(QStringLiteral("企业信息没有读出来，不能保存，以免覆盖已保存的企业信息。"));
            return;
        }
        // Only emptiness is tested on the trimmed name; the values saved are the untrimmed texts.
        if (edtName->text().trimmed().isEmpty()) {
            ShowWarning(QStringLiteral("企业名称不能为空，这里将作为所有报表的标题信息打印。"));
            edtName->setFocus();
            return;
        }
        CompanyInfo c;
        c.CompanyName = edtName->text();
        c.CompanyAddr = edtAddr->text();
        c.CompanyMan = edtMan->text();
        c.CompanyPhone = edtPhone->text();
        c.CompanyFax = edtFax->text();
        c.CompanyEMail = edtEmail->text();
        c.CompanyYB = edtYB->text();
        c.CompanyURL = edtURL->text();
        c.CompanyNote = edtNote->text();
        // An empty string from CompanyRefusal means accepted; any other text is the reason for
        // refusing and is shown as is.
        if (const QString why = CompanyRefusal(c); !why.isEmpty()) {
            ShowWarning(why);
            return;
        }
        try {
            SaveCompany(dm()->db(), c);
        } catch (const LxError& e) {
            ShowError(QStringLiteral("保存失败，错误信息：") + e.message());
            return;
        }
        ShowInfo(QStringLiteral("保存成功。"));
        return;
    }
    // Both non-company pages gather their pairs here and write them in one WriteSysSetValues call,
    // which returns false and fills error when it fails.
    QList<QPair<QString, QVariant>> values;
    if (page == kFloatPage) {
        // DecimalMask turns each combo index back into the mask stored under that key.
        for (const Decimals& d : kDecimals)
            values.append({QLatin1String(d.key), DecimalMask((this->*d.box)->currentIndex())});
    } else {
        // With only three tabs, this branch is the switch page; each switch is stored as 1 or 0.
        for (const Switch& s : kSwitches)
            values.append({QStringLiteral("SysSet/") + QLatin1String(s.key), (this->*s.box)->isChecked() ? 1 : 0});
    }
    QString error;
    if (!WriteSysSetValues(values, &error)) {
        ShowError(QStringLiteral("保存失败，错误信息：") + error);
        return;
    }
    // The alarm only warns, so it may start or stop at once; the other
    // switches change how the books are kept and wait for the next start.
    if (page == kSwitchPage)
        rt().StartWarning = btnWarning->isChecked() ? 1 : 0;
    ShowInfo(QStringLiteral("保存成功"));
}
