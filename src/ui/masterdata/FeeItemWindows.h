#pragma once
#include "forms/TfrmBaseBaseInfoManager.h"
#include "forms/TfrmBaseInput.h"

#include "masterdata/FeeItems.h"

// Adding a fee item: only its name, which never changes afterwards.
class TfrmEditFeeClass : public TfrmBaseBaseInfoInput {
    Q_OBJECT
public:
    explicit TfrmEditFeeClass(QWidget* parent = nullptr);

    void CheckInput() override;
    bool InsertRecord() override;
    bool UpdateRecord() override { return true; }
    void EditRecord(const QString&) override { FOpt = otEdit; }

protected:
    bool LoadRecord(const QString& code) override;
};

// The fee item list ("费用项目(名称)管理").
class TfrmZlFeeClass : public TfrmBaseBaseInfoNotLeftManager {
    Q_OBJECT
public:
    explicit TfrmZlFeeClass(QWidget* parent = nullptr);

    void AddRecord() override;
    void DelRecord() override;
    void ViewRecord() override;
};
