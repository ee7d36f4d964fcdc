#pragma once
#include <QSqlDatabase>

// A few purchase receipts and returns, sales and sales returns of the demo
// shop, drafts and posted, so that a new user opens real books. Written into
// a set being built (the caller holds its transaction) through the same store
// and posting as the windows use. Throws LxError.
void AddDemoBills(const QSqlDatabase& db);
