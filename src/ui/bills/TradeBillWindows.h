#pragma once
#include "TfrmBaseBillInput.h"

#include "bills/BillStore.h"

// The entry window of a trade bill (purchase receipt, purchase return, sales
// shipment, sales return): a trading unit, the order number, lines of
// product, quantity, price, amount and note, and the total. Tables, number
// prefix, price, name, captions, labels, messages and the kind's own way of
// walking through the header with Enter come from its catalogue entry.
class TfrmTradeBillInput : public TfrmBaseBillInput {
    Q_OBJECT
public:
    TfrmTradeBillInput(BillKindId kind, QWidget* parent = nullptr);

    QLineEdit* edtCustomName = nullptr;
    QPushButton* btnSelectCustom = nullptr;
    QLineEdit* edtDBillCode = nullptr;
    QLineEdit* edtMoney = nullptr;

    // Grid columns.
    enum { colCode = 1, colName, colModel, colUnit, colQty, colPrice, colAmount, colNote };

    // The unit picked or loaded: the field shows "code)name".
    QString unitCode() const { return m_unitCode; }
    QString unitName() const { return m_unitName; }

    // What the window holds as a bill: the header and the lines that name a product.
    Bill shownBill() const override;

    bool NewBill() override;
    void FillSpToGrid(const QString& AstrSpCode, const QString& AstrBillType) override;
    // Reads the stored bill into the controls; each stored line goes to the
    // grid line of its SH.
    bool LoadRecord(const QString& ABillCode) override;

public slots:
    void btnSelectCustomClick();

protected:
    void UnitPickRequested() override { btnSelectCustomClick(); }
    void LinesChanged() override;
    void lockOwnFields(bool locked) override;
    QWidget* firstFocus() const override;
    QList<QWidget*> headerTabOrder() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUnit(const QString& code, const QString& name);

    QString m_unitCode;
    QString m_unitName;
    bool m_recomputing = false;
};

class TfrmCKJHBill : public TfrmTradeBillInput {
    Q_OBJECT
public:
    explicit TfrmCKJHBill(QWidget* parent = nullptr) : TfrmTradeBillInput(btCKJH, parent) { }
};

class TfrmCKTHBill : public TfrmTradeBillInput {
    Q_OBJECT
public:
    explicit TfrmCKTHBill(QWidget* parent = nullptr) : TfrmTradeBillInput(btCKTH, parent) { }
};

class TfrmSXCHBill : public TfrmTradeBillInput {
    Q_OBJECT
public:
    explicit TfrmSXCHBill(QWidget* parent = nullptr) : TfrmTradeBillInput(btSXCH, parent) { }
};

class TfrmSXTHBill : public TfrmTradeBillInput {
    Q_OBJECT
public:
    explicit TfrmSXTHBill(QWidget* parent = nullptr) : TfrmTradeBillInput(btSXTH, parent) { }
};
