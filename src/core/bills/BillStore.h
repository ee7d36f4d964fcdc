#pragma once
#include "bills/BillKinds.h"
#include "bills/BooksContext.h"
#include "money/Money.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// A bill as the entry windows hold it: the header fields and the lines of the
// grid, numbers as the texts the operator typed. The store parses them
// strictly; a text that is not a number fails the store, it never reaches
// the database as text.
struct BillHeader {
    QString code = {};
    QDate date;
    QString man; // handling employee's name
    QString unitCode; // trade and money bills
    QString unitName;
    QString unitPhone; // trade bills
    QString orderNo; // trade bills: DBillCode
    QString note; // the kind's note column (trade: the remark of the entry window)
    QString remark; // warehouse and fee bills
    // Read back by LoadBill; ignored when storing.
    bool posted = false;
    Money total; // BillMoney, or the money bill's GetedMoney
    Money settled; // trade bills: GetedMoney
    QString operMan, inputDate, lastDate;
};

struct BillLine {
    int sh = 0; // grid row 1..19; gaps are allowed
    QString item; // SpCode, FeeName or BusBillCode
    QString itemName; // goods: SpName
    QString model; // goods: SpKg (the product's model)
    QString unit; // goods: SpDw
    QString billType; // settlement: the business bill's kind text
    QString quantity; // goods: SpQty
    QString price; // trade: SpPrice
    QString amount; // fee: FeeMoney; settlement: ThisGet; trade: read back SpMoney (computed when storing)
    QString note;
};

struct Bill {
    TBillType kind = btCKJH;
    BillHeader header;
    QList<BillLine> lines; // the grid rows that name a product, fee item or business bill
};

// Outcome of a change to the books. Changes report by value, never by
// exception: the windows turn the status into their own message. Reading
// (LoadBill) throws LxError instead, like every other read of the core.
struct BillResult {
    enum Status { Ok, Busy, Refused, Failed };
    Status status = Ok;
    QString message; // what to show (texts of the kind where the books have one)
    QString detail; // the reason alone (database text, the bad number), for windows that add their own words
    // InsertBill and ReplaceDraft: the number the bill is stored under. A new
    // bill's proposed number may have given way to the next free one.
    QString code = {};
    bool ok() const { return status == Ok; }
};

// What CheckBill found first: the warning and the field the window takes the
// operator to (the employee or unit pick opens for Man and Unit).
enum class BillField { Code, Man, Unit, Total, Lines, Text };

// Widths of the texts typed into a bill, in characters: the number (typed
// for other stock-in), the order number, and the header and line notes.
inline constexpr int kBillCodeWidth = 50;
inline constexpr int kBillOrderNoWidth = 50;
inline constexpr int kBillNoteWidth = 255;
struct BillCheck {
    QString message;
    BillField field;
};

// A trade line's amount: quantity times price rounded to cents, half away
// from zero, computed exactly.
Money LineAmount(Money quantity, Money price);
// The header total as the entry window shows it: the lines' amounts (trade:
// LineAmount) summed exactly; a text that is not a number counts 0. Nothing
// when a line or the sum leaves the range the books hold.
std::optional<Money> BillTotal(const Bill& bill);
// Parses a number typed into a bill as Money reads cell text (plain decimal,
// optional sign, within Money's range). False for "", "-", ".", "1.2.3", "1e3".
bool ParseBillNumber(const QString& text, Money& out);

// The entry window's checks before storing, in their order (isNew: the
// window's new mode, where a stored bill of the same number is refused
// unless the number is a proposed one, which the store renumbers).
// Throws LxError when the database cannot be read.
std::optional<BillCheck> CheckBill(const Bill& bill, bool isNew);

// Whether a number has the form the program proposes for the kind: its
// header, a day (yyyyMMdd), "-" and five digits. Letter case does not count.
bool IsProposedBillCode(TBillType kind, const QString& code);

// Stores a new draft: header and lines in one transaction; the line amounts
// and the header total are computed here from quantities and prices. A
// proposed number (IsProposedBillCode) that another bill took since it was
// proposed gives way to the next free number of its day, chosen under the
// books' write lock (result.code); any other number that is taken is refused.
BillResult InsertBill(const BooksContext& books, const Bill& bill);
// Stores a changed draft over the stored one: header and all its lines
// replaced in one transaction (lines keep their SH). A posted or missing bill
// is refused.
BillResult ReplaceDraft(const BooksContext& books, const Bill& bill);
// Deletes a draft with its lines; a posted bill is refused.
BillResult DeleteDraft(const BooksContext& books, TBillType kind, const QString& code);
// The stored bill, lines in SH order; nullopt when there is none.
std::optional<Bill> LoadBill(TBillType kind, const QString& code);

// The same writes on a connection whose transaction the caller holds (files
// being built: the demo set), stamped with the context's operator and
// clock. Throws LxError on any failure.
void WriteBill(const QSqlDatabase& db, const BooksContext& books, const Bill& bill, bool replace);
