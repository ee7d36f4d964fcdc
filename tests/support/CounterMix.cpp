/*
 * Support for the test in which several counters work the same books at once: it seeds the shared
 * books, runs the counter processes and audits what they leave behind. SetUpMixBooks (or
 * StoreCounterDrafts for the post test) fills the books through InsertBill and post, and
 * PostedFlags snapshots every bill's IsSH flag before the run. RunMixCounters starts one child per
 * counter, holds each at "ready" until all have opened the books, then releases them together with
 * "go". MixProblems replays the tab-separated outcome lines each child printed onto that snapshot.
 * It then compares new numbers, notes, flags, stock, receivable and settled parts with the
 * database, ending with the books check.
 */
#include "CounterMix.h"

#include "TestEnv.h"

#include "bills/BillKinds.h"
#include "bills/BillStore.h"
#include "bills/BooksCheck.h"
#include "bills/BooksContext.h"
#include "bills/Posting.h"
#include "db/Tdm.h"
#include "money/Money.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <memory>

namespace {

// The four bill kinds the mix touches; PostedFlags and the note and count audit in MixProblems
// walk exactly these tables, and booksReason accepts the per-kind refusal texts of these kinds
// only.
constexpr TBillType kMixKinds[] = {btSPRK, btSPCK, btSXCH, btSXSK};

// Table name of a kind from its BillKind entry, used both in SQL and as the first half of a flag
// key.
QString table(TBillType kind)
{
    return QLatin1String(BillKindOf(kind).table);
}

// One key for a bill in every map: upper-cased table, a space, then the trimmed, upper-cased
// number. For example, table "sxch" and code " ab1 " give "SXCH AB1", so numbers read from the
// database and from counter output match whatever case or padding each side used.
QString flagKey(const QString& table, const QString& code)
{
    return table.toUpper() + QLatin1Char(' ') + code.trimmed().toUpper();
}

// Numbered from the kind's prefix, today's date and the serial, with a fixed person and note;
// kinds that have a unit get customer U1, which SetUpMixBooks inserts before any bill.
Bill mixBill(TBillType kind, int serial, const QList<BillLine>& lines)
{
    const BillKind& k = BillKindOf(kind);
    Bill b;
    b.kind = kind;
    b.header.code = FormatBillCode(QLatin1String(k.prefix), QDate::currentDate(), serial);
    b.header.date = QDate::currentDate();
    b.header.man = QStringLiteral("张伟");
    b.header.note = QStringLiteral("共享");
    if (k.hasUnit()) {
        b.header.unitCode = QStringLiteral("U1");
        b.header.unitName = QStringLiteral("明德中学");
    }
    b.lines = lines;
    return b;
}

// The item code doubles as its name, the quantity is stored as decimal text and the price is
// always 2.5.
BillLine goods(int sh, const char* sp, int qty)
{
    BillLine l;
    l.sh = sh;
    l.item = QLatin1String(sp);
    l.itemName = l.item;
    l.quantity = QString::number(qty);
    l.price = QStringLiteral("2.5");
    return l;
}

// Rows of a statement the test runs on the books; a failure is a problem.
QList<QVariantList> rows(const QSqlDatabase& db, const QString& sql, QStringList& problems)
{
    // Each row comes back as one QVariantList in column order; a failed statement adds the SQL and
    // the driver's error to problems and yields an empty list, so the caller's loop runs zero
    // times and the audit goes on.
    QList<QVariantList> out;
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        problems << sql + QStringLiteral(": ") + q.lastError().text();
        return out;
    }
    while (q.next()) {
        QVariantList r;
        for (int c = 0; c < q.record().count(); ++c)
            r << q.value(c);
        out << r;
    }
    return out;
}

Money amount(const QVariant& v)
{
    // Every quantity and amount summed or compared in MixProblems passes through
    // Money::fromVariant, so both sides of each comparison are Money values.
    return Money::fromVariant(v);
}

// A refusal the books give for their own rules, in their own words.
bool booksReason(const QString& text)
{
    // Exact match against each mix kind's already-posted, already-draft and unpost-settled texts;
    // a kind that lacks one of them has a null pointer there, which is skipped.
    for (TBillType kind : kMixKinds) {
        const BillTexts& t = BillKindOf(kind).texts;
        for (const char* s : {t.alreadyPosted, t.alreadyDraft, t.unpostSettled})
            if (s && text == kindText(s))
                return true;
    }
    // One fixed message with any line number and any bill code inside it, plus one further fixed
    // message; the pattern is static so it is compiled once.
    static const QRegularExpression draftSettled(
        QStringLiteral("^单据审核失败。第\\d+行的业务单据“[^”]+”尚未审核，不能结算。$"));
    return draftSettled.match(text).hasMatch() || text == QStringLiteral("没有已审核的销售出货单。");
}

} // namespace

QString StoreCounterDrafts(TestEnv& env, const QStringList& counters, int perCounter)
{
    env.exec("INSERT INTO ZlSpInfo(SpCode,SpName,SpCount,SpState) "
             "VALUES('P1','中性笔',0,'启用'),('P2','复印纸',0,'启用')");
    for (const QString& c : counters)
        for (int n = 1; n <= perCounter; ++n) {
            Bill b;
            b.kind = btSPRK;
            b.header.code = QStringLiteral("RK.%1-%2").arg(c).arg(n, 3, 10, QLatin1Char('0'));
            b.header.date = QDate(2026, 12, 13);
            b.header.man = QStringLiteral("张伟");
            for (int sh = 1; sh <= 2; ++sh) {
                BillLine l;
                l.sh = sh;
                l.item = sh == 1 ? QStringLiteral("P1") : QStringLiteral("P2");
                l.itemName = l.item;
                l.quantity = QString::number(sh);
                l.price = QStringLiteral("1.5");
                b.lines << l;
            }
            const BillResult r = InsertBill(BooksContext::current(), b);
            if (!r.ok())
                return b.header.code + QStringLiteral(": ") + r.message;
        }
    return {};
}

void SetUpMixBooks(TestEnv& env)
{
    // Products and customer U1 must exist before any bill refers to them; MixProblems relies on
    // stock and U1's receivable starting at 0, as inserted here.
    env.exec(
        "INSERT INTO ZlSpInfo(SpCode,SpName,SpCount,SpState) VALUES('P1','中性笔',0,'启用'),('P2','复印纸',0,'启用')");
    env.exec("INSERT INTO ZlCustom(CusCode,CusName,CusType,YsMoney,YfMoney) VALUES('U1','明德中学','客户',0,0)");
    const BooksContext books = BooksContext::current();
    // Inserts, then posts when asked; any failure ends the test process, since every counter's run
    // depends on these bills.
    auto store = [&](const Bill& b, bool posted) {
        if (!InsertBill(books, b).ok() || (posted && !post(books, b.kind, b.header.code).ok()))
            qFatal("the shared bill %s cannot be stored", qPrintable(b.header.code));
    };
    // The posted stock-in of 50 of each product gives stock that later posts can move; the other
    // bills stay drafts for the counters to post.
    store(mixBill(btSPRK, 1, {goods(1, "P1", 50), goods(2, "P2", 50)}), true);
    store(mixBill(btSPRK, 2, {goods(1, "P1", 5)}), false);
    store(mixBill(btSPCK, 1, {goods(1, "P1", 3), goods(2, "P2", 1)}), false);
    // The shipment is kept so the collection below can name its number, and it is posted first, so
    // that draft collection settles a posted shipment.
    const Bill shipment = mixBill(btSXCH, 1, {goods(1, "P2", 4)});
    store(shipment, true);
    store(mixBill(btSXCH, 2, {goods(1, "P1", 2)}), false);
    // A collection line: item holds the settled shipment's number, billType the shipment kind's
    // business text, and amount 3 is the part it settles.
    BillLine settles;
    settles.sh = 1;
    settles.item = shipment.header.code;
    settles.billType = QString::fromUtf8(BillKindOf(btSXCH).businessText);
    settles.amount = QStringLiteral("3");
    store(mixBill(btSXSK, 1, {settles}), false);
}

QMap<QString, int> PostedFlags(const QSqlDatabase& db)
{
    // One map across all four tables keyed by flagKey, with IsSH read as an int; a failing query
    // ends the test process.
    QMap<QString, int> out;
    for (TBillType kind : kMixKinds) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT BillCode, IsSH FROM %1").arg(table(kind))))
            qFatal("%s", qPrintable(q.lastError().text()));
        while (q.next())
            out.insert(flagKey(table(kind), q.value(0).toString()), q.value(1).toInt());
    }
    return out;
}

QMap<QString, QByteArray> RunMixCounters(
    const QString& home, const QList<MixCounter>& counters, int ops, const QString& server, QString* error)
{
    // Each child runs the counter program with home, set name, mode "mix", tag, seed and ops.
    // LANXU_SERVER is set to server or removed, so a value inherited from the test's environment
    // never redirects a file run. Stderr passes straight through, and stdout is gathered per tag.
    QMap<QString, QByteArray> out;
    QList<std::shared_ptr<QProcess>> running;
    for (const MixCounter& c : counters) {
        // Held through shared_ptr because QProcess cannot be copied into a QList.
        auto p = std::make_shared<QProcess>();
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        if (server.isEmpty())
            e.remove(QStringLiteral("LANXU_SERVER"));
        else
            e.insert(QStringLiteral("LANXU_SERVER"), server);
        p->setProcessEnvironment(e);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(LANXU_COUNTER),
            {home, QStringLiteral("默认账套"), QStringLiteral("mix"), c.tag, QString::number(c.seed),
                QString::number(ops)});
        running << p;
    }
    // All open their books first, then all start at once.
    for (int i = 0; i < running.size(); ++i) {
        QProcess& p = *running[i];
        QByteArray& seen = out[counters[i].tag];
        // Each child has its own 60-second wait, read in 200 ms slices until "ready" appears, the
        // child exits or time runs out; what is read here stays in the result, so MixProblems
        // later sees the "ready" line.
        const QDeadlineTimer deadline(60000);
        while (!seen.contains("ready\n") && !deadline.hasExpired() && p.state() != QProcess::NotRunning) {
            p.waitForReadyRead(200);
            seen += p.readAllStandardOutput();
        }
        // The first child that never got ready ends the run at once with *error set and whatever
        // each child has said so far.
        if (!seen.contains("ready\n")) {
            *error = QStringLiteral("counter %1 did not open the books: %2").arg(counters[i].tag, seen);
            return out;
        }
    }
    // Written out now: a process's pipes only move while it is waited for.
    for (const auto& p : running) {
        // The one "go" line is pushed out and the input closed for every child before any is
        // waited on, so they start close together.
        p->write("go\n");
        p->waitForBytesWritten(10000);
        p->closeWriteChannel();
    }
    for (int i = 0; i < running.size(); ++i) {
        QProcess& p = *running[i];
        // Each child gets up to 180 s; a timeout, crash or non-zero exit adds one line to *error,
        // but the loop goes on so every counter's output is still returned.
        if (!p.waitForFinished(180000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            *error += QStringLiteral("counter %1 did not finish (exit %2)\n").arg(counters[i].tag).arg(p.exitCode());
        out[counters[i].tag] += p.readAllStandardOutput();
    }
    return out;
}

QStringList MixProblems(const QSqlDatabase& db, const QMap<QString, int>& before,
    const QMap<QString, QByteArray>& outputs, int ops, int* renumbered)
{
    QStringList problems;
    *renumbered = 0;
    QMap<QString, int> flags = before; // as the reported outcomes leave them
    QMap<QString, QString> created; // "TABLE NUMBER" -> the note its counter gave it
    QMap<QString, int> createdOfKind;
    // Each report must be "ready", one line per operation and "done", e.g. ops 3 gives 5 lines; a
    // report of any other shape is a single problem and none of that counter's outcomes are
    // replayed.
    for (auto it = outputs.cbegin(); it != outputs.cend(); ++it) {
        const QString& tag = it.key();
        const QStringList lines = QString::fromUtf8(it.value()).trimmed().split(QLatin1Char('\n'));
        if (lines.size() != ops + 2 || lines.first() != QLatin1String("ready")
            || lines.last() != QLatin1String("done")) {
            problems << QStringLiteral("counter %1 reported %2 lines:\n%3")
                            .arg(tag)
                            .arg(lines.size())
                            .arg(lines.join(QLatin1Char('\n')));
            continue;
        }
        for (int n = 1; n <= ops; ++n) {
            const QString& line = lines[n];
            // Six tab-separated fields: number, op, kind as a table name, proposed code, status
            // and detail; the number must equal the line's position.
            const QStringList f = line.split(QLatin1Char('\t'));
            if (f.size() != 6 || f[0].toInt() != n) {
                problems << tag + QStringLiteral(": ") + line;
                continue;
            }
            const QString &op = f[1], &kind = f[2], &code = f[3], &status = f[4], &detail = f[5];
            // Busy and refused outcomes changed nothing in the books, so only their wording is
            // checked and the flags are left alone.
            if (status == QLatin1String("busy")) {
                if (detail != BusyText())
                    problems << tag + QStringLiteral(" busy in other words: ") + line;
                continue;
            }
            if (status == QLatin1String("refused")) {
                if (!booksReason(detail))
                    problems << tag + QStringLiteral(" refused for no rule of the books: ") + line;
                continue;
            }
            if (status != QLatin1String("ok")) {
                problems << tag + QStringLiteral(" failed: ") + line;
                continue;
            }
            // For create, detail is the number the bill was stored under and code the proposed
            // one; a key already met in this replay or already in the books counts as a duplicate.
            if (op == QLatin1String("create")) {
                const QString key = flagKey(kind, detail);
                if (created.contains(key) || before.contains(key))
                    problems << QStringLiteral("number %1 given twice (%2)").arg(detail, line);
                created.insert(key, QStringLiteral("%1#%2").arg(tag).arg(n));
                if (!flags.contains(key)) // posted by a counter whose lines were read first
                    flags.insert(key, 0);
                // Counted by the table name the counter reported; the audit below compares it with
                // table(kind), so both sides must name the table the same way.
                ++createdOfKind[kind];
                if (detail != code)
                    ++*renumbered;
            } else {
                // Every other ok operation moves its bill's flag: post adds 1, anything else takes
                // 1 away. For example, a draft posted once and un-posted once replays to 0, and
                // the database must show 0 as well.
                const QString key = flagKey(kind, code);
                flags[key] += op == QLatin1String("post") ? 1 : -1;
            }
        }
    }

    // Every number told is a bill of its kind carrying its counter's note,
    // and the books hold no other new bill.
    for (TBillType kind : kMixKinds) {
        // A bill absent from before is new and must carry the note recorded for it, "TAG#N". A
        // stored bill no counter reported has an empty expected note, and the per-table count
        // catches reported numbers missing from the books.
        const BillKind& k = BillKindOf(kind);
        int added = 0;
        for (const QVariantList& r :
            rows(db, QStringLiteral("SELECT BillCode, %1 FROM %2").arg(QLatin1String(k.noteColumn), table(kind)),
                problems)) {
            const QString key = flagKey(table(kind), r[0].toString());
            if (before.contains(key))
                continue;
            ++added;
            if (created.value(key) != r[1].toString().trimmed())
                problems << QStringLiteral("bill %1 has note “%2”, its counter said “%3”")
                                .arg(key, r[1].toString(), created.value(key));
        }
        if (added != createdOfKind.value(table(kind)))
            problems << QStringLiteral("%1: %2 new bills in the books, the counters stored %3")
                            .arg(table(kind))
                            .arg(added)
                            .arg(createdOfKind.value(table(kind)));
    }

    // Posted flags where the reported posts and un-posts took them.
    const QMap<QString, int> now = PostedFlags(db);
    // Every bill known before the run or reported as created is checked against its IsSH now; one
    // missing from the books reads as -1.
    for (auto it = flags.cbegin(); it != flags.cend(); ++it)
        if (now.value(it.key(), -1) != it.value())
            problems << QStringLiteral("%1: posted flag %2, the reported outcomes give %3")
                            .arg(it.key())
                            .arg(now.value(it.key(), -1))
                            .arg(it.value());

    // Stock: what the posted goods lines moved (it started at 0).
    QMap<QString, Money> stock;
    // Collections carry no goods and are left out. Each posted goods line adds its quantity with
    // its kind's stockSign, keyed by upper-cased product code; e.g. a posted 50 in and a posted 3
    // out give 47.
    for (TBillType kind : {btSPRK, btSPCK, btSXCH}) {
        const BillKind& k = BillKindOf(kind);
        for (const QVariantList& r : rows(db,
                 QStringLiteral("SELECT l.SpCode, l.SpQty FROM %1 l JOIN %2 h ON h.BillCode = l.BillCode "
                                "WHERE h.IsSH = 1")
                     .arg(QLatin1String(k.lineTable), table(kind)),
                 problems))
            stock[r[0].toString().toUpper()] += k.stockSign > 0 ? amount(r[1]) : -amount(r[1]);
    }
    // Every product row is compared, so a product whose count moved without any posted line is
    // reported against 0.
    for (const QVariantList& r : rows(db, QStringLiteral("SELECT SpCode, SpCount FROM ZlSpInfo"), problems))
        if (amount(r[1]) != stock.value(r[0].toString().toUpper()))
            problems << QStringLiteral("stock of %1 is %2, its posted lines give %3")
                            .arg(r[0].toString(), amount(r[1]).toString(),
                                stock.value(r[0].toString().toUpper()).toString());

    // The receivable: posted shipments less posted collections (it started
    // at 0); each shipment's settled part: its posted collection lines.
    Money receivable;
    QMap<QString, Money> settled;
    // Posted shipments' BillMoney less posted collections' GetedMoney, e.g. posted shipments of 10
    // and posted collections of 3 give 7, which must be U1's YsMoney.
    for (const QVariantList& r : rows(db, QStringLiteral("SELECT BillMoney FROM SXCH WHERE IsSH = 1"), problems))
        receivable += amount(r[0]);
    for (const QVariantList& r : rows(db, QStringLiteral("SELECT GetedMoney FROM SXSK WHERE IsSH = 1"), problems))
        receivable -= amount(r[0]);
    // Settled parts are summed per shipment from the ThisGet of posted collections' lines by
    // BusBillCode; every shipment, posted or not, must show that sum in GetedMoney, and 0 when
    // nothing settles it.
    for (const QVariantList& r : rows(db,
             QStringLiteral("SELECT l.BusBillCode, l.ThisGet FROM SXSK_2 l JOIN SXSK h ON h.BillCode = l.BillCode "
                            "WHERE h.IsSH = 1"),
             problems))
        settled[r[0].toString().toUpper()] += amount(r[1]);
    for (const QVariantList& r :
        rows(db, QStringLiteral("SELECT YsMoney FROM ZlCustom WHERE CusCode = 'U1'"), problems))
        if (amount(r[0]) != receivable)
            problems << QStringLiteral("receivable of U1 is %1, the posted bills give %2")
                            .arg(amount(r[0]).toString(), receivable.toString());
    for (const QVariantList& r : rows(db, QStringLiteral("SELECT BillCode, GetedMoney FROM SXCH"), problems))
        if (amount(r[1]) != settled.value(r[0].toString().toUpper()))
            problems << QStringLiteral("shipment %1 settled %2, its posted collections give %3")
                            .arg(r[0].toString(), amount(r[1]).toString(),
                                settled.value(r[0].toString().toUpper()).toString());

    // Last, the program's own books check with its disagreements appended as further problems.
    const BooksCheckResult check = CheckBooks(db, 0);
    problems += check.disagreements;
    return problems;
}
