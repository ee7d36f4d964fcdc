/*
 * Provides the modal pick dialogs that let the user find and choose one employee, trading unit,
 * product or fee item and hand back its key. TfrmSelectSearch holds the shared search bar, grid
 * and optional tree to the left of the grid, all built by setUp. Subclasses supply searchQuery,
 * Pick, the add and return buttons and the first load. load() reopens the grid's data set with a
 * bound query and then calls afterLoad. A pick stores the trimmed code in a member and accepts;
 * the return button clears it and rejects. TfrmSelectFee stands alone with only a grid and two
 * buttons.
 */
#include "PickDialogs.h"

#include "EmployeeWindows.h"
#include "MasterDataUi.h"
#include "ProductWindows.h"
#include "TradingUnitWindows.h"

#include "common/DBGridEh.h"
#include "common/LxError.h"
#include "common/Prompt.h"
#include "common/ToolIcons.h"
#include "masterdata/Employees.h"
#include "masterdata/FeeItems.h"
#include "masterdata/Products.h"
#include "masterdata/TradingUnits.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// True only for a key press of Return or the keypad Enter; key releases and all other events give
// false.
bool isEnter(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
} // namespace

TfrmSelectSearch::TfrmSelectSearch(QWidget* parent) : TfrmBase(parent)
{
    // A title bar with only a close button; TfrmSelectSp adds a maximize button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
}

// Subclass constructors call this once. Until it runs, the bar, grid and hint pointers are unset,
// and eventFilter checks gdGrid and edtKey for null before using them.
void TfrmSelectSearch::setUp(const QString& caption, const QString& hint, const QString& fieldLabel,
    const QStringList& fields, const QString& addName, const QString& addCaption, const QString& returnName,
    const QString& returnCaption, QWidget* leftOfGrid)
{
    setWindowTitle(caption);
    setToolTip(hint);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 6);
    outer->setSpacing(6);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(6);
    lblField = new QLabel(fieldLabel, this);
    cbbField = FixedChoices(fields, QStringLiteral("cbbField"), this);
    // No field is preselected, so btnFindClick makes the user choose one.
    cbbField->setCurrentIndex(-1);
    cbbField->setMinimumWidth(120);
    lblField->setBuddy(cbbField);
    auto* keyLabel = new QLabel(QStringLiteral("关键字"), this);
    edtKey = new QLineEdit(this);
    edtKey->setObjectName(QStringLiteral("edtKey"));
    edtKey->setMinimumWidth(160);
    keyLabel->setBuddy(edtKey);
    btnFind = new QPushButton(ToolIcon(QStringLiteral("search"), 16), QStringLiteral("查询(&F)"), this);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnSelect = new QPushButton(ToolIcon(QStringLiteral("view"), 16), QStringLiteral("选中(&S)"), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnAdd = new QPushButton(ToolIcon(QStringLiteral("add"), 16), addCaption, this);
    btnAdd->setObjectName(addName);
    btnReturn = new QPushButton(ToolIcon(QStringLiteral("exit"), 16), returnCaption, this);
    btnReturn->setObjectName(returnName);
    bar->addWidget(lblField);
    bar->addWidget(cbbField);
    bar->addSpacing(6);
    bar->addWidget(keyLabel);
    bar->addWidget(edtKey, 1);
    for (QPushButton* b : {btnFind, btnSelect, btnAdd, btnReturn}) {
        // Not auto-default, so Enter presses no button; the event filter decides what Enter does.
        b->setAutoDefault(false);
        bar->addWidget(b);
    }
    outer->addLayout(bar);

    gdGrid = new DBGridEh(this);
    gdGrid->setObjectName(QStringLiteral("gdGrid"));
    // With a tree given, the tree and the grid share a splitter that gives extra width to the
    // grid, starting at widths of 180 and 700.
    if (leftOfGrid) {
        auto* split = new QSplitter(Qt::Horizontal, this);
        split->setChildrenCollapsible(false);
        split->addWidget(leftOfGrid);
        split->addWidget(gdGrid);
        split->setStretchFactor(1, 1);
        split->setSizes({180, 700});
        outer->addWidget(split, 1);
    } else {
        outer->addWidget(gdGrid, 1);
    }
    lblHint = new QLabel(hint, this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setStyleSheet(QStringLiteral("color: #55606E;"));
    outer->addWidget(lblHint);

    // Filters on the grid's inner view, which is the widget that receives the key presses.
    gdGrid->view()->installEventFilter(this);
    edtKey->installEventFilter(this);
    connect(btnFind, &QPushButton::clicked, this, &TfrmSelectSearch::btnFindClick);
    connect(btnSelect, &QPushButton::clicked, this, &TfrmSelectSearch::Pick);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmSelectSearch::btnAddClick);
    connect(btnReturn, &QPushButton::clicked, this, &TfrmSelectSearch::btnReturnClick);
    connect(gdGrid, &DBGridEh::rowDoubleClicked, this, &TfrmSelectSearch::Pick);
    // Focusing the dialog focuses the grid's view, so Enter goes straight to picking.
    setFocusProxy(gdGrid->view());
    gdGrid->view()->setFocus();
}

bool TfrmSelectSearch::eventFilter(QObject* watched, QEvent* event)
{
    if (gdGrid && watched == gdGrid->view() && isEnter(event)) {
        Pick();
        // Returning true consumes the Enter, so the view does not handle it as well.
        return true;
    }
    // Enter after typing the key searches at once, instead of walking on to
    // the next control as in the other windows.
    if (edtKey && watched == edtKey && isEnter(event)) {
        btnFindClick();
        return true;
    }
    return TfrmBase::eventFilter(watched, event);
}

bool TfrmSelectSearch::load(const BoundQuery& q, const QString& failText)
{
    // The set is closed before setSql so the new query replaces the open one. On failure the error
    // is shown after failText and afterLoad is skipped.
    LxDataSet* ds = gdGrid->dataSet();
    ds->Close();
    ds->setSql(q.sql, q.binds);
    if (!ds->Open()) {
        ShowError(failText + ds->lastErrorText());
        return false;
    }
    // A hook run after each successful load; TfrmSelectSp overrides it to refit the columns.
    afterLoad();
    return true;
}

void TfrmSelectSearch::btnFindClick()
{
    // Index -1 means no field has been chosen, which is how setUp leaves the combo.
    if (cbbField->currentIndex() < 0) {
        ShowWarning(QStringLiteral("请选择一个查询字段。"));
        cbbField->setFocus();
        cbbField->showPopup();
        return;
    }
    if (edtKey->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("请输入查询关键字。"));
        edtKey->setFocus();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The key is passed untrimmed, since the trim above only tests for emptiness. The empty
    // failText leaves the data set's error text alone in the message.
    load(searchQuery(cbbField->currentText(), edtKey->text()), QString());
    QApplication::restoreOverrideCursor();
}

// ---- employees -----------------------------------------------------------

TfrmSelectEmp::TfrmSelectEmp(QWidget* parent) : TfrmSelectSearch(parent)
{
    setObjectName(QStringLiteral("frmSelectEmp"));
    QStringList fields;
    for (const auto& f : Employees::kPickFields)
        fields << QString::fromUtf8(f.caption);
    setUp(QStringLiteral("员工选择"), QStringLiteral("双击可选中经手人信息"), QStringLiteral("查询字段： "), fields,
        QStringLiteral("btnAddUnit"), QStringLiteral("增加员工"), QStringLiteral("btnClose"),
        QStringLiteral("返回(&C)"));
    const QList<QPair<const char*, const char*>> cols = {{"EmpCode", "工号"}, {"EmpName", "姓名"}, {"EmpSex", "性别"},
        {"EmpPhone", "联系电话"}, {"EmpAddr", "联系地址"}, {"EmpInDate", "入职日期"}, {"EmpNote", "描述"}};
    for (const auto& [field, title] : cols)
        gdGrid->addColumn(QLatin1String(field), QString::fromUtf8(title),
            QLatin1String(field) == QLatin1String("EmpInDate") ? ColumnFormat::Date : ColumnFormat::General);
    resize(760, 440);
}

void TfrmSelectEmp::FormShow()
{
    // Loads every employee, then applies the saved or fitted column widths kept under the dialog's
    // object name.
    load(Employees::PickQuery(), QString());
    RestoreOrFitDBGridCol(objectName(), gdGrid);
}

int TfrmSelectEmp::Execute()
{
    // Loads before showing, then runs the dialog modally through Prompt and returns its result.
    FormShow();
    return Prompt::current().exec(this);
}

BoundQuery TfrmSelectEmp::searchQuery(const QString& fieldCaption, const QString& key) const
{
    return Employees::PickQuery(fieldCaption, key);
}

void TfrmSelectEmp::Pick()
{
    // With no rows or no current row, picking only warns and the dialog stays open.
    if (gdGrid->dataSet()->IsEmpty() || gdGrid->currentRow() < 0) {
        ShowWarning(QStringLiteral("没有经手人信息。"));
        return;
    }
    FstrEmpCode = gdGrid->value(QStringLiteral("EmpCode")).toString().trimmed();
    accept();
}

void TfrmSelectEmp::btnReturnClick()
{
    // Cleared so that a dialog closed with the return button reports no employee.
    FstrEmpCode.clear();
    reject();
}

void TfrmSelectEmp::btnAddClick()
{
    {
        // The scope destroys the editor before the grid reloads; the reload runs whether or not a
        // record was added.
        TfrmEditEmployee editor(this);
        editor.AddRecord();
    }
    load(Employees::PickQuery(), QString());
}

void TfrmSelectEmp::done(int r)
{
    // done runs for accept, reject and the close button alike, so the column widths are saved and
    // the data set closed on every way out.
    SaveDBGridCol(objectName(), gdGrid);
    gdGrid->dataSet()->Close();
    TfrmSelectSearch::done(r);
}

// ---- trading units -------------------------------------------------------

TfrmSelectCustom::TfrmSelectCustom(QWidget* parent) : TfrmSelectSearch(parent)
{
    setObjectName(QStringLiteral("frmSelectCustom"));
    tvClass = new QTreeWidget(this);
    tvClass->setObjectName(QStringLiteral("tvClass"));
    tvClass->setHeaderHidden(true);
    tvClass->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The tree is fixed: a root and three kinds, whose captions go to TradingUnits::PickQuery as
    // the filter.
    auto* all = new QTreeWidgetItem(tvClass, {QStringLiteral("所有往来单位")});
    all->setIcon(0, TreeIcon(true));
    for (const char* t : {"客户信息", "供应商信息", "其它信息"})
        (new QTreeWidgetItem(all, {QString::fromUtf8(t)}))->setIcon(0, TreeIcon(false));

    QStringList fields;
    for (const auto& f : TradingUnits::kPickFields)
        fields << QString::fromUtf8(f.caption);
    setUp(QStringLiteral("往来单位选择"), QStringLiteral("双击可选中往来单位信息"), QStringLiteral("查询字段： "),
        fields, QStringLiteral("btnAddUnit"), QStringLiteral("增加往来单位信息(&A)"), QStringLiteral("btnClose"),
        QStringLiteral("返回(&C)"), tvClass);
    const QList<QPair<const char*, const char*>> cols
        = {{"CusCode", "往来单位简码"}, {"CusName", "往来单位名称"}, {"CusMan", "联系人"}, {"CusAddr", "联系地址"},
            {"CusPhone", "联系电话"}, {"CusEmail", "电子邮箱"}, {"CusUrl", "企业网址"}, {"CusFax", "传真号码"}};
    for (const auto& [field, title] : cols)
        gdGrid->addColumn(QLatin1String(field), QString::fromUtf8(title));
    // Choosing a node expands it and reloads the grid with the node's caption as the filter.
    connect(tvClass, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
        if (!node)
            return;
        node->setExpanded(true);
        LoadUnits(node->text(0));
    });
    resize(900, 500);
}

void TfrmSelectCustom::LoadUnits(const QString& nodeText)
{
    load(TradingUnits::PickQuery(nodeText), QStringLiteral("获取往来单位资料失败，请重试。"));
}

void TfrmSelectCustom::FormShow()
{
    // Loads with an empty caption, then selects the root with signals blocked, so that selecting
    // it does not load the grid a second time with the root's caption.
    LoadUnits(QString());
    QSignalBlocker block(tvClass);
    tvClass->topLevelItem(0)->setExpanded(true);
    tvClass->setCurrentItem(tvClass->topLevelItem(0));
    RestoreOrFitDBGridCol(objectName(), gdGrid);
}

int TfrmSelectCustom::Execute()
{
    FormShow();
    return Prompt::current().exec(this);
}

BoundQuery TfrmSelectCustom::searchQuery(const QString& fieldCaption, const QString& key) const
{
    return TradingUnits::PickSearch(fieldCaption, key);
}

void TfrmSelectCustom::Pick()
{
    if (gdGrid->dataSet()->IsEmpty() || gdGrid->currentRow() < 0) {
        ShowWarning(QStringLiteral("没有往来单位信息。"));
        return;
    }
    FstrCusCode = gdGrid->value(QStringLiteral("CusCode")).toString().trimmed();
    accept();
}

// A double click on the dialog outside the grid also picks; double clicks on grid rows arrive
// through rowDoubleClicked.
void TfrmSelectCustom::mouseDoubleClickEvent(QMouseEvent* event)
{
    TfrmSelectSearch::mouseDoubleClickEvent(event);
    Pick();
}

void TfrmSelectCustom::btnReturnClick()
{
    FstrCusCode.clear();
    reject();
}

void TfrmSelectCustom::btnAddClick()
{
    {
        TfrmEditCustom editor(this);
        editor.AddRecord();
    }
    // The root is selected without a signal, and the grid is reloaded once with an empty caption,
    // as in FormShow.
    QSignalBlocker block(tvClass);
    tvClass->setCurrentItem(tvClass->topLevelItem(0));
    LoadUnits(QString());
}

void TfrmSelectCustom::done(int r)
{
    // Any exception from saving the widths or closing the set is swallowed, so the dialog always
    // closes.
    try {
        SaveDBGridCol(objectName(), gdGrid);
        gdGrid->dataSet()->Close();
    } catch (...) {
    }
    TfrmSelectSearch::done(r);
}

// ---- products ------------------------------------------------------------

TfrmSelectSp::TfrmSelectSp(QWidget* parent) : TfrmSelectSearch(parent)
{
    setObjectName(QStringLiteral("frmSelectSp"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    trvClass = new QTreeWidget(this);
    trvClass->setObjectName(QStringLiteral("trvClass"));
    trvClass->setHeaderHidden(true);
    trvClass->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QStringList fields;
    for (const auto& f : Products::kPickFields)
        fields << QString::fromUtf8(f.caption);
    setUp(QStringLiteral("商品选择"), QStringLiteral("双击可选中商品信息"), QStringLiteral("查询字段"), fields,
        QStringLiteral("btnAddSp"), QStringLiteral("增加商品资料(&A)"), QStringLiteral("btnOut"),
        QStringLiteral("返回(&E)"), trvClass);
    connect(trvClass, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) { trvClassChange(node); });
    resize(920, 540);
}

int TfrmSelectSp::ShowSpInfo(const QString& AstrBillType)
{
    // The trimmed bill type chooses the query, the columns, the search and the pick refusal for
    // the whole session.
    FBillType = AstrBillType.trimmed();
    FSQL = Products::PickQuery(FBillType).sql;
    gdGrid->clearColumns();
    for (const QString& c : Products::PickColumns(FBillType)) {
        ColumnFormat f = ColumnFormat::General;
        // The two preset-price columns get the Price format and the stock quantity gets Count;
        // every other column stays General. Each caption is also the field name.
        if (c == QStringLiteral("预设进价") || c == QStringLiteral("预设售价"))
            f = ColumnFormat::Price;
        else if (c == QStringLiteral("库存数量"))
            f = ColumnFormat::Count;
        gdGrid->addColumn(c, c, f);
    }
    // Builds the tree and loads the root's products before the dialog is shown.
    BuildClassTree();
    const int r = Prompt::current().exec(this);
    // The data set is closed after the modal run, whatever the result.
    gdGrid->dataSet()->Close();
    return r;
}

void TfrmSelectSp::BuildClassTree()
{
    QStringList names;
    try {
        names = SpClasses::Names();
    } catch (const LxError& e) {
        // On failure names stays empty, so the tree holds only the root and the root's products
        // still load.
        ShowError(QStringLiteral("获取商品资料失败，请重试。") + e.message());
    }
    QTreeWidgetItem* root = nullptr;
    {
        // Signals are blocked while the tree is refilled so that clearing and selecting do not
        // trigger loads; the single load for the root follows.
        QSignalBlocker block(trvClass);
        root = FillClassTree(trvClass, names);
    }
    trvClassChange(root);
}

void TfrmSelectSp::trvClassChange(QTreeWidgetItem* node)
{
    if (!node)
        return;
    // The node's caption is the class filter; the root's caption is SpClasses::kRoot.
    load(Products::PickQuery(FBillType, node->text(0)), QStringLiteral("获取商品资料失败，请重试。"));
}

void TfrmSelectSp::afterLoad()
{
    FitGridColumns(gdGrid);
}

BoundQuery TfrmSelectSp::searchQuery(const QString& fieldCaption, const QString& key) const
{
    return Products::PickSearch(FBillType, fieldCaption, key);
}

void TfrmSelectSp::Pick()
{
    if (gdGrid->dataSet()->IsEmpty() || gdGrid->currentRow() < 0) {
        ShowWarning(QStringLiteral("没有商品信息。"));
        return;
    }
    // The row's stock quantity and the bill type go to PickRefusal; a nonempty message refuses the
    // pick and keeps the dialog open.
    const QString refusal = Products::PickRefusal(FBillType, gdGrid->value(QStringLiteral("库存数量")).toDouble());
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        return;
    }
    FstrSpCode = gdGrid->value(QStringLiteral("商品编码")).toString().trimmed();
    accept();
}

void TfrmSelectSp::btnReturnClick()
{
    FstrSpCode.clear();
    reject();
}

void TfrmSelectSp::btnAddClick()
{
    {
        TfrmEditSp editor(this);
        editor.AddRecord();
    }
    // Rebuilds the tree and reloads the root, whatever the editor did.
    BuildClassTree();
}

// ---- fee items -----------------------------------------------------------

TfrmSelectFee::TfrmSelectFee(QWidget* parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmSelectFee"));
    setWindowTitle(QStringLiteral("费用项目选择"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    DBGrid = new DBGridEh(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->addColumn(QStringLiteral("费用项目名称"), QStringLiteral("费用项目名称"));
    outer->addWidget(DBGrid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnSelect = new QPushButton(QStringLiteral("选择(&S)"), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton* b : {btnSelect, btnClose}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(84);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
    // A fixed size, so the dialog cannot be resized.
    setFixedSize(340, 380);

    DBGrid->view()->installEventFilter(this);
    connect(btnSelect, &QPushButton::clicked, this, &TfrmSelectFee::Pick);
    connect(DBGrid, &DBGridEh::rowDoubleClicked, this, &TfrmSelectFee::Pick);
    // The close button clears the name and closes the data set before rejecting.
    connect(btnClose, &QPushButton::clicked, this, [this] {
        FstrFeeName.clear();
        DBGrid->dataSet()->Close();
        reject();
    });
    setFocusProxy(DBGrid->view());
}

int TfrmSelectFee::Execute()
{
    const BoundQuery q = FeeItems::PickQuery();
    LxDataSet* ds = DBGrid->dataSet();
    ds->setSql(q.sql, q.binds);
    // The column stretches only when the load succeeds; the dialog is shown either way.
    if (!ds->Open())
        ShowError(QStringLiteral("获取费用项目失败。") + ds->lastErrorText());
    else
        DBGrid->view()->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    return Prompt::current().exec(this);
}

void TfrmSelectFee::Pick()
{
    if (DBGrid->dataSet()->IsEmpty() || DBGrid->currentRow() < 0) {
        ShowWarning(QStringLiteral("当前没有费用项目，请在基础资料中新增。"));
        return;
    }
    const QString name = DBGrid->value(QStringLiteral("费用项目名称")).toString().trimmed();
    // A row whose name is blank after trimming is refused.
    if (name.isEmpty()) {
        ShowWarning(QStringLiteral("费用项目名称非法。"));
        return;
    }
    FstrFeeName = name;
    // The set is closed before accept, so the dialog's result comes after cleanup.
    DBGrid->dataSet()->Close();
    accept();
}

bool TfrmSelectFee::eventFilter(QObject* watched, QEvent* event)
{
    if (DBGrid && watched == DBGrid->view() && isEnter(event)) {
        Pick();
        return true;
    }
    return TfrmBase::eventFilter(watched, event);
}

// Runs the trading-unit picker modally and returns GetCusCode(); a pick sets the code, and the
// return button clears it.
QString PickCustomCode(QWidget* parent)
{
    TfrmSelectCustom dlg(parent);
    dlg.Execute();
    return dlg.GetCusCode();
}
