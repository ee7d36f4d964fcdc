/*
 * Declares the trading-unit editor and the trading-unit list window. input() reads the editor's
 * line edits, radio buttons and state combo into a CustomInput. The list window's four radio
 * buttons filter units by type through FilterByType.
 */
#pragma once
#include "forms/TfrmBaseBaseInfoManager.h"
#include "forms/TfrmBaseInput.h"

#include "masterdata/TradingUnits.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

// Record editor of one trading unit.
class TfrmEditCustom : public TfrmBaseBaseInfoInput {
    Q_OBJECT
public:
    explicit TfrmEditCustom(QWidget* parent = nullptr);

    QLineEdit *edtName = nullptr, *edtMan = nullptr, *edtPhone = nullptr, *edtFax = nullptr, *edtAddr = nullptr,
              *edtEmail = nullptr, *edtUrl = nullptr, *edtBank = nullptr, *edtAcc = nullptr, *edtTax = nullptr,
              *edtRemark = nullptr;
    // All three sit on one panel, so only one is checked at a time; customer is checked at the
    // start.
    QRadioButton *btnKh = nullptr, *btnGy = nullptr, *btnQt = nullptr;
    QComboBox* cbbState = nullptr;

    void CheckInput() override;
    bool InsertRecord() override;
    bool UpdateRecord() override;

    CustomInput input() const;

protected:
    bool LoadRecord(const QString& code) override;
};

// The trading-unit list ("往来单位信息管理") with its type filter.
class TfrmZlCustom : public TfrmBaseBaseInfoLeftManager {
    Q_OBJECT
public:
    explicit TfrmZlCustom(QWidget* parent = nullptr);

    QGroupBox* gbType = nullptr;
    // btnAll filters by an empty type, which shows every unit.
    QRadioButton *btnKh = nullptr, *btnGy = nullptr, *btnQt = nullptr, *btnAll = nullptr;

    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void ViewRecord() override;
    void FillFieldCombo() override;

    // Shows only units of one type; an empty type shows all.
    void FilterByType(const QString& type);
};
