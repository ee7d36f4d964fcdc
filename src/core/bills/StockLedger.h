#pragma once
#include "money/Money.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

struct BillKind;

// The stock ledger (table StockLedger): one row per movement of a product's
// stock, in the order they were written (Seq), never changed or deleted.
// Each row carries its signed quantity, the unit cost it moved at, its
// signed value, and the product's quantity and value after it, so the
// stock and its worth at any point can be read back without recomputing.
// ZlSpInfo.SpCount always equals the product's last QtyAfter, and
// SpCosPrice holds its moving-average cost. docs/COSTING.md tells the cost
// rules with a worked example.
enum class LedgerRow : int {
    Line = 0, // a goods line posted
    Adjust = 1, // posting: a value remainder at quantity 0, or the cost restarting after negative stock
    Clamp = 2, // the negative-stock rule writing a stock below 0 as 0 (never reversed)
    Reversal = 3, // un-posting: the mirror of a Line or Adjust row (RevOf names it)
    UnpostAdjust = 4, // un-posting: a value remainder at quantity 0
    Opening = 5, // stock the books held without a bill (an upgraded set, or a count changed outside posting)
};

// A stored amount or quantity; Null reads as 0. Text in a number column
// (SQLite keeps what it is given) is refused with `what` named, rather than
// read as 0. Throws LxError.
Money StoredAmount(const QVariant& v, const QString& what);

// The layout version that brings the ledger.
inline constexpr int kStockLedgerVersion = 3;

// A product's stock as the ledger knows it.
struct StockState {
    Money qty;
    Money value;
    Money avg; // moving-average cost; meaningful when hasAvg
    bool hasAvg = false;
};

// One ledger row before it is written.
struct LedgerMove {
    LedgerRow type = LedgerRow::Line;
    Money qty; // signed
    Money cost; // unit cost it moved at (0 for adjustments)
    Money value; // signed
    Money qtyAfter;
    Money valueAfter;
};

// value / qty rounded half away from zero to four decimals (qty not 0).
Money AverageCost(Money value, Money qty);

// The cost rules for one product, applied to its state. Each call returns
// the rows it adds, in order; the state is then the one after them.
class StockCost {
public:
    StockState state;

    // A posted line moving `delta` (signed) at `cost`: a purchase line's own
    // price, else the average cost (or the preset price while there is none).
    QList<LedgerMove> line(Money delta, Money cost, bool clamp);
    // The mirrors of one posted line's rows (its Line row and the Adjust
    // rows after it), then a remainder or clamp where the result needs one.
    QList<LedgerMove> reverse(const QList<LedgerMove>& rows, bool clamp);
    // Stock the books hold without a bill, brought into the ledger at the
    // average cost or, while there is none, at `presetPrice`.
    QList<LedgerMove> opening(Money delta, Money presetPrice);
    // The cost an outgoing or at-average line moves at now.
    Money currentCost(Money presetPrice) const { return state.hasAvg ? state.avg : presetPrice; }

private:
    void push(QList<LedgerMove>& out, LedgerRow type, Money qty, Money cost, Money value);
    void settle(QList<LedgerMove>& out, LedgerRow remainderType, bool clamp);
    void updateAverage();
};

// Posts (sign 1) or un-posts (-1) the stock of a goods bill inside the
// caller's transaction: ledger rows, SpCount and SpCosPrice, line by line in
// SH order. `date` is the bill's business date, `stamp` the time written.
// Throws LxError (a missing product, a number that is no number) or
// MoneyRangeError.
void MoveBillStock(const QSqlDatabase& db, const BillKind& kind, const QString& code, const QString& date, int sign,
    int ifZeroStock, const QString& stamp);

// Builds the ledger of a set that has none: replays the posted goods bills
// in date and bill-number order, then adds an opening row for each product
// whose stored count differs from the replay (valued at its preset purchase
// price), and stores each product's average cost. Counts stay as stored.
// Runs inside the caller's transaction; throws LxError.
void BuildStockLedger(const QSqlDatabase& db, const QString& stamp);
