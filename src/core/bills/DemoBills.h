#pragma once
#include "bills/BooksContext.h"

#include <QSqlDatabase>

// A few purchase receipts and returns, sales and sales returns of the demo
// shop, drafts and posted, so that a new user opens real books: dated over
// the four weeks up to the day the context's clock gives, so that the lists
// and reports a new user opens on the current days show them. Written into
// a set being built (the caller holds its transaction) through the same
// store and posting as the windows use, by the context's operator. Throws
// LxError.
void AddDemoBills(const QSqlDatabase& db, const BooksContext& books);

// The demo books' operator: the built-in one, at the first start's switches.
BooksContext DemoBooksContext(const QDate& made);
