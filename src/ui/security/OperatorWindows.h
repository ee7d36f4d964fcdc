#pragma once
#include "forms/TfrmBase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// Operators and their rights: the list of operators on the left, the
// selected operator's rights tree on the right. The pop-up menus and the
// double click do only what the (rights-governed) buttons allow.
class TfrmUserManager : public TfrmBaseManager {
    Q_OBJECT
public:
    explicit TfrmUserManager(QWidget* parent = nullptr);

    QToolBar* tbTop = nullptr;
    QToolButton* btnAdd = nullptr;
    QToolButton* btnMod = nullptr;
    QToolButton* btnDel = nullptr;
    QToolButton* btnSave = nullptr;
    QToolButton* btnSelectAll = nullptr;
    QToolButton* btnClean = nullptr;
    QToolButton* btnClose = nullptr;
    QLineEdit* edtCurUser = nullptr;
    QTreeWidget* ltvUser = nullptr;
    QMenu* popUserList = nullptr;
    QTreeWidget* TVQX = nullptr;
    QMenu* popModule = nullptr;
    QLabel* Panel2 = nullptr;

    // The code before the first ")" of edtCurUser; empty when none.
    QString currentOperator() const;
    // Reloads the operator list; the selection is cleared.
    void LoadUsers();
    // Shows the rights of the current operator (or Panel2 when none).
    void LoadRights();

public slots:
    void btnAddClick();
    void btnModClick();
    void btnDelClick();
    void btnSaveClick();
    void btnSelectAllClick();
    void btnCleanClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void selectUser(QTreeWidgetItem* item);
    void checkAll(bool on);
    QStackedLayout* m_rightsStack = nullptr;
    bool m_shown = false;
};

// Adds or edits one operator. The password boxes stay empty when editing:
// left empty they keep the stored password.
class TfrmEditUser : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmEditUser(QWidget* parent = nullptr);

    // Each shows the dialog modally; EditUser reports an unknown code and
    // shows nothing then.
    void AddUser();
    void EditUser(const QString& code);
    bool adding() const { return m_adding; }

    QLineEdit* edtCode = nullptr;
    QLineEdit* edtName = nullptr;
    QLineEdit* edtPwd1 = nullptr;
    QLineEdit* edtPwd2 = nullptr;
    QComboBox* cbbState = nullptr;
    QComboBox* cbbWen = nullptr;
    QLineEdit* edtTi = nullptr;
    QPlainTextEdit* mmNote = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnExit = nullptr;

public slots:
    void btnSaveClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_adding = true;
};

// The logged-in operator changes the own password.
class TfrmModPWD : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmModPWD(QWidget* parent = nullptr);

    QLineEdit* edtCurUser = nullptr;
    QLineEdit* edtUserName = nullptr;
    QLineEdit* edtOldPWD = nullptr;
    QLineEdit* edtNewPWD = nullptr;
    QLineEdit* edtNewPWD2 = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;

public slots:
    void btnSaveClick();
};
