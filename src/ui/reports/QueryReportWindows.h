#pragma once
#include "TfrmBaseQueryManager.h"

#include <QList>

// A bill report of the menu: a kind and which of its reports (the kind's
// catalogue entry holds each one's name, caption, titles, filters and texts).
struct DetailMember {
    const BillKind* kind;
    bool billByBill; // the count report: one row per collection / payment bill
    const BillReportWindow* report;
};
// Every kind's detail report, then the money kinds' count reports.
QList<DetailMember> DetailMembers();

// One bill detail report: the lines (or, `billByBill`, the bills) of one
// kind over a period, narrowed by the pane's filters; 查看 opens the row's
// bill in its entry window to view it, 打印 prints the report through its
// template.
class TfrmBillDetailReport : public TfrmBaseQueryLeftManager {
    Q_OBJECT
public:
    TfrmBillDetailReport(BillKindId kind, bool billByBill, QWidget* parent = nullptr);

    const BillKind& kind() const { return m_kind; }
    const BillReportWindow& report() const { return m_report; }

    void RefreshRecord() override;
    void ViewRecord() override;
    void PrintRecord() override;

private:
    const BillKind& m_kind;
    bool m_billByBill;
    const BillReportWindow& m_report;
};

class TfrmSXCHDetail : public TfrmBillDetailReport {
    Q_OBJECT
public:
    explicit TfrmSXCHDetail(QWidget* parent = nullptr) : TfrmBillDetailReport(btSXCH, false, parent) { }
};
class TfrmSXTHDetail : public TfrmBillDetailReport {
    Q_OBJECT
public:
    explicit TfrmSXTHDetail(QWidget* parent = nullptr) : TfrmBillDetailReport(btSXTH, false, parent) { }
};
class TfrmCKJHDetail : public TfrmBillDetailReport {
    Q_OBJECT
public:
    explicit TfrmCKJHDetail(QWidget* parent = nullptr) : TfrmBillDetailReport(btCKJH, false, parent) { }
};
class TfrmCKTHDetail : public TfrmBillDetailReport {
    Q_OBJECT
public:
    explicit TfrmCKTHDetail(QWidget* parent = nullptr) : TfrmBillDetailReport(btCKTH, false, parent) { }
};
class TfrmSpRKDetail : public TfrmBillDetailReport {
    Q_OBJECT
public:
    explicit TfrmSpRKDetail(QWidget* parent = nullptr) : TfrmBillDetailReport(btSPRK, false, parent) { }
};
class TfrmSPCKDetail : public TfrmBillDetailReport {
    Q_OBJECT
public:
    explicit TfrmSPCKDetail(QWidget* parent = nullptr) : TfrmBillDetailReport(btSPCK, false, parent) { }
};
class TfrmKCPDDetail : public TfrmBillDetailReport {
    Q_OBJECT
public:
    explicit TfrmKCPDDetail(QWidget* parent = nullptr) : TfrmBillDetailReport(btKCPD, false, parent) { }
};
class TfrmSRDJDetail : public TfrmBillDetailReport {
    Q_OBJECT
public:
    explicit TfrmSRDJDetail(QWidget* parent = nullptr) : TfrmBillDetailReport(btSRDJ, false, parent) { }
};
class TfrmZCDJDetail : public TfrmBillDetailReport {
    Q_OBJECT
public:
    explicit TfrmZCDJDetail(QWidget* parent = nullptr) : TfrmBillDetailReport(btZCDJ, false, parent) { }
};
class TfrmSKDJDetail : public TfrmBillDetailReport {
    Q_OBJECT
public:
    explicit TfrmSKDJDetail(QWidget* parent = nullptr) : TfrmBillDetailReport(btSXSK, true, parent) { }
};
class TfrmFKDJDetail : public TfrmBillDetailReport {
    Q_OBJECT
public:
    explicit TfrmFKDJDetail(QWidget* parent = nullptr) : TfrmBillDetailReport(btCKFK, true, parent) { }
};
class TfrmSXSKDetail : public TfrmBillDetailReport {
    Q_OBJECT
public:
    explicit TfrmSXSKDetail(QWidget* parent = nullptr) : TfrmBillDetailReport(btSXSK, false, parent) { }
};
class TfrmJHFKDetail : public TfrmBillDetailReport {
    Q_OBJECT
public:
    explicit TfrmJHFKDetail(QWidget* parent = nullptr) : TfrmBillDetailReport(btCKFK, false, parent) { }
};

// The receivable (collections settle it) or payable (payments) statement:
// the posted trade bills of the period still open, returns negated.
class TfrmStatement : public TfrmBaseQueryLeftManager {
    Q_OBJECT
public:
    TfrmStatement(BillKindId moneyKind, QWidget* parent = nullptr);

    void RefreshRecord() override;
    void ViewRecord() override;
    void PrintRecord() override;

private:
    const BillKind& m_money;
    bool m_receivable;
};

class TfrmYsGetCount : public TfrmStatement {
    Q_OBJECT
public:
    explicit TfrmYsGetCount(QWidget* parent = nullptr) : TfrmStatement(btSXSK, parent) { }
};
class TfrmYfPayCount : public TfrmStatement {
    Q_OBJECT
public:
    explicit TfrmYfPayCount(QWidget* parent = nullptr) : TfrmStatement(btCKFK, parent) { }
};

// "商品出入库明细报表": every goods line of the period as a signed stock
// movement, so a product's movements add up to its change in stock.
class TfrmInOutDetail : public TfrmBaseQueryLeftManager {
    Q_OBJECT
public:
    explicit TfrmInOutDetail(QWidget* parent = nullptr);

    void RefreshRecord() override;
    void PrintRecord() override;
};
