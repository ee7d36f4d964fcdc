#pragma once
#include "reports/LedgerReports.h"
#include "reports/TfrmBaseQueryManager.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;

// 毛利分析: gross profit of the posted sales over the period, by bill,
// product, customer, day or month (cbbBy); 查看 opens the bill of the
// current row when the report is by bill.
class TfrmGrossProfit : public TfrmBaseQueryLeftManager {
    Q_OBJECT
public:
    explicit TfrmGrossProfit(QWidget* parent = nullptr);
    QComboBox* cbbBy = nullptr;
    GrossProfitBy by() const;
    void RefreshRecord() override;
    void ViewRecord() override;
    void PrintRecord() override;
};

// 库存金额: each product's (or class's) quantity, average cost and value,
// today or at the end of a chosen past day.
class TfrmStockValue : public TfrmBaseQueryLeftManager {
    Q_OBJECT
public:
    explicit TfrmStockValue(QWidget* parent = nullptr);
    QCheckBox* btnPast = nullptr; // 历史日期: value at dDate2 instead of now
    QCheckBox* btnByClass = nullptr; // 按类别汇总
    void RefreshRecord() override;
    void PrintRecord() override;
};

// 商品库存台账: one product's ledger over the period.
class TfrmStockCard : public TfrmBaseQueryLeftManager {
    Q_OBJECT
public:
    explicit TfrmStockCard(QWidget* parent = nullptr);
    void RefreshRecord() override;
    void PrintRecord() override;
};
