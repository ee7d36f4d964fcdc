#pragma once
#include "forms/TfrmBase.h"

#include <memory>

class AccountSetRegistry;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

// The account-set window of multi-account mode: enter, create, delete and
// re-password the registered sets. Entering sets CurAccountSet and
// CanLogin(); any other way out leaves CanLogin() false.
class TfrmSelectDB : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmSelectDB(QWidget* parent = nullptr);
    ~TfrmSelectDB() override;

    // Connects to the registry of rt().AppPath and loads the list; shows
    // the error and returns false when the registry is missing or unusable
    // (the program then ends).
    bool OpenRegistry();
    bool CanLogin() const { return m_canLogin; }
    void LoadList();

    QTableWidget* DBGrid1 = nullptr;
    QPushButton* btnIn = nullptr;
    QPushButton* btnNew = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* btnMod = nullptr;
    QPushButton* btnClose = nullptr;

public slots:
    void btnInClick();
    void btnNewClick();
    void btnDelClick();
    void btnModClick();

private:
    // The selected row's name, trimmed; empty without a selection.
    QString selectedName() const;
    std::unique_ptr<AccountSetRegistry> m_registry;
    bool m_canLogin = false;
};

// Creating a new account set from the template.
class TfrmAddDB : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmAddDB(AccountSetRegistry& registry, QWidget* parent = nullptr);

    QLineEdit* edtName = nullptr;
    QLineEdit* edtPWD = nullptr;
    QLineEdit* edtServer = nullptr;
    QPlainTextEdit* mmNote = nullptr;
    QPushButton* btnYes = nullptr;
    QPushButton* btnClose = nullptr;

public slots:
    void btnYesClick();

private:
    AccountSetRegistry& m_registry;
};

// Start-up's choice of the account set: in multi-account mode through
// TfrmSelectDB, otherwise the default set. False when the program should
// end without opening any set.
bool ChooseAccountSet();
