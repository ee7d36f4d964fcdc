#pragma once
#include "db/Tdm.h"
#include "bills/BillStore.h"

#include "common/LxError.h"

#include <QSqlDatabase>

// Posting (审核) and un-posting (去审) of a stored bill of any kind, from the
// list or from the entry window: one routine reads the stored header and
// lines inside one transaction and applies the kind's effects from the
// catalogue:
//   goods bills       stock of each line's product, line by line in SH order,
//                     with the negative-stock rule (IfZeroStock 1: a result
//                     not above 0 is written as 0 — so un-posting after a
//                     clamp does not restore the old stock);
//   trade bills       the unit's balance by BillMoney - GetedMoney;
//   money bills       each line's business bill GetedMoney by its kind text
//                     (a posted bill of the money bill's unit; a draft or
//                     another unit's bill refuses the posting), then the
//                     unit's balance by the header total;
//   fee bills         the posted flag only.
// The flag flips only from the expected state (one row), so a bill is never
// posted twice. Un-posting a trade bill named by a settlement line (draft or
// posted) is refused. Any failure rolls everything back.
//
// Results come back as BillResult (never as exceptions): Ok with the kind's
// success text; Busy while another transaction is open (the message is the
// lists' text, entry windows show kBusyEntryText); Refused with the kind's
// text; Failed with "单据审核失败。"/"单据去审失败。" followed by the reason.

enum class PostAction { Post, Unpost };

inline const QString kBusyListText = BusyText();
inline const QString kBusyEntryText = QStringLiteral("系统正忙...请稍后再试。");

// The context's operator needs the kind's 审核 (去审) right; its
// negative-stock switch decides the stock rule.
BillResult SetPosted(const BooksContext& books, TBillType kind, const QString& code, PostAction action);
inline BillResult post(const BooksContext& books, TBillType kind, const QString& code)
{
    return SetPosted(books, kind, code, PostAction::Post);
}
inline BillResult unpost(const BooksContext& books, TBillType kind, const QString& code)
{
    return SetPosted(books, kind, code, PostAction::Unpost);
}

// A refusal by the rules of the books (as opposed to a database failure).
class PostRefused : public LxError {
public:
    using LxError::LxError;
};

// The same effects on a connection whose transaction the caller holds (files
// being built: the demo set), with the given negative-stock switch; stock
// ledger rows are stamped `stamp` (empty: now). `ledger` false is for a file
// built at a layout before the stock ledger: the count alone moves. Throws
// PostRefused or LxError; the caller rolls back.
void ApplyPosting(const QSqlDatabase& db, TBillType kind, const QString& code, PostAction action, int ifZeroStock,
    const QString& stamp = {}, bool ledger = true);
