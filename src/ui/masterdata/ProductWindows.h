#pragma once
#include "forms/TfrmBaseBaseInfoManager.h"
#include "forms/TfrmBaseInput.h"

#include "masterdata/Products.h"

class QComboBox;
class QLineEdit;
class QMenu;
class QAction;
class QTreeWidget;
class QTreeWidgetItem;
class QPushButton;

// Adding a product class: only a name, which never changes afterwards.
class TfrmEditSpClass : public TfrmBaseBaseInfoInput {
    Q_OBJECT
public:
    explicit TfrmEditSpClass(QWidget* parent = nullptr);

    void CheckInput() override;
    bool InsertRecord() override;
    bool UpdateRecord() override { return true; }
    // Changing a class is not offered: only the mode is set.
    void EditRecord(const QString&) override { FOpt = otEdit; }
    void ViewRecord(const QString& ACode) override;

protected:
    bool LoadRecord(const QString& code) override;
};

// The product class list ("商品分类管理").
class TfrmZlSpClass : public TfrmBaseBaseInfoNotLeftManager {
    Q_OBJECT
public:
    explicit TfrmZlSpClass(QWidget* parent = nullptr);

    void AddRecord() override;
    void DelRecord() override;
    void ViewRecord() override;
};

// Record editor of one product.
class TfrmEditSp : public TfrmBaseBaseInfoInput {
    Q_OBJECT
public:
    explicit TfrmEditSp(QWidget* parent = nullptr);

    QLineEdit *edtName = nullptr, *edtKg = nullptr, *edtDw = nullptr, *edtPrices = nullptr, *edtOutPrice = nullptr,
              *edtRemark = nullptr;
    // Stock limits: blank for none.
    QLineEdit *edtLow = nullptr, *edtHigh = nullptr;
    QComboBox* cbbCls = nullptr;
    QPushButton* btnAddCls = nullptr;
    QComboBox* cbbState = nullptr;

    void CheckInput() override;
    bool InsertRecord() override;
    bool UpdateRecord() override;

    ProductInput input() const;

public slots:
    void cbbClsDropDown();
    void btnAddClsClick();

protected:
    bool LoadRecord(const QString& code) override;
};

// Opens the class editor in add mode (from the product editor or the tree).
void AddProductClass(QWidget* parent);

// The product list ("商品资料管理") with the class tree.
class TfrmZlSp : public TfrmBaseBaseInfoLeftManager {
    Q_OBJECT
public:
    explicit TfrmZlSp(QWidget* parent = nullptr);

    QTreeWidget* tvSpClass = nullptr;
    QMenu* pmClass = nullptr;
    QAction* N16 = nullptr;
    QAction* N17 = nullptr;

    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void ViewRecord() override;
    void FillFieldCombo() override;

    // Rebuilds the tree: the root "所有类别" with one child per class; the
    // root is selected and all products shown.
    void BuildClassTree();
    void tvSpClassChange(QTreeWidgetItem* node);
    void N16Click();
    void N17Click();
    // 条码标签: labels of the selected products (Ctrl or Shift picks several),
    // asking how many of each, through the print window and its preview.
    QToolButton* btnLabel = nullptr;
    void PrintLabels();
    QStringList SelectedCodes() const;

protected:
    void FormShow() override;

private:
    bool m_ownClassChange = false; // N16/N17 rebuild the tree themselves
};
