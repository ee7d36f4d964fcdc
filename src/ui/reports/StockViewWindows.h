#pragma once
#include "reports/TfrmBaseQueryManager.h"

#include <optional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFixedComboBox;

// "查看商品库存": the products with their stock count, narrowed by a class of
// the tree, a search on one field, or one of the other options. Each action
// replaces the condition of the one before.
class TfrmViewStock : public TfrmBaseQueryNotLeftManager {
    Q_OBJECT
public:
    explicit TfrmViewStock(QWidget* parent = nullptr);
    ~TfrmViewStock() override;

    QTabWidget* pgLeft = nullptr;
    QWidget* tsLeft = nullptr;
    QTreeWidget* tvSpClass = nullptr;
    TFixedComboBox* cbbField = nullptr;
    QLineEdit* edtKey = nullptr;
    QCheckBox* cbxLike = nullptr;
    QPushButton* btnSearch = nullptr;
    QGroupBox* RadioGroup1 = nullptr; // "其它选项"
    QRadioButton* btnZero = nullptr;
    QRadioButton* btnLow = nullptr; // stock below the lower limit
    QRadioButton* btnHigh = nullptr; // stock above the upper limit
    QRadioButton* btnStop = nullptr;
    QRadioButton* btnStart = nullptr;
    QRadioButton* btnAll = nullptr;

    // Every product (open, 刷新, the tree's root, "查看全部商品库存").
    void RefreshRecord() override;
    void PrintRecord() override;
    void btnSearchClick();
    void tvSpClassChange(QTreeWidgetItem* node);

protected:
    void FormShow() override;

private:
    void ShowProducts(const ReportQuery& query);
    void BuildClassTree();
    // What the grid shows, run again when the books change.
    std::optional<ReportQuery> m_shown;
};
