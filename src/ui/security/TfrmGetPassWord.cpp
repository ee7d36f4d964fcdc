/*
 * Two dialogs that let an operator who forgot a password set a new one. TfrmGetPassWord takes a
 * user code, a recovery question and an answer. Leaving the code field looks up the stored
 * question for that code and fills it in. Submitting requires all three fields to be non-blank and
 * checks them with RecoveryCheck. Only on a match does it open TfrmNewPassWord modally through
 * Prompt, and only if that dialog is accepted does it write the new password with
 * SetOperatorPassword. Database failures arrive as LxError and are shown in a message rather than
 * passed on.
 */
#include "TfrmGetPassWord.h"

#include "common/DialogParts.h"
#include "common/LxError.h"
#include "common/LxIcons.h"
#include "common/Prompt.h"
#include "db/Tdm.h"
#include "security/Login.h"
#include "security/Password.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmGetPassWord::TfrmGetPassWord(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGetPassWord"));
    setWindowTitle(QStringLiteral("找回密码"));
    setWindowIcon(AppIcon());

    edtUserCode = new QLineEdit(this);
    edtUserCode->setObjectName(QStringLiteral("edtUserCode"));
    // Same 20-character limit as the login dialog's code field, so any code that can log in can be
    // typed here.
    edtUserCode->setMaxLength(20);
    edtWen = new QLineEdit(this);
    edtWen->setObjectName(QStringLiteral("edtWen"));
    edtTi = new QLineEdit(this);
    edtTi->setObjectName(QStringLiteral("edtTi"));
    btnYes = new QPushButton(QStringLiteral("提交(&Y)"), this);
    btnYes->setObjectName(QStringLiteral("btnYes"));
    btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));

    auto* note = new QLabel(QStringLiteral("请填写用户编码、提示问题和答案，核对无误后即可设置新密码。"), this);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color:#555555;"));

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setVerticalSpacing(10);
    form->addRow(QStringLiteral("用户编码"), edtUserCode);
    form->addRow(QStringLiteral("密码提示问题"), edtWen);
    form->addRow(QStringLiteral("密码提示答案"), edtTi);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 14);
    layout->setSpacing(12);
    layout->addWidget(note);
    layout->addLayout(form);
    layout->addLayout(ButtonRow({btnYes, btnClose}));
    setFixedWidth(400);

    // editingFinished fires on Enter and on losing focus, so the question is looked up whichever
    // way the operator leaves the field.
    connect(edtUserCode, &QLineEdit::editingFinished, this, &TfrmGetPassWord::edtUserCodeExit);
    // Enter skips the question field and goes straight to the answer, because the lookup fills the
    // question.
    connect(edtUserCode, &QLineEdit::returnPressed, edtTi, qOverload<>(&QWidget::setFocus));
    connect(edtTi, &QLineEdit::returnPressed, btnYes, &QPushButton::click);
    connect(btnYes, &QPushButton::clicked, this, &TfrmGetPassWord::btnYesClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmGetPassWord::edtUserCodeExit()
{
    // A blank code does no lookup, and the question field keeps whatever it already shows.
    if (edtUserCode->text().trimmed().isEmpty())
        return;
    try {
        QString question;
        // When no question is found the field is left untouched, so text the operator typed there
        // stays. The lookup gets the untrimmed code even though only the trimmed text is tested
        // for blankness.
        if (RecoveryQuestion(dm()->db(), edtUserCode->text(), &question))
            edtWen->setText(question);
    } catch (const LxError& e) {
        ShowError(e.message());
    }
}

void TfrmGetPassWord::btnYesClick()
{
    // The trimmed code is what is both checked and written. Question and answer are trimmed only
    // for the blank test and are passed to RecoveryCheck as typed.
    const QString code = edtUserCode->text().trimmed();
    if (code.isEmpty()) {
        ShowWarning(QStringLiteral("请输入用户编码。"));
        edtUserCode->setFocus();
        return;
    }
    // Fields are tested in screen order, so only the first blank one is reported and focused.
    if (edtWen->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("请输入密码提示问题。"));
        edtWen->setFocus();
        return;
    }
    if (edtTi->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("请输入密码提示答案。"));
        edtTi->setFocus();
        return;
    }
    try {
        // A failed check returns before the new-password dialog is ever built.
        if (!RecoveryCheck(dm()->db(), code, edtWen->text(), edtTi->text())) {
            ShowWarning(QStringLiteral("密码找回失败，请正确填入您的信息。"));
            return;
        }
        TfrmNewPassWord dlg(this);
        // Cancelling the new-password dialog leaves the stored password unchanged and shows no
        // message.
        if (Prompt::current().exec(&dlg) != QDialog::Accepted)
            return;
        // The value written is the trimmed first entry from the new-password dialog.
        SetOperatorPassword(dm()->db(), code, dlg.newPassword());
        ShowInfo(QStringLiteral("恭喜您！密码已找回成功，新密码已经生效，请记住新密码。"));
    } catch (const LxError& e) {
        ShowError(QStringLiteral("找回失败：") + e.message());
    }
}

TfrmNewPassWord::TfrmNewPassWord(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNewPassWord"));
    setWindowTitle(QStringLiteral("设置新密码"));
    setWindowIcon(AppIcon());

    edtNewPwd = new QLineEdit(this);
    edtNewPwd->setObjectName(QStringLiteral("edtNewPwd"));
    edtNewPwd2 = new QLineEdit(this);
    edtNewPwd2->setObjectName(QStringLiteral("edtNewPwd2"));
    for (QLineEdit* e : {edtNewPwd, edtNewPwd2}) {
        e->setEchoMode(QLineEdit::Password);
        // Uses the same limit as the login password field, so a new password can always be typed
        // back in full at login.
        e->setMaxLength(kPasswordWidth);
    }
    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setVerticalSpacing(10);
    form->addRow(QStringLiteral("新密码(&N)"), edtNewPwd);
    form->addRow(QStringLiteral("确认新密码(&R)"), edtNewPwd2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 14);
    layout->setSpacing(12);
    layout->addLayout(form);
    layout->addLayout(ButtonRow({btnOK, btnCancel}));
    setFixedWidth(340);

    connect(edtNewPwd, &QLineEdit::returnPressed, edtNewPwd2, qOverload<>(&QWidget::setFocus));
    connect(edtNewPwd2, &QLineEdit::returnPressed, btnOK, &QPushButton::click);
    connect(btnOK, &QPushButton::clicked, this, &TfrmNewPassWord::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TfrmNewPassWord::newPassword() const
{
    // Trimmed, so leading or trailing blanks never become part of the password. This matches the
    // comparison in btnOKClick.
    return edtNewPwd->text().trimmed();
}

void TfrmNewPassWord::btnOKClick()
{
    // Both sides are trimmed before comparing, so "abc " and "abc" match. Two empty entries also
    // match, so an empty new password is accepted.
    if (edtNewPwd->text().trimmed() != edtNewPwd2->text().trimmed()) {
        ShowWarning(QStringLiteral("两次输入的新密码不一致，请重新输入。"));
        // The confirmation is selected so that the next keystrokes replace it.
        edtNewPwd2->selectAll();
        edtNewPwd2->setFocus();
        return;
    }
    accept();
}
