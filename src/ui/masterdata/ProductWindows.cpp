/*
 * Holds the windows that keep product classes and products: a small class-name editor, a list
 * window for classes, a product editor, and a product list window with a class tree on its left.
 * Each list window opens its editor through OpenEditor with an add, edit or view mode. The editor
 * loads a record with LoadRecord, checks input with CheckInput and writes through InsertRecord or
 * UpdateRecord, which call SpClasses or Products. In the product window, choosing a tree node
 * filters the grid by class, and the tree rebuilds when MasterDataEvents reports a class-table
 * change made elsewhere; m_ownClassChange marks changes the window makes itself so it does not
 * react to its own signal. Label printing collects the selected product codes and hands label data
 * to a report window.
 */
#include "ProductWindows.h"

#include "MasterDataUi.h"

#include "common/LxError.h"
#include "common/Prompt.h"
#include "masterdata/MasterLists.h"
#include "common/ToolIcons.h"
#include "money/Money.h"
#include "reports/ProductLabels.h"
#include "reports/TfrmReport.h"

#include <QComboBox>
#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmEditSpClass::TfrmEditSpClass(QWidget* parent) : TfrmBaseBaseInfoInput(parent)
{
    setObjectName(QStringLiteral("frmEditSpClass"));
    // The caption stands above the box.
    QLabel* label = fieldLabel(edtCode);
    // Both widgets are taken out of the grid first so they can be put back in column 0, the
    // caption on row 0 and the box on row 1.
    fieldLayout()->removeWidget(label);
    fieldLayout()->removeWidget(edtCode);
    label->setText(QStringLiteral("请输入商品类别名称"));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    fieldLayout()->addWidget(label, 0, 0);
    fieldLayout()->addWidget(edtCode, 1, 0);
    edtCode->setMinimumWidth(280);
    LimitTextFields(this, SpClasses::kTextFields);
}

void TfrmEditSpClass::ViewRecord(const QString& ACode)
{
    TfrmBaseBaseInfoInput::ViewRecord(ACode);
}

// Returns false when SpClasses::Load finds no class for the code; the box is then left unchanged.
bool TfrmEditSpClass::LoadRecord(const QString& code)
{
    const auto name = SpClasses::Load(code);
    if (name)
        edtCode->setText(*name);
    return name.has_value();
}

void TfrmEditSpClass::CheckInput()
{
    // The second argument tells the check whether a new class is being added; any failure it
    // returns goes to RefuseInput.
    if (auto f = SpClasses::CheckInput(edtCode->text(), FOpt == otAdd))
        RefuseInput(this, *f);
}

// Stores the box text as typed but records the trimmed name as the current code; it returns true
// unconditionally.
bool TfrmEditSpClass::InsertRecord()
{
    SpClasses::Insert(edtCode->text());
    setCurrentCode(edtCode->text().trimmed());
    return true;
}

// The editor lives on the stack and is freed when the add finishes; both the product editor's
// "..." button and the class tree menu use this.
void AddProductClass(QWidget* parent)
{
    TfrmEditSpClass editor(parent);
    editor.AddRecord();
}

// ---------------------------------------------------------------------------

TfrmZlSpClass::TfrmZlSpClass(QWidget* parent) : TfrmBaseBaseInfoNotLeftManager(parent)
{
    setObjectName(QStringLiteral("frmZlSpClass"));
    setWindowTitle(QStringLiteral("商品分类管理"));
    setModuleKey(QStringLiteral("mmSpClass"));
    // The grid reads its rows from the product-classes master list, keyed by ClsName.
    setBaseSql(MasterListQuery(MasterList::ProductClasses));
    setKeyField(QStringLiteral("ClsName"));
    setEmptyText(QStringLiteral("当前没有商品类别记录。"));
    DBGrid->addColumn(QStringLiteral("ClsName"), QStringLiteral("商品分类名称"));
    DBGrid->addColumn(QStringLiteral("OperMan"), QStringLiteral("操作员"));
    DBGrid->addColumn(QStringLiteral("InputDate"), QStringLiteral("录入时间"), ColumnFormat::DateTime);
    DBGrid->addColumn(QStringLiteral("LastModDate"), QStringLiteral("最后修改时间"), ColumnFormat::DateTime);
    // Class names never change once products may refer to them.
    btnMod->setEnabled(false);
    btnMod->setVisible(false);
    N2->setVisible(false);
}

// Only add and view are offered; no edit path is wired, which matches the hidden modify button.
void TfrmZlSpClass::AddRecord()
{
    OpenEditor<TfrmEditSpClass>(otAdd);
}

void TfrmZlSpClass::ViewRecord()
{
    OpenEditor<TfrmEditSpClass>(otView);
}

void TfrmZlSpClass::DelRecord()
{
    // The shared delete routine gets the confirmation text, a check that returns a refusal message
    // (empty when deletion may go ahead), and the delete action.
    DeleteWithRules(QStringLiteral("是否真的要删除当前选中的商品类别。"), SpClasses::DeleteRefusal, SpClasses::Delete);
}

// ---------------------------------------------------------------------------

namespace {
// Prices: digits and one decimal point, at most four decimals, below the
// largest amount the editor accepts.
QValidator* priceValidator(QObject* parent)
{
    // Up to 11 integer digits and an optional point with up to 4 decimals: "12345.6789" and "" are
    // acceptable, "1.23456" is not. The stock limit boxes use the same validator, so a blank box
    // passes here.
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,11}(\\.[0-9]{0,4})?")), parent);
}
} // namespace

TfrmEditSp::TfrmEditSp(QWidget* parent) : TfrmBaseBaseInfoInput(parent)
{
    setObjectName(QStringLiteral("frmEditSp"));
    setFieldLabel(edtCode, QStringLiteral("编码"));

    // A field spanning more than one pair, such as the remark, gets no 180-pixel minimum width, so
    // it can stretch across the row.
    auto edit = [this](const char* name, const QString& label, int row, int pair, int pairs = 1) {
        auto* le = new QLineEdit(this);
        le->setObjectName(QLatin1String(name));
        le->setMinimumWidth(pairs == 1 ? 180 : 0);
        addField(label, le, row, pair, pairs);
        return le;
    };
    edtName = edit("edtName", QStringLiteral("商品名称"), 0, 1);
    edtKg = edit("edtKg", QStringLiteral("规格型号"), 1, 0);

    // The combo and the "..." button share one container, so they fill a single field cell
    // together.
    auto* clsBox = new QWidget(this);
    auto* cl = new QHBoxLayout(clsBox);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(2);
    auto* combo = new TFieldCombo(clsBox);
    combo->setObjectName(QStringLiteral("cbbCls"));
    cbbCls = combo;
    // A push button, so that view mode locks it with the other controls.
    btnAddCls = new QPushButton(QStringLiteral("..."), clsBox);
    btnAddCls->setObjectName(QStringLiteral("btnAddCls"));
    btnAddCls->setAutoDefault(false);
    // Wide enough for "...." plus 12 pixels of padding, whatever the font.
    btnAddCls->setFixedWidth(btnAddCls->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 12);
    btnAddCls->setToolTip(QStringLiteral("新增商品类别"));
    cl->addWidget(cbbCls, 1);
    cl->addWidget(btnAddCls);
    addField(QStringLiteral("所属类别"), clsBox, 1, 1);
    // Without the buddy, the caption's shortcut would point at the container instead of the combo.
    fieldLabel(clsBox)->setBuddy(cbbCls);

    edtDw = edit("edtDw", QStringLiteral("单位"), 2, 0);
    cbbState = FixedChoices(Products::kStates, QStringLiteral("cbbState"), this);
    cbbState->setCurrentText(Products::kInUse);
    addField(QStringLiteral("使用状态 "), cbbState, 2, 1);

    edtPrices = edit("edtPrices", QStringLiteral("预设进价"), 3, 0);
    edtOutPrice = edit("edtOutPrice", QStringLiteral("预设售价"), 3, 1);
    for (QLineEdit* le : {edtPrices, edtOutPrice}) {
        le->setValidator(priceValidator(le));
        le->setToolTip(QStringLiteral("0 至 %1，最多 4 位小数").arg(Money::max().format(QStringLiteral("#,##0.0000"))));
        le->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    edtLow = edit("edtLow", QStringLiteral("库存下限"), 4, 0);
    edtHigh = edit("edtHigh", QStringLiteral("库存上限"), 4, 1);
    // The placeholder shows that a blank limit means no limit; the validator accepts the empty
    // text.
    for (QLineEdit* le : {edtLow, edtHigh}) {
        le->setValidator(priceValidator(le));
        le->setPlaceholderText(QStringLiteral("不限"));
        le->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    edtLow->setToolTip(QStringLiteral("库存低于此数量时提醒补货；留空表示不设下限"));
    edtHigh->setToolTip(QStringLiteral("补货时补到此数量；留空表示不设上限"));
    edtRemark = edit("edtRemark", QStringLiteral("备注"), 5, 0, 2);
    LimitTextFields(this, Products::kTextFields);

    // Filled once here, then cleared, so a new product starts with no class chosen.
    cbbClsDropDown();
    cbbCls->setCurrentIndex(-1);
    // The list is refilled before every drop-down, so classes added meanwhile, even from this
    // dialog's own "..." button, appear.
    connect(combo, &TFieldCombo::aboutToDropDown, this, &TfrmEditSp::cbbClsDropDown);
    connect(btnAddCls, &QPushButton::clicked, this, &TfrmEditSp::btnAddClsClick);
}

// Refills the class list while keeping the chosen text. Signals are blocked so clearing and
// refilling do not report selection changes. If loading the names fails, the error is shown and
// the list stays empty apart from the kept choice.
void TfrmEditSp::cbbClsDropDown()
{
    const QString chosen = cbbCls->currentText();
    cbbCls->blockSignals(true);
    cbbCls->clear();
    try {
        cbbCls->addItems(SpClasses::Names());
    } catch (const LxError& e) {
        ShowError(e.message());
    }
    if (!chosen.isEmpty() && cbbCls->findText(chosen) < 0)
        cbbCls->addItem(chosen); // keeps a class the list no longer offers visible
    // With chosen "饮料" absent from the list, it was appended above and is selected here; with
    // nothing chosen, the index becomes -1.
    cbbCls->setCurrentIndex(chosen.isEmpty() ? -1 : cbbCls->findText(chosen));
    cbbCls->blockSignals(false);
}

void TfrmEditSp::btnAddClsClick()
{
    AddProductClass(this);
}

// Returns false when no product has the code, leaving every box as it was.
bool TfrmEditSp::LoadRecord(const QString& code)
{
    const auto p = Products::Load(code);
    if (!p)
        return false;
    const std::pair<QLineEdit*, QString> texts[]
        = {{edtCode, p->code}, {edtName, p->name}, {edtKg, p->kg}, {edtDw, p->dw}, {edtPrices, p->price},
            {edtOutPrice, p->outPrice}, {edtRemark, p->note}, {edtLow, p->low}, {edtHigh, p->high}};
    for (const auto& [box, text] : texts)
        box->setText(text);
    // The class list is reloaded first, so the product's class can be added when it no longer
    // appears among the names.
    cbbClsDropDown();
    if (!p->cls.isEmpty() && cbbCls->findText(p->cls) < 0)
        cbbCls->addItem(p->cls);
    cbbCls->setCurrentIndex(cbbCls->findText(p->cls));
    // A state text that cbbState does not offer leaves the current choice as it is.
    if (const int i = cbbState->findText(p->state); i >= 0)
        cbbState->setCurrentIndex(i);
    return true;
}

ProductInput TfrmEditSp::input() const
{
    ProductInput p;
    p.code = edtCode->text();
    p.name = edtName->text();
    p.kg = edtKg->text();
    p.cls = cbbCls->currentText();
    p.dw = edtDw->text();
    p.price = edtPrices->text();
    p.outPrice = edtOutPrice->text();
    p.note = edtRemark->text();
    p.state = cbbState->currentText();
    p.low = edtLow->text();
    p.high = edtHigh->text();
    // Every field is read raw and returned trimmed, so the checks and writes see the same values.
    return p.trimmed();
}

void TfrmEditSp::CheckInput()
{
    // Products::CheckInput receives p and may rewrite its prices; the new values are copied back
    // into the boxes below.
    ProductInput p = input();
    const auto failure = Products::CheckInput(p, FOpt == otAdd);
    // Blank price boxes read as zero, and show it.
    edtPrices->setText(p.price);
    edtOutPrice->setText(p.outPrice);
    if (failure)
        RefuseInput(this, *failure);
    // Asked only after the field checks; answering no calls Abort.
    if (Products::NeedsStopQuestion(p)
        && !AskQuestion(QStringLiteral("是否真的要停用该商品资料？停用后将不能在业务单据中使用本商品资料，继续吗？")))
        Abort();
}

bool TfrmEditSp::InsertRecord()
{
    Products::Insert(input());
    // input() is read a second time, so the current code is the trimmed code box.
    setCurrentCode(input().code);
    return true;
}

bool TfrmEditSp::UpdateRecord()
{
    ProductInput p = input();
    // The code comes from currentCode(), not the box, so the update always targets the record that
    // was opened.
    p.code = currentCode();
    Products::Update(p);
    return true;
}

// ---------------------------------------------------------------------------

TfrmZlSp::TfrmZlSp(QWidget* parent) : TfrmBaseBaseInfoLeftManager(parent)
{
    setObjectName(QStringLiteral("frmZlSp"));
    setWindowTitle(QStringLiteral("商品资料管理"));
    setModuleKey(QStringLiteral("mmSpInfo"));
    setBaseSql(MasterListQuery(MasterList::Products));
    setKeyField(QStringLiteral("SpCode"));
    setEmptyText(QStringLiteral("当前没有商品记录。"));
    DBGrid->addColumn(QStringLiteral("SpCode"), QStringLiteral("商品编码"));
    DBGrid->addColumn(QStringLiteral("SpName"), QStringLiteral("商品名称"));
    DBGrid->addColumn(QStringLiteral("SpKg"), QStringLiteral("规格及型号"));
    DBGrid->addColumn(QStringLiteral("SpClass"), QStringLiteral("所属类别"));
    DBGrid->addColumn(QStringLiteral("SpDw"), QStringLiteral("计量单位"));
    DBGrid->addColumn(QStringLiteral("SpPrice"), QStringLiteral("采购参考单价"), ColumnFormat::Price);
    DBGrid->addColumn(QStringLiteral("SpOutPrice"), QStringLiteral("销售参考单价"), ColumnFormat::Price);
    DBGrid->addColumn(QStringLiteral("SpNote"), QStringLiteral("商品描述"));
    DBGrid->addColumn(QStringLiteral("SpCount"), QStringLiteral("库存数量"), ColumnFormat::Count);
    DBGrid->addColumn(QStringLiteral("InputDate"), QStringLiteral("录入时间"), ColumnFormat::DateTime);
    DBGrid->addColumn(QStringLiteral("LastModDate"), QStringLiteral("最后修改时间"), ColumnFormat::DateTime);
    DBGrid->addColumn(QStringLiteral("OperMan"), QStringLiteral("操作员"));
    DBGrid->addColumn(QStringLiteral("SpState"), QStringLiteral("状态"));
    // These fields stay in the data set but get no visible column.
    for (const char* f : {"SpCosPrice", "SpLow", "SpHi"})
        DBGrid->addHiddenColumn(QLatin1String(f));
    setSumCaptions(QStringLiteral("库存数量"));

    // The label button copies the Excel button's icon size, style, width and style sheet so the
    // two match; it gets an icon only when the Excel button has one.
    btnLabel = new QToolButton(ttBar);
    btnLabel->setObjectName(QStringLiteral("btnLabel"));
    btnLabel->setText(QStringLiteral("条码标签"));
    btnLabel->setToolTip(QStringLiteral("为选中的商品打印条码标签（按住 Ctrl 或 Shift 可选多个商品）"));
    btnLabel->setIcon(
        btnExcel->icon().isNull() ? QIcon() : ToolIcon(QStringLiteral("print"), btnExcel->iconSize().width()));
    btnLabel->setIconSize(btnExcel->iconSize());
    btnLabel->setToolButtonStyle(btnExcel->toolButtonStyle());
    btnLabel->setAutoRaise(btnExcel->autoRaise());
    btnLabel->setMinimumWidth(btnExcel->minimumWidth());
    btnLabel->setStyleSheet(btnExcel->styleSheet());
    // The button is placed right after the Excel button, but only when the toolbar's layout is a
    // QHBoxLayout.
    if (auto* bar = qobject_cast<QHBoxLayout*>(ttBar->layout()))
        bar->insertWidget(bar->indexOf(btnExcel) + 1, btnLabel);
    connect(btnLabel, &QToolButton::clicked, this, &TfrmZlSp::PrintLabels);
    // Multi-row selection lets PrintLabels take several products at once.
    DBGrid->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);

    auto* caption = new QLabel(QStringLiteral("商品类别"), tsLeft);
    tvSpClass = new QTreeWidget(tsLeft);
    tvSpClass->setObjectName(QStringLiteral("tvSpClass"));
    tvSpClass->setHeaderHidden(true);
    tvSpClass->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvSpClass->setContextMenuPolicy(Qt::CustomContextMenu);
    tvSpClass->setMinimumHeight(160);
    // The tree takes the room the search pane leaves.
    QVBoxLayout* left = leftLayout();
    // The left layout's last item is taken out before the caption and the tree, with stretch 1,
    // are added.
    left->removeItem(left->itemAt(left->count() - 1));
    left->addWidget(caption);
    left->addWidget(tvSpClass, 1);

    pmClass = new QMenu(tvSpClass);
    pmClass->setObjectName(QStringLiteral("pmClass"));
    N16 = pmClass->addAction(ToolIcon(QStringLiteral("add"), 16), QStringLiteral("新增商品类别"));
    N16->setObjectName(QStringLiteral("N16"));
    N17 = pmClass->addAction(ToolIcon(QStringLiteral("delete"), 16), QStringLiteral("删除商品类别"));
    N17->setObjectName(QStringLiteral("N17"));
    connect(N16, &QAction::triggered, this, &TfrmZlSp::N16Click);
    connect(N17, &QAction::triggered, this, &TfrmZlSp::N17Click);
    connect(tvSpClass, &QTreeWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { pmClass->popup(tvSpClass->viewport()->mapToGlobal(at)); });
    // Adding and deleting classes here goes with the operator's right to add
    // and delete in this window, like the other ways in.
    connect(pmClass, &QMenu::aboutToShow, this, [this] {
        N16->setEnabled(btnAdd->isEnabled() && btnAdd->isVisibleTo(this));
        N17->setEnabled(btnDel->isEnabled() && btnDel->isVisibleTo(this));
    });
    // currentItemChanged passes both the new and the previous item; only the new one is used.
    connect(
        tvSpClass, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) { tvSpClassChange(node); });

    // Classes added or deleted in other windows show in the tree at once.
    connect(&MasterDataEvents::instance(), &MasterDataEvents::changed, this, [this](const QString& table) {
        // Ignores other tables, changes this window made itself, and the time before FormShow
        // first builds the tree.
        if (table != SpClasses::kTable || m_ownClassChange || !tvSpClass->topLevelItemCount())
            return;
        QTreeWidgetItem* cur = tvSpClass->currentItem();
        // Only a class node is remembered; with the root current, keep is empty and kept starts
        // true, so nothing reloads.
        const QString keep = cur && cur->parent() ? cur->text(0) : QString();
        bool kept = keep.isEmpty();
        {
            // Blocking keeps the rebuild and reselection from reloading the grid, so when the
            // class still exists the grid stays as it was.
            QSignalBlocker block(tvSpClass);
            BuildClassTree();
            QTreeWidgetItem* root = tvSpClass->topLevelItem(0);
            for (int i = 0; !kept && i < root->childCount(); ++i)
                if (root->child(i)->text(0) == keep) {
                    tvSpClass->setCurrentItem(root->child(i));
                    kept = true;
                }
        }
        // The class shown is gone: show all products under the root.
        if (!kept)
            tvSpClassChange(tvSpClass->topLevelItem(0));
    });
}

// Each call pairs a search caption with the field it searches.
void TfrmZlSp::FillFieldCombo()
{
    addSearchField(QStringLiteral("编码"), QStringLiteral("SpCode"));
    addSearchField(QStringLiteral("商品名称"), QStringLiteral("SpName"));
    addSearchField(QStringLiteral("规格型号"), QStringLiteral("SpKg"));
    addSearchField(QStringLiteral("计量单位"), QStringLiteral("SpDW"));
    addSearchField(QStringLiteral("状态"), QStringLiteral("SpState"));
}

void TfrmZlSp::FormShow()
{
    // The base loads all products; the tree then starts on its root without
    // loading them a second time.
    TfrmBaseBaseInfoLeftManager::FormShow();
    // The blocker stops the new root item from calling tvSpClassChange and loading the grid again.
    QSignalBlocker block(tvSpClass);
    BuildClassTree();
}

// If the names cannot be read, the error is shown and the tree is filled from an empty list.
void TfrmZlSp::BuildClassTree()
{
    QStringList names;
    try {
        names = SpClasses::Names();
    } catch (const LxError& e) {
        ShowError(e.message());
    }
    FillClassTree(tvSpClass, names);
}

void TfrmZlSp::tvSpClassChange(QTreeWidgetItem* node)
{
    // A null node, which can arrive when the tree is cleared, does nothing.
    if (!node)
        return;
    try {
        // The root has no parent and loads all products; a class node filters by its trimmed name.
        if (!node->parent())
            RefreshRecord();
        else
            RefreshRecord({ProductClassCondition(node->text(0).trimmed())});
    } catch (const LxError& e) {
        ShowError(e.message());
    }
}

void TfrmZlSp::N16Click()
{
    // The flag is set for the whole handler and restored on return, so the change signal this add
    // raises is ignored and the tree is rebuilt here instead.
    QScopedValueRollback own(m_ownClassChange, true);
    AddProductClass(this);
    BuildClassTree();
}

void TfrmZlSp::N17Click()
{
    // The same flag guard as in N16Click covers the delete below.
    QScopedValueRollback own(m_ownClassChange, true);
    QTreeWidgetItem* node = tvSpClass->currentItem();
    if (!node) {
        ShowWarning(QStringLiteral("请选择待删除的商品类别。"));
        return;
    }
    const QString name = node->text(0).trimmed();
    // The root is recognised by its text matching SpClasses::kRoot.
    if (name == SpClasses::kRoot) {
        ShowWarning(QStringLiteral("这是根类别，不能删除。"));
        return;
    }
    try {
        // An empty refusal means the class may be deleted; otherwise its text is shown and nothing
        // is deleted.
        const QString refusal = SpClasses::DeleteRefusal(name);
        if (!refusal.isEmpty()) {
            ShowWarning(refusal);
            return;
        }
        if (!AskQuestion(QStringLiteral("是否真的要删除该商品类别，将会删除该类别下的所有商品资料，继续吗？")))
            return;
        SpClasses::Delete(name);
    } catch (const LxError& e) {
        ShowError(QStringLiteral("删除失败。") + e.message());
        return;
    }
    // Reached only after a successful delete; refusals, a declined question and errors all return
    // earlier.
    BuildClassTree();
    ShowInfo(QStringLiteral("已成功删除该商品类别。"));
}

// Returns the codes of the selected rows in grid order, or of the current row when nothing is
// selected.
QStringList TfrmZlSp::SelectedCodes() const
{
    QList<int> rows;
    // selectedIndexes gives one index per selected cell, so rows are de-duplicated; cells (3,0),
    // (3,1) and (1,0) give rows 3 and 1, sorted to [1, 3].
    for (const QModelIndex& i : DBGrid->view()->selectionModel()->selectedIndexes())
        if (!rows.contains(i.row()))
            rows << i.row();
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty() && DBGrid->currentRow() >= 0)
        rows << DBGrid->currentRow();
    QStringList codes;
    for (int r : rows)
        codes << DBGrid->dataSet()->record(r).value(QStringLiteral("SpCode")).toString().trimmed();
    return codes;
}

void TfrmZlSp::PrintLabels()
{
    const QStringList codes = SelectedCodes();
    if (codes.isEmpty()) {
        ShowWarning(QStringLiteral("请先选中要打印标签的商品。"));
        return;
    }
    // The box starts at one copy; a cancelled prompt ends without printing.
    QString count = QStringLiteral("1");
    if (!Prompt::current().inputText(QStringLiteral("打印条码标签"),
            QStringLiteral("选中了 %1 种商品，每种打印几张标签？").arg(codes.size()), count))
        return;
    bool ok = false;
    const int copies = count.trimmed().toInt(&ok);
    // Non-numbers and values outside 1 to 999 are refused: "abc", "0" and "1000" all warn.
    if (!ok || copies < 1 || copies > 999) {
        ShowWarning(QStringLiteral("标签张数要是 1 到 999 之间的整数。"));
        return;
    }
    ReportDataSet data;
    try {
        data = ProductLabelData(codes, copies);
    } catch (const LxError& e) {
        ShowError(QStringLiteral("读取商品资料失败。错误信息：") + e.message());
        return;
    }
    // No rows means none of the selected codes were found when the label data was read.
    if (data.rowCount() == 0) {
        ShowWarning(QStringLiteral("选中的商品已不存在。"));
        return;
    }
    // The report window is modal and freed when this method returns.
    TfrmReport frm(this);
    frm.ShowTemplate(kProductLabelFile, data);
}

void TfrmZlSp::AddRecord()
{
    OpenEditor<TfrmEditSp>(otAdd);
}

void TfrmZlSp::EditRecord()
{
    OpenEditor<TfrmEditSp>(otEdit);
}

void TfrmZlSp::ViewRecord()
{
    OpenEditor<TfrmEditSp>(otView);
}

void TfrmZlSp::DelRecord()
{
    // Same shared delete routine as the class window, using the product rules.
    DeleteWithRules(QStringLiteral("是否真的要删除当前选中的商品资料。"), Products::DeleteRefusal, Products::Delete);
}
