/*
 * Finds products whose stock is below their lower limit and acts on them. One filter, kShort,
 * needs the :inUse bind and drives three things: the alarm list, the reorder report query and the
 * draft maker. MakeReorderDrafts reruns ReorderQuery inside a transaction and groups the rows by
 * supplier code, in the order each supplier first appears. It splits each group into bills of at
 * most kMaxBillLines lines, writes each one as a purchase receipt, and commits once after the last
 * bill. AlarmText and ReorderFields only shape text and column names for these results.
 */
#include "LowStock.h"

#include "common/Common.h"
#include "common/LxError.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "masterdata/Products.h"

#include <QMap>
#include <QSqlRecord>

namespace lowstock {
namespace {

// Stock below the lower limit, compared at the books' precision.
const QString kShort
    = QStringLiteral("p.SpLow IS NOT NULL AND ROUND(p.SpCount,4) < ROUND(p.SpLow,4) AND p.SpState = :inUse");

} // namespace

QList<ShortProduct> ShortProducts()
{
    QSqlQuery q = sql::run(QStringLiteral("SELECT p.SpCode, p.SpName FROM ZlSpInfo p WHERE ") + kShort
            + QStringLiteral(" ORDER BY p.SpCode"),
        {{QStringLiteral(":inUse"), Products::kInUse}});
    QList<ShortProduct> out;
    while (q.next())
        out << ShortProduct{q.value(0).toString().trimmed(), q.value(1).toString().trimmed()};
    return out;
}

QString AlarmText(const QStringList& names)
{
    if (names.isEmpty())
        return {};
    // Example: 12 names gives the first 10 joined with 、, then " 等 12 种商品" and 。. Three names
    // gives those three and 。.
    QString text = QStringLiteral("以下商品库存低于下限：") + names.mid(0, kAlarmNames).join(QStringLiteral("、"));
    if (names.size() > kAlarmNames)
        text += QStringLiteral(" 等 %1 种商品").arg(names.size());
    return text + QStringLiteral("。");
}

QStringList ReorderFields()
{
    return {QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("规格型号"),
        QStringLiteral("计量单位"), QStringLiteral("库存数量"), QStringLiteral("库存下限"), QStringLiteral("库存上限"),
        QStringLiteral("建议采购数量"), QStringLiteral("供应商编码"), QStringLiteral("供应商"),
        QStringLiteral("最近进价")};
}

ReportQuery ReorderQuery(const QStringList& codes)
{
    ReportQuery q;
    q.binds.insert(QStringLiteral(":inUse"), Products::kInUse);
    QString only;
    // Each code gets its own placeholder (:c0, :c1, …), so codes never enter the SQL text. An
    // empty list adds no IN filter, so every short product is included. The same filter narrows
    // both the ranking subquery and the outer query.
    if (!codes.isEmpty()) {
        QStringList names;
        for (int i = 0; i < codes.size(); ++i) {
            names << QStringLiteral(":c%1").arg(i);
            q.binds.insert(names.last(), codes[i].trimmed());
        }
        only = QStringLiteral(" AND p.SpCode IN (") + names.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    // The latest posted receipt line of each product short of stock: by
    // business date, then bill number, then line.
    const QString latest
        = QStringLiteral("SELECT b.SpCode, a.UnitCode, a.TheUnit, b.SpPrice, ROW_NUMBER() OVER (PARTITION BY b.SpCode "
                         "ORDER BY a.dDate DESC, a.BillCode DESC, b.SH DESC) AS LxRank "
                         "FROM CKJH a JOIN CKJH_2 b ON a.BillCode = b.BillCode "
                         "WHERE a.IsSH = 1 AND b.SpCode IN (SELECT p.SpCode FROM ZlSpInfo p WHERE ")
        + kShort + only + QLatin1Char(')');
    // The suggested quantity is upper limit minus stock, or lower limit minus stock when SpHi is
    // NULL. For example, SpLow 10, SpHi 50 and SpCount 4 give 46; with SpHi NULL they give 6. The
    // LEFT JOIN keeps products with no posted receipt, leaving their supplier and price NULL.
    q.sql = QStringLiteral("SELECT p.SpCode AS 商品编码, p.SpName AS 商品名称, p.SpKg AS 规格型号, p.SpDw AS 计量单位, "
                           "p.SpCount AS 库存数量, p.SpLow AS 库存下限, p.SpHi AS 库存上限, "
                           "ROUND(COALESCE(p.SpHi, p.SpLow) - p.SpCount, 4) AS 建议采购数量, "
                           "l.UnitCode AS 供应商编码, l.TheUnit AS 供应商, l.SpPrice AS 最近进价 "
                           "FROM ZlSpInfo p LEFT JOIN (")
        + latest + QStringLiteral(") l ON l.SpCode = p.SpCode AND l.LxRank = 1 WHERE ") + kShort + only
        + QStringLiteral(" ORDER BY p.SpCode");
    return q;
}

ReorderResult MakeReorderDrafts(const BooksContext& books, const QStringList& codes)
{
    ReorderResult out;
    // fail sets the same text as both messages and drops any bill numbers already collected, so a
    // failed run reports no bills.
    auto fail = [&](BillResult::Status status, const QString& why) {
        out.result = {status, why, why};
        out.bills.clear();
        return out;
    };
    if (codes.isEmpty())
        return fail(BillResult::Refused, QStringLiteral("请先选择要采购的商品。"));
    if (!books.data || !books.data->isConnected())
        return fail(BillResult::Failed, QStringLiteral("没有打开账套。"));
    const BillKind& kind = BillKindOf(btCKJH);
    try {
        Transaction tx(*books.data);
        // Read inside the transaction: what is short now, not when the list was shown.
        const ReportQuery q = ReorderQuery(codes);
        QSqlQuery rows = sql::run(tx.db(), q.sql, q.binds);
        // Suppliers by code; products never bought go on a bill without one.
        QMap<QString, QList<QSqlRecord>> bySupplier;
        QList<QString> order;
        while (rows.next()) {
            const QString unit = rows.value(8).toString().trimmed();
            if (!bySupplier.contains(unit))
                order << unit;
            bySupplier[unit] << rows.record();
        }
        // No rows means none of the chosen codes is still short when read inside the transaction.
        if (bySupplier.isEmpty())
            return fail(BillResult::Refused, QStringLiteral("所选商品的库存已不低于下限，不需要采购。"));
        const QDate today = books.clock().date();
        for (const QString& unit : order) {
            const QList<QSqlRecord>& lines = bySupplier[unit];
            // A supplier with more than kMaxBillLines products gets several bills. Each bill
            // restarts its line numbers at 1 through i - first + 1.
            for (int first = 0; first < lines.size(); first += kMaxBillLines) {
                Bill bill;
                bill.kind = btCKJH;
                BillHeader& h = bill.header;
                h.code = books.data->GetBillCode(
                    QLatin1String(kind.table), QStringLiteral("BillCode"), QLatin1String(kind.prefix));
                h.date = today;
                h.note = QStringLiteral("由补货建议生成");
                if (!unit.isEmpty()) {
                    h.unitCode = unit;
                    QSqlQuery u = sql::run(tx.db(),
                        QStringLiteral("SELECT CusName, CusPhone FROM ZlCustom WHERE CusCode = :code"),
                        {{QStringLiteral(":code"), unit}});
                    // A supplier deleted since keeps the name its receipt gave it.
                    const bool known = u.next();
                    // When the supplier is no longer in ZlCustom, the name comes from column 9,
                    // the supplier name on the latest receipt, and the phone is left empty.
                    h.unitName = known ? u.value(0).toString().trimmed() : lines.first().value(9).toString().trimmed();
                    h.unitPhone = known ? u.value(1).toString().trimmed() : QString();
                }
                for (int i = first; i < lines.size() && i < first + kMaxBillLines; ++i) {
                    const QSqlRecord& r = lines[i];
                    const QString code = r.value(0).toString().trimmed();
                    BillLine l;
                    l.sh = i - first + 1;
                    l.item = code;
                    l.itemName = r.value(1).toString().trimmed();
                    l.model = r.value(2).toString().trimmed();
                    l.unit = r.value(3).toString().trimmed();
                    l.quantity = Money::fromVariant(r.value(7)).toString();
                    // Column 10 is NULL for a product never bought. The price then falls back to
                    // the product's own SpPrice, read on the same transaction's connection.
                    const QVariant price = r.value(10).isNull()
                        ? sql::scalar(tx.db(), QStringLiteral("SELECT SpPrice FROM ZlSpInfo WHERE SpCode = :code"),
                            {{QStringLiteral(":code"), code}})
                        : r.value(10);
                    l.price = Money::fromVariant(price).toString();
                    bill.lines << l;
                }
                WriteBill(tx.db(), books, bill, false);
                out.bills << h.code;
            }
        }
        tx.commit();
    } catch (const TransactionBusy& e) {
        return fail(BillResult::Busy, e.message());
    } catch (const LxError& e) {
        return fail(BillResult::Failed, QStringLiteral("生成采购单失败：") + e.message());
    } catch (const std::range_error&) {
        return fail(BillResult::Failed, QStringLiteral("生成采购单失败：金额或数量超出范围。"));
    }
    // On success, the message lists the new bill numbers joined with 、.
    out.result = {BillResult::Ok, QStringLiteral("已生成采购单：") + out.bills.join(QStringLiteral("、")), {}};
    return out;
}

} // namespace lowstock
