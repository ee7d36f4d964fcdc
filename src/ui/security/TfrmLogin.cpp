/*
 * Start-up login dialog. The operator types a code or picks a name from a list, and each path
 * looks up the other field in the database. LoginCheck then judges code, name and password, and
 * its outcome decides which field gets the focus and the warning. On success the run-time operator
 * values and the last login user are filled in, the last user is written to the settings, and
 * m_canLogin is set before accept. NameCombo reloads its list just before opening and turns every
 * key into opening it. LoginBanner paints the header band, and BusyCursor shows a wait cursor for
 * one scope.
 */
#include "TfrmLogin.h"

#include "TfrmGetPassWord.h"
#include "common/LxError.h"
#include "common/LxIcons.h"
#include "common/Prompt.h"
#include "db/Tdm.h"
#include "security/Login.h"
#include "security/Password.h"
#include "settings/RunTime.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Operators pick their name from the list; typing only opens it.
class NameCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Run by showPopup before the list opens. The dialog sets it to reload operator names, so the
    // list is current each time it drops down.
    std::function<void()> beforePopup;

    void showPopup() override
    {
        // Without a hook set, the combo opens its list as it stands.
        if (beforePopup)
            beforePopup();
        QComboBox::showPopup();
    }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // Every key is consumed, so nothing can be typed into or stepped through in the combo. Any
        // key just opens the list.
        e->accept();
        showPopup();
    }
};

// The blue band at the top of the dialog with the program's name.
class LoginBanner : public QWidget {
public:
    // The painted positions assume this height: icon at 12 to 52, title at 8 to 38, subtitle at 36
    // to 56.
    explicit LoginBanner(QWidget* parent) : QWidget(parent) { setFixedHeight(64); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(rect().topLeft(), rect().topRight());
        g.setColorAt(0, QColor(0x1E, 0x5A, 0xB4));
        g.setColorAt(1, QColor(0x5B, 0x98, 0xDD));
        p.fillRect(rect(), g);
        AppIcon().paint(&p, QRect(16, 12, 40, 40));
        QFont f = font();
        f.setPixelSize(20);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        // Text starts at x 68, just right of the icon (16 plus 40, plus a 12-pixel gap). width() -
        // 76 leaves an 8-pixel right margin.
        p.drawText(
            QRect(68, 8, width() - 76, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("岚序进销存精简版"));
        f.setPixelSize(12);
        f.setBold(false);
        p.setFont(f);
        p.setPen(QColor(0xE6, 0xF0, 0xFF));
        p.drawText(QRect(68, 36, width() - 76, 20), Qt::AlignLeft | Qt::AlignVCenter,
            QStringLiteral("进货 · 销售 · 库存 · 往来账款"));
    }
};

// Restores the cursor in its destructor, so the wait cursor also ends when an LxError leaves the
// guarded block.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};
} // namespace

TfrmLogin::TfrmLogin(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("系统登陆"));
    setWindowIcon(AppIcon());

    edtCode = new QLineEdit(this);
    edtCode->setObjectName(QStringLiteral("edtCode"));
    edtCode->setMaxLength(20);
    edtCode->setToolTip(QStringLiteral("请输入您的用户编码"));

    auto* names = new NameCombo(this);
    // The combo is a child of the dialog, so the captured this outlives every call of the hook.
    names->beforePopup = [this] { cbbNameDropDown(); };
    // The field is stored as a plain QComboBox. The local NameCombo pointer is needed only to set
    // the hook.
    cbbName = names;
    cbbName->setObjectName(QStringLiteral("cbbName"));
    cbbName->setToolTip(QStringLiteral("请选择您的用户名称"));

    edtPassWord = new QLineEdit(this);
    edtPassWord->setObjectName(QStringLiteral("edtPassWord"));
    edtPassWord->setMaxLength(kPasswordWidth);
    edtPassWord->setEchoMode(QLineEdit::Password);
    edtPassWord->setToolTip(QStringLiteral("请正确键入您的验证密码"));

    btnLogin = new QPushButton(QStringLiteral("登陆(&L)"), this);
    btnLogin->setObjectName(QStringLiteral("btnLogin"));
    btnExit = new QPushButton(QStringLiteral("退出(&E)"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    // Enter is handled per field below, never by a default button.
    for (QPushButton* b : {btnLogin, btnExit}) {
        // With no default button, Enter in a field does not click Login directly. Enter moves
        // through the per-field connections made at the end of the constructor.
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setMinimumWidth(88);
    }

    // The link target is never read. The link exists only so that activating it emits
    // linkActivated, which opens the recovery dialog.
    Label3 = new QLabel(QStringLiteral("<a href=\"#\" style=\"color:#1E5AB4;\">找回密码 </a>"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    Label3->setCursor(Qt::PointingHandCursor);
    Label2 = new QLabel(QStringLiteral("默认密码空"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setStyleSheet(QStringLiteral("color:#808080;"));

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(10);
    form->addRow(QStringLiteral("登陆用户(&O)"), edtCode);
    form->addRow(QStringLiteral("用户名称(&N)"), cbbName);
    form->addRow(QStringLiteral("验证密码(&P)"), edtPassWord);

    auto* hints = new QHBoxLayout;
    hints->addWidget(Label2);
    hints->addStretch();
    hints->addWidget(Label3);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnLogin);
    buttons->addWidget(btnExit);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(24, 18, 24, 16);
    body->setSpacing(12);
    body->addLayout(form);
    body->addLayout(hints);
    body->addLayout(buttons);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new LoginBanner(this));
    outer->addLayout(body);
    setFixedWidth(380);

    connect(edtCode, &QLineEdit::editingFinished, this, &TfrmLogin::edtCodeExit);
    connect(edtCode, &QLineEdit::returnPressed, edtPassWord, qOverload<>(&QWidget::setFocus));
    connect(edtPassWord, &QLineEdit::returnPressed, btnLogin, &QPushButton::click);
    // textActivated fires only when the operator picks an entry, not when code sets the index, so
    // filling the combo from the code field starts no second lookup.
    connect(cbbName, &QComboBox::textActivated, this, &TfrmLogin::cbbNameChange);
    connect(btnLogin, &QPushButton::clicked, this, &TfrmLogin::btnLoginClick);
    connect(btnExit, &QPushButton::clicked, this, &TfrmLogin::btnExitClick);
    connect(Label3, &QLabel::linkActivated, this, &TfrmLogin::Label3Click);
}

void TfrmLogin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // showEvent runs on every show. Without this flag, showing the dialog again would overwrite
    // what the operator had typed.
    if (m_shown)
        return;
    m_shown = true;
    // When IfLogin is 1 the last user's code is prefilled. Otherwise the name list is loaded first
    // and the code defaults to admin.
    if (rt().IfLogin == 1) {
        edtCode->setText(rt().LastLoginUser.trimmed());
    } else {
        cbbNameDropDown();
        edtCode->setText(QStringLiteral("admin"));
    }
    // Resolves the prefilled code into the stored code and its name before the password field
    // takes focus.
    edtCodeExit();
    edtPassWord->setFocus();
}

void TfrmLogin::warn(const QString& text)
{
    Prompt::current().message(Prompt::Icon::Warning, QStringLiteral("提示"), text);
}

void TfrmLogin::setShownName(const QString& name)
{
    const QSignalBlocker block(cbbName);
    // An empty name gives index -1, which clears the selection. A name not yet in the list is
    // appended and selected. For example, with an empty list, "张三" becomes item 0.
    int i = name.isEmpty() ? -1 : cbbName->findText(name);
    if (i < 0 && !name.isEmpty()) {
        cbbName->addItem(name);
        i = cbbName->count() - 1;
    }
    cbbName->setCurrentIndex(i);
}

void TfrmLogin::edtCodeExit()
{
    try {
        // busy lives inside try, so it is destroyed before the catch runs and the error box shows
        // with the normal cursor.
        BusyCursor busy;
        QString code, name;
        // When the code is found, the field is overwritten with the code as returned. When it is
        // not found, both fields stay as typed.
        if (FindOperatorByCode(dm()->db(), edtCode->text(), &code, &name)) {
            edtCode->setText(code);
            setShownName(name);
        }
    } catch (const LxError& e) {
        ShowError(e.message());
    }
}

void TfrmLogin::cbbNameDropDown()
{
    try {
        // Names are read before the list is cleared, so a read error leaves the old list in place.
        const QStringList names = OperatorNames(dm()->db());
        const QString current = cbbName->currentText();
        const QSignalBlocker block(cbbName);
        cbbName->clear();
        cbbName->addItems(names);
        // The previous selection is restored by text. If that name is no longer returned, findText
        // gives -1 and the selection is cleared.
        cbbName->setCurrentIndex(cbbName->findText(current));
    } catch (const LxError& e) {
        ShowError(e.message());
    }
}

void TfrmLogin::cbbNameChange(const QString& text)
{
    if (text.trimmed().isEmpty())
        return;
    try {
        QString code, name;
        if (FindOperatorByName(dm()->db(), text, &code, &name)) {
            edtCode->setText(code);
            setShownName(name);
            // After a name is resolved the password is the next thing to type.
            edtPassWord->setFocus();
        }
    } catch (const LxError& e) {
        ShowError(e.message());
    }
}

void TfrmLogin::btnLoginClick()
{
    // Declared outside try so the outcome is still usable after the guarded block and its busy
    // cursor have ended.
    LoginOutcome out;
    try {
        BusyCursor busy;
        out = LoginCheck(dm()->db(), edtCode->text(), cbbName->currentText(), edtPassWord->text());
    } catch (const LxError& e) {
        ShowError(e.message());
        return;
    }
    // Each refusal shows LoginCheck's own message. A stopped operator gets no focus change,
    // because no field can fix that.
    switch (out.result) {
    case LoginOutcome::EmptyCode:
    case LoginOutcome::UnknownCode:
        warn(out.message);
        edtCode->setFocus();
        return;
    case LoginOutcome::EmptyName:
        warn(out.message);
        cbbName->setFocus();
        return;
    case LoginOutcome::Stopped:
        warn(out.message);
        return;
    case LoginOutcome::WrongPassword:
        warn(out.message);
        edtPassWord->selectAll();
        edtPassWord->setFocus();
        return;
    case LoginOutcome::Ok:
        break;
    }
    RunTime& r = rt();
    r.CurUserCode = out.userCode;
    r.CurUserName = out.userName;
    // The run-time holds the password hash from the outcome, not the typed text.
    r.CurUserPwd = out.passwordHash;
    r.LastLoginUser = out.userCode;
    // Set before writing the settings, so failing to remember the last user only warns and still
    // lets the login through.
    m_canLogin = true;
    QString error;
    if (!WriteSysSetValue(QStringLiteral("SysSet"), QStringLiteral("LastLoginUser"), out.userCode, &error))
        ShowWarning(QStringLiteral("登陆用户未能记住：") + error);
    accept();
}

void TfrmLogin::btnExitClick()
{
    m_canLogin = false;
    reject();
}

// The recovery dialog's result is ignored. Either way, focus returns to the password field.
void TfrmLogin::Label3Click()
{
    TfrmGetPassWord dlg(this);
    Prompt::current().exec(&dlg);
    // Back to the password: after a recovery the new one is typed next.
    edtPassWord->selectAll();
    edtPassWord->setFocus();
}
