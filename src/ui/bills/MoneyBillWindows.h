#pragma once
#include "TfrmBaseBillInput.h"

#include "bills/BillStore.h"

// The entry window of a collection or payment bill: the trading unit, the
// handler, a note, and lines naming the unit's business bills (picked from
// its open ones) with the amount settled now; the total is their exact sum.
// Changing the unit drops the lines, as they belong to the old one. Labels
// and the side whose business bills it settles come from the kind's
// catalogue entry.
class TfrmSettlementBillInput : public TfrmBaseBillInput {
    Q_OBJECT
public:
    TfrmSettlementBillInput(BillKindId kind, QWidget* parent = nullptr);

    QLineEdit* edtCustomName = nullptr;
    QPushButton* btnSelectCustom = nullptr;
    QLineEdit* edtMoney = nullptr;

    enum { colBill = 1, colType, colAmount, colSettled, colOpen, colThis, colNote };

    QString unitCode() const { return m_unitCode; }

    Bill shownBill() const override;
    bool NewBill() override;
    bool LoadRecord(const QString& ABillCode) override;

public slots:
    void btnSelectCustomClick();
    // Picks a business bill of the unit into the current line.
    void btnSelectSPClick() override;

protected:
    void UnitPickRequested() override { btnSelectCustomClick(); }
    void LinesChanged() override;
    void lockOwnFields(bool locked) override;
    QWidget* firstFocus() const override { return edtEmp; }
    QList<QWidget*> headerTabOrder() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUnit(const QString& code, const QString& name);
    // Columns 3 to 5 of a line from its business bill as stored now; left
    // empty when the bill is gone, so the line shows and the save refuses it.
    void fillBusinessBill(int line, const QString& code);

    QString m_unitCode;
    QString m_unitName;
};

class TfrmSXSKBill : public TfrmSettlementBillInput {
    Q_OBJECT
public:
    explicit TfrmSXSKBill(QWidget* parent = nullptr) : TfrmSettlementBillInput(btSXSK, parent) { }
};

class TfrmJHFKBill : public TfrmSettlementBillInput {
    Q_OBJECT
public:
    explicit TfrmJHFKBill(QWidget* parent = nullptr) : TfrmSettlementBillInput(btCKFK, parent) { }
};

// The entry window of a daily income or expense bill: handler, description
// and remark, and lines of fee item (picked), amount and note; the total is
// the exact sum of the amounts. Labels come from the kind's catalogue entry.
class TfrmFeeBillInput : public TfrmBaseBillInput {
    Q_OBJECT
public:
    TfrmFeeBillInput(BillKindId kind, QWidget* parent = nullptr);

    QLineEdit* edtNote = nullptr; // edtSRNote / edtZCNote
    QLineEdit* edtMoney = nullptr;

    enum { colFee = 1, colAmount, colNote };

    Bill shownBill() const override;
    bool NewBill() override;
    bool LoadRecord(const QString& ABillCode) override;
    // Puts the fee item of that name into the current line, if it exists.
    void FillSpToGrid(const QString& AstrSpCode, const QString& AstrBillType) override;

public slots:
    void btnSelectSPClick() override;

protected:
    void LinesChanged() override;
    void lockOwnFields(bool locked) override;
    QWidget* firstFocus() const override { return edtEmp; }
    QList<QWidget*> headerTabOrder() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class TfrmSRDJBill : public TfrmFeeBillInput {
    Q_OBJECT
public:
    explicit TfrmSRDJBill(QWidget* parent = nullptr) : TfrmFeeBillInput(btSRDJ, parent) { }
};

class TfrmZCDJBill : public TfrmFeeBillInput {
    Q_OBJECT
public:
    explicit TfrmZCDJBill(QWidget* parent = nullptr) : TfrmFeeBillInput(btZCDJ, parent) { }
};
