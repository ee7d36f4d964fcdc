/*
 * Turns the entry windows' Bill, whose numbers are typed texts, into rows of a kind's header and
 * line tables, and reads them back. CheckBill runs the window's checks in order and reports the
 * first one that fails. WriteBill parses every line strictly, computes line amounts and the total,
 * then writes the header (an insert, or an update limited to drafts) and inserts the lines fresh.
 * InsertBill, ReplaceDraft and DeleteDraft run inside inTransaction, which commits only an Ok
 * result and turns exceptions into BillResult statuses. Only InsertBill renumbers a proposed
 * number that another bill has taken.
 */
#include "BillStore.h"

#include "money/Wide.h"
#include "common/Common.h"
#include "common/LxError.h"
#include "db/Sql.h"
#include "db/Transaction.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlRecord>
#include <stdexcept>

namespace {

// BillKind holds table and column names as C strings; this reads them as Latin-1.
QString q(const char* name)
{
    return QString::fromLatin1(name);
}

// Column -> value, in the order the columns are written.
using Row = QList<QPair<QString, QVariant>>;

QString lineText(int sh)
{
    return QStringLiteral("第%1行").arg(sh);
}

// The message names the row by its sh, the field's caption, and the trimmed text shortened by
// ShortenedText.
QString notANumberText(const QString& text, const QString& what, int sh)
{
    return QStringLiteral("%1的%2“%3”不是数字。").arg(lineText(sh), what, ShortenedText(text.trimmed()));
}

// Used when storing. Unlike numberRefusal, it refuses a blank text too, because ParseBillNumber
// fails on "".
Money strictNumber(const QString& text, const QString& what, int sh)
{
    Money m;
    if (!ParseBillNumber(text, m))
        throw LxError(notANumberText(text, what, sh));
    return m;
}

// The first number typed into a line that is not one (a blank is left to
// the check for complete lines), as the message saying so; empty when all are.
QString numberRefusal(const BillKind& k, const Bill& bill)
{
    for (const BillLine& l : bill.lines) {
        // The kind decides which fields count as numbers: quantity for goods kinds, price for
        // trade kinds, and the amount only for kinds that are not goods.
        QList<QPair<const QString*, const char*>> numbers;
        if (k.isGoods())
            numbers.append({&l.quantity, "数量"});
        if (k.isTrade())
            numbers.append({&l.price, "单价"});
        if (!k.isGoods())
            numbers.append({&l.amount, "金额"});
        for (const auto& [text, what] : numbers) {
            Money m;
            // Blank texts are skipped here so that CheckBill's completeness check reports them
            // with the kind's own message.
            if (!text->trimmed().isEmpty() && !ParseBillNumber(*text, m))
                return notANumberText(*text, QString::fromUtf8(what), l.sh);
        }
    }
    return {};
}

// The first typed text of the bill that may not be stored, as the message
// saying why; empty when all may. Picked values (handler, unit, product,
// fee item) come from master data, which has checked them already.
QString textRefusal(const Bill& bill)
{
    const BillHeader& h = bill.header;
    // Each header text is paired with its caption and the width TextRefusal measures it against,
    // so all four are checked in one loop.
    const struct {
        const char* caption;
        const QString& text;
        int width;
    } header[] = {
        {"单据编号", h.code, kBillCodeWidth},
        {"订货单号", h.orderNo, kBillOrderNoWidth},
        {"备注", h.note, kBillNoteWidth},
        {"摘要说明", h.remark, kBillNoteWidth},
    };
    for (const auto& f : header)
        if (QString why = TextRefusal(QString::fromUtf8(f.caption), f.text.trimmed(), f.width); !why.isEmpty())
            return why;
    // Line notes are checked only after every header text has passed, so a bad header text is
    // reported first.
    for (const BillLine& l : bill.lines)
        if (QString why = TextRefusal(lineText(l.sh) + QStringLiteral("的备注"), l.note.trimmed(), kBillNoteWidth);
            !why.isEmpty())
            return why;
    return {};
}

// The values of one line as stored, with its amount.
struct StoredLine {
    Row row;
    Money amount;
};

// Builds the insert row of one line according to the kind's shape. Every row starts with BillCode
// and SH. Trade lines store the amount LineAmount computes from quantity and price and ignore
// l.amount. Warehouse lines keep the default Money amount. Fee and settlement lines store the
// typed amount. Any text that is not a number, a blank included, throws LxError through
// strictNumber.
StoredLine storedLine(const BillKind& k, const QString& code, const BillLine& l)
{
    StoredLine s;
    s.row = {{q("BillCode"), code}, {q("SH"), l.sh}};
    switch (k.shape) {
    case LineShape::Trade: {
        const Money qty = strictNumber(l.quantity, QStringLiteral("数量"), l.sh);
        const Money price = strictNumber(l.price, QStringLiteral("单价"), l.sh);
        s.amount = LineAmount(qty, price);
        s.row << qMakePair(q("SpCode"), QVariant(l.item.trimmed()))
              << qMakePair(q("SpName"), QVariant(l.itemName.trimmed()))
              << qMakePair(q("SpKg"), QVariant(l.model.trimmed())) << qMakePair(q("SpDw"), QVariant(l.unit.trimmed()))
              << qMakePair(q("SpQty"), qty.toVariant()) << qMakePair(q("SpPrice"), price.toVariant())
              << qMakePair(q("SpMoney"), s.amount.toVariant()) << qMakePair(q("SpNote"), QVariant(l.note.trimmed()));
        break;
    }
    case LineShape::Warehouse: {
        const Money qty = strictNumber(l.quantity, QStringLiteral("数量"), l.sh);
        s.row << qMakePair(q("SpCode"), QVariant(l.item.trimmed()))
              << qMakePair(q("SpName"), QVariant(l.itemName.trimmed()))
              << qMakePair(q("SpKg"), QVariant(l.model.trimmed())) << qMakePair(q("SpDw"), QVariant(l.unit.trimmed()))
              << qMakePair(q("SpQty"), qty.toVariant()) << qMakePair(q("SpNote"), QVariant(l.note.trimmed()));
        break;
    }
    case LineShape::Fee:
        s.amount = strictNumber(l.amount, QStringLiteral("金额"), l.sh);
        s.row << qMakePair(q("FeeName"), QVariant(l.item.trimmed())) << qMakePair(q("FeeMoney"), s.amount.toVariant())
              << qMakePair(q("FeeNote"), QVariant(l.note.trimmed()));
        break;
    case LineShape::Settlement:
        s.amount = strictNumber(l.amount, QStringLiteral("金额"), l.sh);
        s.row << qMakePair(q("BusBillCode"), QVariant(l.item.trimmed()))
              << qMakePair(q("BillType"), QVariant(l.billType.trimmed()))
              << qMakePair(q("ThisGet"), s.amount.toVariant()) << qMakePair(q("GetNote"), QVariant(l.note.trimmed()));
        break;
    }
    return s;
}

// Header columns a save writes; `first` adds those only the first save writes.
Row headerRow(const BooksContext& books, const BillKind& k, const BillHeader& h, Money total, bool first)
{
    const QString now = books.timestamp();
    Row r;
    // BillCode is written only on insert; an update uses it as its key and never changes it.
    if (first)
        r << qMakePair(q("BillCode"), QVariant(h.code.trimmed()));
    // An invalid date throws before any further column is added, instead of being written as an
    // empty string.
    if (!h.date.isValid())
        throw LxError(QStringLiteral("业务日期无效。"));
    r << qMakePair(q("dDate"), QVariant(h.date.toString(QLatin1String(kShortDateFormat))))
      << qMakePair(q(k.manColumn), QVariant(h.man.trimmed()));
    if (k.hasUnit())
        r << qMakePair(q("UnitCode"), QVariant(h.unitCode.trimmed()))
          << qMakePair(q("TheUnit"), QVariant(h.unitName.trimmed()));
    if (k.isTrade())
        r << qMakePair(q("UnitPhone"), QVariant(h.unitPhone.trimmed()))
          << qMakePair(q("DBillCode"), QVariant(h.orderNo.trimmed()));
    if (k.totalColumn)
        r << qMakePair(q(k.totalColumn), total.toVariant());
    // A new trade bill starts fully open: nothing settled, NotGetMoney equal to the total, IsOver
    // 0. A replacement leaves these columns alone, because only drafts are replaced.
    if (k.isTrade() && first)
        r << qMakePair(q("GetedMoney"), QVariant(0.0)) << qMakePair(q("NotGetMoney"), total.toVariant())
          << qMakePair(q("IsOver"), QVariant(0));
    r << qMakePair(q(k.noteColumn), QVariant(h.note.trimmed()));
    if (k.remarkColumn)
        r << qMakePair(q(k.remarkColumn), QVariant(h.remark.trimmed()));
    // A new bill is stored as a draft (IsSH 0) and gets InputDate once. OperMan and LastDate are
    // stamped again on every save.
    if (first)
        r << qMakePair(q("IsSH"), QVariant(0)) << qMakePair(q("InputDate"), QVariant(now));
    r << qMakePair(q("OperMan"), QVariant(books.operatorName)) << qMakePair(q("LastDate"), QVariant(now));
    return r;
}

// Each value is bound under ':' plus its column name (SpQty as :SpQty), so no value enters the
// statement text. The column and table names come from the code and BillKind.
void insertRow(const QSqlDatabase& db, const QString& table, const Row& row)
{
    QStringList cols, marks;
    sql::Binds binds;
    for (const auto& [c, v] : row) {
        cols << c;
        marks << QLatin1Char(':') + c;
        binds.insert(QLatin1Char(':') + c, v);
    }
    sql::run(db,
        QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
            .arg(table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
        binds);
}

// The day of a number of the form the program proposes (header, yyyyMMdd,
// "-", five digits); an invalid date for any other number. Such a number
// only ever was a proposal: the operator did not choose it.
QDate proposedNumberDay(const BillKind& k, const QString& code)
{
    // After the kind's header the number must hold eight digits, '-', and five digits. Eight
    // digits that are no real day give an invalid date, so such a number counts as chosen by the
    // operator. An empty header never matches.
    static const QRegularExpression form(QStringLiteral("^([0-9]{8})-[0-9]{5}$"));
    const QString header = q(k.prefix);
    if (header.isEmpty() || !code.startsWith(header, Qt::CaseInsensitive))
        return {};
    const QRegularExpressionMatch m = form.match(code.mid(header.size()));
    return m.hasMatch() ? QDate::fromString(m.captured(1), QStringLiteral("yyyyMMdd")) : QDate();
}

// How often a new bill tries the next free number when its own is taken.
constexpr int kNumberAttempts = 5;

// For these failures the message and the detail are the same text.
BillResult failed(const QString& why)
{
    return {BillResult::Failed, why, why};
}

// Runs the work on the transaction's connection and commits only when the result is Ok. Any other
// result returns without a commit. TransactionBusy maps to Busy, LxError to Failed with its
// message, and a std::range_error (from LineAmount or Money arithmetic) to Failed with a range
// message.
template <typename Work> BillResult inTransaction(const BooksContext& books, Work work)
{
    if (!books.data || !books.data->isConnected())
        return failed(QStringLiteral("没有打开账套。"));
    try {
        Transaction tx(*books.data);
        BillResult r = work(tx.db());
        if (r.ok())
            tx.commit();
        return r;
    } catch (const TransactionBusy& e) {
        return {BillResult::Busy, e.message(), e.message()};
    } catch (const LxError& e) {
        return failed(e.message());
    } catch (const std::range_error&) {
        return failed(QStringLiteral("金额或数量超出范围。"));
    }
}

} // namespace

Money LineAmount(Money quantity, Money price)
{
    // quantity × price has scale 10^8; the amount is rounded half away from
    // zero to whole cents and kept at the money scale 10^4.
    constexpr uint32_t perCent = 1000000; // 10^8 / 100
    // The sign is taken apart from the magnitudes, so the 128-bit product and its rounding work on
    // non-negative values only.
    const bool negative = (quantity.raw() < 0) != (price.raw() < 0);
    uint32_t rest = 0;
    wide::U128 cents
        = wide::divmod(wide::mul(wide::magnitude(quantity.raw()), wide::magnitude(price.raw())), perCent, &rest);
    // Since 2×750000 ≥ 1000000, the value rounds up to 309 cents. The carry into hi covers lo
    // wrapping to zero.
    if (2 * uint64_t(rest) >= perCent && ++cents.lo == 0)
        ++cents.hi;
    // Every raw amount has a magnitude up to INT64_MAX (the most negative
    // value is no whole number of cents).
    constexpr uint64_t maxCents = uint64_t(std::numeric_limits<int64_t>::max()) / 100;
    if (cents.hi != 0 || cents.lo > maxCents)
        throw std::range_error("line amount out of range");
    // 309 cents × 100 gives raw 30900, which is 3.09 at scale 10^4. The sign goes on last, so -2.5
    // × 1.235 gives -3.09.
    const int64_t raw = int64_t(cents.lo * 100);
    return Money::fromRaw(negative ? -raw : raw);
}

// out is changed only on success, so a caller's default Money survives a text that does not parse.
bool ParseBillNumber(const QString& text, Money& out)
{
    bool ok = false;
    const Money m = Money::parse(text, &ok);
    if (ok)
        out = m;
    return ok;
}

// Trade lines add LineAmount only when both quantity and price parse. Other kinds add their parsed
// amount. Texts that do not parse add nothing. A range_error from a line or from the running sum
// yields nullopt instead of a wrong total.
std::optional<Money> BillTotal(const Bill& bill)
{
    const BillKind& k = BillKindOf(bill.kind);
    Money total;
    try {
        for (const BillLine& l : bill.lines) {
            Money a, b;
            if (k.isTrade()) {
                if (ParseBillNumber(l.quantity, a) && ParseBillNumber(l.price, b))
                    total += LineAmount(a, b);
            } else if (ParseBillNumber(l.amount, a)) {
                total += a;
            }
        }
    } catch (const std::range_error&) {
        return std::nullopt;
    }
    return total;
}

namespace {

// A settlement line must name a bill that is still in the books: one emptied
// by initialization shows no amounts and would only fail when posted.
bool businessBillExists(const BillKind& money, const BillLine& l)
{
    const BillKind* b = BillKindByBusinessText(l.billType);
    // The line's billType text must map to a kind that this money kind settles; an unknown text,
    // or a kind it does not settle, counts as missing.
    if (!b || !SettledKinds(money).contains(b))
        return false;
    return sql::exists(QStringLiteral("SELECT 1 FROM %1 WHERE BillCode=:b").arg(q(b->table)),
        {{QStringLiteral(":b"), l.item.trimmed()}});
}

} // namespace

// The first failing check wins, in this order: number, handler, unit, text widths, number syntax,
// total range, positive total, duplicate number for a new bill, complete lines. The positive-total
// check applies only to kinds that have a zeroTotal text. A proposed number skips the duplicate
// query because InsertBill renumbers it.
std::optional<BillCheck> CheckBill(const Bill& bill, bool isNew)
{
    const BillKind& k = BillKindOf(bill.kind);
    const BillHeader& h = bill.header;
    if (h.code.trimmed().isEmpty())
        return BillCheck{QStringLiteral("单据编号不能为空。"), BillField::Code};
    if (h.man.trimmed().isEmpty())
        return BillCheck{QStringLiteral("请选择经手人。"), BillField::Man};
    if (k.hasUnit() && h.unitCode.trimmed().isEmpty() && h.unitName.trimmed().isEmpty())
        return BillCheck{kindText(k.texts.noUnit), BillField::Unit};
    if (const QString why = textRefusal(bill); !why.isEmpty())
        return BillCheck{why, BillField::Text};
    if (const QString why = numberRefusal(k, bill); !why.isEmpty())
        return BillCheck{why, BillField::Lines};
    const std::optional<Money> total = BillTotal(bill);
    if (!total)
        return BillCheck{QStringLiteral("金额或数量超出范围。"), BillField::Total};
    // !(*total > Money()) refuses a zero total and a negative one alike.
    if (k.texts.zeroTotal && !(*total > Money()))
        return BillCheck{kindText(k.texts.zeroTotal), BillField::Total};
    if (isNew && !IsProposedBillCode(bill.kind, h.code)
        && sql::exists(QStringLiteral("SELECT 1 FROM %1 WHERE BillCode=:c").arg(q(k.table)),
            {{QStringLiteral(":c"), h.code.trimmed()}}))
        return BillCheck{QStringLiteral("本单据已经保存，请新增另一张单据。"), BillField::Code};
    const auto blank = [](const QString& s) { return s.trimmed().isEmpty(); };
    // A bill with no lines is incomplete from the start.
    bool complete = !bill.lines.isEmpty();
    for (const BillLine& l : bill.lines) {
        switch (k.shape) {
        case LineShape::Trade:
            complete = complete && !blank(l.item) && !blank(l.itemName) && !blank(l.quantity) && !blank(l.price);
            break;
        case LineShape::Warehouse:
            complete = complete && !blank(l.item) && !blank(l.itemName) && !blank(l.quantity);
            break;
        case LineShape::Fee:
            complete = complete && !blank(l.item) && !blank(l.amount);
            break;
        case LineShape::Settlement:
            // Once complete is false, && short-circuits on every later line, so businessBillExists
            // makes no further database lookups.
            complete = complete && !blank(l.item) && !blank(l.billType) && !blank(l.amount) && businessBillExists(k, l);
            break;
        }
    }
    if (!complete)
        return BillCheck{kindText(k.texts.linesIncomplete), BillField::Lines};
    return std::nullopt;
}

// All lines are parsed and the total summed before the first statement runs, so a bad number or a
// bad SH throws with nothing written. Replace mode updates only a draft (IsSH=0); when no row
// matches, updateOne fails with the message given. It then deletes every line, so the inserted set
// fully replaces the old one.
void WriteBill(const QSqlDatabase& db, const BooksContext& books, const Bill& bill, bool replace)
{
    const BillKind& k = BillKindOf(bill.kind);
    const QString code = bill.header.code.trimmed();
    if (code.isEmpty())
        throw LxError(QStringLiteral("单据编号不能为空。"));
    if (bill.lines.size() > kMaxBillLines)
        throw LxError(QStringLiteral("一张单据最多 %1 行。").arg(kMaxBillLines));
    if (const QString why = textRefusal(bill); !why.isEmpty())
        throw LxError(why);
    QSet<int> rows;
    QList<StoredLine> lines;
    Money total;
    for (const BillLine& l : bill.lines) {
        // SH must lie in 1..kMaxBillLines and be unique within the bill, matching the line tables'
        // (BillCode, SH) key. Gaps such as 1, 3, 7 are accepted.
        if (l.sh < 1 || l.sh > kMaxBillLines || rows.contains(l.sh))
            throw LxError(QStringLiteral("单据行号 %1 无效或重复。").arg(l.sh));
        rows.insert(l.sh);
        lines << storedLine(k, code, l);
        // The total sums the stored amounts, so for trade bills it is the sum of the computed
        // LineAmounts, not of any typed amount.
        total += lines.last().amount;
    }

    const QString table = q(k.table), lineTable = q(k.lineTable);
    const sql::Binds byCode{{QStringLiteral(":code"), code}};
    if (!replace) {
        insertRow(db, table, headerRow(books, k, bill.header, total, true));
    } else {
        const Row row = headerRow(books, k, bill.header, total, false);
        QStringList sets;
        sql::Binds binds = byCode;
        for (const auto& [c, v] : row) {
            sets << c + QStringLiteral("=:") + c;
            binds.insert(QLatin1Char(':') + c, v);
        }
        sql::updateOne(db,
            QStringLiteral("UPDATE %1 SET %2 WHERE BillCode=:code AND IsSH=0").arg(table, sets.join(QLatin1Char(','))),
            binds, QStringLiteral("单据“%1”已审核或已不存在，不能保存。").arg(code));
        sql::run(db, QStringLiteral("DELETE FROM %1 WHERE BillCode=:code").arg(lineTable), byCode);
    }
    for (const StoredLine& l : lines)
        insertRow(db, lineTable, l.row);
}

// The number is trimmed first, so surrounding blanks do not hide the proposed form.
bool IsProposedBillCode(TBillType kind, const QString& code)
{
    return proposedNumberDay(BillKindOf(kind), code.trimmed()).isValid();
}

BillResult InsertBill(const BooksContext& books, const Bill& bill)
{
    const BillKind& k = BillKindOf(bill.kind);
    return inTransaction(books, [&](const QSqlDatabase& db) {
        Bill stored = bill;
        stored.header.code = bill.header.code.trimmed();
        // The day is taken from the number as given, so any replacement number is drawn for that
        // same day.
        const QDate day = proposedNumberDay(k, stored.header.code);
        const QString taken = QStringLiteral("SELECT 1 FROM %1 WHERE BillCode=:c").arg(q(k.table));
        // Writers take turns, so a number found free here is still free when
        // it is written. The unique key stays the judge all the same: a clash
        // with a writer that did not wait for its turn looks again.
        for (int attempt = 1;; ++attempt) {
            // When the number is taken, a number the operator chose is refused at once. A proposed
            // number is replaced through NextBillCode; after five replacements, a sixth clash
            // returns Busy.
            if (sql::exists(db, taken, {{QStringLiteral(":c"), stored.header.code}})) {
                if (!day.isValid()) {
                    const QString why
                        = QStringLiteral("单据编号“%1”已被另一张单据使用，请换一个编号。").arg(stored.header.code);
                    return BillResult{BillResult::Refused, why, why};
                }
                if (attempt > kNumberAttempts) // others keep taking them: the operator tries again later
                    return BillResult{BillResult::Busy, BusyText(), BusyText()};
                stored.header.code = books.data->NextBillCode(q(k.table), QStringLiteral("BillCode"), q(k.prefix), day);
                continue;
            }
            // The savepoint lets a failed write be undone without losing the outer transaction, so
            // the loop can try another number.
            sql::control(db, QStringLiteral("SAVEPOINT new_bill"));
            try {
                WriteBill(db, books, stored, false);
                break;
            } catch (const TransactionBusy&) {
                throw;
            } catch (const LxError&) {
                sql::control(db, QStringLiteral("ROLLBACK TO SAVEPOINT new_bill"));
                // If the number is taken after the rollback, the failure was a unique-key clash
                // with another writer, and the loop goes round: a new number for a proposed one, a
                // refusal otherwise. If it is not taken, the LxError is rethrown.
                if (!sql::exists(db, taken, {{QStringLiteral(":c"), stored.header.code}}))
                    throw; // a failure of the bill's own
            }
        }
        // code reports the number actually stored, which may differ from the one passed in.
        return BillResult{BillResult::Ok, {}, {}, stored.header.code};
    });
}

// Posted and missing bills are refused by WriteBill's IsSH=0 update; that LxError comes back as
// Failed.
BillResult ReplaceDraft(const BooksContext& books, const Bill& bill)
{
    return inTransaction(books, [&](const QSqlDatabase& db) {
        WriteBill(db, books, bill, true);
        return BillResult{BillResult::Ok, {}, {}, bill.header.code.trimmed()};
    });
}

BillResult DeleteDraft(const BooksContext& books, TBillType kind, const QString& code)
{
    const BillKind& k = BillKindOf(kind);
    return inTransaction(books, [&](const QSqlDatabase& db) {
        const sql::Binds byCode{{QStringLiteral(":code"), code.trimmed()}};
        // IsSH is read first. An invalid QVariant means there is no header row, and a posted bill
        // gets the kind's Refused text instead of a generic failure.
        const QVariant posted
            = sql::scalar(db, QStringLiteral("SELECT IsSH FROM %1 WHERE BillCode=:code").arg(q(k.table)), byCode);
        if (!posted.isValid())
            return failed(QStringLiteral("单据“%1”已不存在。").arg(code.trimmed()));
        if (posted.toInt() != 0)
            return BillResult{BillResult::Refused, kindText(k.texts.deletePosted), kindText(k.texts.deletePosted)};
        // The lines go with the header (ON DELETE CASCADE).
        sql::updateOne(db, QStringLiteral("DELETE FROM %1 WHERE BillCode=:code AND IsSH=0").arg(q(k.table)), byCode);
        return BillResult{BillResult::Ok, QStringLiteral("已成功删除本张单据信息。"), {}};
    });
}

// Reads through sql::run without a connection argument, outside any transaction. Numbers come back
// as Money texts, so the windows hold them the same way as typed ones.
std::optional<Bill> LoadBill(TBillType kind, const QString& code)
{
    const BillKind& k = BillKindOf(kind);
    const sql::Binds byCode{{QStringLiteral(":code"), code.trimmed()}};
    QSqlQuery hq = sql::run(QStringLiteral("SELECT * FROM %1 WHERE BillCode=:code").arg(q(k.table)), byCode);
    if (!hq.next())
        return std::nullopt;
    const auto text = [](const QSqlQuery& r, const char* c) { return r.value(QLatin1String(c)).toString().trimmed(); };
    const auto number = [](const QSqlQuery& r, const char* c) { return Money::fromVariant(r.value(QLatin1String(c))); };
    Bill b;
    b.kind = kind;
    BillHeader& h = b.header;
    h.code = text(hq, "BillCode");
    // Only the first 10 characters are parsed, so a stored date with a time of day still loads as
    // its day.
    h.date = QDate::fromString(text(hq, "dDate").left(10), QLatin1String(kShortDateFormat));
    h.man = text(hq, k.manColumn);
    h.note = text(hq, k.noteColumn);
    if (k.remarkColumn)
        h.remark = text(hq, k.remarkColumn);
    if (k.hasUnit()) {
        h.unitCode = text(hq, "UnitCode");
        h.unitName = text(hq, "TheUnit");
    }
    if (k.isTrade()) {
        h.unitPhone = text(hq, "UnitPhone");
        h.orderNo = text(hq, "DBillCode");
        h.settled = number(hq, "GetedMoney");
    }
    if (k.totalColumn)
        h.total = number(hq, k.totalColumn);
    h.posted = hq.value(QStringLiteral("IsSH")).toInt() != 0;
    h.operMan = text(hq, "OperMan");
    h.inputDate = text(hq, "InputDate");
    h.lastDate = text(hq, "LastDate");

    QSqlQuery lq
        = sql::run(QStringLiteral("SELECT * FROM %1 WHERE BillCode=:code ORDER BY SH").arg(q(k.lineTable)), byCode);
    while (lq.next()) {
        BillLine l;
        l.sh = lq.value(QStringLiteral("SH")).toInt();
        switch (k.shape) {
        case LineShape::Trade:
            l.price = number(lq, "SpPrice").toString();
            l.amount = number(lq, "SpMoney").toString();
            // Trade lines keep their price and stored amount, then fall through to take the goods
            // columns that warehouse lines share.
            [[fallthrough]];
        case LineShape::Warehouse:
            l.item = text(lq, "SpCode");
            l.itemName = text(lq, "SpName");
            l.model = text(lq, "SpKg");
            l.unit = text(lq, "SpDw");
            l.quantity = number(lq, "SpQty").toString();
            l.note = text(lq, "SpNote");
            break;
        case LineShape::Fee:
            l.item = text(lq, "FeeName");
            l.amount = number(lq, "FeeMoney").toString();
            l.note = text(lq, "FeeNote");
            break;
        case LineShape::Settlement:
            l.item = text(lq, "BusBillCode");
            l.billType = text(lq, "BillType");
            l.amount = number(lq, "ThisGet").toString();
            l.note = text(lq, "GetNote");
            break;
        }
        b.lines << l;
    }
    return b;
}
