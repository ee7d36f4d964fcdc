/*
 * Provides the fee item windows. A fee item has only a name, which also serves as its key. The
 * editor reuses the base form's code box for that name and can only add or show an item, and its
 * update does nothing. The list identifies rows by FeeName and hides the modify button. The check
 * and storage calls are left to FeeItems.
 */
#include "FeeItemWindows.h"

#include "MasterDataUi.h"

#include "common/LxError.h"
#include "common/Prompt.h"
#include "masterdata/MasterLists.h"

#include <QAction>
#include <QLineEdit>
#include <QToolButton>

TfrmEditFeeClass::TfrmEditFeeClass(QWidget* parent) : TfrmBaseBaseInfoInput(parent)
{
    setObjectName(QStringLiteral("frmEditFeeClass"));
    // The base's code box holds the name itself; there is no other field.
    setFieldLabel(edtCode, QStringLiteral("费用名称"));
    edtCode->setMinimumWidth(260);
    LimitTextFields(this, FeeItems::kTextFields);
}

void TfrmEditFeeClass::CheckInput()
{
    // The second argument is true only when adding, so viewing never refuses.
    if (auto f = FeeItems::CheckInput(edtCode->text(), FOpt == otAdd))
        RefuseInput(this, *f);
}

bool TfrmEditFeeClass::InsertRecord()
{
    FeeItems::Insert(edtCode->text());
    // Insert receives the text as typed, while the current code is set to the trimmed text.
    setCurrentCode(edtCode->text().trimmed());
    return true;
}

bool TfrmEditFeeClass::LoadRecord(const QString& code)
{
    const auto name = FeeItems::Load(code);
    if (name)
        edtCode->setText(*name);
    // Returns false when no item has this name, leaving the box unchanged.
    return name.has_value();
}

// ---------------------------------------------------------------------------

TfrmZlFeeClass::TfrmZlFeeClass(QWidget* parent) : TfrmBaseBaseInfoNotLeftManager(parent)
{
    setObjectName(QStringLiteral("frmZlFeeClass"));
    setWindowTitle(QStringLiteral("费用项目(名称)管理"));
    setModuleKey(QStringLiteral("mmFeeClass"));
    setBaseSql(MasterListQuery(MasterList::FeeItems));
    setKeyField(QStringLiteral("FeeName"));
    setEmptyText(QStringLiteral("当前没有费用项目类别记录。"));
    // The ID column stays hidden; rows are identified by FeeName as set above.
    DBGrid->addHiddenColumn(QStringLiteral("ID"));
    DBGrid->addColumn(QStringLiteral("FeeName"), QStringLiteral("费用名称"));
    DBGrid->addColumn(QStringLiteral("OperMan"), QStringLiteral("操作员"));
    DBGrid->addColumn(QStringLiteral("InputDate"), QStringLiteral("录入时间"), ColumnFormat::DateTime);
    // Modify is both disabled and hidden, since a name cannot be changed.
    btnMod->setEnabled(false);
    btnMod->setVisible(false);
    N2->setVisible(false);
}

void TfrmZlFeeClass::AddRecord()
{
    OpenEditor<TfrmEditFeeClass>(otAdd);
}

void TfrmZlFeeClass::ViewRecord()
{
    OpenEditor<TfrmEditFeeClass>(otView);
}

void TfrmZlFeeClass::DelRecord()
{
    // Fee bills keep the name as text, so no bill stands in the way.
    DeleteWithRules(QStringLiteral("是否真的要删除当前选中的费用项目类别。"), nullptr, FeeItems::Delete);
}
