#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;

// Password recovery. Passwords are stored only as hashes, so a correct
// code, question and answer lead to setting a new password instead of
// showing the old one.
class TfrmGetPassWord : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGetPassWord(QWidget* parent = nullptr);

    QLineEdit* edtUserCode = nullptr;
    QLineEdit* edtWen = nullptr;
    QLineEdit* edtTi = nullptr;
    QPushButton* btnYes = nullptr;
    QPushButton* btnClose = nullptr;

public slots:
    void btnYesClick();

private:
    void edtUserCodeExit();
};

// Asks for the new password twice.
class TfrmNewPassWord : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNewPassWord(QWidget* parent = nullptr);

    QString newPassword() const;

    QLineEdit* edtNewPwd = nullptr;
    QLineEdit* edtNewPwd2 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

public slots:
    void btnOKClick();
};
