/*
 * Lets the operator pick, create, delete and re-password the account sets held by an
 * AccountSetRegistry, and decides at start-up which set the program opens. ChooseAccountSet either
 * takes the default set directly or runs TfrmSelectDB modally. TfrmSelectDB needs OpenRegistry
 * called before it is shown, because its list and its buttons rely on the registry that call
 * creates. TfrmAddDB borrows that registry by reference and is run from btnNewClick, after which
 * the list is reloaded. Entering a set writes CurAccountSet and CurServer into rt() and marks the
 * window as able to log in, which the caller reads through CanLogin.
 */
#include "AccountSetWindows.h"

#include "common/DialogParts.h"

#include "accounts/AccountSets.h"
#include "common/LxError.h"
#include "common/Prompt.h"
#include "settings/RunTime.h"
#include "settings/SysSettings.h"

#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const QString kDefaultSet = QStringLiteral("默认账套");

// Every button of the set window is built here with auto-default off, so Enter does not fire
// whichever button merely has focus; only a button given setDefault explicitly answers it.
QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setMinimumWidth(120);
    return b;
}

// An LxError carries its own message text; any other exception falls back to what(), read as
// UTF-8.
QString errorText(const std::exception& e)
{
    const auto* lx = dynamic_cast<const LxError*>(&e);
    return lx ? lx->message() : QString::fromUtf8(e.what());
}
} // namespace

TfrmSelectDB::TfrmSelectDB(QWidget* parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmSelectDB"));
    setWindowTitle(QStringLiteral("账套文件管理"));

    auto* Label1 = new QLabel(QStringLiteral("请在列表中选择一个账套进入系统"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    DBGrid1 = new QTableWidget(0, 3, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    Label1->setBuddy(DBGrid1);
    DBGrid1->setHorizontalHeaderLabels(
        {QStringLiteral("账套名称"), QStringLiteral("建日时间"), QStringLiteral("账套说明")});
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->setVisible(false);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setColumnWidth(0, 80);
    DBGrid1->setColumnWidth(1, 110);
    DBGrid1->setWordWrap(false);
    DBGrid1->setColumnWidth(2, 260);
    DBGrid1->setStyleSheet(
        QStringLiteral("QTableWidget { selection-background-color: #F4F5FC; selection-color: black; }"));

    btnIn = button(this, "btnIn", QStringLiteral("进入当前账套"));
    // The only default button, so Enter in the grid enters the selected set.
    btnIn->setDefault(true);
    btnNew = button(this, "btnNew", QStringLiteral("建立新的账套"));
    btnDel = button(this, "btnDel", QStringLiteral("删除选中账套"));
    btnMod = button(this, "btnMod", QStringLiteral("修改账套密码"));
    btnClose = button(this, "btnClose", QStringLiteral("退出系统"));

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    for (QPushButton* b : {btnIn, btnNew, btnDel, btnMod})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    auto* body = new QHBoxLayout;
    body->addWidget(DBGrid1, 1);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 14);
    layout->addWidget(Label1);
    layout->addLayout(body, 1);
    resize(640, 340);

    connect(btnIn, &QPushButton::clicked, this, &TfrmSelectDB::btnInClick);
    // A double-click on any cell enters the set just as the button does. The row and column the
    // signal passes are dropped, because btnInClick reads the current row itself.
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, &TfrmSelectDB::btnInClick);
    connect(btnNew, &QPushButton::clicked, this, &TfrmSelectDB::btnNewClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmSelectDB::btnDelClick);
    connect(btnMod, &QPushButton::clicked, this, &TfrmSelectDB::btnModClick);
    // Closing through reject leaves m_canLogin as OpenRegistry set it, which is false.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmSelectDB::~TfrmSelectDB() = default;

bool TfrmSelectDB::OpenRegistry()
{
    // Reset first, so a window whose registry cannot be opened never reports a login.
    m_canLogin = false;
    try {
        // The registry constructor throws LxError when the registry under AppPath is missing or
        // unusable. m_registry then stays null and the list is never loaded.
        m_registry = std::make_unique<AccountSetRegistry>(rt().AppPath);
    } catch (const LxError& e) {
        ShowError(e.message());
        return false;
    }
    LoadList();
    return true;
}

void TfrmSelectDB::LoadList()
{
    // The grid is emptied before anything else, so a null registry or a failed read leaves no rows
    // from an earlier load. The buttons test for an empty grid, which also keeps them from
    // touching a null registry.
    DBGrid1->setRowCount(0);
    if (!m_registry)
        return;
    try {
        const QList<AccountSetRow> rows = m_registry->sets();
        DBGrid1->setRowCount(int(rows.size()));
        for (int i = 0; i < rows.size(); ++i) {
            DBGrid1->setItem(i, 0, new QTableWidgetItem(rows[i].name));
            DBGrid1->setItem(i, 1, new QTableWidgetItem(rows[i].created));
            DBGrid1->setItem(i, 2, new QTableWidgetItem(rows[i].note));
        }
        // The creation time is shown whole, on one line.
        DBGrid1->resizeColumnToContents(1);
        // resizeColumnToContents may shrink the column, so 110 is kept as a floor: contents
        // measured at 95 pixels give 110, and contents at 140 give 140.
        DBGrid1->setColumnWidth(1, qMax(110, DBGrid1->columnWidth(1)));
        // Selecting the first row also makes it current, so btnIn works without a click first.
        if (!rows.isEmpty())
            DBGrid1->selectRow(0);
    } catch (const LxError& e) {
        ShowError(QStringLiteral("读取账套管理文件失败。") + e.message());
    }
}

QString TfrmSelectDB::selectedName() const
{
    const int row = DBGrid1->currentRow();
    // currentRow is -1 when no row is current, and item may be null for a row without an item;
    // both give an empty name.
    const QTableWidgetItem* item = row >= 0 ? DBGrid1->item(row, 0) : nullptr;
    return item ? item->text().trimmed() : QString();
}

void TfrmSelectDB::btnInClick()
{
    // A non-empty grid means LoadList ran with a registry, so m_registry is used below without a
    // null test.
    if (DBGrid1->rowCount() == 0) {
        ShowError(QStringLiteral("当前没有账套信息，不能进入系统。"));
        return;
    }
    const QString name = selectedName();
    if (name.isEmpty()) {
        ShowWarning(QStringLiteral("请选择一个账套。"));
        return;
    }
    // The registry may list a set whose file has gone; such a set is refused before anything is
    // changed.
    if (!m_registry->setFileExists(name)) {
        ShowError(QStringLiteral("当前选中的账套文件不存在。"));
        return;
    }
    // The name is stored before the server is read. If that read fails, m_canLogin stays false and
    // the window stays open.
    rt().CurAccountSet = name;
    try {
        rt().CurServer = m_registry->server(name);
    } catch (const LxError& e) {
        ShowError(QStringLiteral("读取账套管理文件失败。") + e.message());
        return;
    }
    // The default set is still entered, only with a notice that it is meant for demonstration.
    if (name == kDefaultSet)
        ShowWarning(
            QStringLiteral("当前账套为系统默认的演示账套，仅供学习演示使用，如要新开账请点击“建立新的账套”按钮。"));
    m_canLogin = true;
    accept();
}

void TfrmSelectDB::btnNewClick()
{
    if (!m_registry)
        return;
    // The add dialog works on this same registry. The list is reloaded whether or not a set was
    // created.
    TfrmAddDB dlg(*m_registry, this);
    Prompt::current().exec(&dlg);
    LoadList();
}

void TfrmSelectDB::btnDelClick()
{
    if (DBGrid1->rowCount() == 0) {
        ShowWarning(QStringLiteral("当前没有账套信息。"));
        return;
    }
    const QString name = selectedName();
    if (name.isEmpty()) {
        ShowWarning(QStringLiteral("请在列表中选择一个账套。"));
        return;
    }
    if (!m_registry->setFileExists(name)) {
        ShowError(QStringLiteral("当前选中的账套文件不存在，删除失败。"));
        return;
    }
    if (!AskQuestion(QStringLiteral("是否真的要删除当前选中的账套文件：[ ") + name + QStringLiteral(" ]")))
        return;
    QString password;
    // A cancelled password box is treated as an empty password, and checkPassword then judges
    // that.
    if (!Prompt::current().inputPassword(QStringLiteral("账套密码"),
            QStringLiteral("输入账套密码:(默认为 %1)").arg(DefaultAccountSetPassword()), password))
        password.clear();
    try {
        if (!m_registry->checkPassword(name, password)) {
            ShowWarning(QStringLiteral("您提供的账套密码不正确，不能删除。"));
            return;
        }
        // The server is read before remove, so the message can still name it.
        const QString server = m_registry->server(name);
        const QString moved = m_registry->remove(name);
        LoadList();
        // An empty path from remove means no file was moved: the message says only the list entry
        // went and that the server's data is left to its administrator. Otherwise the message
        // shows where the file was moved.
        if (moved.isEmpty())
            ShowInfo(
                QStringLiteral("该账套已从账套列表中删除。\n数据库服务器上的数据（%1）没有改动，由数据库管理员处理。")
                    .arg(server));
        else
            ShowInfo(QStringLiteral("该账套已删除。") + QStringLiteral("\n账套文件已移到备份目录：")
                + QDir::toNativeSeparators(moved));
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("删除账套发生错误:") + errorText(e));
    }
}

void TfrmSelectDB::btnModClick()
{
    if (DBGrid1->rowCount() == 0) {
        ShowWarning(QStringLiteral("当前没有账套信息。"));
        return;
    }
    const QString name = selectedName();
    if (name.isEmpty()) {
        ShowWarning(QStringLiteral("请选择一个账套。"));
        return;
    }
    if (!m_registry->setFileExists(name)) {
        ShowError(QStringLiteral("当前选中的账套文件不存在。"));
        return;
    }
    // A cancelled box counts as an empty entry.
    auto ask = [](const QString& prompt) {
        QString value;
        if (!Prompt::current().inputPassword(QStringLiteral("账套密码"), prompt, value))
            value.clear();
        return value.trimmed();
    };
    // All three boxes are asked before anything is checked. Entries are trimmed, and the two new
    // entries must match exactly before the old password is tested.
    const QString oldPassword = ask(QStringLiteral("请输入旧密码：(默认为 %1)").arg(DefaultAccountSetPassword()));
    const QString new1 = ask(QStringLiteral("请输入新密码："));
    const QString new2 = ask(QStringLiteral("请再次输入新密码："));
    if (new1 != new2) {
        ShowWarning(QStringLiteral("两次输入的新密码不一致，请重新输入。"));
        return;
    }
    try {
        if (!m_registry->checkPassword(name, oldPassword)) {
            ShowWarning(QStringLiteral("输入的账套旧密码不正确，请重试。"));
            return;
        }
        // setPassword runs only after checkPassword accepts the old password. Either call may
        // throw, and the message then uses errorText.
        m_registry->setPassword(name, new1);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("修改失败：") + errorText(e));
        return;
    }
    ShowInfo(QStringLiteral("该账套的新密码修改成功，请记住新密码。"));
}

TfrmAddDB::TfrmAddDB(AccountSetRegistry& registry, QWidget* parent) : TfrmBase(parent), m_registry(registry)
{
    setObjectName(QStringLiteral("frmAddDB"));
    setWindowTitle(QStringLiteral("新建账套"));
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    // Names are capped at 60 characters as they are typed.
    edtName->setMaxLength(60);
    edtPWD = new QLineEdit(this);
    edtPWD->setObjectName(QStringLiteral("edtPWD"));
    edtPWD->setEchoMode(QLineEdit::Password);
    edtServer = new QLineEdit(this);
    edtServer->setObjectName(QStringLiteral("edtServer"));
    edtServer->setPlaceholderText(QStringLiteral("postgresql://用户@主机:端口/数据库"));
    edtServer->setToolTip(QStringLiteral("空着：账套保存在本机的文件中。\n填写：账套放在 PostgreSQL 数据库服务器上，"
                                         "几台电脑可以同时记账；密码写在 ~/.pgpass 中或连接时输入，不会保存。"));
    mmNote = new QPlainTextEdit(this);
    mmNote->setObjectName(QStringLiteral("mmNote"));
    // Tab moves focus out of the note box instead of inserting a tab character.
    mmNote->setTabChangesFocus(true);
    mmNote->setFixedHeight(70);
    btnYes = new QPushButton(QStringLiteral("确定(&Y)"), this);
    btnYes->setObjectName(QStringLiteral("btnYes"));
    btnClose = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));

    auto* pwdRow = new QHBoxLayout;
    pwdRow->addWidget(edtPWD, 1);
    auto* hint = new QLabel(QStringLiteral("(默认密码：%1)").arg(DefaultAccountSetPassword()), this);
    hint->setStyleSheet(QStringLiteral("color:#555555;"));
    pwdRow->addWidget(hint);
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setVerticalSpacing(10);
    form->addRow(QStringLiteral("账套名称："), edtName);
    form->addRow(QStringLiteral("账套密码："), pwdRow);
    // The field of this row is a layout, so the form gives its label no buddy. The label is
    // pointed at the password box by hand, so its mnemonic and accessibility reach that box.
    if (auto* label = qobject_cast<QLabel*>(form->labelForField(pwdRow)))
        label->setBuddy(edtPWD);
    form->addRow(QStringLiteral("数据库服务器："), edtServer);
    form->addRow(QStringLiteral("账套说明："), mmNote);
    QHBoxLayout* buttons = ButtonRow({btnYes, btnClose});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 14);
    layout->setSpacing(12);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setFixedWidth(480);

    connect(btnYes, &QPushButton::clicked, this, &TfrmAddDB::btnYesClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmAddDB::btnYesClick()
{
    const QString name = edtName->text().trimmed();
    // refuse warns and selects the name, so the next keystroke replaces it. The empty case below
    // only sets focus, since there is nothing to select.
    auto refuse = [this](const QString& text) {
        ShowWarning(text);
        edtName->setFocus();
        edtName->selectAll();
    };
    if (name.isEmpty()) {
        ShowWarning(QStringLiteral("请输入账套名称！"));
        edtName->setFocus();
        return;
    }
    // The comparison is made in upper case, so any spelling of the demo set's file name is
    // refused.
    if (name.toUpper() == QStringLiteral("LXSALE.MDB")) {
        refuse(QStringLiteral("系统演示账套，不能建立，请重新输入。"));
        return;
    }
    if (const QString problem = AccountSetNameProblem(name); !problem.isEmpty()) {
        refuse(problem);
        return;
    }
    QString password = edtPWD->text().trimmed();
    // An empty or all-space password becomes the default password shown in the hint.
    if (password.isEmpty())
        password = DefaultAccountSetPassword();
    try {
        // nameTaken reads the registry and may throw, so it sits inside the try together with the
        // create calls.
        if (m_registry.nameTaken(name)) {
            refuse(QStringLiteral("该账套文件已存在，请重新输入。"));
            return;
        }
        const QString server = edtServer->text().trimmed();
        // An empty server field creates a set in a local file. Any text is passed to
        // createOnServer, under a busy cursor.
        if (server.isEmpty()) {
            m_registry.create(name, password, mmNote->toPlainText());
        } else {
            const BusyCursor busy;
            m_registry.createOnServer(name, server, password, mmNote->toPlainText());
        }
        ShowInfo(QStringLiteral("建立账套成功。"));
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("建立账套失败。") + errorText(e));
    }
    // Reached after success or after the failure message. A refused entry returns earlier and
    // keeps the dialog open.
    accept();
}

bool ChooseAccountSet()
{
    RunTime& r = rt();
    // Outside multi-account mode no window is shown and the result is always true.
    if (r.MultiDB != kMultiDBMulti) {
        r.CurAccountSet = kDefaultSet;
        // One set, in its file unless SysSet.ini names a server for it.
        r.CurServer = ReadSysSetValue(QStringLiteral("SysSet/Server"), QString()).toString().trimmed();
        return true;
    }
    TfrmSelectDB window;
    // A registry that cannot be opened ends start-up before the window is shown.
    if (!window.OpenRegistry())
        return false;
    Prompt::current().exec(&window);
    return window.CanLogin();
}
