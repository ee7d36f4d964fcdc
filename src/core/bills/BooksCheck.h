#pragma once
#include <QSqlDatabase>
#include <QStringList>
#include <memory>

// Whether the books agree with the bills that made them. Every stored
// figure the posting routine keeps is recomputed from the bills alone:
//   - each product's stock: the stock ledger's last quantity, its average
//     cost the ledger's last value over that quantity; each ledger row
//     follows from the row before; each reversal mirrors its original row;
//     each goods line has moved, net in the ledger, its signed quantity when
//     its bill is posted and nothing when it is a draft (signs from the
//     bill-kind catalogue);
//   - each trading unit's receivable and payable: its posted trade bills'
//     totals less its posted collections or payments;
//   - each trade bill's settled part: the signed sum of the posted settlement
//     lines naming it by its kind text (a draft's is 0), and every such line
//     names an existing posted bill of the money bill's own unit;
//   - each header total: the exact sum of its lines, and each trade line's
//     amount: quantity times price rounded to cents;
//   - no line without its header, line numbers 1 to 19, posted flags 0 or 1,
//     numbers stored as numbers.
// Settlement lines of another kind text settle no bill (their amount still
// counts in the money bill's total), so they are no disagreement.
//
// Amounts are compared exactly, as whole ten-thousandths. Codes and kind
// texts are matched trimmed and without regard to letter case, as posting
// matches them.
//
// The negative-stock rule (ifZeroStock 1) writes its own ledger rows, so
// stock is judged the same with it on or off.
struct BooksCheckResult {
    QStringList disagreements; // one readable line each, naming the record and both figures
    QStringList notes; // what could not be judged, and why
    bool ok() const { return disagreements.isEmpty(); }
};

// Reads only. Throws LxError when the database cannot be read.
BooksCheckResult CheckBooks(const QSqlDatabase& db, int ifZeroStock);

// What a check after one change must judge of the stock ledger: the rows
// from `fromSeq` on and the goods lines of the bills they belong to and of
// `bills` (a bill changed without writing rows). Everything else is judged
// whole; earlier rows were judged by an earlier check.
struct LedgerScope {
    qint64 fromSeq = 0;
    QStringList bills;
};

// The same check run again and again on one open connection (a test that
// checks after every operation): its statements are prepared once. Do not
// keep it past closing the connection.
class BooksChecker {
public:
    explicit BooksChecker(const QSqlDatabase& db);
    ~BooksChecker();
    BooksChecker(const BooksChecker&) = delete;
    BooksChecker& operator=(const BooksChecker&) = delete;

    BooksCheckResult check(int ifZeroStock);
    // The same with the stock ledger judged only within `scope`.
    BooksCheckResult check(int ifZeroStock, const LedgerScope& scope);

private:
    struct Statements;
    QSqlDatabase m_db;
    std::unique_ptr<Statements> m_statements;
};
