#pragma once
#include "reports/ReportKindId.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <span>

// The bill kinds, in catalogue order. The numbers travel (report kinds carry
// on from 11, see ReportKindId; the account-set generator counts kinds by
// them), so they never change.
enum BillKindId : int {
    btCKJH,
    btCKTH,
    btSXCH,
    btSXTH,
    btSPRK,
    btSPCK,
    btKCPD,
    btSRDJ,
    btZCDJ,
    btSXSK,
    btCKFK,
};
inline constexpr int kBillKindCount = btCKFK + 1;
// The older name of BillKindId, still used where bills are stored, posted
// and generated.
using TBillType = BillKindId;

// What a bill's lines hold, which decides how it is stored and posted and
// which entry window and Enter walk it gets.
enum class LineShape {
    Trade, // product, quantity, price, amount; a trading unit and a total
    Warehouse, // product and quantity only
    Fee, // fee item and amount
    Settlement, // business bill, its kind text and the amount settled now
};

// The texts a kind shows in its list and entry windows, exactly as the
// operator knows them (odd wording included). Empty where the kind has none.
struct BillTexts {
    const char* noRowEdit = nullptr; // edit without a current row
    const char* noRowOpen = nullptr; // delete / view without a current row
    const char* editPosted = nullptr; // editing a posted bill
    const char* deletePosted = nullptr; // deleting a posted bill
    const char* deleteQuestion = nullptr;
    const char* deleteFailed = nullptr; // followed by the database's text
    const char* noRowPost = nullptr;
    const char* noRowUnpost = nullptr;
    const char* alreadyPosted = nullptr; // posting a posted bill
    const char* alreadyDraft = nullptr; // un-posting a draft
    const char* unpostSettled = nullptr; // un-posting a trade bill named by a settlement line
    const char* posted = nullptr; // success of posting / un-posting from the list
    const char* unposted = nullptr;
    const char* notSaved = nullptr; // posting from a new entry window before the first save
    const char* entryPostFailed = nullptr; // the entry window's own error before "单据（审核）失败！"
    const char* noUnit = nullptr; // no trading unit chosen
    const char* zeroTotal = nullptr; // trade bill whose total is not above 0
    const char* linesIncomplete = nullptr;
    const char* auditStoreFailed = nullptr; // storing the changes before a post failed; empty: the common text
};

// The kind's list window. Its columns follow the line shape; these are the
// titles and habits in which the kinds' lists differ.
struct BillListWindow {
    const char* window = nullptr; // objectName, also the saved layout's name
    const char* unitTitle = nullptr; // trade and money kinds: UnitCode
    const char* orderTitle = nullptr; // trade kinds: DBillCode
    const char* settledTitle = nullptr; // trade kinds: GetedMoney; money kinds: their total
    const char* noteTitle = nullptr; // the description column
    const char* inputDateTitle = "录入时间";
    bool overBeforeState = false; // trade kinds: the hidden IsOver before 审核状态 (saved layouts keep the order)
    bool unitCodeSearchFirst = false; // trade kinds: 往来单位简码 offered before 往来单位名称
    bool emptyCodeEdit = false; // a row with an empty number warns on edit
    bool emptyCodeView = false; // ... and on view
};

// The kind's entry window; which fields it has follows the line shape.
struct BillEntryWindow {
    const char* window = nullptr; // objectName: rights and the Enter walk find the window by it
    const char* unitLabel = nullptr; // trade and money kinds
    const char* noteBox = "edtNote"; // warehouse and fee kinds: objectName of the description box
    const char* noteLabel = nullptr; // warehouse and fee kinds: the description's label
    const char* remarkLabel = nullptr; // the label of edtRemark
    const char* totalLabel = nullptr; // money kinds
    // Trade kinds: how Enter walks through the header.
    bool enterOnRelease = false; // order number and remark move on when Enter is released
    bool gridEditorOn = false; // from the remark into line 1, column 1 with its editor open
    bool unitFirst = false; // the unit has the focus when the window opens (else the number)
    bool typedNumber = false; // the number can be typed while the bill is new
    bool signedQuantity = false; // the quantity is a gain or loss and takes a sign
};

// A report window listing the kind's bills over a period: its detail report
// (line by line; for money kinds their settlement lines) or, for money kinds,
// the count report (bill by bill). Columns come from the report statements.
struct BillReportWindow {
    const char* window = nullptr; // objectName; empty: the kind has no such report
    const char* moduleKey = nullptr; // the main-menu item that opens it
    const char* caption = nullptr;
    const char* titles = nullptr; // column titles in the order of the statement's columns
    const char* sums = nullptr; // titles summed in the footer
    bool stateFilter = false; // the 状态选项 radio group
    bool manFirst = false; // the handler filter above the unit filter
    const char* noRow = nullptr; // 查看 without a current row
    const char* failed = nullptr; // followed by the database's text
    bool failedIsWarning = false;
    ReportKindId print = btNotGet; // what its 打印 prints
};

// One row per bill kind: the one place for what sets a kind apart. Every
// window, list, report, test and the data generator reads table and column
// names, signs, texts and window names from here; SQL built from these names
// is therefore made of fixed pieces only.
struct BillKind {
    BillKindId type = btCKJH;
    const char* name = nullptr; // "btCKJH": the kind on the command line (--report)
    const char* table = nullptr; // header table, also the numbering table
    const char* lineTable = nullptr;
    const char* prefix = nullptr; // bill number header "JH."
    LineShape shape = LineShape::Trade;
    const char* manColumn = nullptr; // handling employee's name
    const char* noteColumn = nullptr; // description (trade: remark) column
    const char* remarkColumn = nullptr; // warehouse and fee bills only
    const char* totalColumn = nullptr; // header total: BillMoney, or GetedMoney of money bills
    const char* pickCode = nullptr; // product pick and price: "JH", "TH", "SX", "ST"
    const char* priceColumn = nullptr; // the product's price a pick offers: SpPrice or SpOutPrice
    int stockSign = 0; // +1 stock in, -1 stock out, 0 no stock
    // Goods kinds: the stock moves at the line's own price (purchases and their
    // returns) rather than at the product's moving-average cost.
    bool stockAtLinePrice = false;
    const char* balanceColumn = nullptr; // ZlCustom column posting moves, or nullptr
    int balanceSign = 0; // sign of the move on posting
    const char* businessText = nullptr; // trade kinds: the BillType text settlement lines name it by
    int settleSign = 0; // trade kinds: +1 receipts/shipments, -1 returns
    BillKindId settledBy = btCKJH; // trade kinds: the money kind that settles them; others: themselves
    const char* settleSide = nullptr; // money kinds: the side their pick of business bills lists, "OUT" or "IN"
    const char* movementText = nullptr; // goods kinds without a businessText: their 单据类型 in stock movements
    const char* moduleKey = nullptr; // the main-menu item of the list
    const char* reportDataSet = nullptr; // the data module's data set name
    const char* reportFile = nullptr; // template file name without folder and extension
    const char* listCaption = nullptr;
    const char* captionNew = nullptr;
    const char* captionEdit = nullptr;
    const char* captionView = nullptr;
    const char* gridTitles = nullptr; // entry grid titles, column 0 first, comma separated
    const char* printLines = nullptr; // the line query templates print, :sCode the bill number
    BillTexts texts = {};
    BillListWindow list = {};
    BillEntryWindow entry = {};
    BillReportWindow detail = {};
    BillReportWindow count = {};

    bool isTrade() const { return shape == LineShape::Trade; }
    bool isGoods() const { return shape == LineShape::Trade || shape == LineShape::Warehouse; }
    bool isSettlement() const { return shape == LineShape::Settlement; }
    bool hasUnit() const { return shape == LineShape::Trade || shape == LineShape::Settlement; }
};

// Text of a catalogue entry; empty for nullptr.
inline QString kindText(const char* s)
{
    return s ? QString::fromUtf8(s) : QString();
}

// The kinds in catalogue order.
std::span<const BillKind> BillKinds();
// The kind of a number; nullptr for numbers that are not a bill kind (the
// report kinds among them).
const BillKind* FindBillKind(int number);
// As FindBillKind for a kind known to be a bill; throws LxError otherwise.
const BillKind& BillKindOf(BillKindId type);
// By header table name (any letter case), product-pick code ("JH"...), the
// BillType text of settlement lines, or the objectName of the kind's entry
// window (any letter case); nullptr when none matches.
const BillKind* BillKindByTable(const QString& table);
const BillKind* BillKindByPickCode(const QString& code);
const BillKind* BillKindByBusinessText(const QString& text);
const BillKind* BillKindByEntryWindow(const QString& objectName);
// The kind a bill number belongs to, by the letters of its number header
// ("JH" of "JH."), any letter case; nullptr when no kind's header fits. A
// stock-in number typed by hand may fit another kind's header, so callers
// that know the kinds to expect check the answer against them.
const BillKind* BillKindByCode(const QString& code);
// The trade kinds a money kind settles (SXSK: SXCH, SXTH).
QList<const BillKind*> SettledKinds(const BillKind& money);
// The money kind whose business-bill pick lists `side` ("OUT", "IN", any
// letter case); nullptr for another side.
const BillKind* MoneyKindBySide(const QString& side);
// Entry grid titles as a list.
QStringList GridTitles(const BillKind& kind);

// A column of a bill table that names a master record.
struct BillColumn {
    const char* table;
    const char* column;
};
// Where bills name master records, for the checks before a delete: the
// handler of trade and money bills (by name), the trading unit of trade and
// money bills, the product of goods lines.
QList<BillColumn> HandlerColumns();
QList<BillColumn> UnitColumns();
QList<BillColumn> ProductColumns();

// A bill number: header, the day stamp yyyyMMdd, "-" and a five-digit serial.
QString FormatBillCode(const QString& header, const QDate& day, int serial);

// The statement a kind's bill list is built on: every header column, and the
// posted state as a word (SHState) beside the flag the list's conditions test.
QString BillListSelect(const BillKind& kind);

// Lines a bill holds at most: the entry grid has 19 line rows.
inline constexpr int kMaxBillLines = 19;
