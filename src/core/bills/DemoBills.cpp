/*
 * Writes a fixed set of demo bills into an account set, posting the earlier ones and leaving the
 * latest as drafts. Each kBills entry becomes one Bill. Its date is counted back from the
 * context's clock. Its unit's name and phone and each product's name, model and unit are read from
 * the catalogue tables. WriteBill then stores it, and ApplyPosting posts it when the entry is
 * marked posted. DemoBooksContext gives such a run a fixed operator and a clock held at 9:00 on
 * the making day, so every date and stamp follows from that one day.
 */
#include "DemoBills.h"

#include "bills/BillStore.h"
#include "bills/Posting.h"
#include "bills/StockLedger.h"
#include "db/Migrations.h"
#include "db/Sql.h"

namespace {

// Texts as they would be typed on a bill line: a product code looked up in ZlSpInfo, and quantity
// and price kept as decimal text.
struct DemoLine {
    const char* product;
    const char* qty;
    const char* price;
};

struct DemoBill {
    TBillType kind;
    int daysBefore; // its business day, counted back from the day the set is made
    const char* unit;
    const char* man;
    const char* note;
    // False leaves the bill a draft: written but never posted here.
    bool posted;
    // Numbered from 1 in this order when written.
    std::initializer_list<DemoLine> lines;
};

// In date order, so that posting never takes stock below zero; the last
// on the day the set is made, the first four weeks before it.
const DemoBill kBills[] = {
    {btCKJH, 26, "GYS01", "张伟", "月初补货", true,
        {{"6901234500011", "600", "0.95"}, {"6901234500028", "300", "0.95"}, {"6901234500035", "200", "0.95"},
            {"6903456700046", "50", "3.2"}}},
    {btCKJH, 25, "GYS03", "张伟", "纸张备货", true,
        {{"6902345600018", "100", "18.5"}, {"6902345600025", "60", "22"}, {"6902345600049", "200", "1.2"}}},
    {btCKJH, 24, "GYS04", "张伟", "", true,
        {{"6903456700053", "2", "680"}, {"6903456700060", "3", "320"}, {"6903456700039", "20", "26"}}},
    {btCKTH, 22, "GYS01", "张伟", "笔芯漏墨退回", true, {{"6901234500035", "20", "0.95"}}},
    {btSXCH, 19, "KH001", "刘芳", "送货上门", true,
        {{"6901234500011", "200", "1.5"}, {"6902345600025", "10", "28.5"}, {"6903456700039", "5", "38"}}},
    {btSXCH, 16, "KH003", "刘芳", "", true,
        {{"6902345600018", "40", "24"}, {"6903456700046", "20", "5.5"}, {"6903456700053", "1", "880"}}},
    {btSXTH, 13, "KH001", "刘芳", "型号不对退回", true, {{"6903456700039", "1", "38"}}},
    {btSXCH, 10, "KH005", "刘芳", "门市零售", true, {{"6902345600049", "30", "2"}, {"6901234500028", "12", "1.5"}}},
    {btCKJH, 3, "GYS02", "张伟", "", false, {{"6901234500073", "30", "8.5"}, {"6901234500066", "20", "12"}}},
    {btCKTH, 2, "GYS03", "张伟", "包装破损", false, {{"6902345600018", "5", "18.5"}}},
    {btSXCH, 1, "KH004", "刘芳", "电话订货", false, {{"6903456700060", "1", "458"}, {"6902345600025", "10", "28.5"}}},
    {btSXTH, 0, "KH003", "刘芳", "", false, {{"6903456700046", "2", "5.5"}}},
};

} // namespace

void AddDemoBills(const QSqlDatabase& db, const BooksContext& books)
{
    // Bill dates count back from this date, so with the table's largest offset of 26 the set spans
    // the 26 days before the making day and that day itself.
    const QDate made = books.clock().date();
    // The posting call is told whether the schema has reached the stock ledger's version.
    const bool ledger = SchemaVersion(db) >= kStockLedgerVersion;
    for (const DemoBill& d : kBills) {
        Bill b;
        b.kind = d.kind;
        b.header.date = made.addDays(-d.daysBefore);
        // One bill of a kind a day: each is the first of its day.
        b.header.code = FormatBillCode(QString::fromLatin1(BillKindOf(d.kind).prefix), b.header.date, 1);
        b.header.man = QString::fromUtf8(d.man);
        b.header.note = QString::fromUtf8(d.note);
        QSqlQuery unit
            = sql::run(db, QStringLiteral("SELECT CusCode, CusName, CusPhone FROM ZlCustom WHERE CusCode=:c"),
                {{QStringLiteral(":c"), QString::fromLatin1(d.unit)}});
        // An unknown unit code leaves the unit fields empty rather than failing, unlike an unknown
        // product below.
        if (unit.next()) {
            b.header.unitCode = unit.value(0).toString();
            b.header.unitName = unit.value(1).toString();
            b.header.unitPhone = unit.value(2).toString();
        }
        int sh = 0;
        for (const DemoLine& l : d.lines) {
            QSqlQuery p
                = sql::run(db, QStringLiteral("SELECT SpCode, SpName, SpKg, SpDw FROM ZlSpInfo WHERE SpCode=:c"),
                    {{QStringLiteral(":c"), QString::fromLatin1(l.product)}});
            // Thrown before WriteBill, so no bill with only part of its lines is written.
            if (!p.next())
                throw LxError(QStringLiteral("演示商品 %1 不存在。").arg(QLatin1String(l.product)));
            BillLine line;
            // Runs from 1 within each bill: the first entry's four lines get 1 to 4.
            line.sh = ++sh;
            line.item = p.value(0).toString();
            line.itemName = p.value(1).toString();
            line.model = p.value(2).toString();
            line.unit = p.value(3).toString();
            line.quantity = QString::fromLatin1(l.qty);
            line.price = QString::fromLatin1(l.price);
            b.lines << line;
        }
        // Every bill is first stored unposted; posting is a separate step, stamped by the
        // context's clock.
        WriteBill(db, books, b, false);
        if (d.posted)
            ApplyPosting(db, d.kind, b.header.code, PostAction::Post, books.ifZeroStock, books.timestamp(), ledger);
    }
}

BooksContext DemoBooksContext(const QDate& made)
{
    // Data stays null and ifZeroStock stays 0; AddDemoBills takes the database as its own
    // argument.
    BooksContext books;
    books.operatorCode = QStringLiteral("admin");
    books.operatorName = QStringLiteral("超级管理员");
    // Stamped at the start of the day they were made, like a shop's first entries.
    books.clock = [made] { return QDateTime(made, QTime(9, 0)); };
    return books;
}
