#include "Posting.h"

#include "common/Common.h"
#include "common/LxError.h"
#include "bills/StockLedger.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "security/Rights.h"

#include <stdexcept>

namespace {

QString q(const char* name)
{
    return QString::fromLatin1(name);
}

// A set at a layout before the stock ledger (files tests build as an older
// release made them) moves the count alone.
void moveCountOnly(const QSqlDatabase& db, const BillKind& k, const QString& code, int sign, int ifZeroStock)
{
    const sql::Binds byCode{{QStringLiteral(":code"), code}};
    sql::Statement read(db, QStringLiteral("SELECT SpCount FROM ZlSpInfo WHERE SpCode=:sp"));
    sql::Statement write(db, QStringLiteral("UPDATE ZlSpInfo SET SpCount=ROUND(:n,4) WHERE SpCode=:sp"));
    QSqlQuery lines = sql::run(db,
        QStringLiteral("SELECT SH, SpCode, SpQty FROM %1 WHERE BillCode=:code ORDER BY SH").arg(q(k.lineTable)),
        byCode);
    while (lines.next()) {
        const QString sh = lines.value(0).toString();
        const QString sp = lines.value(1).toString().trimmed();
        const Money qty = StoredAmount(lines.value(2), QStringLiteral("第%1行的数量").arg(sh));
        QSqlQuery& p = read.bind(QStringLiteral(":sp"), sp).exec();
        if (!p.next())
            throw LxError(QStringLiteral("第%1行的商品“%2”不存在。").arg(sh, sp));
        Money count = StoredAmount(p.value(0), QStringLiteral("商品“%1”的库存").arg(sp));
        p.finish();
        count += sign * k.stockSign > 0 ? qty : -qty;
        if (ifZeroStock == 1 && !(count > Money()))
            count = Money();
        write.bind(QStringLiteral(":n"), count.toVariant()).bind(QStringLiteral(":sp"), sp);
        write.execOne(QStringLiteral("第%1行的商品“%2”不存在。").arg(sh, sp));
    }
}

// A balance update that matches no unit changes nothing and is no failure.
void moveBalance(const QSqlDatabase& db, const char* column, const QString& unit, Money delta)
{
    sql::run(db, QStringLiteral("UPDATE ZlCustom SET %1=ROUND(COALESCE(%1,0)+:d,4) WHERE CusCode=:u").arg(q(column)),
        {{QStringLiteral(":d"), delta.toVariant()}, {QStringLiteral(":u"), unit}});
}

void settle(const QSqlDatabase& db, const BillKind& k, const QString& code, const QString& unit, int sign)
{
    const QList<const BillKind*> settled = SettledKinds(k);
    QSqlQuery lines = sql::run(db,
        QStringLiteral("SELECT SH, BusBillCode, BillType, ThisGet FROM %1 WHERE BillCode=:code ORDER BY SH")
            .arg(q(k.lineTable)),
        {{QStringLiteral(":code"), code}});
    while (lines.next()) {
        const QString sh = lines.value(0).toString();
        const QString bus = lines.value(1).toString().trimmed();
        const BillKind* b = BillKindByBusinessText(lines.value(2).toString());
        if (!b || !settled.contains(b))
            continue; // a line of another kind text settles nothing
        const Money thisGet = StoredAmount(lines.value(3), QStringLiteral("第%1行的金额").arg(sh));
        const sql::Binds byBus{{QStringLiteral(":b"), bus}};
        QSqlQuery busRow
            = sql::run(db, QStringLiteral("SELECT UnitCode, IsSH FROM %1 WHERE BillCode=:b").arg(q(b->table)), byBus);
        if (!busRow.next()) {
            // Initialization can empty the business bills and keep the money
            // bills: the settled part of a vanished bill has nowhere to go
            // back to, so un-posting passes over it (the unit's balance is
            // still restored from the header total below).
            if (sign < 0)
                continue;
            throw LxError(QStringLiteral("第%1行的业务单据“%2”不存在。").arg(sh, bus));
        }
        const QVariant busUnit = busRow.value(0);
        const bool busPosted = busRow.value(1).toInt() != 0;
        busRow.finish();
        // A draft has no balance yet: settling it would take the amount off
        // the balance now and again when the draft is posted (its open part
        // would have shrunk), so only posted bills can be settled.
        if (sign > 0 && !busPosted)
            throw PostRefused(QStringLiteral("单据审核失败。第%1行的业务单据“%2”尚未审核，不能结算。").arg(sh, bus));
        if (sign > 0 && busUnit.toString().trimmed().compare(unit, Qt::CaseInsensitive) != 0)
            throw PostRefused(
                QStringLiteral("单据审核失败。第%1行的业务单据“%2”属于其它往来单位（%3），不能在本单据中结算。")
                    .arg(sh, bus, busUnit.toString().trimmed()));
        const Money delta = sign * b->settleSign > 0 ? thisGet : -thisGet;
        sql::updateOne(db,
            QStringLiteral("UPDATE %1 SET GetedMoney=ROUND(COALESCE(GetedMoney,0)+:d,4) WHERE BillCode=:b")
                .arg(q(b->table)),
            {{QStringLiteral(":d"), delta.toVariant()}, {QStringLiteral(":b"), bus}});
    }
}

} // namespace

void ApplyPosting(const QSqlDatabase& db, TBillType kind, const QString& billCode, PostAction action, int ifZeroStock,
    const QString& stamp, bool ledger)
{
    const BillKind& k = BillKindOf(kind);
    const QString code = billCode.trimmed();
    const int sign = action == PostAction::Post ? 1 : -1;
    const sql::Binds byCode{{QStringLiteral(":code"), code}};

    QString columns = QStringLiteral("IsSH");
    if (k.hasUnit())
        columns += QStringLiteral(",UnitCode");
    if (k.totalColumn)
        columns += QLatin1Char(',') + q(k.totalColumn);
    if (k.isTrade())
        columns += QStringLiteral(",GetedMoney");
    columns += QStringLiteral(",dDate");
    QSqlQuery h
        = sql::run(db, QStringLiteral("SELECT %1 FROM %2 WHERE BillCode=:code").arg(columns, q(k.table)), byCode);
    if (!h.next())
        throw LxError(QStringLiteral("单据“%1”不存在。").arg(code));
    const bool posted = h.value(0).toInt() != 0;
    if (posted == (action == PostAction::Post))
        throw PostRefused(kindText(posted ? k.texts.alreadyPosted : k.texts.alreadyDraft));
    // Columns by name: which of them a kind has differs.
    const auto column = [&](const QString& name) { return h.value(name); };
    const QString unit = k.hasUnit() ? column(QStringLiteral("UnitCode")).toString().trimmed() : QString();
    const Money total = k.totalColumn ? StoredAmount(column(q(k.totalColumn)), QStringLiteral("单据金额")) : Money();
    const Money settledPart
        = k.isTrade() ? StoredAmount(column(QStringLiteral("GetedMoney")), QStringLiteral("已结金额")) : Money();
    const QString date = column(QStringLiteral("dDate")).toString().left(10);
    h.finish();

    if (k.isTrade() && action == PostAction::Unpost
        && sql::exists(db,
            QStringLiteral("SELECT 1 FROM %1 WHERE BusBillCode=:code LIMIT 1")
                .arg(q(BillKindOf(k.settledBy).lineTable)),
            byCode))
        throw PostRefused(kindText(k.texts.unpostSettled));

    sql::updateOne(db, QStringLiteral("UPDATE %1 SET IsSH=:to WHERE BillCode=:code AND IsSH=:from").arg(q(k.table)),
        {{QStringLiteral(":to"), posted ? 0 : 1}, {QStringLiteral(":from"), posted ? 1 : 0},
            {QStringLiteral(":code"), code}},
        kindText(posted ? k.texts.alreadyDraft : k.texts.alreadyPosted));

    if (k.isSettlement())
        settle(db, k, code, unit, sign);
    if (k.balanceColumn) {
        // Trade bills move their open part, money bills their total.
        const Money amount = k.isTrade() ? total - settledPart : total;
        moveBalance(db, k.balanceColumn, unit, sign * k.balanceSign > 0 ? amount : -amount);
    }
    if (k.stockSign != 0) {
        if (ledger)
            MoveBillStock(db, k, code, date, sign, ifZeroStock, stamp.isEmpty() ? CurrentTimestamp() : stamp);
        else
            moveCountOnly(db, k, code, sign, ifZeroStock);
    }
}

BillResult SetPosted(const BooksContext& books, TBillType kind, const QString& code, PostAction action)
{
    const BillKind& k = BillKindOf(kind);
    const bool posting = action == PostAction::Post;
    const QString failText = posting ? QStringLiteral("单据审核失败。") : QStringLiteral("单据去审失败。");
    if (!books.data || !books.data->isConnected())
        return {BillResult::Failed, failText + QStringLiteral("没有打开账套。"), QStringLiteral("没有打开账套。")};
    // The list switches its 审核 and 去审 off for an operator without the
    // right; every other way to post (the entry window's question after a
    // save) meets the same rule here. Rights that cannot be read deny.
    const QString control = posting ? QStringLiteral("btnSh") : QStringLiteral("btnNoSh");
    try {
        if (!MayUseControl(books.data->db(), books.operatorCode, QString::fromLatin1(k.moduleKey), control)) {
            const QString why = posting ? QStringLiteral("当前操作员没有审核此类单据的权限。")
                                        : QStringLiteral("当前操作员没有去审此类单据的权限。");
            return {BillResult::Refused, failText + why, why};
        }
    } catch (const LxError& e) {
        const QString why = QStringLiteral("无法读取操作员权限，")
            + (posting ? QStringLiteral("不能审核。") : QStringLiteral("不能去审。"));
        return {BillResult::Refused, failText + why, why + e.message()};
    }
    try {
        Transaction tx(*books.data);
        ApplyPosting(tx.db(), kind, code, action, books.ifZeroStock, books.timestamp());
        tx.commit();
        return {BillResult::Ok, kindText(posting ? k.texts.posted : k.texts.unposted), {}};
    } catch (const TransactionBusy&) {
        return {BillResult::Busy, kBusyListText, kBusyListText};
    } catch (const PostRefused& e) {
        return {BillResult::Refused, e.message(), e.message()};
    } catch (const LxError& e) {
        return {BillResult::Failed, failText + e.message(), e.message()};
    } catch (const std::range_error&) {
        const QString why = QStringLiteral("金额或数量超出范围。");
        return {BillResult::Failed, failText + why, why};
    }
}
