#pragma once
#include "bills/BillStore.h"
#include "reports/ReportQuery.h"

#include <QDate>
#include <QStringList>

// Products that run short: those in use whose stock is below their lower
// limit (SpLow; a product without one never runs short). The stock alarm
// names them, and the reorder list suggests what to buy from whom.
namespace lowstock {

struct ShortProduct {
    QString code;
    QString name;
};
// The products running short, by code. Throws LxError when the books
// cannot be read.
QList<ShortProduct> ShortProducts();

// The alarm's words for products running short: the first ten names, then
// "等 N 种商品" (N all of them) when there are more. Empty for no names.
QString AlarmText(const QStringList& names);
inline constexpr int kAlarmNames = 10;

// The reorder list: one row per product running short with the quantity
// that brings it to its upper limit (to its lower limit when it has no
// upper one), and the supplier and price of its latest posted purchase
// receipt (empty when it was never bought). Ordered by product code.
// With `codes`, only those products.
ReportQuery ReorderQuery(const QStringList& codes = {});
// Its columns, in order.
QStringList ReorderFields();

struct ReorderResult {
    BillResult result;
    QStringList bills; // the numbers of the drafts made, in order
};
// Makes draft purchase receipts for the products `codes` that still run
// short: one per supplier (a supplier with more products than a bill holds
// lines gets as many as it needs), the products never bought together on
// one without a supplier. Each line is the suggested quantity at the
// latest purchase price (else the product's preset purchase price). The
// drafts are dated and numbered on the context's clock, all in one
// transaction. Refused when none of the products runs short any more.
ReorderResult MakeReorderDrafts(const BooksContext& books, const QStringList& codes);

} // namespace lowstock
