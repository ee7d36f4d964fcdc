#pragma once
#include "TfrmBaseDataManager.h"

#include "bills/BillKinds.h"

#include <memory>

class TfrmBaseBillInput;

// The list of one bill kind (purchase receipts and returns, sales shipments
// and returns, other stock-in and stock-out, stocktaking, collections and
// payments, daily income and expense): its name, table, columns, search
// fields, texts and entry window come from the kind's catalogue entry.
// Posting, un-posting and deleting go through the core, which reads the
// bill's state again inside its transaction; after every write, whether it
// was committed or rolled back, the list reads its query again so that it
// shows what is stored.
class TfrmBillList : public TfrmBaseDataLeftManager {
    Q_OBJECT
public:
    TfrmBillList(BillKindId kind, QWidget* parent = nullptr);

    const BillKind& kind() const { return m_kind; }

    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void ViewRecord() override;
    void PrintRecord() override;
    void ConfirRecord() override;
    void CancelRecord() override;
    void FillComboBoxField() override;

    // The entry window of the kind, not yet shown: the window class of its
    // line shape, named and labelled by its catalogue entry.
    static std::unique_ptr<TfrmBaseBillInput> MakeEntryWindow(BillKindId kind, QWidget* parent);

protected:
    // Rights and the saved layout; without one, columns fitted to the rows and
    // at least as wide as what the columns hold.
    void FormShow() override;

private:
    // A current row; without one the text is shown as a warning or as
    // information (the kinds differ).
    bool haveRow(const char* text, bool warn);
    bool rowPosted() const;
    void fitColumns();
    // Reads the list again after posting or un-posting, staying on the row.
    void reread();
    // Runs an entry window in a mode, then re-reads the list and goes to the
    // bill shown in the window.
    void openEntry(TOpType mode, const QString& code);

    const BillKind& m_kind;
};

class TfrmCKJH : public TfrmBillList {
    Q_OBJECT
public:
    explicit TfrmCKJH(QWidget* parent = nullptr) : TfrmBillList(btCKJH, parent) { }
};
class TfrmCKTH : public TfrmBillList {
    Q_OBJECT
public:
    explicit TfrmCKTH(QWidget* parent = nullptr) : TfrmBillList(btCKTH, parent) { }
};
class TfrmSXCH : public TfrmBillList {
    Q_OBJECT
public:
    explicit TfrmSXCH(QWidget* parent = nullptr) : TfrmBillList(btSXCH, parent) { }
};
class TfrmSXTH : public TfrmBillList {
    Q_OBJECT
public:
    explicit TfrmSXTH(QWidget* parent = nullptr) : TfrmBillList(btSXTH, parent) { }
};
class TfrmSPRK : public TfrmBillList {
    Q_OBJECT
public:
    explicit TfrmSPRK(QWidget* parent = nullptr) : TfrmBillList(btSPRK, parent) { }
};
class TfrmSPCK : public TfrmBillList {
    Q_OBJECT
public:
    explicit TfrmSPCK(QWidget* parent = nullptr) : TfrmBillList(btSPCK, parent) { }
};
class TfrmKCPD : public TfrmBillList {
    Q_OBJECT
public:
    explicit TfrmKCPD(QWidget* parent = nullptr) : TfrmBillList(btKCPD, parent) { }
};
class TfrmSXSK : public TfrmBillList {
    Q_OBJECT
public:
    explicit TfrmSXSK(QWidget* parent = nullptr) : TfrmBillList(btSXSK, parent) { }
};
class TfrmJHFK : public TfrmBillList {
    Q_OBJECT
public:
    explicit TfrmJHFK(QWidget* parent = nullptr) : TfrmBillList(btCKFK, parent) { }
};
class TfrmSRDJ : public TfrmBillList {
    Q_OBJECT
public:
    explicit TfrmSRDJ(QWidget* parent = nullptr) : TfrmBillList(btSRDJ, parent) { }
};
class TfrmZCDJ : public TfrmBillList {
    Q_OBJECT
public:
    explicit TfrmZCDJ(QWidget* parent = nullptr) : TfrmBillList(btZCDJ, parent) { }
};
