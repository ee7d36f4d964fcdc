/*
 * Declares the employee record editor and the staff list window. The editor overrides the base
 * form's check, insert, update and load hooks. The list overrides the base manager's add, edit,
 * delete, view and search-field hooks.
 */
#pragma once
#include "forms/TfrmBaseBaseInfoManager.h"
#include "forms/TfrmBaseInput.h"

#include "masterdata/Employees.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;

// Record editor of one employee.
class TfrmEditEmployee : public TfrmBaseBaseInfoInput {
    Q_OBJECT
public:
    explicit TfrmEditEmployee(QWidget* parent = nullptr);

    QLineEdit* edtName = nullptr;
    QComboBox* cbbSex = nullptr;
    QComboBox* cbbState = nullptr;
    QLineEdit* edtPhone = nullptr;
    QLineEdit* edtAddr = nullptr;
    QDateEdit* dDate = nullptr;
    QPlainTextEdit* mmNote = nullptr;

    // Refuses the save through RefuseInput when Employees::CheckInput reports a failure.
    void CheckInput() override;
    bool InsertRecord() override;
    bool UpdateRecord() override;

    // Gathers all boxes into one EmployeeInput, returned trimmed.
    EmployeeInput input() const;

protected:
    // Fills the boxes from the stored record; returns false when no record has this code.
    bool LoadRecord(const QString& code) override;
};

// The staff list ("公司职员信息管理").
class TfrmZlEmployee : public TfrmBaseBaseInfoLeftManager {
    Q_OBJECT
public:
    explicit TfrmZlEmployee(QWidget* parent = nullptr);

    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void ViewRecord() override;
    void FillFieldCombo() override;
};
