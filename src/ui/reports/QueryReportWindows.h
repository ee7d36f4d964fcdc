#pragma once
#include "TfrmBaseQueryManager.h"

#include <span>

// What sets one bill detail report apart from the others: the kind whose
// bills it lists (and whether bill by bill), its filters, texts, footer
// columns and report kind. Statements, columns and handler names come from
// the bill-kind catalogue.
struct DetailMember {
    const char* objectName;
    TBillType bill;          // the kind listed; its entry window shows a row's bill
    bool billByBill;         // one row per collection / payment bill instead of per line
    const char* caption;
    const char* titles;      // column titles in the order of the statement's columns
    const char* sums;        // titles summed in the footer
    bool stateFilter;        // the 状态选项 radio group
    bool manFirst;           // the handler filter above the unit filter
    const char* noRow;       // 查看 without a current row
    const char* failed;      // followed by the database's text
    bool failedIsWarning;
    TBillType report;
};

// The thirteen members, in menu order.
std::span<const DetailMember> DetailMembers();
const DetailMember& DetailMemberOf(const char* objectName);

// One bill detail report: the lines (or bills) of one kind over a period,
// narrowed by the pane's filters; 查看 opens the row's bill in its entry
// window to view it, 打印 prints the report through its template.
class TfrmBillDetailReport : public TfrmBaseQueryLeftManager {
    Q_OBJECT
public:
    TfrmBillDetailReport(const DetailMember& member, QWidget* parent = nullptr);

    const DetailMember& member() const { return m_member; }

    void RefreshRecord() override;
    void ViewRecord() override;
    void PrintRecord() override;

private:
    const DetailMember& m_member;
};

class TfrmSXCHDetail : public TfrmBillDetailReport {
    Q_OBJECT
public:
    explicit TfrmSXCHDetail(QWidget* parent = nullptr) : TfrmBillDetailReport(DetailMemberOf("frmSXCHDetail"), parent) {}
};
class TfrmSXTHDetail : public TfrmBillDetailReport {
    Q_OBJECT
public:
    explicit TfrmSXTHDetail(QWidget* parent = nullptr) : TfrmBillDetailReport(DetailMemberOf("frmSXTHDetail"), parent) {}
};
class TfrmCKJHDetail : public TfrmBillDetailReport {
    Q_OBJECT
public:
    explicit TfrmCKJHDetail(QWidget* parent = nullptr) : TfrmBillDetailReport(DetailMemberOf("frmCKJHDetail"), parent) {}
};
class TfrmCKTHDetail : public TfrmBillDetailReport {
    Q_OBJECT
public:
    explicit TfrmCKTHDetail(QWidget* parent = nullptr) : TfrmBillDetailReport(DetailMemberOf("frmCKTHDetail"), parent) {}
};
class TfrmSpRKDetail : public TfrmBillDetailReport {
    Q_OBJECT
public:
    explicit TfrmSpRKDetail(QWidget* parent = nullptr) : TfrmBillDetailReport(DetailMemberOf("frmSpRKDetail"), parent) {}
};
class TfrmSPCKDetail : public TfrmBillDetailReport {
    Q_OBJECT
public:
    explicit TfrmSPCKDetail(QWidget* parent = nullptr) : TfrmBillDetailReport(DetailMemberOf("frmSPCKDetail"), parent) {}
};
class TfrmKCPDDetail : public TfrmBillDetailReport {
    Q_OBJECT
public:
    explicit TfrmKCPDDetail(QWidget* parent = nullptr) : TfrmBillDetailReport(DetailMemberOf("frmKCPDDetail"), parent) {}
};
class TfrmSRDJDetail : public TfrmBillDetailReport {
    Q_OBJECT
public:
    explicit TfrmSRDJDetail(QWidget* parent = nullptr) : TfrmBillDetailReport(DetailMemberOf("frmSRDJDetail"), parent) {}
};
class TfrmZCDJDetail : public TfrmBillDetailReport {
    Q_OBJECT
public:
    explicit TfrmZCDJDetail(QWidget* parent = nullptr) : TfrmBillDetailReport(DetailMemberOf("frmZCDJDetail"), parent) {}
};
class TfrmSKDJDetail : public TfrmBillDetailReport {
    Q_OBJECT
public:
    explicit TfrmSKDJDetail(QWidget* parent = nullptr) : TfrmBillDetailReport(DetailMemberOf("frmSKDJDetail"), parent) {}
};
class TfrmFKDJDetail : public TfrmBillDetailReport {
    Q_OBJECT
public:
    explicit TfrmFKDJDetail(QWidget* parent = nullptr) : TfrmBillDetailReport(DetailMemberOf("frmFKDJDetail"), parent) {}
};
class TfrmSXSKDetail : public TfrmBillDetailReport {
    Q_OBJECT
public:
    explicit TfrmSXSKDetail(QWidget* parent = nullptr) : TfrmBillDetailReport(DetailMemberOf("frmSXSKDetail"), parent) {}
};
class TfrmJHFKDetail : public TfrmBillDetailReport {
    Q_OBJECT
public:
    explicit TfrmJHFKDetail(QWidget* parent = nullptr) : TfrmBillDetailReport(DetailMemberOf("frmJHFKDetail"), parent) {}
};

// The receivable (collections settle it) or payable (payments) statement:
// the posted trade bills of the period still open, returns negated.
class TfrmStatement : public TfrmBaseQueryLeftManager {
    Q_OBJECT
public:
    TfrmStatement(TBillType moneyKind, QWidget* parent = nullptr);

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
    explicit TfrmYsGetCount(QWidget* parent = nullptr) : TfrmStatement(btSXSK, parent) {}
};
class TfrmYfPayCount : public TfrmStatement {
    Q_OBJECT
public:
    explicit TfrmYfPayCount(QWidget* parent = nullptr) : TfrmStatement(btCKFK, parent) {}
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
