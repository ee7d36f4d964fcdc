#pragma once
#include "TfrmBaseBillInput.h"

#include "bills/BillStore.h"

// The entry window of a warehouse bill (other stock-in, other stock-out,
// stocktaking): handler, description and remark, and lines of product and
// quantity with a note; no trading unit, no price, no total. The
// stocktaking quantity is the gain or loss found by the count, so it takes
// a sign. Only the other stock-in lets its number be typed, and only while
// the bill is new: once stored the number is fixed, as header and lines are
// stored under it. Labels and these habits come from the kind's catalogue
// entry.
class TfrmWarehouseBillInput : public TfrmBaseBillInput {
    Q_OBJECT
public:
    TfrmWarehouseBillInput(BillKindId kind, QWidget* parent = nullptr);

    QLineEdit* edtNote = nullptr;

    enum { colCode = 1, colName, colModel, colUnit, colQty, colNote };

    // What the window holds as a bill: the header and the lines that name a product.
    Bill shownBill() const override;

    bool NewBill() override;
    void FillSpToGrid(const QString& AstrSpCode, const QString& AstrBillType) override;
    bool LoadRecord(const QString& ABillCode) override;

protected:
    void lockOwnFields(bool locked) override;
    QWidget* firstFocus() const override { return edtEmp; }
    QList<QWidget*> headerTabOrder() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool codeTyped() const;
};

class TfrmSPRKBill : public TfrmWarehouseBillInput {
    Q_OBJECT
public:
    explicit TfrmSPRKBill(QWidget* parent = nullptr) : TfrmWarehouseBillInput(btSPRK, parent) { }
};

class TfrmSPCKBill : public TfrmWarehouseBillInput {
    Q_OBJECT
public:
    explicit TfrmSPCKBill(QWidget* parent = nullptr) : TfrmWarehouseBillInput(btSPCK, parent) { }
};

class TfrmKCPDBill : public TfrmWarehouseBillInput {
    Q_OBJECT
public:
    explicit TfrmKCPDBill(QWidget* parent = nullptr) : TfrmWarehouseBillInput(btKCPD, parent) { }
};
