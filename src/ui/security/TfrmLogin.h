#pragma once
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The login dialog shown at start-up. CanLogin() tells afterwards whether an
// operator logged in; only then are the run-time operator values set.
class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget* parent = nullptr);

    bool CanLogin() const { return m_canLogin; }

    QLineEdit* edtCode = nullptr;
    QComboBox* cbbName = nullptr;
    QLineEdit* edtPassWord = nullptr;
    QPushButton* btnLogin = nullptr;
    QPushButton* btnExit = nullptr;
    QLabel* Label3 = nullptr; // "找回密码"
    QLabel* Label2 = nullptr;

public slots:
    void btnLoginClick();
    void btnExitClick();
    void Label3Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void edtCodeExit();
    void cbbNameDropDown();
    void cbbNameChange(const QString& text);
    void setShownName(const QString& name);
    void warn(const QString& text);

    bool m_canLogin = false;
    bool m_shown = false;
};
