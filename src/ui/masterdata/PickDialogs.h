#pragma once
#include "forms/TfrmBase.h"

#include "masterdata/MasterData.h"

class DBGridEh;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The modal dialogs that pick one master record while a bill or a report
// filter is entered. The caller makes the dialog, runs it (Execute, or
// ShowSpInfo for products), reads the result and frees the dialog; an empty
// result means nothing was chosen:
//
//   TfrmSelectCustom dlg(this);
//   dlg.Execute();
//   const QString code = dlg.GetCusCode();
//
// They run through Prompt::current().exec, so a test can script the pick:
// the handler gets the loaded dialog, moves to a row and presses btnSelect.

// What the three searching dialogs share: the search bar, the grid gdGrid,
// picking by button, double click and Enter, and the add button.
class TfrmSelectSearch : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmSelectSearch(QWidget* parent = nullptr);

    QLabel* lblField = nullptr;
    QComboBox* cbbField = nullptr;
    QLineEdit* edtKey = nullptr;
    QPushButton* btnFind = nullptr;
    QPushButton* btnSelect = nullptr;
    QPushButton* btnAdd = nullptr; // named per dialog: btnAddUnit or btnAddSp
    QPushButton* btnReturn = nullptr; // btnClose or btnOut
    DBGridEh* gdGrid = nullptr;
    QLabel* lblHint = nullptr;

    // Runs the search of the chosen field for the key text.
    void btnFindClick();
    // Takes the current row as the result and closes, or says why not.
    virtual void Pick() = 0;
    // Leaves without a result.
    virtual void btnReturnClick() = 0;
    virtual void btnAddClick() = 0;

protected:
    // Lays out the search bar with these field captions, and the body
    // (the grid, or a tree beside it).
    void setUp(const QString& caption, const QString& hint, const QString& fieldLabel, const QStringList& fields,
        const QString& addName, const QString& addCaption, const QString& returnName, const QString& returnCaption,
        QWidget* leftOfGrid = nullptr);
    virtual BoundQuery searchQuery(const QString& fieldCaption, const QString& key) const = 0;
    virtual void afterLoad() { }
    // Opens the grid on `q`; false after showing `failText` + the error.
    bool load(const BoundQuery& q, const QString& failText);
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class TfrmSelectEmp : public TfrmSelectSearch {
    Q_OBJECT
public:
    explicit TfrmSelectEmp(QWidget* parent = nullptr);

    QString FstrEmpCode;
    QString GetEmpCode() const { return FstrEmpCode.trimmed(); }

    // Loads the employees in service and runs the dialog modally.
    int Execute();
    void FormShow();
    void Pick() override;
    void btnReturnClick() override;
    void btnAddClick() override;

protected:
    BoundQuery searchQuery(const QString& fieldCaption, const QString& key) const override;
    void done(int r) override;
};

class TfrmSelectCustom : public TfrmSelectSearch {
    Q_OBJECT
public:
    explicit TfrmSelectCustom(QWidget* parent = nullptr);

    QTreeWidget* tvClass = nullptr;
    QString FstrCusCode;
    QString GetCusCode() const { return FstrCusCode.trimmed(); }

    int Execute();
    void FormShow();
    // Loads the units in use of the type a tree node stands for.
    void LoadUnits(const QString& nodeText);
    void Pick() override;
    void btnReturnClick() override;
    void btnAddClick() override;

protected:
    BoundQuery searchQuery(const QString& fieldCaption, const QString& key) const override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void done(int r) override;
};

// Runs the trading-unit picker; the chosen unit's code, or empty when the
// operator chose none.
QString PickCustomCode(QWidget* parent);

class TfrmSelectSp : public TfrmSelectSearch {
    Q_OBJECT
public:
    explicit TfrmSelectSp(QWidget* parent = nullptr);

    QTreeWidget* trvClass = nullptr;
    QString FstrSpCode;
    QString FBillType;
    QString FSQL;
    QString GetSpCode() const { return FstrSpCode.trimmed(); }

    // Opens the dialog for a bill type ("JH", "TH", "SX", "ST" or another):
    // the columns suit the bill, and with NoOutStock set a product without
    // stock cannot be picked for goods leaving the shop ("TH", "SX").
    int ShowSpInfo(const QString& AstrBillType);
    // Rebuilds the class tree: the root "所有类别" and one node per class.
    // Its selection loads the products (the root: all of them).
    void BuildClassTree();
    void trvClassChange(QTreeWidgetItem* node);
    void Pick() override;
    void btnReturnClick() override;
    void btnAddClick() override;

protected:
    BoundQuery searchQuery(const QString& fieldCaption, const QString& key) const override;
    void afterLoad() override;
};

// The fee item pick of income and expense lines.
class TfrmSelectFee : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmSelectFee(QWidget* parent = nullptr);

    DBGridEh* DBGrid = nullptr;
    QPushButton* btnSelect = nullptr;
    QPushButton* btnClose = nullptr;
    QString FstrFeeName;

    int Execute();
    void Pick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
