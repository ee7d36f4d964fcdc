#include "DemoBills.h"

#include "bills/BillStore.h"
#include "bills/Posting.h"
#include "db/Sql.h"

namespace {

struct DemoLine {
    const char* product;
    const char* qty;
    const char* price;
};

struct DemoBill {
    TBillType kind;
    const char* code; // numbered on its business day
    const char* unit;
    const char* man;
    const char* note;
    bool posted;
    std::initializer_list<DemoLine> lines;
};

// In date order, so that posting never takes stock below zero.
const DemoBill kBills[] = {
    {btCKJH, "JH.20261102-00001", "GYS01", "张伟", "月初补货", true,
     {{"6901234500011", "600", "0.95"}, {"6901234500028", "300", "0.95"}, {"6901234500035", "200", "0.95"}, {"6903456700046", "50", "3.2"}}},
    {btCKJH, "JH.20261103-00001", "GYS03", "张伟", "纸张备货", true,
     {{"6902345600018", "100", "18.5"}, {"6902345600025", "60", "22"}, {"6902345600049", "200", "1.2"}}},
    {btCKJH, "JH.20261104-00001", "GYS04", "张伟", "", true,
     {{"6903456700053", "2", "680"}, {"6903456700060", "3", "320"}, {"6903456700039", "20", "26"}}},
    {btCKTH, "TH.20261106-00001", "GYS01", "张伟", "笔芯漏墨退回", true, {{"6901234500035", "20", "0.95"}}},
    {btSXCH, "SX.20261109-00001", "KH001", "刘芳", "送货上门", true,
     {{"6901234500011", "200", "1.5"}, {"6902345600025", "10", "28.5"}, {"6903456700039", "5", "38"}}},
    {btSXCH, "SX.20261112-00001", "KH003", "刘芳", "", true,
     {{"6902345600018", "40", "24"}, {"6903456700046", "20", "5.5"}, {"6903456700053", "1", "880"}}},
    {btSXTH, "ST.20261115-00001", "KH001", "刘芳", "型号不对退回", true, {{"6903456700039", "1", "38"}}},
    {btSXCH, "SX.20261118-00001", "KH005", "刘芳", "门市零售", true, {{"6902345600049", "30", "2"}, {"6901234500028", "12", "1.5"}}},
    {btCKJH, "JH.20261125-00001", "GYS02", "张伟", "", false, {{"6901234500073", "30", "8.5"}, {"6901234500066", "20", "12"}}},
    {btCKTH, "TH.20261126-00001", "GYS03", "张伟", "包装破损", false, {{"6902345600018", "5", "18.5"}}},
    {btSXCH, "SX.20261127-00001", "KH004", "刘芳", "电话订货", false, {{"6903456700060", "1", "458"}, {"6902345600025", "10", "28.5"}}},
    {btSXTH, "ST.20261128-00001", "KH003", "刘芳", "", false, {{"6903456700046", "2", "5.5"}}},
};

} // namespace

void AddDemoBills(const QSqlDatabase& db)
{
    // The demo books were kept by the built-in operator, at no other switch
    // than the first start's.
    BooksContext books;
    books.operatorCode = QStringLiteral("admin");
    books.operatorName = QStringLiteral("超级管理员");
    for (const DemoBill& d : kBills) {
        Bill b;
        b.kind = d.kind;
        b.header.code = QString::fromLatin1(d.code);
        b.header.date = QDate::fromString(b.header.code.mid(3, 8), QStringLiteral("yyyyMMdd"));
        b.header.man = QString::fromUtf8(d.man);
        b.header.note = QString::fromUtf8(d.note);
        QSqlQuery unit = sql::run(db, QStringLiteral("SELECT CusCode, CusName, CusPhone FROM ZlCustom WHERE CusCode=:c"),
                                  {{QStringLiteral(":c"), QString::fromLatin1(d.unit)}});
        if (unit.next()) {
            b.header.unitCode = unit.value(0).toString();
            b.header.unitName = unit.value(1).toString();
            b.header.unitPhone = unit.value(2).toString();
        }
        int sh = 0;
        for (const DemoLine& l : d.lines) {
            QSqlQuery p = sql::run(db, QStringLiteral("SELECT SpCode, SpName, SpKg, SpDw FROM ZlSpInfo WHERE SpCode=:c"),
                                   {{QStringLiteral(":c"), QString::fromLatin1(l.product)}});
            if (!p.next())
                throw LxError(QStringLiteral("演示商品 %1 不存在。").arg(QLatin1String(l.product)));
            BillLine line;
            line.sh = ++sh;
            line.item = p.value(0).toString();
            line.itemName = p.value(1).toString();
            line.model = p.value(2).toString();
            line.unit = p.value(3).toString();
            line.quantity = QString::fromLatin1(l.qty);
            line.price = QString::fromLatin1(l.price);
            b.lines << line;
        }
        WriteBill(db, books, b, false);
        if (d.posted)
            ApplyPosting(db, d.kind, b.header.code, PostAction::Post, books.ifZeroStock);
    }
}
