/*
 * Checks the bookkeeping core against a model that predicts every result. A seeded Drawer draws
 * each operation to fit the model's current state. Model::apply decides whether the core must
 * accept the operation and, if so, applies its expected effect. Runner::step runs the operation
 * through the core, checks that the outcome matches, and then either proves the books unchanged
 * after a refusal or compares the stored figures with the model and runs the books check.
 * freshShop must come before any step; generate draws and runs a list, replay reruns one, and
 * shrink with FailureReport cuts a failing list down.
 */
#include "RandomBooks.h"

#include "BookDump.h"
#include "TestEnv.h"

#include "accounts/AccountFiles.h"
#include "accounts/ServerCopy.h"
#include "bills/BooksCheck.h"
#include "bills/StockLedger.h"
#include "bills/Posting.h"
#include "common/LxError.h"
#include "db/Sql.h"
#include "db/Tdm.h"
#include "masterdata/Products.h"
#include "masterdata/TradingUnits.h"
#include "settings/RunTime.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <numeric>
#include <random>

namespace randombooks {

namespace {

// The product class given to products added by an operation; the Runner constructor inserts the
// same class name into the start shop.
const QString kClass = QStringLiteral("文具");
// A type text that settlementLine sometimes puts on a line; setPosted skips any line whose text
// BillKindByBusinessText does not map to a kind the settlement settles.
const QString kOddKindText = QStringLiteral("其它单据");

// Every model map is keyed through this, because the drawer sometimes lowercases codes: " px1 "
// and "PX1" both become "PX1".
QString key(const QString& code)
{
    return code.trimmed().toUpper();
}

// Draws from a fixed engine by hand: std's distributions differ between
// libraries, and a seed must give the same operations everywhere.
class Rng {
public:
    // One engine per seed; every draw comes from it in call order, so adding, removing or
    // reordering a draw in Drawer changes every later operation for that seed.
    explicit Rng(quint64 seed) : m_engine(seed) { }
    // n of 0 or 1 returns 0 without drawing, so no engine value is used; below(4) returns engine()
    // % 4.
    int below(int n) { return n <= 1 ? 0 : int(m_engine() % quint64(n)); }
    // below(100) is 0..99, so chance(25) is true for 25 of the 100 values and chance(0) is never
    // true.
    bool chance(int percent) { return below(100) < percent; }
    // The list must not be empty; with one element nothing is drawn from the engine.
    template <typename T> const T& pick(const QList<T>& v) { return v[below(int(v.size()))]; }

private:
    std::mt19937_64 m_engine;
};

// ---------------------------------------------------------------------------
// The model: what the books must hold, kept by the rules alone.

// A stock ledger row the model expects a posting to write.
struct MRow {
    // The quantity and worth this row added; un-posting subtracts both.
    Money qty;
    Money value;
};

// The model's copy of a stored bill. total is the figure storable computed, and settled is the sum
// that posted settlement lines have moved onto it.
struct MBill {
    Bill bill;
    bool posted = false;
    Money total;
    Money settled;
    QMap<int, QList<MRow>> rows; // posted goods bill: per line, the rows its un-posting mirrors
    // The kind descriptor looked up from the bill's type.
    const BillKind& kind() const { return BillKindOf(bill.kind); }
};

// One product as the model expects it. differences compares stock with SpCount, avg with
// SpCosPrice (null when absent), and value with the last ledger row's ValueAfter.
struct MProduct {
    Money stock;
    QString state;
    Money preset; // SpPrice: the cost while there is no average
    Money value; // the stock's worth at cost
    std::optional<Money> avg; // the moving-average cost, once there is one
};

// Receivable (ys) and payable (yf) balances, compared with YsMoney and YfMoney; DeleteUnit needs
// both at zero and state stopped.
struct MUnit {
    Money ys, yf;
    QString state;
};

} // namespace

// The expected books. Every map is keyed by key(code), and apply changes it only when the core
// must accept the operation.
struct Model {
    // The runner's IfZeroStock setting; only the value 1 changes anything: negative stock is then
    // cut to zero when a line posts.
    int clamp = 0;
    QMap<QString, MProduct> products;
    QMap<QString, MUnit> units;
    QMap<QString, MBill> bills;

    // Whether the store takes the bill, and its total.
    static bool storable(const Bill& b, Money* total)
    {
        const BillKind& k = BillKindOf(b.kind);
        if (b.header.code.trimmed().isEmpty() || b.lines.size() > kMaxBillLines)
            return false;
        QSet<int> rows;
        Money sum;
        // A range_error from parsing or summing refuses the bill, as the store would.
        try {
            for (const BillLine& l : b.lines) {
                if (l.sh < 1 || l.sh > kMaxBillLines || rows.contains(l.sh))
                    return false;
                rows.insert(l.sh);
                Money a, p;
                switch (k.shape) {
                case LineShape::Trade:
                    if (!ParseBillNumber(l.quantity, a) || !ParseBillNumber(l.price, p))
                        return false;
                    sum += LineAmount(a, p);
                    break;
                case LineShape::Warehouse:
                    if (!ParseBillNumber(l.quantity, a))
                        return false;
                    break;
                case LineShape::Fee:
                case LineShape::Settlement:
                    if (!ParseBillNumber(l.amount, a))
                        return false;
                    sum += a;
                    break;
                }
            }
        } catch (const std::range_error&) {
            return false;
        }
        *total = sum;
        return true;
    }

    // Drafts count as well as posted bills: any goods bill naming the product, in any letter case,
    // blocks deleting it.
    bool namedOnLines(const QString& product) const
    {
        for (const MBill& b : bills)
            if (b.kind().isGoods())
                for (const BillLine& l : b.bill.lines)
                    if (key(l.item) == key(product))
                        return true;
        return false;
    }

    // Any bill with a unit whose header names this unit, draft or posted, blocks deleting the
    // unit.
    bool namedOnHeaders(const QString& unit) const
    {
        for (const MBill& b : bills)
            if (b.kind().hasUnit() && key(b.bill.header.unitCode) == key(unit))
                return true;
        return false;
    }

    // True when any bill of the kind that settles this trade kind, draft or posted, has a line
    // whose item is this code; the line's type text is not looked at.
    bool settledBy(const BillKind& trade, const QString& code) const
    {
        for (const MBill& m : bills)
            if (m.bill.kind == trade.settledBy)
                for (const BillLine& l : m.bill.lines)
                    if (key(l.item) == key(code))
                        return true;
        return false;
    }

    // Posting (sign 1) or un-posting (-1); false when the routine must
    // refuse or fail, the model then unchanged.
    bool setPosted(TBillType kind, const QString& code, int sign)
    {
        auto found = bills.constFind(key(code));
        if (found == bills.constEnd() || found->bill.kind != kind)
            return false;
        const BillKind& k = BillKindOf(kind);
        // Posting a posted bill or un-posting a draft is refused.
        if (found->posted == (sign > 0))
            return false;
        // A trade bill named on a settlement line cannot be un-posted.
        if (k.isTrade() && sign < 0 && settledBy(k, code))
            return false;
        Model next = *this;
        MBill& b = next.bills[key(code)];
        QList<BillLine> lines = b.bill.lines;
        // Lines are taken in sh order, so a product named on two lines moves through the same
        // stock and average steps whatever order the lines were stored in.
        std::sort(lines.begin(), lines.end(), [](const BillLine& x, const BillLine& y) { return x.sh < y.sh; });
        try {
            // Each line whose type maps to a kind this settlement settles must name an existing
            // bill of that kind. Posting also requires that bill to be posted and to belong to the
            // same unit, in any case; lines of other types change nothing.
            if (k.isSettlement()) {
                const QList<const BillKind*> settles = SettledKinds(k);
                for (const BillLine& l : lines) {
                    const BillKind* bk = BillKindByBusinessText(l.billType);
                    if (!bk || !settles.contains(bk))
                        continue;
                    auto bus = next.bills.find(key(l.item));
                    if (bus == next.bills.end() || bus->bill.kind != bk->type)
                        return false;
                    if (sign > 0 && (key(bus->bill.header.unitCode) != key(b.bill.header.unitCode) || !bus->posted))
                        return false;
                    Money amount;
                    ParseBillNumber(l.amount, amount);
                    // The sign rule reads (sign × settleSign > 0) ? amount : −amount. With
                    // settleSign −1, posting lowers settled by the amount and un-posting raises it
                    // back.
                    bus->settled += sign * bk->settleSign > 0 ? amount : -amount;
                }
            }
            if (k.balanceColumn) {
                // A trade bill moves only its open part: total 100 with 30 settled moves 70.
                const Money amount = k.isTrade() ? b.total - b.settled : b.total;
                auto u = next.units.find(key(b.bill.header.unitCode));
                // A unit missing from the model moves no balance; the bill still posts.
                if (u != next.units.end()) {
                    // The kind's balance column decides which balance moves: YsMoney moves ys, any
                    // other column moves yf.
                    Money& balance = QLatin1String(k.balanceColumn) == QLatin1String("YsMoney") ? u->ys : u->yf;
                    balance += sign * k.balanceSign > 0 ? amount : -amount;
                }
            }
            if (k.stockSign != 0) {
                for (const BillLine& l : lines) {
                    auto p = next.products.find(key(l.item));
                    // A line naming a product the model lacks, such as PX-NONE, refuses the whole
                    // posting or un-posting.
                    if (p == next.products.end())
                        return false;
                    // The rows recorded for this line when it posted, which un-posting reverses.
                    QList<MRow>& rows = b.rows[l.sh];
                    if (sign > 0) {
                        Money q, price;
                        ParseBillNumber(l.quantity, q);
                        ParseBillNumber(l.price, price);
                        // q may itself be negative, as for stock counts, so delta can have either
                        // sign under either stockSign.
                        const Money delta = k.stockSign > 0 ? q : -q;
                        // Kinds that stock at the line price use the price; the others use the
                        // moving average, or the product's preset while there is none.
                        const Money cost = k.stockAtLinePrice ? price : p->avg.value_or(p->preset);
                        // The multiplier is always the positive quantity: cost 2.5 with delta −4
                        // gives −(2.5 × 4) = −10.
                        const Money worth = delta < Money() ? -cost.times(-delta) : cost.times(delta);
                        const bool wasNegative = p->stock < Money();
                        p->stock += delta;
                        p->value += worth;
                        rows = {{delta, worth}};
                        // A receipt into negative stock resets the average to this cost. If stock
                        // ends positive, value is reset to cost × stock through an extra
                        // zero-quantity row. Example: stock −2 at value −20, then 5 received at 3,
                        // gives stock 3 and value −5; the target is 9, so a row of 14 is added.
                        if (wasNegative && delta > Money()) {
                            p->avg = cost;
                            if (p->stock > Money()) {
                                const Money target = cost.times(p->stock);
                                rows << MRow{Money(), target - p->value};
                                p->value = target;
                            }
                        }
                    } else {
                        for (const MRow& r : rows) {
                            p->stock -= r.qty;
                            p->value -= r.value;
                        }
                        rows.clear();
                    }
                    // The clamp records no row, so a later un-posting subtracts only the rows that
                    // were recorded.
                    if (clamp == 1 && p->stock < Money()) {
                        p->stock = Money();
                        p->value = Money();
                    } else if (p->stock.isZero() && !p->value.isZero()) {
                        if (sign > 0)
                            rows << MRow{Money(), -p->value};
                        p->value = Money();
                    }
                    // The average is recomputed only while stock is positive; at zero or below it
                    // keeps its last value.
                    if (p->stock > Money())
                        p->avg = AverageCost(p->value, p->stock);
                }
                if (sign < 0)
                    b.rows.clear();
            }
        } catch (const std::range_error&) {
            return false;
        }
        b.posted = sign > 0;
        *this = std::move(next);
        return true;
    }

    // Whether the operation must succeed; when it must, it is applied.
    bool apply(const Op& op)
    {
        // Bill operations come first in Op::Type, up to Unpost, and carry their code in the bill
        // header; master-data operations use op.code.
        const QString code = op.type <= Op::Unpost ? key(op.bill.header.code) : key(op.code);
        switch (op.type) {
        case Op::Create:
        // Create refuses a code already held by a bill of any kind. Edit needs a draft of the same
        // kind and replaces it completely, so settled and rows start empty again.
        case Op::Edit: {
            Money total;
            if (!storable(op.bill, &total))
                return false;
            auto found = bills.find(code);
            if (op.type == Op::Create ? found != bills.end()
                                      : found == bills.end() || found->posted || found->bill.kind != op.bill.kind)
                return false;
            MBill b;
            b.bill = op.bill;
            b.total = total;
            bills[code] = b;
            return true;
        }
        // Only a draft of the same kind can be deleted.
        case Op::Delete: {
            auto found = bills.find(code);
            if (found == bills.end() || found->posted || found->bill.kind != op.bill.kind)
                return false;
            bills.erase(found);
            return true;
        }
        case Op::Post:
        case Op::Unpost:
            return setPosted(op.bill.kind, code, op.type == Op::Post ? 1 : -1);
        case Op::AddProduct:
            if (products.contains(code))
                return false;
            // Zero stock and value, no average, and preset 1, matching the price "1" that execute
            // gives the new product.
            products[code] = {Money(), Products::kInUse, Money::parse(QStringLiteral("1"))};
            return true;
        case Op::EditProduct:
            if (!products.contains(code))
                return false;
            // Only the state changes; any state is accepted.
            products[code].state = op.state;
            return true;
        case Op::DeleteProduct: {
            auto p = products.find(code);
            // Deleting a product needs zero stock, state stopped, and no bill line naming it.
            if (p == products.end() || !p->stock.isZero() || p->state != Products::kStopped || namedOnLines(code))
                return false;
            products.erase(p);
            return true;
        }
        case Op::AddUnit:
            if (units.contains(code))
                return false;
            // A new unit starts in use with both balances at zero.
            units[code] = {Money(), Money(), TradingUnits::kInUse};
            return true;
        case Op::EditUnit:
            if (!units.contains(code))
                return false;
            units[code].state = op.state;
            return true;
        case Op::DeleteUnit: {
            auto u = units.find(code);
            // Deleting a unit needs both balances at zero, state stopped, and no bill header
            // naming it.
            if (u == units.end() || !u->ys.isZero() || !u->yf.isZero() || u->state != TradingUnits::kStopped
                || namedOnHeaders(code))
                return false;
            units.erase(u);
            return true;
        }
        }
        // Reached only for a type the switch does not list.
        return false;
    }
};

namespace {

// ---------------------------------------------------------------------------
// Drawing operations that fit the books as they stand.

class Drawer {
public:
    explicit Drawer(quint64 seed) : m_rng(seed) { }

    // Bills are split into drafts and posted bills. The weights shift with the bill count n:
    // create is 30 below 15 bills, 14 below 35, and 3 from then on, while delete and unpost weigh
    // more once n passes 25. Example: with n = 0 the weights sum to 90; a roll of 40 passes create
    // (40 − 30 = 10) and edit (10 − 8 = 2) and lands on delete, since 2 < 6.
    Op draw(const Model& m)
    {
        QList<QString> drafts, posted;
        for (auto it = m.bills.cbegin(); it != m.bills.cend(); ++it)
            (it->posted ? posted : drafts) << it.key();
        const int n = int(m.bills.size());
        const int weights[] = {
            n < 15       ? 30
                : n < 35 ? 14
                         : 3, // create
            8, // edit
            n > 25 ? 16 : 6, // delete
            28, // post
            n > 25 ? 22 : 12, // unpost
            6, // master data
        };
        int roll = m_rng.below(std::accumulate(std::begin(weights), std::end(weights), 0));
        int choice = 0;
        // roll is below the sum of the weights, so the loop stops within the array.
        while (roll >= weights[choice])
            roll -= weights[choice++];
        switch (choice) {
        case 0:
            return create(m);
        case 1:
            return onBill(m, Op::Edit, drafts, posted);
        case 2:
            return onBill(m, Op::Delete, drafts, posted);
        case 3:
            return onBill(m, Op::Post, drafts, posted);
        case 4:
            // Un-posting mostly picks posted bills; its others, drafts, are refused.
            return onBill(m, Op::Unpost, posted, drafts);
        default:
            return masterData(m);
        }
    }

private:
    // Relies on TBillType values running from 0 to kBillKindCount − 1.
    TBillType anyKind() { return TBillType(m_rng.below(kBillKindCount)); }

    // A non-negative amount of 0 to maxCents whole steps, each step Money::fromRaw(100).
    QString amountText(int maxCents)
    {
        const int cents = m_rng.below(maxCents + 1);
        return Money::fromRaw(qint64(cents) * 100).toString();
    }

    // 25% of quantities are a raw value of 1..300000, the rest whole numbers of 1..20. They are
    // negative half the time when signedQty is set, otherwise 5% of the time.
    QString quantityText(bool signedQty)
    {
        Money q = m_rng.chance(25) ? Money::fromRaw(1 + m_rng.below(300000))
                                   : Money::fromRaw(qint64(1 + m_rng.below(20)) * Money::kScale);
        if (signedQty ? m_rng.chance(50) : m_rng.chance(5))
            q = -q;
        return q.toString();
    }

    // Bills name existing units only: a posted bill of a missing unit would
    // move no balance, which the books check rightly reports.
    QString unitFor(const Model& m)
    {
        // masterData keeps at least two units, so the list is never empty here; 10% of picks are
        // lowercased to test case-blind matching.
        const QString u = m_rng.pick(m.units.keys());
        return m_rng.chance(10) ? u.toLower() : u;
    }

    BillLine goodsLine(const Model& m, const BillKind& k, int sh)
    {
        BillLine l;
        l.sh = sh;
        const QList<QString> codes = m.products.keys();
        // With no products, or 5% of the time, the line names a code the model lacks, so posting
        // the bill is refused.
        l.item = codes.isEmpty() || m_rng.chance(5) ? QStringLiteral("PX-NONE") : m_rng.pick(codes);
        if (m_rng.chance(3))
            l.item = l.item.toLower();
        l.itemName = QStringLiteral("商品") + l.item;
        l.unit = QStringLiteral("个");
        // Only btKCPD lines draw signed quantities.
        l.quantity = quantityText(k.type == btKCPD);
        if (k.isTrade())
            l.price = m_rng.chance(10) ? Money::fromRaw(m_rng.below(5000000)).toString() : amountText(50000);
        return l;
    }

    // Collects the bills of the kinds this settlement settles and splits those of the given unit
    // into posted bills and drafts.
    BillLine settlementLine(const Model& m, const BillKind& k, const QString& unit, int sh)
    {
        BillLine l;
        l.sh = sh;
        const QList<const BillKind*> settles = SettledKinds(k);
        QList<QString> ownPosted, ownDrafts, any;
        for (auto it = m.bills.cbegin(); it != m.bills.cend(); ++it) {
            if (!settles.contains(&it->kind()))
                continue;
            any << it.key();
            if (key(it->bill.header.unitCode) == key(unit))
                (it->posted ? ownPosted : ownDrafts) << it.key();
        }
        // Mostly lines the posting takes, so that money bills do post; now
        // and then a draft, another unit's bill or one that is gone.
        const int mode = m_rng.below(100);
        QString target;
        // Each branch falls to the next when its list is empty: mode 80 with no own drafts takes
        // from any, and mode 96 and above always gives a missing bill.
        if (mode < 75 && !ownPosted.isEmpty())
            target = m_rng.pick(ownPosted);
        else if (mode < 88 && !ownDrafts.isEmpty())
            target = m_rng.pick(ownDrafts);
        else if (mode < 96 && !any.isEmpty())
            target = m_rng.pick(any);
        // A code made of a settled kind's prefix and "NONE", which no drawn bill uses, so posting
        // this settlement is refused.
        if (target.isEmpty()) {
            const BillKind* bk = m_rng.pick(settles);
            l.item = QLatin1String(bk->prefix) + QStringLiteral("NONE");
            l.billType = kindText(bk->businessText);
            l.amount = amountText(10000);
            return l;
        }
        const MBill& b = m.bills[target];
        l.item = m_rng.chance(5) ? b.bill.header.code.toLower() : b.bill.header.code;
        l.billType = kindText(b.kind().businessText);
        // 3% of lines get the odd text and 3% the other settled kind's text. This relies on a
        // second kind in settles whenever the bill's kind is the first one.
        if (m_rng.chance(3))
            l.billType = kOddKindText;
        else if (m_rng.chance(3))
            l.billType = kindText((settles[0] == &b.kind() ? settles[1] : settles[0])->businessText);
        // The unsettled part, negated when settleSign is −1, so an amount equal to open always
        // settles the bill in full. Example: total 100, settled 0, settleSign −1 gives open −100,
        // and posting lowers settled by −100, to 100.
        Money open = b.total - b.settled;
        if (b.kind().settleSign < 0)
            open = -open;
        // 50% the exact open amount, 20% the open amount rounded to whole units, 15% more than is
        // open, and the rest a random amount; when open is zero the first two cases fall through.
        const int how = m_rng.below(100);
        if (how < 50 && !open.isZero())
            l.amount = open.toString();
        else if (how < 70 && !open.isZero())
            l.amount = open.rounded(0).toString();
        else if (how < 85)
            l.amount = (open + Money::fromRaw(qint64(1 + m_rng.below(10000)) * 100)).toString(); // more than is open
        else
            l.amount = amountText(20000);
        return l;
    }

    Bill content(const Model& m, TBillType kind, const QString& code)
    {
        const BillKind& k = BillKindOf(kind);
        Bill b;
        b.kind = kind;
        b.header.code = code;
        b.header.date = QDate(2026, 12, 1);
        b.header.man = QStringLiteral("张伟");
        if (k.hasUnit()) {
            b.header.unitCode = unitFor(m);
            b.header.unitName = QStringLiteral("单位") + b.header.unitCode;
        }
        const int lines = m_rng.chance(4) ? 0 : 1 + m_rng.below(k.isSettlement() ? 3 : 4);
        QList<int> rows;
        while (rows.size() < lines) {
            const int sh = 1 + m_rng.below(kMaxBillLines);
            if (!rows.contains(sh))
                rows << sh;
        }
        for (int sh : rows) {
            switch (k.shape) {
            case LineShape::Trade:
            case LineShape::Warehouse:
                b.lines << goodsLine(m, k, sh);
                break;
            case LineShape::Fee: {
                BillLine l;
                l.sh = sh;
                l.item = m_rng.chance(50) ? QStringLiteral("房租") : QStringLiteral("运费收入");
                l.amount = amountText(100000);
                b.lines << l;
                break;
            }
            case LineShape::Settlement:
                b.lines << settlementLine(m, k, b.header.unitCode, sh);
                break;
            }
        }
        // Now and then something the store must refuse.
        if (!b.lines.isEmpty() && m_rng.chance(3)) {
            switch (m_rng.below(3)) {
            case 0:
                b.lines[0].sh = m_rng.chance(50) ? 0 : kMaxBillLines + 1;
                break;
            case 1:
                (k.isGoods() ? b.lines[0].quantity : b.lines[0].amount) = QStringLiteral("1e3");
                break;
            default:
                // Copies the first line until there is one line more than kMaxBillLines, then
                // renumbers them 1..n, so only the count breaks the limit.
                while (b.lines.size() <= kMaxBillLines)
                    b.lines << b.lines[0];
                for (int i = 0; i < b.lines.size(); ++i)
                    b.lines[i].sh = i + 1;
                break;
            }
        }
        return b;
    }

    Op create(const Model& m)
    {
        Op op;
        op.type = Op::Create;
        const TBillType kind = anyKind();
        // Prefix, "R" and the serial in five digits: serial 7 gives prefix + "R00007". m_serial
        // only grows, so fresh codes never repeat within one drawer.
        QString code
            = QLatin1String(BillKindOf(kind).prefix) + QStringLiteral("R%1").arg(++m_serial, 5, 10, QLatin1Char('0'));
        // 4% of creates reuse the code of a bill of the same kind, which the model refuses.
        if (m_rng.chance(4)) {
            for (auto it = m.bills.cbegin(); it != m.bills.cend(); ++it)
                if (it->bill.kind == kind) {
                    code = it->bill.header.code; // taken: refused
                    break;
                }
        }
        op.bill = content(m, kind, code);
        return op;
    }

    // Picks from usual 85% of the time, from others up to 96%, and otherwise takes a prefix +
    // "NONE" code of any kind. Only Edit carries fresh content; delete, post and unpost carry just
    // the kind and code.
    Op onBill(const Model& m, Op::Type type, const QList<QString>& usual, const QList<QString>& others)
    {
        Op op;
        op.type = type;
        const int roll = m_rng.below(100);
        QString target;
        if (roll < 85 && !usual.isEmpty())
            target = m_rng.pick(usual);
        else if (roll < 96 && !others.isEmpty())
            target = m_rng.pick(others);
        if (target.isEmpty()) {
            op.bill.kind = anyKind();
            op.bill.header.code = QLatin1String(BillKindOf(op.bill.kind).prefix) + QStringLiteral("NONE");
            if (type == Op::Edit)
                op.bill = content(m, op.bill.kind, op.bill.header.code);
            return op;
        }
        const MBill& b = m.bills[target];
        op.bill.kind = b.bill.kind;
        op.bill.header.code = b.bill.header.code;
        if (type == Op::Edit)
            op.bill = content(m, b.bill.kind, b.bill.header.code);
        return op;
    }

    Op masterData(const Model& m)
    {
        Op op;
        const QList<QString> products = m.products.keys();
        const QList<QString> units = m.units.keys();
        const QString state = m_rng.chance(50) ? Products::kStopped : Products::kInUse;
        // Two products and two units always stay, so bills have something to name.
        switch (m_rng.below(6)) {
        case 0:
            op.type = Op::AddProduct;
            // Once there are 12 products, or 10% of the time, an existing code is reused and the
            // add is refused.
            op.code = products.size() >= 12 || m_rng.chance(10) ? m_rng.pick(products)
                                                                : QStringLiteral("PN%1").arg(++m_serial);
            break;
        case 1:
            op.type = Op::EditProduct;
            op.code = m_rng.pick(products);
            op.state = state;
            break;
        case 2:
            // With two products left, deleting becomes an edit, so no delete is drawn that would
            // go below two.
            op.type = products.size() > 2 ? Op::DeleteProduct : Op::EditProduct;
            op.code = m_rng.pick(products);
            op.state = state;
            break;
        case 3:
            op.type = Op::AddUnit;
            op.code
                = units.size() >= 8 || m_rng.chance(10) ? m_rng.pick(units) : QStringLiteral("UN%1").arg(++m_serial);
            break;
        case 4:
            op.type = Op::EditUnit;
            op.code = m_rng.pick(units);
            op.state = state;
            break;
        default:
            // With two units left, deleting becomes an edit.
            op.type = units.size() > 2 ? Op::DeleteUnit : Op::EditUnit;
            op.code = m_rng.pick(units);
            op.state = state;
            break;
        }
        return op;
    }

    Rng m_rng;
    // Shared by bill, product and unit codes; it counts every fresh code.
    int m_serial = 0;
};

// ---------------------------------------------------------------------------
// Running an operation through the core.

bool execute(const Op& op, QString* why)
{
    // Passes the core's message back and reports whether it accepted.
    const auto result = [&](const BillResult& r) {
        *why = r.message;
        return r.ok();
    };
    // Master-data calls show failure only by throwing; a call that returns counts as done.
    try {
        switch (op.type) {
        case Op::Create:
            return result(InsertBill(BooksContext::current(), op.bill));
        case Op::Edit:
            return result(ReplaceDraft(BooksContext::current(), op.bill));
        case Op::Delete:
            return result(DeleteDraft(BooksContext::current(), op.bill.kind, op.bill.header.code));
        case Op::Post:
            return result(post(BooksContext::current(), op.bill.kind, op.bill.header.code));
        case Op::Unpost:
            return result(unpost(BooksContext::current(), op.bill.kind, op.bill.header.code));
        case Op::AddProduct: {
            ProductInput in;
            in.code = op.code;
            in.name = QStringLiteral("商品") + op.code;
            in.kg = QStringLiteral("标准");
            in.cls = kClass;
            in.dw = QStringLiteral("个");
            // Price "1" matches the preset that Model::apply gives an added product.
            in.price = QStringLiteral("1");
            in.outPrice = QStringLiteral("2");
            in.state = Products::kInUse;
            Products::Insert(in);
            return true;
        }
        case Op::EditProduct: {
            std::optional<ProductInput> in = Products::Load(op.code);
            // A missing product counts as a refusal without a message.
            if (!in)
                return false;
            in->state = op.state;
            Products::Update(*in);
            return true;
        }
        case Op::DeleteProduct:
            Products::Delete(op.code);
            return true;
        case Op::AddUnit: {
            CustomInput in;
            in.code = op.code;
            in.name = QStringLiteral("单位") + op.code;
            in.type = TradingUnits::kCustomer;
            in.state = TradingUnits::kInUse;
            TradingUnits::Insert(in);
            return true;
        }
        case Op::EditUnit: {
            std::optional<CustomInput> in = TradingUnits::Load(op.code);
            if (!in)
                return false;
            in->state = op.state;
            TradingUnits::Update(*in);
            return true;
        }
        case Op::DeleteUnit:
            TradingUnits::Delete(op.code);
            return true;
        }
    } catch (const LxError& e) {
        *why = e.message();
    } catch (const std::exception& e) {
        *why = QString::fromUtf8(e.what());
    }
    // Reached only after an exception, whose message is in why.
    return false;
}

// The tables whose dumps decide whether a refused operation left the books unchanged.
QStringList booksTables()
{
    QStringList out{QStringLiteral("ZlSpInfo"), QStringLiteral("ZlCustom"), QStringLiteral("StockLedger")};
    for (const BillKind& k : BillKinds())
        out << QLatin1String(k.table) << QLatin1String(k.lineTable);
    return out;
}

// The stored figures beside the model's; the first difference, or nothing.
std::optional<QString> differences(const Model& m)
{
    // Converts a stored value to Money the same way for every column.
    const auto money = [](const QVariant& v) { return Money::fromVariant(v); };
    int seen = 0;
    // The fourth column is ValueAfter from the product's highest-Seq ledger row, which is compared
    // with the model's stock value.
    QSqlQuery q = sql::run(QStringLiteral("SELECT SpCode, SpCount, SpCosPrice, (SELECT ValueAfter FROM StockLedger l "
                                          "WHERE l.SpCode=p.SpCode ORDER BY Seq DESC LIMIT 1) FROM ZlSpInfo p"));
    while (q.next()) {
        ++seen;
        auto p = m.products.constFind(key(q.value(0).toString()));
        if (p == m.products.constEnd())
            return QStringLiteral("product %1 is in the books, not in the model").arg(q.value(0).toString());
        if (money(q.value(1)) != p->stock)
            return QStringLiteral("stock of %1: books %2, model %3")
                .arg(q.value(0).toString(), money(q.value(1)).toString(), p->stock.toString());
        // The stored average must be null exactly when the model has none, and equal to it when it
        // has one.
        if (q.value(2).isNull() != !p->avg || (p->avg && money(q.value(2)) != *p->avg))
            return QStringLiteral("average cost of %1: books %2, model %3")
                .arg(
                    q.value(0).toString(), q.value(2).toString(), p->avg ? p->avg->toString() : QStringLiteral("none"));
        if (money(q.value(3)) != p->value)
            return QStringLiteral("stock value of %1: books %2, model %3")
                .arg(q.value(0).toString(), money(q.value(3)).toString(), p->value.toString());
    }
    // Rows are checked from the books' side; the count then catches products the books lack.
    if (seen != m.products.size())
        return QStringLiteral("the books have %1 products, the model %2").arg(seen).arg(m.products.size());

    seen = 0;
    q = sql::run(QStringLiteral("SELECT CusCode, YsMoney, YfMoney FROM ZlCustom"));
    while (q.next()) {
        ++seen;
        auto u = m.units.constFind(key(q.value(0).toString()));
        if (u == m.units.constEnd())
            return QStringLiteral("unit %1 is in the books, not in the model").arg(q.value(0).toString());
        if (money(q.value(1)) != u->ys || money(q.value(2)) != u->yf)
            return QStringLiteral("balances of %1: books %2/%3, model %4/%5")
                .arg(q.value(0).toString(), money(q.value(1)).toString(), money(q.value(2)).toString(),
                    u->ys.toString(), u->yf.toString());
    }
    if (seen != m.units.size())
        return QStringLiteral("the books have %1 units, the model %2").arg(seen).arg(m.units.size());

    // One SELECT per bill kind giving the kind number, code, IsSH, total column (or 0) and
    // GetedMoney for trade kinds (or 0), joined with UNION ALL.
    QStringList arms;
    for (const BillKind& k : BillKinds())
        arms << QStringLiteral("SELECT %1, BillCode, IsSH, %2, %3 FROM %4")
                    .arg(int(k.type))
                    .arg(k.totalColumn ? QLatin1String(k.totalColumn) : QLatin1String("0"),
                        k.isTrade() ? QLatin1String("GetedMoney") : QLatin1String("0"), QLatin1String(k.table));
    seen = 0;
    q = sql::run(arms.join(QStringLiteral(" UNION ALL ")));
    while (q.next()) {
        ++seen;
        const QString code = q.value(1).toString();
        auto b = m.bills.constFind(key(code));
        // A bill matches only with the same code and the same kind.
        if (b == m.bills.constEnd() || int(b->bill.kind) != q.value(0).toInt())
            return QStringLiteral("bill %1 is in the books, not in the model").arg(code);
        // Only IsSH = 1 counts as posted.
        if ((q.value(2).toInt() == 1) != b->posted)
            return QStringLiteral("bill %1: books posted=%2, model %3").arg(code, q.value(2).toString()).arg(b->posted);
        if (money(q.value(3)) != b->total || money(q.value(4)) != b->settled)
            return QStringLiteral("bill %1: books total %2 settled %3, model %4 and %5")
                .arg(code, money(q.value(3)).toString(), money(q.value(4)).toString(), b->total.toString(),
                    b->settled.toString());
    }
    // The count catches model bills missing from the books.
    if (seen != m.bills.size())
        return QStringLiteral("the books have %1 bills, the model %2").arg(seen).arg(m.bills.size());
    return std::nullopt;
}

// One short text per line, with the fields its shape uses, for failure reports.
QString linesText(const Bill& b)
{
    const BillKind& k = BillKindOf(b.kind);
    QStringList out;
    for (const BillLine& l : b.lines) {
        switch (k.shape) {
        case LineShape::Trade:
            out << QStringLiteral("%1:%2 qty=%3 price=%4").arg(l.sh).arg(l.item, l.quantity, l.price);
            break;
        case LineShape::Warehouse:
            out << QStringLiteral("%1:%2 qty=%3").arg(l.sh).arg(l.item, l.quantity);
            break;
        case LineShape::Fee:
            out << QStringLiteral("%1:%2 %3").arg(l.sh).arg(l.item, l.amount);
            break;
        case LineShape::Settlement:
            out << QStringLiteral("%1:%2 %3 %4").arg(l.sh).arg(l.item, l.billType, l.amount);
            break;
        }
    }
    return out.join(QStringLiteral("; "));
}

} // namespace

// One readable line per operation, used to list the shortest failing operations.
QString Op::text() const
{
    const QString kind = QLatin1String(BillKindOf(bill.kind).table);
    switch (type) {
    case Create:
    case Edit:
        return QStringLiteral("%1 %2 %3 unit=%4 lines=[%5]")
            .arg(type == Create ? QStringLiteral("create") : QStringLiteral("edit"), kind, bill.header.code,
                bill.header.unitCode, linesText(bill));
    case Delete:
        return QStringLiteral("delete %1 %2").arg(kind, bill.header.code);
    case Post:
        return QStringLiteral("post %1 %2").arg(kind, bill.header.code);
    case Unpost:
        return QStringLiteral("unpost %1 %2").arg(kind, bill.header.code);
    case AddProduct:
        return QStringLiteral("add product %1").arg(code);
    case EditProduct:
        return QStringLiteral("set product %1 %2").arg(code, state);
    case DeleteProduct:
        return QStringLiteral("delete product %1").arg(code);
    case AddUnit:
        return QStringLiteral("add unit %1").arg(code);
    case EditUnit:
        return QStringLiteral("set unit %1 %2").arg(code, state);
    case DeleteUnit:
        return QStringLiteral("delete unit %1").arg(code);
    }
    return {};
}

QString ScratchRoot()
{
    // Uses /dev/shm when it exists, so scratch books sit in memory; otherwise the system temp
    // folder.
    return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
}

// Builds start.MDB from the template with one class, five products and four units, and throws
// LxError when the copy or setup fails; startModel must mirror these rows.
Runner::Runner(const QString& workDir, int ifZeroStock)
    : m_dir(WithTrailingSeparator(workDir)), m_ifZeroStock(ifZeroStock)
{
    QDir().mkpath(m_dir + QStringLiteral("run/data"));
    m_start = m_dir + QStringLiteral("start.MDB");
    QFile::remove(m_start);
    if (!QFile::copy(TestEnv::templateFile(), m_start))
        throw LxError(QStringLiteral("cannot copy the template to ") + m_start);
    // Owner read and write, so the setup below can write to the copy.
    QFile(m_start).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        QSqlDatabase db = OpenDatabaseFile(m_start, QStringLiteral("randombooks_start"));
        QSqlQuery q(db);
        const QStringList statements{
            QStringLiteral("INSERT INTO ZlSpClass(ClsName) VALUES('文具')"),
            QStringLiteral(
                "INSERT INTO ZlSpInfo(SpCode,SpName,SpKg,SpClass,SpDw,SpPrice,SpOutPrice,SpCount,SpState) VALUES"
                "('P1','中性笔','0.5mm','文具','支',1,1.5,0,'启用'),('P2','复印纸','A4','文具','包',18,24,0,'启用'),"
                "('P3','订书机','12号','文具','个',9,15,0,'启用'),('P4','茶叶','特级','文具','千克',300,420,0,'启用'),"
                "('P5','电线','2.5平方','文具','米',2.2,3.1,0,'启用')"),
            QStringLiteral("INSERT INTO ZlCustom(CusCode,CusName,CusType,CusState,YsMoney,YfMoney) VALUES"
                           "('C1','明德中学','客户','启用',0,0),('C2','恒通贸易','客户','启用',0,0),"
                           "('S1','得力文具','供应商','启用',0,0),('S2','晨光文具','供应商','启用',0,0)"),
        };
        for (const QString& s : statements)
            if (!q.exec(s))
                throw LxError(QStringLiteral("cannot set up the shop: ") + s);
        // The handle is closed and goes out of scope before removeDatabase, since Qt warns when a
        // connection is removed while still in use.
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("randombooks_start"));
}

namespace {
// Connection name for the admin connection to the server's postgres database; onServer runs every
// server statement on it.
const QString kServerAdmin = QStringLiteral("randombooks_admin");

QString startDatabase(const QString& run)
{
    // The server database that holds the start shop, used as the template for each fresh shop.
    return run + QStringLiteral("_start");
}

// Connections left to it (a closed connection's server process may still be
// going) are ended with it.
QString dropDatabase(const QString& name)
{
    return QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name);
}
} // namespace

// Builds the file shop first, then opens the admin connection, drops databases left by earlier
// runs, and copies the start shop into a new start database. Both the server and file comparisons
// must agree, or it throws.
Runner::Runner(const QString& workDir, int ifZeroStock, const ServerAddress& server) : Runner(workDir, ifZeroStock)
{
    m_server = server;
    OpenServerBooks(serverSet(QStringLiteral("postgres")), kServerAdmin);
    const QString start = startDatabase(server.database);
    onServer(dropDatabase(server.database));
    onServer(dropDatabase(start));
    onServer(QStringLiteral("CREATE DATABASE \"%1\"").arg(start));
    const ServerCopyResult copied = CopySetToServer(m_start, serverSet(start), m_ifZeroStock);
    if (!copied.agree() || !copied.file.ok())
        throw LxError(QStringLiteral("the start shop did not copy to the server: ")
            + (copied.server.disagreements + copied.file.disagreements).join(QStringLiteral(" / ")));
}

// Releases the checker before the connection it was built on. A Tdm this runner made is destroyed,
// while one it found is only disconnected. Server cleanup failures only warn, so the destructor
// never throws.
Runner::~Runner()
{
    m_checker.reset();
    if (m_dm) {
        m_dm.reset();
    } else if (dm()) {
        dm()->Disconnect();
    }
    if (m_server) {
        rt().CurServer.clear();
        try {
            onServer(dropDatabase(m_server->database));
            onServer(dropDatabase(startDatabase(m_server->database)));
        } catch (const LxError& e) {
            qWarning("%s", qPrintable(e.message()));
        }
        QSqlDatabase::database(kServerAdmin, false).close();
        QSqlDatabase::removeDatabase(kServerAdmin);
    }
}

// The runner's server address with another database name.
ServerAddress Runner::serverSet(const QString& database) const
{
    ServerAddress a = *m_server;
    a.database = database;
    return a;
}

// Throws LxError with the statement and the server's error text.
void Runner::onServer(const QString& statement)
{
    QSqlQuery q(QSqlDatabase::database(kServerAdmin, false));
    if (!q.exec(statement))
        throw LxError(statement + QStringLiteral(": ") + q.lastError().text());
}

// The whole shop file, for byte comparison; throws when it cannot be read.
QByteArray Runner::fileBytes() const
{
    QFile f(m_file);
    if (!f.open(QIODevice::ReadOnly))
        throw LxError(QStringLiteral("cannot read ") + m_file);
    return f.readAll();
}

// Must come before any step. Each call gives a new shop equal to the start shop, a connection, a
// new checker, and zeroed check counters.
void Runner::freshShop()
{
    m_checker.reset();
    if (dm())
        dm()->Disconnect();
    if (m_server) {
        // A copy of the template is made in the server's own files: far
        // cheaper than copying the shop in row by row.
        onServer(dropDatabase(m_server->database));
        // The start database was filled once in the constructor, so each fresh shop costs only
        // this copy.
        onServer(QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE \"%2\"")
                     .arg(m_server->database, startDatabase(m_server->database)));
        rt().CurServer = m_server->url();
    } else {
        m_file = m_dir + QStringLiteral("run/data/books.MDB");
        QFile::remove(m_file);
        // Keeps a journal from an earlier run from sitting beside the fresh copy.
        QFile::remove(m_file + QStringLiteral("-journal"));
        if (!QFile::copy(m_start, m_file))
            throw LxError(QStringLiteral("cannot copy the shop to ") + m_file);
        QFile(m_file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        rt().CurServer.clear();
    }
    rt().AppPath = m_dir + QStringLiteral("run/");
    rt().CurAccountSet = QStringLiteral("books");
    rt().CurUserName = QStringLiteral("随机测试");
    rt().IfZeroStock = m_ifZeroStock;
    // A Tdm already present is reused; one is made only when none exists.
    if (!dm())
        m_dm = std::make_unique<Tdm>();
    dm()->ConnToDB();
    m_checker = std::make_unique<BooksChecker>(dm()->db());
    m_judgedSeq = 0;
    m_sinceWhole = 0;
}

// Writes the saved bytes to before.MDB and dumps them under a connection name of their own, which
// is removed afterwards.
QString Runner::dumpOf(const QByteArray& file)
{
    const QString path = m_dir + QStringLiteral("before.MDB");
    const QString name = QStringLiteral("randombooks_before");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(file) != file.size())
        throw LxError(QStringLiteral("cannot write ") + path);
    f.close();
    QString dump;
    {
        QSqlDatabase db = OpenDatabaseFile(path, name);
        dump = DumpBooks(db, booksTables());
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return dump;
}

std::optional<QString> Runner::booksCheck(bool whole, const QString& bill)
{
    // The ledger rows an earlier check judged are judged again only by a
    // whole check; in between, the rows and bills this operation touched.
    const qint64 last = sql::scalar(QStringLiteral("SELECT COALESCE(MAX(Seq),0) FROM StockLedger")).toLongLong();
    const BooksCheckResult check = whole
        ? m_checker->check(m_ifZeroStock)
        : m_checker->check(
            m_ifZeroStock, LedgerScope{m_judgedSeq + 1, bill.isEmpty() ? QStringList() : QStringList{bill}});
    m_judgedSeq = last;
    if (whole)
        m_sinceWhole = 0;
    if (!check.ok())
        return QStringLiteral("the books check disagrees: ")
            + check.disagreements.mid(0, 5).join(QStringLiteral(" / "));
    return std::nullopt;
}

std::optional<QString> Runner::step(Model& model, const Op& op)
{
    const bool expected = model.apply(op);
    // A refusal rolls back, which puts the file's pages back as they were:
    // equal bytes prove equal books cheaply, and only where the bytes differ
    // do the canonical dumps of the books decide. A server's files are not
    // ours to read: there the dumps decide always.
    const QByteArray before = expected || m_server ? QByteArray() : fileBytes();
    const QString serverBefore = !expected && m_server ? DumpBooks(dm()->db(), booksTables()) : QString();
    QString why;
    const bool done = execute(op, &why);
    if (done != expected)
        return expected ? QStringLiteral("expected it to be done, but: %1").arg(why)
                        : QStringLiteral("expected a refusal, but it was done");
    if (!done) {
        const bool changed = m_server ? DumpBooks(dm()->db(), booksTables()) != serverBefore
                                      : fileBytes() != before && dumpOf(before) != DumpBooks(dm()->db(), booksTables());
        if (changed)
            return QStringLiteral("refused (%1) but the books changed").arg(why);
        // Unchanged, so the figures and the books check read as they did
        // after the operation before.
        return std::nullopt;
    }
    if (std::optional<QString> d = differences(model))
        return d;
    // Every kWholeCheckEvery-th check is whole. The others cover this operation's bill, and
    // master-data operations carry an empty code, so they name no bill.
    return booksCheck(++m_sinceWhole >= kWholeCheckEvery, op.bill.header.code);
}

namespace {
// Mirrors the rows the Runner constructor inserts: P1–P5 with their SpPrice as presets, and units
// C1, C2, S1 and S2 in use.
Model startModel(int clamp)
{
    Model m;
    m.clamp = clamp;
    const QList<std::pair<const char*, const char*>> presets
        = {{"P1", "1"}, {"P2", "18"}, {"P3", "9"}, {"P4", "300"}, {"P5", "2.2"}};
    for (const auto& [p, price] : presets)
        m.products[QLatin1String(p)] = {Money(), Products::kInUse, Money::parse(QLatin1String(price))};
    for (const char* u : {"C1", "C2", "S1", "S2"})
        m.units[QLatin1String(u)] = {Money(), Money(), TradingUnits::kInUse};
    return m;
}
} // namespace

// Starts from a fresh shop and model each time. It returns the index of the first failing
// operation and its message, or the final check's result; m_replays counts calls for the report.
Failure Runner::replay(const QList<Op>& ops)
{
    ++m_replays;
    freshShop();
    Model model = startModel(m_ifZeroStock);
    for (int i = 0; i < ops.size(); ++i)
        if (std::optional<QString> why = step(model, ops[i]))
            return {i, *why};
    return finalCheck(ops.size());
}

// The final whole check is charged to the last operation, or to 0 for an empty list.
Failure Runner::finalCheck(int ops)
{
    if (std::optional<QString> why = booksCheck(true, {}))
        return {std::max(0, ops - 1), *why};
    return {};
}

// Each operation is drawn from the model before step applies it, so later draws fit the books. On
// failure, ops ends with the failing operation.
Failure Runner::generate(quint64 seed, int count, QList<Op>* ops)
{
    freshShop();
    Model model = startModel(m_ifZeroStock);
    Drawer drawer(seed);
    ops->clear();
    for (int i = 0; i < count; ++i) {
        *ops << drawer.draw(model);
        if (std::optional<QString> why = step(model, ops->last()))
            return {i, *why};
    }
    return finalCheck(count);
}

// DeltaDebug keeps any sublist whose replay still fails, for any reason, within maxReplays
// replays.
QList<Op> Runner::shrink(const QList<Op>& failing, int maxReplays)
{
    return DeltaDebug<Op>(
        failing, [&](const QList<Op>& ops) { return replay(ops).failed(); }, maxReplays);
}

// The seed comes from LANXU_BOOKS_SEED or a fixed default, and the count from the named variable
// or defaultCount, scaled to share percent and kept at least 1. Example: 1000 at share 25 gives
// 250, and 2 at share 10 gives 0, raised to 1.
ChosenRun ChooseRun(const char* countVariable, int defaultCount, int share)
{
    bool ok = false;
    quint64 seed = qEnvironmentVariable("LANXU_BOOKS_SEED").toULongLong(&ok);
    if (!ok)
        seed = 20261213;
    int count = qEnvironmentVariableIntValue(countVariable, &ok);
    if (!ok || count <= 0)
        count = defaultCount;
    count = std::max(1, int(qint64(count) * share / 100));
    qInfo("seed %llu, %d operations (LANXU_BOOKS_SEED, %s)", seed, count, countVariable);
    return {seed, count};
}

QString FailureReport(Runner& runner, quint64 seed, const Failure& failure, const QList<Op>& ops, int maxReplays)
{
    const QList<Op> shortest = runner.shrink(ops, maxReplays);
    // The shortest list is replayed once more so the report shows the message it fails with, which
    // may differ from the first failure.
    const Failure again = runner.replay(shortest);
    QString report
        = QStringLiteral("seed %1 failed after operation %2: %3\nshortest list found (%4 operations, %5 replays):\n")
              .arg(seed)
              .arg(failure.op)
              .arg(failure.message)
              .arg(shortest.size())
              .arg(runner.replays());
    for (const Op& op : shortest)
        report += QStringLiteral("  ") + op.text() + QLatin1Char('\n');
    report += QStringLiteral("which fails with: ") + again.message;
    return report;
}

} // namespace randombooks
