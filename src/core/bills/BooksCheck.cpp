/*
 * Checks a set of books without writing and lists each disagreement it finds as a message. It
 * covers text in number columns, bad posting flags, bad SH values, lines without a header, header
 * totals against line sums, trade line amounts, stock and its ledger, unit balances and settled
 * amounts. Checker::run calls the checks in a fixed order, and each appends to one
 * BooksCheckResult. Most checks build a single UNION ALL over all bill kinds and compare whole
 * ten-thousandths through tt, so SQL compares integers. Statements are prepared once per text in a
 * cache owned by BooksChecker. A LedgerScope narrows the ledger checks to rows from a sequence
 * number on.
 */
#include "BooksCheck.h"

#include "db/Dialect.h"
#include "bills/BillKinds.h"
#include "bills/BillStore.h"
#include "bills/StockLedger.h"
#include "common/LxError.h"
#include "db/Migrations.h"
#include "db/Sql.h"
#include "money/Money.h"

#include <QHash>
#include <QSqlQuery>
#include <memory>
#include <stdexcept>

namespace {

QString q(const char* name)
{
    return QString::fromLatin1(name);
}

// A stored number as whole ten-thousandths, exact in SQL's integers: the
// books are written rounded to 4 decimals, so nothing is lost and sums
// carry no binary fractions.
QString tt(const QString& expr)
{
    // For example, 12.3456 becomes 123456. A NULL counts as 0, so a missing value compares as
    // zero.
    return QStringLiteral("CAST(ROUND(COALESCE(%1,0)*10000) AS BIGINT)").arg(expr);
}

QString amountText(qint64 raw)
{
    // Inside Money's range the value prints through Money. A sum beyond it falls back to a double
    // with 4 decimals, which still shows its size.
    if (raw >= -Money::kMaxRaw && raw <= Money::kMaxRaw)
        return Money::fromRaw(raw).toString();
    return QString::number(double(raw) / Money::kScale, 'f', 4);
}

// How a disagreement names a bill: its kind as the operator knows it.
QString kindLabel(const BillKind& k)
{
    // Kinds with a business text use it. Others use their report file text, with 单 appended unless
    // it already ends with it.
    if (k.businessText)
        return kindText(k.businessText);
    const QString s = kindText(k.reportFile);
    return s.endsWith(QStringLiteral("单")) ? s : s + QStringLiteral("单");
}

QString billText(const BillKind& k, const QString& code)
{
    return QStringLiteral("%1“%2”").arg(kindLabel(k), code);
}

const BillKind& kindByTable(const QString& table)
{
    // The union queries carry the table name as their first column. This maps it back to its kind
    // and throws for a name no kind owns.
    const BillKind* k = BillKindByTable(table);
    if (!k)
        throw LxError(QStringLiteral("未知的单据表 %1。").arg(table));
    return *k;
}

// The column of a line that holds its amount; none for warehouse lines.
const char* lineAmountColumn(LineShape shape)
{
    // totals() skips kinds whose shape gets nullptr here, so warehouse bills have no total
    // compared.
    switch (shape) {
    case LineShape::Trade:
        return "SpMoney";
    case LineShape::Fee:
        return "FeeMoney";
    case LineShape::Settlement:
        return "ThisGet";
    case LineShape::Warehouse:
        break;
    }
    return nullptr;
}

// These are the numeric columns of each line shape that numbers() scans for stored text.
QStringList lineNumberColumns(LineShape shape)
{
    switch (shape) {
    case LineShape::Trade:
        return {QStringLiteral("SpQty"), QStringLiteral("SpPrice"), QStringLiteral("SpMoney")};
    case LineShape::Warehouse:
        return {QStringLiteral("SpQty")};
    case LineShape::Fee:
        return {QStringLiteral("FeeMoney")};
    case LineShape::Settlement:
        return {QStringLiteral("ThisGet")};
    }
    return {};
}

// The header numbers are the total column where the kind has one, plus GetedMoney for trade kinds.
QStringList headerNumberColumns(const BillKind& k)
{
    QStringList out;
    if (k.totalColumn)
        out << q(k.totalColumn);
    if (k.isTrade())
        out << QStringLiteral("GetedMoney");
    return out;
}

using StatementCache = QHash<QString, std::shared_ptr<sql::Statement>>;

// Runs one pass over the books. m_result collects messages in the order the checks run, and most
// queries sort their rows so the list reads the same between runs.
class Checker {
public:
    Checker(const QSqlDatabase& db, StatementCache& statements, const LedgerScope* scope = nullptr)
        : m_db(db), m_dialect(DialectOf(db)), m_statements(statements), m_scope(scope)
    {
    }

    BooksCheckResult run()
    {
        numbers();
        flagsAndLines();
        totals();
        lineAmounts();
        stock();
        balances();
        settlements();
        return m_result;
    }

private:
    void bad(const QString& line) { m_result.disagreements << line; }
    // Statements are cached by their exact text. operator[] creates an empty slot that is filled
    // on first use, so each distinct text is prepared once per cache.
    QSqlQuery select(const QString& text, const sql::Binds& binds = {})
    {
        std::shared_ptr<sql::Statement>& s = m_statements[text];
        if (!s)
            s = std::make_shared<sql::Statement>(m_db, text);
        return s->bind(binds).exec();
    }

    // Text in a REAL column (SQLite keeps what it is given) would read as 0
    // below and hide; the posting routine refuses it, so it is named here.
    void numbers()
    {
        // Typed, so that every arm of the union agrees with the line numbers.
        const QString kNoLine = QStringLiteral("CAST(NULL AS INTEGER)");
        QStringList arms;
        // Each arm returns the table, the key, the SH (NULL for header and master-data columns),
        // the column name as text and the stored value. The dialect supplies the test for a stored
        // value that is not a number.
        const auto arm = [&](const QString& table, const QString& key, const QString& sh, const QString& column) {
            arms << QStringLiteral("SELECT '%1', %2, %3, '%4', %4 FROM %1 WHERE %5")
                        .arg(table, key, sh, column, m_dialect.storedNotNumber(column));
        };
        for (const BillKind& k : BillKinds()) {
            for (const QString& c : headerNumberColumns(k))
                arm(q(k.table), QStringLiteral("BillCode"), kNoLine, c);
            for (const QString& c : lineNumberColumns(k.shape))
                arm(q(k.lineTable), QStringLiteral("BillCode"), QStringLiteral("SH"), c);
        }
        // Product counts and both unit balances are scanned the same way as the bill columns.
        arm(QStringLiteral("ZlSpInfo"), QStringLiteral("SpCode"), kNoLine, QStringLiteral("SpCount"));
        arm(QStringLiteral("ZlCustom"), QStringLiteral("CusCode"), kNoLine, QStringLiteral("YsMoney"));
        arm(QStringLiteral("ZlCustom"), QStringLiteral("CusCode"), kNoLine, QStringLiteral("YfMoney"));
        QSqlQuery r = select(arms.join(QStringLiteral(" UNION ALL ")));
        while (r.next()) {
            // A NULL SH marks a header or master-data row, so no row text goes into the message.
            const QString where = r.value(2).isNull() ? QString() : QStringLiteral("第%1行").arg(r.value(2).toString());
            bad(QStringLiteral("表 %1 的“%2”%3的 %4“%5”不是数字。")
                    .arg(r.value(0).toString(), r.value(1).toString(), where, r.value(3).toString(),
                        r.value(4).toString()));
        }
    }

    void flagsAndLines()
    {
        QStringList flags, orphans, numbers;
        for (const BillKind& k : BillKinds()) {
            // IsSH must be exactly 0 or 1; NULL also counts as bad.
            flags << QStringLiteral("SELECT '%1', BillCode, IsSH FROM %1 WHERE IsSH IS NULL OR IsSH NOT IN (0,1)")
                         .arg(q(k.table));
            // These are lines whose BillCode has no header in the kind's header table.
            orphans << QStringLiteral("SELECT '%1', l.BillCode, l.SH FROM %2 l WHERE NOT EXISTS (SELECT 1 FROM %1 h "
                                      "WHERE h.BillCode=l.BillCode)")
                           .arg(q(k.table), q(k.lineTable));
            // (BillCode, SH) is the key of every line table, so a number in
            // range is also unique within its bill.
            numbers << QStringLiteral("SELECT '%1', BillCode, SH FROM %2 WHERE SH IS NULL OR %4 OR SH<1 OR SH>%3")
                           .arg(q(k.table), q(k.lineTable))
                           .arg(kMaxBillLines)
                           .arg(m_dialect.storedNotInteger(QStringLiteral("SH")));
        }
        // ORDER BY 1, 2 sorts the union's rows by table, then bill code.
        QSqlQuery r = select(flags.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 1, 2"));
        while (r.next())
            bad(QStringLiteral("%1的审核标志为“%2”，应为 0 或 1。")
                    .arg(billText(kindByTable(r.value(0).toString()), r.value(1).toString()), r.value(2).toString()));
        r = select(orphans.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 1, 2, 3"));
        while (r.next())
            bad(QStringLiteral("%1第%2行没有单据头。")
                    .arg(billText(kindByTable(r.value(0).toString()), r.value(1).toString()), r.value(2).toString()));
        r = select(numbers.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 1, 2"));
        while (r.next())
            bad(QStringLiteral("%1有行号“%2”，行号应在 1 到 %3 之间。")
                    .arg(billText(kindByTable(r.value(0).toString()), r.value(1).toString()), r.value(2).toString())
                    .arg(kMaxBillLines));
    }

    void totals()
    {
        QStringList arms;
        for (const BillKind& k : BillKinds()) {
            const char* amount = lineAmountColumn(k.shape);
            if (!k.totalColumn || !amount)
                continue;
            // The LEFT JOIN keeps headers without lines, whose sum counts as 0. A header total of
            // 5.00 with no lines is reported against 0.
            arms << QStringLiteral(
                "SELECT '%1', h.BillCode, %3, COALESCE(s.t,0) FROM %1 h LEFT JOIN "
                "(SELECT BillCode, SUM(%4) AS t FROM %2 GROUP BY BillCode) s ON h.BillCode=s.BillCode "
                "WHERE %3<>COALESCE(s.t,0)")
                        .arg(q(k.table), q(k.lineTable), tt(QStringLiteral("h.") + q(k.totalColumn)), tt(q(amount)));
        }
        QSqlQuery r = select(arms.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 1, 2"));
        while (r.next())
            bad(QStringLiteral("%1的单据金额为 %2，明细合计 %3。")
                    .arg(billText(kindByTable(r.value(0).toString()), r.value(1).toString()),
                        amountText(r.value(2).toLongLong()), amountText(r.value(3).toLongLong())));
    }

    // Quantity times price rounded half away from zero to cents is decimal
    // arithmetic SQL's REAL cannot do exactly, so it is done here line by line.
    void lineAmounts()
    {
        for (const BillKind& k : BillKinds()) {
            if (!k.isTrade())
                continue;
            // Every trade line is recomputed in C++ with the same LineAmount the store uses, so a
            // stored amount that is off by even one cent is named.
            QSqlQuery r
                = select(QStringLiteral("SELECT BillCode, SH, SpQty, SpPrice, SpMoney FROM %1 ORDER BY BillCode, SH")
                             .arg(q(k.lineTable)));
            while (r.next()) {
                bool okQty = false, okPrice = false, okAmount = false;
                const Money qty = Money::fromVariant(r.value(2), &okQty);
                const Money price = Money::fromVariant(r.value(3), &okPrice);
                const Money amount = Money::fromVariant(r.value(4), &okAmount);
                if (!okQty || !okPrice || !okAmount)
                    continue; // named by numbers()
                QString expected;
                try {
                    const Money m = LineAmount(qty, price);
                    if (m == amount)
                        continue;
                    expected = m.toString();
                } catch (const std::range_error&) {
                    expected = QStringLiteral("超出范围");
                }
                bad(QStringLiteral("%1第%2行的金额为 %3，数量 %4 × 单价 %5 = %6。")
                        .arg(billText(k, r.value(0).toString()), r.value(1).toString(), amount.toString(),
                            qty.toString(), price.toString(), expected));
            }
        }
    }

    void stock()
    {
        QStringList missing;
        for (const BillKind& k : BillKinds()) {
            if (k.stockSign == 0)
                continue;
            // Posted lines of stock-moving kinds must name an existing product. The code is
            // trimmed and compared case-blind through the dialect; drafts are not checked.
            missing << QStringLiteral(
                "SELECT '%1', h.BillCode, l.SH, l.SpCode FROM %2 l JOIN %1 h ON h.BillCode=l.BillCode "
                "WHERE h.IsSH=1 AND NOT EXISTS (SELECT 1 FROM ZlSpInfo p WHERE p.SpCode=%3)")
                           .arg(q(k.table), q(k.lineTable), m_dialect.caseBlind(QStringLiteral("TRIM(l.SpCode)")));
        }
        QSqlQuery r = select(missing.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 1, 2, 3"));
        while (r.next())
            bad(QStringLiteral("已审核的%1第%2行的商品“%3”不存在。")
                    .arg(billText(kindByTable(r.value(0).toString()), r.value(1).toString()), r.value(2).toString(),
                        r.value(3).toString()));
        // A check only reads, so a set of an older layout is not upgraded
        // here: its counts are judged above, and the ledger it has yet to
        // get is named instead of failing on a missing table.
        const int version = SchemaVersion(m_db);
        if (version >= kStockLedgerVersion)
            ledger();
        else
            m_result.notes << QStringLiteral("账套的数据结构版本为 %1，还没有库存台账（用本程序打开账套时会升级），"
                                             "本次未核对库存台账和成本价。")
                                  .arg(version);
    }

    // The stock ledger: every product's count is its last row's quantity and
    // its average cost the last row's value over it; each row follows from
    // the one before; each reversal mirrors its original; and each goods
    // line has moved, net, its quantity when its bill is posted and nothing
    // when it is a draft. The negative-stock rule writes its own rows, so
    // none of this depends on it.
    void ledger()
    {
        // Each product joins its latest ledger row (the highest Seq). With no ledger row the
        // columns are NULL and tt turns them into 0, so the product's count must then be 0.
        QSqlQuery r = select(QStringLiteral(
            "SELECT p.SpCode, p.SpCount, p.SpCosPrice, l.QtyAfter, l.ValueAfter, %1, %2, %3 FROM ZlSpInfo p "
            "LEFT JOIN StockLedger l ON l.Seq=(SELECT MAX(Seq) FROM StockLedger WHERE SpCode=p.SpCode) "
            "ORDER BY p.SpCode")
                                 .arg(tt(QStringLiteral("p.SpCount")), tt(QStringLiteral("l.QtyAfter")),
                                     tt(QStringLiteral("l.ValueAfter"))));
        while (r.next()) {
            const QString sp = r.value(0).toString();
            const qint64 count = r.value(5).toLongLong(), qty = r.value(6).toLongLong(),
                         value = r.value(7).toLongLong();
            if (count != qty)
                bad(QStringLiteral("商品“%1”的库存为 %2，库存台账结存 %3。")
                        .arg(sp, amountText(count), amountText(qty)));
            if (qty == 0 && value != 0)
                bad(QStringLiteral("商品“%1”的库存台账结存数量为 0，结存金额却为 %2。").arg(sp, amountText(value)));
            // Cost is judged only when the stock is positive and the count already agrees. A
            // stored cost that is NULL or not a number is reported even when AverageCost computes
            // a value.
            if (qty > 0 && count == qty) {
                bool ok = false;
                const Money avg = Money::fromVariant(r.value(2), &ok);
                QString expected;
                try {
                    const Money want = AverageCost(Money::fromRaw(value), Money::fromRaw(qty));
                    if (ok && !r.value(2).isNull() && avg == want)
                        continue;
                    expected = want.toString();
                } catch (const std::range_error&) {
                    expected = QStringLiteral("超出范围");
                }
                bad(QStringLiteral("商品“%1”的成本价为 %2，库存台账结存金额 %3 ÷ 数量 %4 = %5。")
                        .arg(sp, r.value(2).toString(), amountText(value), amountText(qty), expected));
            }
        }

        // Within a scope each row's predecessor is found over the product's
        // index instead of numbering the whole ledger.
        const sql::Binds from{{QStringLiteral(":from"), m_scope ? m_scope->fromSeq : 0}};
        const QString before = QStringLiteral("(SELECT %1 FROM StockLedger p WHERE p.SpCode=v.SpCode AND p.Seq<v.Seq "
                                              "ORDER BY p.Seq DESC LIMIT 1)");
        // Without a scope, LAG over each product's Seq order gives the previous balances, with 0
        // for a product's first row. Within a scope, a subquery looks back for each row, and tt
        // turns its NULL for a first row into 0.
        const QString running = m_scope
            ? QStringLiteral("%1 AS pq, %2 AS pv FROM StockLedger v WHERE v.Seq >= :from")
                  .arg(tt(before.arg(QStringLiteral("p.QtyAfter"))), tt(before.arg(QStringLiteral("p.ValueAfter"))))
            : QStringLiteral("LAG(%1,1,0) OVER (PARTITION BY SpCode ORDER BY Seq) AS pq, "
                             "LAG(%2,1,0) OVER (PARTITION BY SpCode ORDER BY Seq) AS pv FROM StockLedger v")
                  .arg(tt(QStringLiteral("QtyAfter")), tt(QStringLiteral("ValueAfter")));
        // A row is wrong when its balances are not the previous balances plus its own quantity and
        // amount. For example, 10 units worth 50 followed by +2 worth 12 must give 12 and 62.
        r = select(
            QStringLiteral("SELECT Seq, SpCode FROM (SELECT v.Seq, v.SpCode, %1 AS q, %2 AS a, %3 AS qa, %4 AS va, "
                           "%5) t WHERE qa<>pq+q OR va<>pv+a ORDER BY Seq")
                .arg(tt(QStringLiteral("v.Qty")), tt(QStringLiteral("v.Amount")), tt(QStringLiteral("v.QtyAfter")),
                    tt(QStringLiteral("v.ValueAfter")), running),
            m_scope ? from : sql::Binds{});
        while (r.next())
            bad(QStringLiteral("库存台账第%1行（商品“%2”）的结存不等于上一行结存加本行发生额。")
                    .arg(r.value(0).toString(), r.value(1).toString()));

        // A second reversal of a row is one of the same bill line (else it
        // mirrors nothing), so the reversals of each original are counted
        // among that line's rows, over the bill index: RevOf has none.
        r = select(
            QStringLiteral(
                "SELECT v.Seq, v.RevOf FROM StockLedger v LEFT JOIN StockLedger o ON o.Seq=v.RevOf "
                "WHERE v.RowType=%1 %10 AND (o.Seq IS NULL OR o.RowType NOT IN (%2,%3) OR o.Seq>=v.Seq "
                "OR o.BillKind<>v.BillKind OR o.BillCode<>v.BillCode OR o.SH<>v.SH OR o.SpCode<>v.SpCode "
                "OR %4<>-%5 OR %6<>-%7 OR %8<>%9 OR (SELECT COUNT(*) FROM StockLedger w WHERE w.BillCode=v.BillCode "
                "AND w.BillKind=v.BillKind AND w.SH=v.SH AND w.RowType=%1 AND w.RevOf=v.RevOf)<>1) ORDER BY v.Seq")
                .arg(int(LedgerRow::Reversal))
                .arg(int(LedgerRow::Line))
                .arg(int(LedgerRow::Adjust))
                .arg(tt(QStringLiteral("v.Qty")), tt(QStringLiteral("o.Qty")), tt(QStringLiteral("v.Amount")),
                    tt(QStringLiteral("o.Amount")), tt(QStringLiteral("v.Cost")), tt(QStringLiteral("o.Cost")))
                .arg(m_scope ? QStringLiteral("AND v.Seq >= :from") : QString()),
            m_scope ? from : sql::Binds{});
        while (r.next())
            bad(QStringLiteral("库存台账第%1行不是第%2行的冲销。").arg(r.value(0).toString(), r.value(1).toString()));

        // Within a scope: the bills it names and those its rows belong to.
        sql::Binds bills = from;
        QString ofBills;
        // A scoped run checks the bills with ledger rows from :from on, plus the codes the scope
        // lists, bound as :b0, :b1 and so on. With no listed codes, only the ledger part remains.
        if (m_scope) {
            QStringList named;
            for (int i = 0; i < m_scope->bills.size(); ++i) {
                named << QStringLiteral(":b%1").arg(i);
                bills.insert(named.last(), m_scope->bills[i]);
            }
            ofBills = QStringLiteral(" AND (h.BillCode IN (SELECT BillCode FROM StockLedger WHERE Seq >= :from)%1)")
                          .arg(named.isEmpty() ? QString()
                                               : QStringLiteral(" OR h.BillCode IN (%1)").arg(named.join(u',')));
        }
        for (const BillKind& k : BillKinds()) {
            if (k.stockSign == 0)
                continue;
            // For each line, the net of its Line and Reversal rows must equal stockSign × SpQty
            // when posted, and 0 for a draft. A posted line of 3 with stockSign -1 wants -30000
            // ten-thousandths. Adjust rows are not counted, and 1=1 lets the scope's AND clause be
            // appended or left out.
            r = select(QStringLiteral(
                           "SELECT BillCode, SH, IsSH, want, n FROM (SELECT h.BillCode, l.SH, h.IsSH, %3*%4 AS want, "
                           "COALESCE((SELECT SUM(%5) FROM StockLedger m WHERE m.BillCode=h.BillCode AND "
                           "m.BillKind='%1' AND m.SH=l.SH AND m.RowType IN (%6,%7)),0) AS n FROM %1 h JOIN %2 l ON "
                           "l.BillCode=h.BillCode WHERE 1=1%8) t WHERE n<>CASE WHEN IsSH=1 THEN want ELSE 0 END "
                           "ORDER BY BillCode, SH")
                           .arg(q(k.table), q(k.lineTable))
                           .arg(k.stockSign)
                           .arg(tt(QStringLiteral("l.SpQty")), tt(QStringLiteral("m.Qty")))
                           .arg(int(LedgerRow::Line))
                           .arg(int(LedgerRow::Reversal))
                           .arg(ofBills),
                m_scope ? bills : sql::Binds{});
            while (r.next()) {
                const bool posted = r.value(2).toInt() == 1;
                bad(QStringLiteral("%1第%2行在库存台账中的数量合计为 %3，%4应为 %5。")
                        .arg(billText(k, r.value(0).toString()), r.value(1).toString(),
                            amountText(r.value(4).toLongLong()),
                            posted ? QStringLiteral("已审核，") : QStringLiteral("未审核，"),
                            amountText(posted ? r.value(3).toLongLong() : 0)));
            }
        }
    }

    void balances()
    {
        QStringList missing;
        // There is one pass per balance column. Each pass sums the posted totals of the kinds that
        // move that column, signed by balanceSign.
        for (const char* column : {"YsMoney", "YfMoney"}) {
            QStringList moves;
            for (const BillKind& k : BillKinds()) {
                if (!k.balanceColumn || QLatin1String(k.balanceColumn) != QLatin1String(column))
                    continue;
                // Trade bills move their whole total: nothing settles a draft,
                // so at posting time the open part is the total.
                moves << QStringLiteral("SELECT TRIM(UnitCode) AS u, %2*%3 AS a FROM %1 WHERE IsSH=1")
                             .arg(q(k.table))
                             .arg(k.balanceSign)
                             .arg(tt(q(k.totalColumn)));
                // Posted bills whose unit is missing from ZlCustom are gathered over both passes
                // and reported once, after them.
                missing << QStringLiteral("SELECT '%1', BillCode, UnitCode FROM %1 h WHERE IsSH=1 AND NOT EXISTS "
                                          "(SELECT 1 FROM ZlCustom c WHERE c.CusCode=%2)")
                               .arg(q(k.table), m_dialect.caseBlind(QStringLiteral("TRIM(h.UnitCode)")));
            }
            // The bills' trimmed unit codes and the unit codes are compared in upper case. A unit
            // with no posted bills must show a balance of 0.
            QSqlQuery r
                = select(QStringLiteral("SELECT c.CusCode, %1, COALESCE(m.t,0) FROM ZlCustom c LEFT JOIN "
                                        "(SELECT UPPER(u) AS u, SUM(a) AS t FROM (%2) moves GROUP BY UPPER(u)) m "
                                        "ON UPPER(c.CusCode)=m.u WHERE %1<>COALESCE(m.t,0) ORDER BY c.CusCode")
                             .arg(tt(QStringLiteral("c.") + q(column)), moves.join(QStringLiteral(" UNION ALL "))));
            const QString name = QLatin1String(column) == QLatin1String("YsMoney") ? QStringLiteral("应收账款")
                                                                                   : QStringLiteral("应付账款");
            while (r.next())
                bad(QStringLiteral("往来单位“%1”的%2（%3）为 %4，已审核单据合计 %5。")
                        .arg(r.value(0).toString(), name, q(column), amountText(r.value(1).toLongLong()),
                            amountText(r.value(2).toLongLong())));
        }
        QSqlQuery r = select(missing.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 1, 2"));
        while (r.next())
            bad(QStringLiteral("已审核的%1的往来单位“%2”不存在，其金额没有计入任何往来单位。")
                    .arg(billText(kindByTable(r.value(0).toString()), r.value(1).toString()), r.value(2).toString()));
    }

    void settlements()
    {
        for (const BillKind& k : BillKinds()) {
            if (!k.isTrade())
                continue;
            // money is the kind whose lines settle this trade kind; its line table is its header
            // table's name plus _2.
            const BillKind& money = BillKindOf(k.settledBy);
            // Settlement lines name their business bill's kind by its business text, so only lines
            // with this kind's text are counted.
            const sql::Binds byText{{QStringLiteral(":text"), kindText(k.businessText)}};
            // Grouped sums are joined on upper-case keys rather than a
            // case-blind collation: SQLite builds no automatic index over a
            // case-blind key, and the join would compare every bill with
            // every sum (hours on a large set).
            QSqlQuery r = select(
                QStringLiteral("SELECT h.BillCode, h.IsSH, %3, COALESCE(m.t,0) FROM %1 h LEFT JOIN "
                               "(SELECT %6 AS b, SUM(%4) AS t FROM %2_2 l JOIN %2 s ON s.BillCode=l.BillCode "
                               "WHERE s.IsSH=1 AND TRIM(l.BillType)=:text GROUP BY %6) m "
                               "ON UPPER(h.BillCode)=m.b WHERE %3<>%5*COALESCE(m.t,0) OR (h.IsSH<>1 AND %3<>0) "
                               "ORDER BY h.BillCode")
                    .arg(
                        q(k.table), q(money.table), tt(QStringLiteral("h.GetedMoney")), tt(QStringLiteral("l.ThisGet")))
                    .arg(k.settleSign)
                    .arg(QStringLiteral("UPPER(TRIM(l.BusBillCode))")),
                byText);
            // A draft must show 0 settled. A posted bill must show settleSign × the sum of posted
            // settlement lines naming it, so with settleSign -1 and lines totalling 100 it must
            // store -100.
            while (r.next()) {
                const qint64 stored = r.value(2).toLongLong();
                const qint64 expected = k.settleSign * r.value(3).toLongLong();
                if (r.value(1).toInt() != 1)
                    bad(QStringLiteral("%1未审核，已结金额应为 0，实为 %2（已审核%3合计 %4）。")
                            .arg(billText(k, r.value(0).toString()), amountText(stored), kindLabel(money),
                                amountText(expected)));
                else
                    bad(QStringLiteral("%1的已结金额为 %2，已审核%3合计 %4。")
                            .arg(billText(k, r.value(0).toString()), amountText(stored), kindLabel(money),
                                amountText(expected)));
            }

            // Each posted settlement line with this kind's text must name an existing, posted
            // business bill of the same unit as its money bill. Codes and units are trimmed and
            // compared case-blind.
            r = select(
                QStringLiteral(
                    "SELECT l.BillCode, l.SH, l.BusBillCode, b.BillCode IS NULL, b.IsSH, b.UnitCode, s.UnitCode "
                    "FROM %2_2 l JOIN %2 s ON s.BillCode=l.BillCode LEFT JOIN %1 b ON b.BillCode=%4 "
                    "WHERE s.IsSH=1 AND TRIM(l.BillType)=:text AND (b.BillCode IS NULL OR b.IsSH<>1 "
                    "OR %3<>%5) "
                    "ORDER BY l.BillCode, l.SH")
                    .arg(q(k.table), q(money.table), m_dialect.caseBlind(QStringLiteral("TRIM(b.UnitCode)")),
                        m_dialect.caseBlind(QStringLiteral("TRIM(l.BusBillCode)")),
                        m_dialect.caseBlind(QStringLiteral("TRIM(s.UnitCode)"))),
                byText);
            while (r.next()) {
                const QString line = QStringLiteral("已审核的%1第%2行结算的%3")
                                         .arg(billText(money, r.value(0).toString()), r.value(1).toString(),
                                             billText(k, r.value(2).toString()));
                // The first failing condition picks the message: the bill is missing, else it is
                // not posted, else the units differ.
                if (r.value(3).toBool())
                    bad(line + QStringLiteral("不存在。"));
                else if (r.value(4).toInt() != 1)
                    bad(line + QStringLiteral("未审核。"));
                else
                    bad(line
                        + QStringLiteral("属于往来单位“%1”，收付款单属于“%2”。")
                              .arg(r.value(5).toString(), r.value(6).toString()));
            }
        }
    }

    QSqlDatabase m_db;
    const Dialect& m_dialect;
    // The cache belongs to BooksChecker, so prepared statements outlive each Checker.
    StatementCache& m_statements;
    const LedgerScope* m_scope; // nullptr: the whole ledger
    BooksCheckResult m_result;
};

} // namespace

// Holds the statement cache behind a pointer. There is one per BooksChecker, created with it and
// used by every check it runs.
struct BooksChecker::Statements {
    StatementCache cache;
};

BooksChecker::BooksChecker(const QSqlDatabase& db) : m_db(db), m_statements(std::make_unique<Statements>()) { }

BooksChecker::~BooksChecker() = default;

// Each call builds a fresh Checker over the whole ledger, so results start empty while prepared
// statements carry over.
BooksCheckResult BooksChecker::check(int)
{
    return Checker(m_db, m_statements->cache).run();
}

// Works the same way, with the ledger checks narrowed to the given scope.
BooksCheckResult BooksChecker::check(int, const LedgerScope& scope)
{
    return Checker(m_db, m_statements->cache, &scope).run();
}

// A one-off check: a new BooksChecker prepares its statements afresh and drops them with itself.
BooksCheckResult CheckBooks(const QSqlDatabase& db, int ifZeroStock)
{
    return BooksChecker(db).check(ifZeroStock);
}
