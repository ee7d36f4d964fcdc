/*
 * Provides the operator windows: a manager that lists operators and edits the chosen one's rights,
 * an editor that adds or changes one operator, and a box where the logged-in operator changes
 * their own password. In the manager, picking a row writes "code)name" into edtCurUser, and
 * currentOperator() reads the code back from it. LoadRights, delete, save and the tick buttons all
 * work from that code. Adding or editing opens TfrmEditUser modally and then calls LoadUsers,
 * which clears the selection and the rights tree. Every message appears in a Prompt box under the
 * shared caption.
 */
#include "OperatorWindows.h"

#include "common/DialogParts.h"
#include "common/FixedComboBox.h"
#include "common/LxError.h"
#include "common/Prompt.h"
#include "common/ToolIcons.h"
#include "db/Tdm.h"
#include "db/Transaction.h"
#include "security/Operators.h"
#include "security/Password.h"
#include "security/WindowRights.h"
#include "settings/RunTime.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QStackedLayout>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The operator windows answer in boxes captioned "提示".
const QString kCaption = QStringLiteral("提示");

// These four helpers differ only in the icon they show; ask returns the answer to a yes/no
// question under the same caption.
void warn(const QString& text)
{
    Prompt::current().message(Prompt::Icon::Warning, kCaption, text);
}
void fail(const QString& text)
{
    Prompt::current().message(Prompt::Icon::Error, kCaption, text);
}
void tell(const QString& text)
{
    Prompt::current().message(Prompt::Icon::Information, kCaption, text);
}
bool ask(const QString& text)
{
    return Prompt::current().question(kCaption, text);
}

// The reason after the window's own failure text, on a line of its own.
QString withReason(const QString& text, const std::exception& e)
{
    // An LxError supplies its own message; any other exception falls back to what(), decoded as
    // UTF-8. For example, "删除用户失败。" plus "\n" plus the message gives a two-line box.
    const auto* lx = dynamic_cast<const LxError*>(&e);
    return text + QLatin1Char('\n') + (lx ? lx->message() : QString::fromUtf8(e.what()));
}

// A button is usable when the rights (and the window) leave it enabled.
bool usable(const QWidget* w)
{
    // Accepts null. The pop-up menus and the double click ask this, so they follow whatever
    // enabled state the rights have left on the toolbar buttons.
    return w && w->isEnabled();
}

} // namespace

// ---------------------------------------------------------------- list

TfrmUserManager::TfrmUserManager(QWidget* parent) : TfrmBaseManager(parent)
{
    setObjectName(QStringLiteral("frmUserManager"));
    setWindowTitle(QStringLiteral("用户帐户管理"));

    tbTop = new QToolBar(this);
    tbTop->setObjectName(QStringLiteral("tbTop"));
    tbTop->setIconSize(QSize(24, 24));
    tbTop->setStyleSheet(QStringLiteral(
        "#tbTop { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #FBFCFE, stop:1 #E9EEF5);"
        " border-bottom: 1px solid #C9D2DE; padding: 2px 6px; }"
        "#tbTop QToolButton { border: 1px solid transparent; border-radius: 3px; padding: 2px 6px; color: #1E2B3C; }"
        "#tbTop QToolButton:hover { background: #DCE8F7; border-color: #9DB9DE; }"
        "#tbTop QToolButton:disabled { color: #9AA4B1; }"));
    // Makes a tool button in tbTop with its text under the icon and appends it to the toolbar; an
    // empty icon name leaves the button without an icon.
    auto button = [this](const char* name, const QString& text, const QString& icon) {
        auto* b = new QToolButton(tbTop);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        if (!icon.isEmpty())
            b->setIcon(ToolIcon(icon));
        b->setMinimumWidth(56);
        tbTop->addWidget(b);
        return b;
    };
    btnAdd = button("btnAdd", QStringLiteral("新建"), QStringLiteral("add"));
    btnMod = button("btnMod", QStringLiteral("修改"), QStringLiteral("edit"));
    btnDel = button("btnDel", QStringLiteral("删除"), QStringLiteral("delete"));
    tbTop->addSeparator();
    btnSave = button("btnSave", QStringLiteral("保存权限"), QStringLiteral("confirm"));
    btnSelectAll = button("btnSelectAll", QStringLiteral("全选"), QStringLiteral("view"));
    btnClean = button("btnClean", QStringLiteral("全清"), QStringLiteral("cancel"));
    tbTop->addSeparator();
    btnClose = button("btnClose", QStringLiteral("退出"), QStringLiteral("exit"));

    // Left: the operators.
    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(6, 6, 3, 6);
    edtCurUser = new QLineEdit(left);
    edtCurUser->setObjectName(QStringLiteral("edtCurUser"));
    edtCurUser->setReadOnly(true);
    auto* curLabel = new QLabel(QStringLiteral("当前选中的用户"), left);
    curLabel->setBuddy(edtCurUser);
    ltvUser = new QTreeWidget(left);
    ltvUser->setObjectName(QStringLiteral("ltvUser"));
    ltvUser->setColumnCount(2);
    ltvUser->setHeaderLabels({QStringLiteral("用户编码"), QStringLiteral("用户名称")});
    ltvUser->setRootIsDecorated(false);
    ltvUser->setSelectionBehavior(QAbstractItemView::SelectRows);
    ltvUser->setAllColumnsShowFocus(true);
    ltvUser->setColumnWidth(0, 110);
    ltvUser->setContextMenuPolicy(Qt::CustomContextMenu);
    leftLayout->addWidget(curLabel);
    leftLayout->addWidget(edtCurUser);
    leftLayout->addWidget(ltvUser, 1);

    popUserList = new QMenu(this);
    popUserList->setObjectName(QStringLiteral("popUserList"));
    QAction* miAdd = popUserList->addAction(ToolIcon(QStringLiteral("add"), 16), QStringLiteral("新建用户"));
    QAction* miMod = popUserList->addAction(ToolIcon(QStringLiteral("edit"), 16), QStringLiteral("修改用户"));
    QAction* miDel = popUserList->addAction(ToolIcon(QStringLiteral("delete"), 16), QStringLiteral("删除用户"));
    connect(miAdd, &QAction::triggered, this, &TfrmUserManager::btnAddClick);
    connect(miMod, &QAction::triggered, this, &TfrmUserManager::btnModClick);
    connect(miDel, &QAction::triggered, this, &TfrmUserManager::btnDelClick);
    // The items' enabled state is copied from the buttons each time the menu opens, so a later
    // change to a button's state is picked up. The action pointers are captured by value.
    connect(popUserList, &QMenu::aboutToShow, this, [=, this] {
        miAdd->setEnabled(usable(btnAdd));
        miMod->setEnabled(usable(btnMod));
        miDel->setEnabled(usable(btnDel));
    });
    // The request's position is in viewport coordinates, so it is mapped through the viewport
    // before the popup is placed.
    connect(ltvUser, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& pos) { popUserList->popup(ltvUser->viewport()->mapToGlobal(pos)); });

    // Right: the rights tree, covered by Panel2 while no operator is chosen.
    auto* right = new QWidget(this);
    // The stack holds TVQX and Panel2, and LoadRights switches between them depending on whether
    // an operator is chosen.
    m_rightsStack = new QStackedLayout(right);
    QStackedLayout* stack = m_rightsStack;
    stack->setContentsMargins(3, 6, 6, 6);
    TVQX = new QTreeWidget(right);
    TVQX->setObjectName(QStringLiteral("TVQX"));
    TVQX->setHeaderLabel(QStringLiteral("模块权限（勾选表示允许使用）"));
    TVQX->setContextMenuPolicy(Qt::CustomContextMenu);
    Panel2 = new QLabel(QStringLiteral("<请在左边选择一个用户>"), right);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    // Plain text keeps the angle-bracketed hint from being read as rich-text markup.
    Panel2->setTextFormat(Qt::PlainText);
    Panel2->setAlignment(Qt::AlignCenter);
    Panel2->setStyleSheet(QStringLiteral("background:#F4F6FA; color:#55606E; border:1px solid #C9D2DE;"));
    stack->addWidget(TVQX);
    stack->addWidget(Panel2);
    stack->setCurrentWidget(Panel2);

    popModule = new QMenu(this);
    popModule->setObjectName(QStringLiteral("popModule"));
    QAction* miAll = popModule->addAction(QStringLiteral("全选"));
    QAction* miClean = popModule->addAction(QStringLiteral("全清"));
    popModule->addSeparator();
    QAction* miSave = popModule->addAction(QStringLiteral("保存权限"));
    connect(miAll, &QAction::triggered, this, &TfrmUserManager::btnSelectAllClick);
    connect(miClean, &QAction::triggered, this, &TfrmUserManager::btnCleanClick);
    connect(miSave, &QAction::triggered, this, &TfrmUserManager::btnSaveClick);
    connect(popModule, &QMenu::aboutToShow, this, [=, this] {
        miAll->setEnabled(usable(btnSelectAll));
        miClean->setEnabled(usable(btnClean));
        miSave->setEnabled(usable(btnSave));
    });
    connect(TVQX, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& pos) { popModule->popup(TVQX->viewport()->mapToGlobal(pos)); });

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    split->addWidget(left);
    split->addWidget(right);
    // Only the rights side grows when the window is widened.
    split->setStretchFactor(1, 1);
    split->setSizes({300, 600});

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(tbTop);
    outer->addWidget(split, 1);

    connect(btnAdd, &QToolButton::clicked, this, &TfrmUserManager::btnAddClick);
    connect(btnMod, &QToolButton::clicked, this, &TfrmUserManager::btnModClick);
    connect(btnDel, &QToolButton::clicked, this, &TfrmUserManager::btnDelClick);
    connect(btnSave, &QToolButton::clicked, this, &TfrmUserManager::btnSaveClick);
    connect(btnSelectAll, &QToolButton::clicked, this, &TfrmUserManager::btnSelectAllClick);
    connect(btnClean, &QToolButton::clicked, this, &TfrmUserManager::btnCleanClick);
    connect(btnClose, &QToolButton::clicked, this, &TfrmBaseManager::closeWindow);
    // Both signals lead to selectUser. Its same-text check makes the second call a no-op. A null
    // current item, as happens when the list is cleared, is ignored.
    connect(ltvUser, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { selectUser(item); });
    connect(ltvUser, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item)
            selectUser(item);
    });
    // Double click edits only when the button may.
    connect(ltvUser, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (usable(btnMod))
            btnModClick();
    });

    // Fills the list at once. The selection starts empty, so Panel2 is shown.
    LoadUsers();
}

void TfrmUserManager::showEvent(QShowEvent* event)
{
    TfrmBaseManager::showEvent(event);
    // m_shown limits the ModuleIfTrue call to the first show; later shows only run the base
    // handler.
    if (m_shown)
        return;
    m_shown = true;
    ModuleIfTrue(QStringLiteral("mmOperMan"), this);
}

QString TfrmUserManager::currentOperator() const
{
    // The text has the form "code)name": "A01)张三" gives at = 3 and the code "A01". An empty or
    // bracket-less text gives at = -1 and an empty code.
    const QString text = edtCurUser->text();
    const int at = text.indexOf(QLatin1Char(')'));
    return at < 0 ? QString() : text.left(at);
}

void TfrmUserManager::LoadUsers()
{
    // Clearing edtCurUser empties currentOperator(), so the LoadRights call at the end shows
    // Panel2. That call runs even when listing failed.
    ltvUser->clear();
    edtCurUser->clear();
    try {
        for (const OperatorSummary& op : ListOperators(dm()->db()))
            new QTreeWidgetItem(ltvUser, {op.code, op.name});
    } catch (const LxError& e) {
        ShowError(e.message());
    }
    LoadRights();
}

void TfrmUserManager::selectUser(QTreeWidgetItem* item)
{
    // Builds the same "code)name" form that currentOperator() parses.
    const QString text = item->text(0) + QLatin1Char(')') + item->text(1);
    // A click on the row already shown keeps unsaved ticks.
    if (text == edtCurUser->text())
        return;
    edtCurUser->setText(text);
    LoadRights();
}

void TfrmUserManager::LoadRights()
{
    QStackedLayout* stack = m_rightsStack;
    TVQX->clear();
    const QString code = currentOperator();
    if (code.isEmpty()) {
        stack->setCurrentWidget(Panel2);
        return;
    }
    stack->setCurrentWidget(TVQX);
    BusyCursor wait;
    try {
        // byKey maps each node's mainKey to its item. An upKey of 0 makes a top-level node, and so
        // does an upKey not yet seen, because value() then returns null. For example, nodes (1, up
        // 0) and then (5, up 1) put 5 under 1, while listing them the other way round puts both at
        // the top.
        QHash<int, QTreeWidgetItem*> byKey;
        for (const RightNode& n : OperatorRights(dm()->db(), code)) {
            QTreeWidgetItem* parent = n.upKey == 0 ? nullptr : byKey.value(n.upKey);
            auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TVQX);
            item->setText(0, n.text);
            // The mainKey kept under UserRole is what btnSaveClick sends back for each node.
            item->setData(0, Qt::UserRole, n.mainKey);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // Only canPop == 1 ticks a node; any other value leaves it unticked.
            item->setCheckState(0, n.canPop == 1 ? Qt::Checked : Qt::Unchecked);
            byKey.insert(n.mainKey, item);
        }
    } catch (const LxError& e) {
        ShowError(e.message());
    }
    // Runs after an error too, expanding whatever nodes were added before it.
    TVQX->expandAll();
}

void TfrmUserManager::btnAddClick()
{
    // AddUser returns when the modal dialog closes. The list is reloaded whatever the outcome,
    // which drops the selection and any unsaved ticks.
    TfrmEditUser dlg(this);
    dlg.AddUser();
    LoadUsers();
}

void TfrmUserManager::btnModClick()
{
    if (edtCurUser->text().isEmpty()) {
        warn(QStringLiteral("当前没有选中的用户。"));
        return;
    }
    TfrmEditUser dlg(this);
    // Reloads afterwards even when the edit was cancelled or the code was not found.
    dlg.EditUser(currentOperator());
    LoadUsers();
}

void TfrmUserManager::btnDelClick()
{
    if (edtCurUser->text().isEmpty()) {
        warn(QStringLiteral("当前没有选中的用户。"));
        return;
    }
    const QString code = currentOperator();
    // The built-in check comes before the confirmation, so a built-in account is refused without
    // asking.
    if (IsBuiltInOperator(code)) {
        warn(QStringLiteral("系统内置帐号不能删除。"));
        return;
    }
    if (!ask(QStringLiteral("确定要从系统中删除用户：") + edtCurUser->text() + QStringLiteral(" 吗？")))
        return;
    try {
        // A busy transaction produces two boxes, a retry-later notice and then the failure. Any
        // other exception produces one failure box with its reason.
        DeleteOperator(*dm(), code);
    } catch (const TransactionBusy&) {
        tell(QStringLiteral("系统正忙。。。请稍后再试。"));
        fail(QStringLiteral("删除用户失败。"));
        return;
    } catch (const std::exception& e) {
        fail(withReason(QStringLiteral("删除用户失败。"), e));
        return;
    }
    // Reloading clears the selection, so the deleted operator's rights tree is replaced by Panel2.
    LoadUsers();
    tell(QStringLiteral("已删除该用户。"));
}

void TfrmUserManager::checkAll(bool on)
{
    // Refused for a built-in operator. Otherwise the iterator visits every node, children
    // included, and changes only the ticks; nothing is stored until btnSaveClick.
    if (IsBuiltInOperator(currentOperator())) {
        warn(QStringLiteral("当前用户是系统管理员，不能修改权限。"));
        return;
    }
    for (QTreeWidgetItemIterator it(TVQX); *it; ++it)
        (*it)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

void TfrmUserManager::btnSelectAllClick()
{
    checkAll(true);
}

void TfrmUserManager::btnCleanClick()
{
    checkAll(false);
}

void TfrmUserManager::btnSaveClick()
{
    const QString code = currentOperator();
    // The built-in check comes first, so it is made even before the empty-code case is reported.
    if (IsBuiltInOperator(code)) {
        warn(QStringLiteral("当前用户是系统管理员，捅有最高级权限，不需要保存权限。"));
        return;
    }
    if (code.isEmpty()) {
        warn(QStringLiteral("当前没有选中的用户。"));
        return;
    }
    if (!ask(QStringLiteral("确定要更改用户：") + edtCurUser->text() + QStringLiteral(" 的权限吗？")))
        return;
    // Collects a (mainKey, ticked) pair for every node in tree order, unticked ones included, so
    // the whole tree is sent and not just the changes.
    QList<QPair<int, bool>> rights;
    for (QTreeWidgetItemIterator it(TVQX); *it; ++it)
        rights.append({(*it)->data(0, Qt::UserRole).toInt(), (*it)->checkState(0) == Qt::Checked});
    try {
        BusyCursor wait;
        // The busy cursor is scoped to the try block.
        SaveOperatorRights(*dm(), code, rights);
    } catch (const std::exception& e) {
        fail(withReason(QStringLiteral("保存权限信息失败，请重试。"), e));
        return;
    }
    // The box tells the user the new rights take effect after the system is restarted.
    tell(QStringLiteral("已成功保存该用户的权限，重新启动本系统后生效。"));
}

// ---------------------------------------------------------------- editor

TfrmEditUser::TfrmEditUser(QWidget* parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmEditUser"));
    setWindowTitle(QStringLiteral("新增用户"));

    edtCode = new QLineEdit(this);
    edtCode->setObjectName(QStringLiteral("edtCode"));
    // Caps the code at 10 characters and the name at 20.
    edtCode->setMaxLength(10);
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setMaxLength(20);
    edtPwd1 = new QLineEdit(this);
    edtPwd1->setObjectName(QStringLiteral("edtPwd1"));
    edtPwd2 = new QLineEdit(this);
    edtPwd2->setObjectName(QStringLiteral("edtPwd2"));
    // Both password boxes share the width from kPasswordWidth and are masked.
    for (QLineEdit* e : {edtPwd1, edtPwd2}) {
        e->setMaxLength(kPasswordWidth);
        e->setEchoMode(QLineEdit::Password);
    }
    cbbState = new TFixedComboBox(this);
    cbbState->setObjectName(QStringLiteral("cbbState"));
    cbbState->addItems({QStringLiteral("使用"), QStringLiteral("停用")});
    cbbWen = new QComboBox(this);
    cbbWen->setObjectName(QStringLiteral("cbbWen"));
    cbbWen->setEditable(true);
    cbbWen->addItems({QStringLiteral("我最爱的人是谁"), QStringLiteral("我爸爸的名字是什么"),
        QStringLiteral("我妈妈的名字是什么"), QStringLiteral("我的家乡在那里"), QStringLiteral("我的生日是多少"),
        QStringLiteral("我小学的名字是什么"), QStringLiteral("我大学的名字是什么")});
    // No question is preselected. Since the box is editable, a question of the user's own can be
    // typed.
    cbbWen->setCurrentIndex(-1);
    edtTi = new QLineEdit(this);
    edtTi->setObjectName(QStringLiteral("edtTi"));
    mmNote = new QPlainTextEdit(this);
    mmNote->setObjectName(QStringLiteral("mmNote"));
    mmNote->setFixedHeight(64);
    mmNote->setTabChangesFocus(true);
    // Caps the note at 255 characters. setPlainText fires textChanged again, but the text is then
    // within the limit, so that second call changes nothing. The cursor is moved to the end
    // because setPlainText resets it.
    connect(mmNote, &QPlainTextEdit::textChanged, this, [this] {
        if (mmNote->toPlainText().size() > 255) {
            mmNote->setPlainText(mmNote->toPlainText().left(255));
            mmNote->moveCursor(QTextCursor::End);
        }
    });
    btnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnExit = new QPushButton(QStringLiteral("退出(&E)"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));

    // The key filter below explains a refused character; these keep out
    // what arrives by pasting or an input method.
    edtCode->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Za-z]*")), edtCode));
    const QRegularExpression pwd(QStringLiteral("[0-9A-Za-z!._~]*"));
    edtPwd1->setValidator(new QRegularExpressionValidator(pwd, edtPwd1));
    edtPwd2->setValidator(new QRegularExpressionValidator(pwd, edtPwd2));
    // (The base class already filters every key of the application.)
    for (QLineEdit* e : {edtCode, edtPwd1, edtPwd2})
        e->setAttribute(Qt::WA_InputMethodEnabled, false);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setVerticalSpacing(8);
    form->addRow(QStringLiteral("用户编码 "), edtCode);
    form->addRow(QStringLiteral("用户名称 "), edtName);
    form->addRow(QStringLiteral("登陆密码 "), edtPwd1);
    form->addRow(QStringLiteral("验证密码 "), edtPwd2);
    form->addRow(QStringLiteral("用户状态 "), cbbState);
    form->addRow(QStringLiteral("提示问题 "), cbbWen);
    form->addRow(QStringLiteral("问题答案"), edtTi);
    form->addRow(QStringLiteral("备注说明 "), mmNote);
    auto* note = new QLabel(QStringLiteral("提示：提示问题、问题答案用于找回密码"), this);
    note->setStyleSheet(QStringLiteral("color:#555555;"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 14);
    layout->setSpacing(10);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addLayout(ButtonRow({btnSave, btnExit}));
    setFixedWidth(400);

    connect(btnSave, &QPushButton::clicked, this, &TfrmEditUser::btnSaveClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmEditUser::AddUser()
{
    // m_adding chooses between AddOperator and UpdateOperator in btnSaveClick and is passed to
    // CheckOperatorEntry.
    m_adding = true;
    setWindowTitle(QStringLiteral("新增用户"));
    ClearControls();
    cbbState->setCurrentIndex(0);
    cbbWen->setCurrentIndex(-1);
    cbbWen->setEditText(QString());
    edtCode->setFocus();
    // Blocks until the dialog is accepted or rejected.
    Prompt::current().exec(this);
}

void TfrmEditUser::EditUser(const QString& code)
{
    m_adding = false;
    setWindowTitle(QStringLiteral("修改用户"));
    OperatorRecord r;
    try {
        // An unknown code or a read error returns before exec, so the dialog is never shown.
        if (!LoadOperator(dm()->db(), code, &r)) {
            fail(QStringLiteral("没有此用户信息。"));
            return;
        }
    } catch (const LxError& e) {
        fail(e.message());
        return;
    }
    // The code is read-only and disabled while editing, since it names the record being updated.
    edtCode->setReadOnly(true);
    edtCode->setEnabled(false);
    edtTi->setReadOnly(true);
    // The recovery question and answer are changed through recovery only.
    cbbWen->setEnabled(false);
    edtCode->setText(r.code);
    edtName->setText(r.name);
    edtPwd1->clear();
    edtPwd2->clear();
    for (QLineEdit* e : {edtPwd1, edtPwd2})
        e->setPlaceholderText(QStringLiteral("不修改密码请留空"));
    mmNote->setPlainText(r.note);
    // Index 0 is "使用" and index 1 is "停用", in the order the items were added.
    cbbState->setCurrentIndex(r.inUse ? 0 : 1);
    edtName->setFocus();
    Prompt::current().exec(this);
}

bool TfrmEditUser::eventFilter(QObject* watched, QEvent* event)
{
    // Only single printable characters typed without Ctrl or Alt are checked, so editing keys and
    // shortcuts pass. The code box accepts only ASCII letters and digits, since unicode() < 128
    // rules out letters such as Chinese. The password boxes also accept "!._~". Returning true
    // drops the key after the warning.
    if (event->type() == QEvent::KeyPress && (watched == edtCode || watched == edtPwd1 || watched == edtPwd2)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (text.size() == 1 && text[0].isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            const QChar c = text[0];
            const bool letterOrDigit = c.unicode() < 128 && c.isLetterOrNumber();
            if (watched == edtCode && !letterOrDigit) {
                warn(QStringLiteral("非法的用户编号。"));
                return true;
            }
            if (watched != edtCode && !letterOrDigit && !QStringLiteral("!._~").contains(c)) {
                warn(QStringLiteral("非法的密码字符。"));
                return true;
            }
        }
    }
    return TfrmBase::eventFilter(watched, event);
}

void TfrmEditUser::btnSaveClick()
{
    OperatorEntry e;
    e.code = edtCode->text();
    e.name = edtName->text();
    e.password1 = edtPwd1->text();
    e.password2 = edtPwd2->text();
    e.state = cbbState->currentText();
    e.question = cbbWen->currentText();
    e.answer = edtTi->text();
    e.note = mmNote->toPlainText();
    try {
        // The check decides whether the entry may be saved. When it refuses, its focus value picks
        // the box to return to, and the question box also opens its list.
        const EntryCheck c = CheckOperatorEntry(dm()->db(), e, m_adding);
        if (!c.ok()) {
            warn(c.message);
            switch (c.focus) {
            case EntryCheck::Code:
                edtCode->setFocus();
                break;
            case EntryCheck::Name:
                edtName->setFocus();
                break;
            case EntryCheck::Question:
                cbbWen->setFocus();
                cbbWen->showPopup();
                break;
            case EntryCheck::Answer:
                edtTi->setFocus();
                break;
            case EntryCheck::Password2:
                edtPwd2->setFocus();
                break;
            case EntryCheck::State:
                cbbState->setFocus();
                break;
            case EntryCheck::None:
                break;
            }
            return;
        }
    } catch (const LxError& ex) {
        fail(ex.message());
        return;
    }
    // Adding and updating each report a failure with its reason and keep the dialog open, so the
    // user can correct the entry.
    if (m_adding) {
        try {
            BusyCursor wait;
            AddOperator(*dm(), e);
        } catch (const std::exception& ex) {
            fail(withReason(QStringLiteral("添加用户失败，请关闭该窗口重试。"), ex));
            return;
        }
        tell(QStringLiteral("添加用户成功，请返回用户帐户管理界面赋予该用户权限。"));
    } else {
        try {
            UpdateOperator(dm()->db(), e);
        } catch (const std::exception& ex) {
            fail(withReason(QStringLiteral("修改用户失败，请关闭该窗口重试"), ex));
            return;
        }
        tell(QStringLiteral("修改用户成功，请您记住该用户的新信息。"));
    }
    // Reached only after a successful save, which lets the caller's modal exec return.
    accept();
}

// ---------------------------------------------------------------- own password

TfrmModPWD::TfrmModPWD(QWidget* parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmModPWD"));
    setWindowTitle(QStringLiteral("修改当前用户密码"));
    // Masked boxes take passwords up to kPasswordWidth characters. Unmasked ones are read-only
    // displays of the current operator.
    auto edit = [this](const char* name, bool masked) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        if (masked) {
            e->setEchoMode(QLineEdit::Password);
            e->setMaxLength(kPasswordWidth); // what the login box takes
        } else
            e->setReadOnly(true);
        return e;
    };
    edtCurUser = edit("edtCurUser", false);
    edtUserName = edit("edtUserName", false);
    edtOldPWD = edit("edtOldPWD", true);
    edtNewPWD = edit("edtNewPWD", true);
    edtNewPWD2 = edit("edtNewPWD2", true);
    btnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setVerticalSpacing(10);
    form->addRow(QStringLiteral("当前用户"), edtCurUser);
    form->addRow(QStringLiteral("用户名称"), edtUserName);
    form->addRow(QStringLiteral("旧密码"), edtOldPWD);
    form->addRow(QStringLiteral("新密码"), edtNewPWD);
    form->addRow(QStringLiteral("确新新密码"), edtNewPWD2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 14);
    layout->setSpacing(12);
    layout->addLayout(form);
    layout->addLayout(ButtonRow({btnSave, btnClose}));
    setFixedWidth(360);

    // Shows the logged-in operator from the runtime settings, trimmed of padding.
    edtCurUser->setText(rt().CurUserCode.trimmed());
    edtUserName->setText(rt().CurUserName.trimmed());
    edtOldPWD->setFocus();

    connect(btnSave, &QPushButton::clicked, this, &TfrmModPWD::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmModPWD::btnSaveClick()
{
    try {
        // ChangeOwnPassword checks and stores the change. Its result chooses the warning and the
        // box that gets focus, and a mismatch also selects the repeated password for retyping.
        const PasswordChange out = ChangeOwnPassword(
            dm()->db(), edtCurUser->text(), edtOldPWD->text(), edtNewPWD->text(), edtNewPWD2->text());
        switch (out.result) {
        case PasswordChange::EmptyCode:
            ShowWarning(out.message);
            return;
        case PasswordChange::WrongOld:
            ShowWarning(out.message);
            edtOldPWD->setFocus();
            return;
        case PasswordChange::Mismatch:
            ShowWarning(out.message);
            edtNewPWD2->setFocus();
            edtNewPWD2->selectAll();
            return;
        case PasswordChange::Ok:
            // Only a successful change updates the password hash held for this session.
            rt().CurUserPwd = out.newHash;
            break;
        }
    } catch (const LxError& e) {
        ShowError(QStringLiteral("修改失败，错误信息：") + e.message());
        return;
    }
    // The success box and accept() are reached only through the Ok case; every other case returns
    // earlier.
    ShowInfo(QStringLiteral("已成功修改当前用户密码，请您记住新密码。"));
    accept();
}
