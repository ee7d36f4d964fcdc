// The worker the crash test kills: opens an account set as the program does
// and posts, un-posts and settles bills in an endless loop until it is
// killed.
//   lanxu_crashchild HOME SET SEED
// Prints "synchronous=N" and "ready" once the set is open, then one "." per
// change that committed.
#include "bills/BillStore.h"
#include "bills/Posting.h"
#include "common/LxError.h"
#include "db/Sql.h"
#include "db/Tdm.h"
#include "settings/RunTime.h"

#include <QCoreApplication>
#include <QDate>
#include <cstdio>
#include <random>

namespace {

std::mt19937_64 rng;
QString runName; // the seed: codes of new bills stay unique across runs

int below(int n)
{
    return n <= 1 ? 0 : int(rng() % quint64(n));
}

void done(const BillResult& r)
{
    if (r.ok()) {
        std::fputc('.', stdout);
        std::fflush(stdout);
    }
}

// A bill of the kind picked at random: posted ones are un-posted, drafts posted.
void flipOne()
{
    const BillKind& k = BillKinds()[size_t(below(kBillKindCount))];
    QSqlQuery q = sql::run(
        QStringLiteral("SELECT BillCode, IsSH FROM %1 ORDER BY random() LIMIT 1").arg(QLatin1String(k.table)));
    if (!q.next())
        return;
    const QString code = q.value(0).toString();
    done(q.value(1).toInt() != 0 ? unpost(BooksContext::current(), k.type, code)
                                 : post(BooksContext::current(), k.type, code));
}

// Settles the open part of a posted trade bill with a new money bill and posts it.
void settleOne(int serial)
{
    QList<const BillKind*> trade;
    for (const BillKind& k : BillKinds())
        if (k.isTrade())
            trade << &k;
    const BillKind& k = *trade[below(int(trade.size()))];
    QSqlQuery q = sql::run(QStringLiteral("SELECT BillCode, UnitCode, BillMoney-GetedMoney FROM %1 "
                                          "WHERE IsSH=1 AND ROUND(BillMoney-GetedMoney,4)<>0 ORDER BY random() LIMIT 1")
                               .arg(QLatin1String(k.table)));
    if (!q.next())
        return;
    const BillKind& money = BillKindOf(k.settledBy);
    Money open = Money::fromVariant(q.value(2));
    if (k.settleSign < 0)
        open = -open;
    Bill b;
    b.kind = money.type;
    b.header.code = QLatin1String(money.prefix) + QStringLiteral("CRASH-%1-%2").arg(runName).arg(serial);
    b.header.date = QDate::currentDate();
    b.header.man = QStringLiteral("崩溃测试");
    b.header.unitCode = q.value(1).toString();
    b.header.unitName = b.header.unitCode;
    BillLine l;
    l.sh = 1 + below(kMaxBillLines);
    l.item = q.value(0).toString();
    l.billType = kindText(k.businessText);
    l.amount = open.toString();
    b.lines << l;
    q.finish();
    const BillResult stored = InsertBill(BooksContext::current(), b);
    done(stored);
    if (stored.ok())
        done(post(BooksContext::current(), money.type, b.header.code));
}

// Takes a posted collection or payment back, and now and then deletes it.
void unsettleOne()
{
    const BillKind& money = BillKindOf(below(2) ? btSXSK : btCKFK);
    QSqlQuery q = sql::run(QStringLiteral("SELECT BillCode FROM %1 WHERE IsSH=1 ORDER BY random() LIMIT 1")
                               .arg(QLatin1String(money.table)));
    if (!q.next())
        return;
    const QString code = q.value(0).toString();
    q.finish();
    const BillResult r = unpost(BooksContext::current(), money.type, code);
    done(r);
    if (r.ok() && below(2))
        done(DeleteDraft(BooksContext::current(), money.type, code));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: lanxu_crashchild HOME SET SEED\n");
        return 2;
    }
    rng.seed(args[3].toULongLong());
    runName = args[3];
    rt().AppPath = WithTrailingSeparator(args[1]);
    rt().CurAccountSet = args[2];
    rt().CurUserName = QStringLiteral("崩溃测试");
    rt().IfZeroStock = 0;
    Tdm data;
    try {
        data.ConnToDB();
        std::printf(
            "synchronous=%s\nready\n", qPrintable(sql::scalar(QStringLiteral("PRAGMA synchronous")).toString()));
        std::fflush(stdout);
        for (int serial = 0;; ++serial) {
            const int roll = below(100);
            if (roll < 50)
                flipOne();
            else if (roll < 80)
                settleOne(serial);
            else
                unsettleOne();
        }
    } catch (const LxError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}
