#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <span>

// What is printed: one kind per bill and per report window. The order and
// values are fixed (0 to 31); callers store and pass them as numbers. The
// first eleven are the bill kinds of the catalogue below.
enum TBillType {
    btCKJH, btCKTH, btSXCH, btSXTH, btSPRK, btSPCK, btKCPD, btSRDJ, btZCDJ, btSXSK, btCKFK,
    btNotGet, btNotPay, btSXDetail, btSTDetail, btJHDetail, btTHDetail, btRKDetail, btCKDetail,
    btPDDetail, btSRDetail, btZCDetail, btSKCount, btFKCount, btDayReport, btMonthReport,
    btYearReport, btCustomReport, btInOutReport, btStockView, btFKDetail, btSKDetail,
};
inline constexpr int kBillTypeCount = btSKDetail + 1;
inline constexpr int kBillKindCount = btCKFK + 1;

// What a bill's lines hold, which decides how it is stored and posted.
enum class LineShape {
    Trade,      // product, quantity, price, amount; a trading unit and a total
    Warehouse,  // product and quantity only
    Fee,        // fee item and amount
    Settlement, // business bill, its kind text and the amount settled now
};

// The texts a kind shows in its list and entry windows, exactly as the
// operator knows them (odd wording included). Empty where the kind has none.
struct BillTexts {
    const char* noRowEdit;      // edit without a current row
    const char* noRowOpen;      // delete / view without a current row
    const char* editPosted;     // editing a posted bill
    const char* deletePosted;   // deleting a posted bill
    const char* deleteQuestion;
    const char* deleteFailed;   // followed by the database's text
    const char* noRowPost;
    const char* noRowUnpost;
    const char* alreadyPosted;  // posting a posted bill
    const char* alreadyDraft;   // un-posting a draft
    const char* unpostSettled;  // un-posting a trade bill named by a settlement line
    const char* posted;         // success of posting / un-posting from the list
    const char* unposted;
    const char* notSaved;       // posting from a new entry window before the first save
    const char* entryPostFailed;// the entry window's own error before "单据（审核）失败！"
    const char* noUnit;         // no trading unit chosen
    const char* zeroTotal;      // trade bill whose total is not above 0
    const char* linesIncomplete;
};

// One row per bill kind. Every window, list, report, test and the data
// generator reads table and column names, signs and texts from here; SQL
// built from these names is therefore made of fixed pieces only.
struct BillKind {
    TBillType type;
    const char* table;      // header table, also the numbering table
    const char* lineTable;
    const char* prefix;     // bill number header "JH."
    LineShape shape;
    const char* manColumn;  // handling employee's name
    const char* noteColumn; // description (trade: remark) column
    const char* remarkColumn; // warehouse and fee bills only
    const char* totalColumn;  // header total: BillMoney, or GetedMoney of money bills
    const char* pickCode;     // product pick and price: "JH", "TH", "SX", "ST"
    const char* priceColumn;  // the product's price a pick offers: SpPrice or SpOutPrice
    int stockSign;            // +1 stock in, -1 stock out, 0 no stock
    const char* balanceColumn; // ZlCustom column posting moves, or nullptr
    int balanceSign;           // sign of the move on posting
    const char* businessText;  // trade kinds: the BillType text settlement lines name it by
    int settleSign;            // trade kinds: +1 receipts/shipments, -1 returns
    TBillType settledBy;       // trade kinds: the money kind that settles them
    const char* moduleKey;
    const char* reportDataSet; // the data module's data set name
    const char* reportFile;    // template file name without folder and extension
    const char* listCaption;
    const char* captionNew;
    const char* captionEdit;
    const char* captionView;
    const char* gridTitles;    // entry grid titles, column 0 first, comma separated
    const char* printLines;    // the line query templates print, :sCode the bill number
    BillTexts texts;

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

// The eleven kinds in TBillType order.
std::span<const BillKind> BillKinds();
// The kind of a bill type; nullptr for report kinds that are not bills.
const BillKind* FindBillKind(TBillType type);
// As FindBillKind for a type known to be a bill; throws LxError otherwise.
const BillKind& BillKindOf(TBillType type);
// By header table name (any letter case), product-pick code ("JH"...), or
// the BillType text of settlement lines; nullptr when none matches.
const BillKind* BillKindByTable(const QString& table);
const BillKind* BillKindByPickCode(const QString& code);
const BillKind* BillKindByBusinessText(const QString& text);
// The trade kinds a money kind settles (SXSK: SXCH, SXTH).
QList<const BillKind*> SettledKinds(const BillKind& money);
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
