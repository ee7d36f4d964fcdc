#include "StockLedger.h"

#include "bills/BillKinds.h"
#include "common/Common.h"
#include "common/LxError.h"
#include "db/Sql.h"
#include "money/Wide.h"

#include <QHash>
#include <QMap>
#include <map>
#include <optional>

Money AverageCost(Money value, Money qty)
{
    if (qty.isZero())
        throw LxError(QStringLiteral("数量为 0，无法计算平均成本。"));
    // |value| * 10^4 stays below 10^19 < 2^64, so the division is exact in
    // unsigned 64-bit arithmetic.
    const uint64_t n = wide::magnitude(value.raw()) * uint64_t(Money::kScale);
    const uint64_t d = wide::magnitude(qty.raw());
    uint64_t quotient = n / d;
    if ((n % d) * 2 >= d)
        ++quotient;
    if (quotient > uint64_t(Money::kMaxRaw))
        return Money::fromRaw(Money::kMaxRaw + 1); // throws: out of range
    const int64_t signedQuotient = int64_t(quotient);
    return Money::fromRaw((value.raw() < 0) != (qty.raw() < 0) ? -signedQuotient : signedQuotient);
}

namespace {

// Opening rows have no date, kind or bill: stored as empty texts, which
// sort before every date.
QVariant text(const QString& s)
{
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

Money magnitudeOf(Money m)
{
    return m < Money() ? -m : m;
}

// The value of `qty` (signed) at a unit cost, rounded to four decimals.
Money valueAt(Money cost, Money qty)
{
    const Money v = cost.times(magnitudeOf(qty));
    return qty < Money() ? -v : v;
}

} // namespace

void StockCost::push(QList<LedgerMove>& out, LedgerRow type, Money qty, Money cost, Money value)
{
    state.qty += qty;
    state.value += value;
    out << LedgerMove{type, qty, cost, value, state.qty, state.value};
}

void StockCost::updateAverage()
{
    if (state.qty > Money()) {
        state.avg = AverageCost(state.value, state.qty);
        state.hasAvg = true;
    }
}

void StockCost::settle(QList<LedgerMove>& out, LedgerRow remainderType, bool clamp)
{
    if (clamp && state.qty < Money())
        push(out, LedgerRow::Clamp, -state.qty, Money(), -state.value);
    else if (state.qty.isZero() && !state.value.isZero())
        push(out, remainderType, Money(), Money(), -state.value);
    updateAverage();
}

QList<LedgerMove> StockCost::line(Money delta, Money cost, bool clamp)
{
    QList<LedgerMove> out;
    const bool wasNegative = state.qty < Money();
    push(out, LedgerRow::Line, delta, cost, valueAt(cost, delta));
    // While the stock was below zero its value says nothing about a cost:
    // the first line in starts the average afresh at its own cost.
    if (wasNegative && delta > Money()) {
        state.avg = cost;
        state.hasAvg = true;
        if (state.qty > Money()) {
            const Money target = valueAt(cost, state.qty);
            if (target != state.value)
                push(out, LedgerRow::Adjust, Money(), Money(), target - state.value);
        }
    }
    settle(out, LedgerRow::Adjust, clamp);
    return out;
}

QList<LedgerMove> StockCost::reverse(const QList<LedgerMove>& rows, bool clamp)
{
    QList<LedgerMove> out;
    for (const LedgerMove& r : rows)
        push(out, LedgerRow::Reversal, -r.qty, r.cost, -r.value);
    settle(out, LedgerRow::UnpostAdjust, clamp);
    return out;
}

QList<LedgerMove> StockCost::opening(Money delta, Money presetPrice)
{
    QList<LedgerMove> out;
    const Money cost = delta > Money() ? presetPrice : currentCost(presetPrice);
    const bool wasNegative = state.qty < Money();
    push(out, LedgerRow::Opening, delta, cost, valueAt(cost, delta));
    if (wasNegative && delta > Money() && state.qty > Money()) {
        const Money target = valueAt(cost, state.qty);
        if (target != state.value)
            push(out, LedgerRow::Opening, Money(), Money(), target - state.value);
    }
    settle(out, LedgerRow::Opening, false);
    return out;
}

Money StoredAmount(const QVariant& v, const QString& what)
{
    if (v.isNull())
        return {};
    if (!IsNumberType(v))
        throw LxError(QStringLiteral("%1“%2”不是数字。").arg(what, v.toString()));
    return Money::fromVariant(v);
}

namespace {

QString q(const char* name)
{
    return QString::fromLatin1(name);
}

// Writes ledger rows with consecutive sequence numbers and keeps each
// product's count and average cost with them.
class LedgerWriter {
public:
    LedgerWriter(const QSqlDatabase& db, const QString& stamp)
        : m_db(db), m_stamp(stamp),
          m_insert(db,
              QStringLiteral("INSERT INTO StockLedger(Seq,PostTime,dDate,BillKind,BillCode,SH,SpCode,RowType,Qty,Cost,"
                             "Amount,QtyAfter,ValueAfter,RevOf) VALUES(:seq,:t,:d,:k,:c,:sh,:sp,:rt,:q,:cost,:a,:qa,"
                             ":va,:rev)")),
          m_product(db, QStringLiteral("UPDATE ZlSpInfo SET SpCount=ROUND(:n,4), SpCosPrice=:avg WHERE SpCode=:sp"))
    {
        m_next = sql::scalar(db, QStringLiteral("SELECT COALESCE(MAX(Seq),0) FROM StockLedger")).toLongLong() + 1;
    }

    // Writes the rows; `revOf` names, for the first rows, the rows they mirror.
    void write(const QString& date, const QString& kind, const QString& code, int sh, const QString& sp,
        const QList<LedgerMove>& moves, const QList<qint64>& revOf = {})
    {
        for (int i = 0; i < moves.size(); ++i) {
            const LedgerMove& m = moves[i];
            m_insert.bind(QStringLiteral(":seq"), m_next++)
                .bind(QStringLiteral(":t"), m_stamp)
                .bind(QStringLiteral(":d"), text(date))
                .bind(QStringLiteral(":k"), text(kind))
                .bind(QStringLiteral(":c"), text(code))
                .bind(QStringLiteral(":sh"), sh)
                .bind(QStringLiteral(":sp"), sp)
                .bind(QStringLiteral(":rt"), int(m.type))
                .bind(QStringLiteral(":q"), m.qty.toVariant())
                .bind(QStringLiteral(":cost"), m.cost.toVariant())
                .bind(QStringLiteral(":a"), m.value.toVariant())
                .bind(QStringLiteral(":qa"), m.qtyAfter.toVariant())
                .bind(QStringLiteral(":va"), m.valueAfter.toVariant())
                .bind(QStringLiteral(":rev"),
                    i < revOf.size() ? QVariant(revOf[i]) : QVariant(QMetaType(QMetaType::LongLong)));
            m_insert.exec();
        }
    }

    void store(const QString& sp, const StockState& s)
    {
        m_product.bind(QStringLiteral(":n"), s.qty.toVariant())
            .bind(QStringLiteral(":avg"), s.hasAvg ? s.avg.toVariant() : QVariant(QMetaType(QMetaType::Double)))
            .bind(QStringLiteral(":sp"), sp);
        m_product.execOne(QStringLiteral("商品“%1”不存在。").arg(sp));
    }

private:
    QSqlDatabase m_db;
    QString m_stamp;
    sql::Statement m_insert;
    sql::Statement m_product;
    qint64 m_next = 1;
};

struct ProductRead {
    StockCost cost;
    Money presetPrice;
};

// The products of a bill's lines: each one's stored count, average and
// preset price with its last ledger row, read for many lines per statement
// (on a server every statement is a round trip, and a bill of nineteen
// lines would make nineteen), then carried from line to line as the writes leave it.
class BillProducts {
public:
    BillProducts(const QSqlDatabase& db, const QStringList& codes) : m_db(db)
    {
        for (const QString& sp : codes)
            if (!m_rows.contains(sp))
                m_rows.insert(sp, std::nullopt);
        const QStringList distinct = m_rows.keys();
        for (qsizetype from = 0; from < distinct.size(); from += kPerStatement)
            read(distinct.mid(from, kPerStatement));
    }

    // A count changed outside posting (an older program, a repair by hand)
    // is first brought into the ledger by an opening row, so the ledger
    // keeps following the count every screen shows.
    ProductRead& take(LedgerWriter& w, const QString& sp, const QString& where)
    {
        const std::optional<Row>& row = m_rows.value(sp);
        if (!row)
            throw LxError(QStringLiteral("%1的商品“%2”不存在。").arg(where, sp));
        // Lines that name one product, in whatever letter case, carry one state.
        auto it = m_carried.find(row->storedCode);
        if (it != m_carried.end())
            return *it;
        ProductRead r;
        const Money count = StoredAmount(row->count, QStringLiteral("商品“%1”的库存").arg(sp));
        r.cost.state.hasAvg = !row->avg.isNull();
        r.cost.state.avg = StoredAmount(row->avg, QStringLiteral("商品“%1”的成本价").arg(sp));
        r.presetPrice = StoredAmount(row->preset, QStringLiteral("商品“%1”的进价").arg(sp));
        r.cost.state.qty = StoredAmount(row->qtyAfter, QStringLiteral("商品“%1”的台账数量").arg(sp));
        r.cost.state.value = StoredAmount(row->valueAfter, QStringLiteral("商品“%1”的台账金额").arg(sp));
        if (count != r.cost.state.qty)
            w.write(QString(), QString(), QString(), 0, sp, r.cost.opening(count - r.cost.state.qty, r.presetPrice));
        return *m_carried.insert(row->storedCode, r);
    }

private:
    // Arms of one compound statement; SQLite allows 500.
    static constexpr qsizetype kPerStatement = 50;

    struct Row {
        QString storedCode;
        QVariant count, avg, preset, qtyAfter, valueAfter;
    };

    // One arm per code, each the lookup a single line would make, so codes
    // match products exactly as the engine compares them.
    void read(const QStringList& codes)
    {
        QStringList arms;
        sql::Binds binds;
        for (qsizetype i = 0; i < codes.size(); ++i) {
            arms << QStringLiteral("SELECT %1, p.SpCode, p.SpCount, p.SpCosPrice, p.SpPrice, l.QtyAfter, l.ValueAfter "
                                   "FROM ZlSpInfo p LEFT JOIN StockLedger l ON l.Seq=(SELECT MAX(Seq) FROM StockLedger "
                                   "WHERE SpCode=p.SpCode) WHERE p.SpCode=:sp%1")
                        .arg(i);
            binds.insert(QStringLiteral(":sp%1").arg(i), codes[i]);
        }
        QSqlQuery q = sql::run(m_db, arms.join(QStringLiteral(" UNION ALL ")), binds);
        while (q.next())
            m_rows[codes[q.value(0).toInt()]]
                = Row{q.value(1).toString(), q.value(2), q.value(3), q.value(4), q.value(5), q.value(6)};
    }

    QSqlDatabase m_db;
    QMap<QString, std::optional<Row>> m_rows; // by the code as the lines give it
    QHash<QString, ProductRead> m_carried; // by the code as the product table spells it
};

} // namespace

void MoveBillStock(const QSqlDatabase& db, const BillKind& k, const QString& code, const QString& date, int sign,
    int ifZeroStock, const QString& stamp)
{
    const bool clamp = ifZeroStock == 1;
    const QString kind = q(k.table);
    LedgerWriter w(db, stamp);
    QSqlQuery lines = sql::run(db,
        QStringLiteral("SELECT SH, SpCode, SpQty, %2 FROM %1 WHERE BillCode=:code ORDER BY SH")
            .arg(q(k.lineTable), k.stockAtLinePrice ? QStringLiteral("SpPrice") : QStringLiteral("NULL")),
        {{QStringLiteral(":code"), code}});
    struct Line {
        int sh;
        QString sp;
        Money qty;
        Money price;
    };
    QList<Line> read;
    while (lines.next()) {
        const QString sh = lines.value(0).toString();
        read << Line{lines.value(0).toInt(), lines.value(1).toString().trimmed(),
            StoredAmount(lines.value(2), QStringLiteral("第%1行的数量").arg(sh)),
            StoredAmount(lines.value(3), QStringLiteral("第%1行的单价").arg(sh))};
    }
    lines.finish();

    QStringList codes;
    for (const Line& l : read)
        codes << l.sp;
    BillProducts products(db, codes);

    if (sign > 0) {
        for (const Line& l : read) {
            ProductRead& p = products.take(w, l.sp, QStringLiteral("第%1行").arg(l.sh));
            const Money delta = k.stockSign > 0 ? l.qty : -l.qty;
            const Money cost = k.stockAtLinePrice ? l.price : p.cost.currentCost(p.presetPrice);
            w.write(date, kind, code, l.sh, l.sp, p.cost.line(delta, cost, clamp));
            w.store(l.sp, p.cost.state);
        }
        return;
    }

    // Un-posting mirrors the rows the posting wrote, whatever the costs are
    // now. Every earlier un-posting mirrored all the rows before it, so the
    // rows to mirror are those after the bill's last reversal: a bill posted
    // and un-posted many times reads only its latest posting.
    QSqlQuery rows = sql::run(db,
        QStringLiteral("SELECT Seq, SH, RowType, Qty, Cost, Amount FROM StockLedger "
                       "WHERE BillCode=:code AND BillKind=:kind AND RowType IN (%1,%2) AND Seq > COALESCE("
                       "(SELECT MAX(Seq) FROM StockLedger WHERE BillCode=:code2 AND BillKind=:kind2 AND RowType=%3),0) "
                       "ORDER BY Seq")
            .arg(int(LedgerRow::Line))
            .arg(int(LedgerRow::Adjust))
            .arg(int(LedgerRow::Reversal)),
        {{QStringLiteral(":code"), code}, {QStringLiteral(":kind"), kind}, {QStringLiteral(":code2"), code},
            {QStringLiteral(":kind2"), kind}});
    struct Row {
        qint64 seq;
        int sh;
        LedgerMove move;
    };
    QList<Row> posted;
    while (rows.next()) {
        LedgerMove m;
        m.type = LedgerRow(rows.value(2).toInt());
        m.qty = Money::fromVariant(rows.value(3));
        m.cost = Money::fromVariant(rows.value(4));
        m.value = Money::fromVariant(rows.value(5));
        posted << Row{rows.value(0).toLongLong(), rows.value(1).toInt(), m};
    }
    rows.finish();
    for (const Line& l : read) {
        QList<LedgerMove> group;
        QList<qint64> seqs;
        for (const Row& r : posted)
            if (r.sh == l.sh) {
                group << r.move;
                seqs << r.seq;
            }
        if (group.isEmpty() || group.first().type != LedgerRow::Line)
            throw LxError(QStringLiteral("第%1行在库存台账中没有审核记录，账套需要检查（--check）。").arg(l.sh));
        ProductRead& p = products.take(w, l.sp, QStringLiteral("第%1行").arg(l.sh));
        w.write(date, kind, code, l.sh, l.sp, p.cost.reverse(group, clamp), seqs);
        w.store(l.sp, p.cost.state);
    }
}

void BuildStockLedger(const QSqlDatabase& db, const QString& stamp)
{
    struct Product {
        StockCost cost;
        Money presetPrice;
        Money count;
    };
    std::map<QString, Product> products; // by code, folded to one letter case as the books compare codes
    QHash<QString, QString> spelled; // folded code -> code as the product table spells it
    {
        QSqlQuery p = sql::run(db, QStringLiteral("SELECT SpCode, SpCount, SpPrice FROM ZlSpInfo"));
        while (p.next()) {
            const QString sp = p.value(0).toString();
            Product& r = products[sp.toCaseFolded()];
            r.count = StoredAmount(p.value(1), QStringLiteral("商品“%1”的库存").arg(sp));
            r.presetPrice = StoredAmount(p.value(2), QStringLiteral("商品“%1”的进价").arg(sp));
            spelled.insert(sp.toCaseFolded(), sp);
        }
    }

    QStringList arms;
    for (const BillKind& k : BillKinds()) {
        if (k.stockSign == 0)
            continue;
        arms << QStringLiteral("SELECT h.dDate AS d, h.BillCode AS c, '%1' AS k, l.SH AS sh, TRIM(l.SpCode) AS sp, "
                               "l.SpQty AS n, %3 AS price FROM %1 h JOIN %2 l ON l.BillCode=h.BillCode "
                               "WHERE h.IsSH=1")
                    .arg(q(k.table), q(k.lineTable),
                        k.stockAtLinePrice ? QStringLiteral("l.SpPrice") : QStringLiteral("NULL"));
    }
    LedgerWriter w(db, stamp);
    QSqlQuery r = sql::run(db, arms.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 1, 2, 3, 4"));
    while (r.next()) {
        const QString sp = r.value(4).toString();
        const QString code = r.value(1).toString();
        auto found = products.find(sp.toCaseFolded());
        if (found == products.end())
            throw LxError(QStringLiteral("单据“%1”第%2行的商品“%3”不存在，无法建立库存台账。")
                              .arg(code, r.value(3).toString(), sp));
        const BillKind* k = BillKindByTable(r.value(2).toString());
        const Money qty
            = StoredAmount(r.value(5), QStringLiteral("单据“%1”第%2行的数量").arg(code, r.value(3).toString()));
        const Money delta = k->stockSign > 0 ? qty : -qty;
        StockCost& c = found->second.cost;
        const Money cost = k->stockAtLinePrice ? StoredAmount(r.value(6), QStringLiteral("单据“%1”的单价").arg(code))
                                               : c.currentCost(found->second.presetPrice);
        w.write(r.value(0).toString().left(10), q(k->table), code, r.value(3).toInt(), spelled.value(sp.toCaseFolded()),
            c.line(delta, cost, false));
    }
    r.finish();
    for (auto& [key, p] : products) {
        if (p.count != p.cost.state.qty)
            w.write(QString(), QString(), QString(), 0, spelled.value(key),
                p.cost.opening(p.count - p.cost.state.qty, p.presetPrice));
        if (p.cost.state.hasAvg)
            w.store(spelled.value(key), p.cost.state);
    }
}
