// A second counter on the same books, for the two-instance test.
//   lanxu_counter HOME SET hold        opens the set, starts reading a list
//                                      and keeps the read open until stdin closes
//   lanxu_counter HOME SET post PREFIX posts every draft whose number starts
//                                      with PREFIX, in number order
//   lanxu_counter HOME SET upgrade     opens an older set and stops for good
//                                      inside its upgrade (to be killed there)
//   lanxu_counter HOME SET mix TAG SEED OPS
//                                      an operator at a busy counter: OPS
//                                      operations drawn from SEED (see mix())
//                                      once a line comes on stdin
// With LANXU_SERVER set (postgresql://…) the set is the one on that server.
// Prints "ready" once the set is open; "post" then prints one line per bill:
// "ok", "busy TEXT" or "failed TEXT", and "done".
#include "bills/BillKinds.h"
#include "bills/Posting.h"
#include "common/LxError.h"
#include "db/Migrations.h"
#include "db/Sql.h"
#include "db/Tdm.h"
#include "settings/RunTime.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QThread>
#include <cstdio>
#include <iostream>
#include <random>
#include <string>

namespace {

// The kinds the operators of the mix enter: stock in and out, sales to the
// one customer and collections from it.
constexpr TBillType kMixKinds[] = {btSPRK, btSPCK, btSXCH, btSXSK};

class Mix {
public:
    Mix(QString tag, quint64 seed) : m_tag(std::move(tag)), m_rng(seed) { }

    // One line per operation, tab-separated:
    //   N  create  KIND  PROPOSED  STATUS  STORED-NUMBER-or-TEXT
    //   N  post|unpost  KIND  NUMBER  STATUS  TEXT
    // STATUS is ok, busy, refused (a rule of the books said no) or failed.
    // A new bill's note is "TAG#N", so the books tell whose it is. Each
    // operation draws the same count of numbers whatever the books hold, so
    // a seed gives the same operations of the same kinds on every run; only
    // which listed bill they meet depends on the other counters.
    void run(int ops)
    {
        for (int n = 1; n <= ops; ++n) {
            Draw d;
            for (quint64& x : d.x)
                x = m_rng();
            const TBillType kind = kMixKinds[d.x[1] % 4];
            try {
                const quint64 roll = d.x[0] % 100;
                if (roll < 35)
                    create(n, kind, d);
                else
                    setPosted(n, kind, roll < 75 ? PostAction::Post : PostAction::Unpost, d);
            } catch (const LxError& e) {
                print(n, "read", kind, {}, {BillResult::Failed, e.message()}, {});
            }
        }
    }

private:
    struct Draw {
        quint64 x[6];
    };

    static QString kindName(TBillType kind) { return QLatin1String(BillKindOf(kind).table); }

    static void print(
        int n, const char* op, TBillType kind, const QString& code, const BillResult& r, const QString& ok)
    {
        const char* status = r.status == BillResult::Ok ? "ok"
            : r.status == BillResult::Busy              ? "busy"
            : r.status == BillResult::Refused           ? "refused"
                                                        : "failed";
        std::printf("%d\t%s\t%s\t%s\t%s\t%s\n", n, op, qPrintable(kindName(kind)), qPrintable(code), status,
            qPrintable(r.ok() ? ok : r.message));
        std::fflush(stdout);
    }

    static QStringList codes(const BillKind& k, const QString& where = {})
    {
        QStringList out;
        QSqlQuery q = sql::run(
            QStringLiteral("SELECT BillCode FROM %1 %2 ORDER BY BillCode").arg(QLatin1String(k.table), where));
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    // As the entry window does: the number proposed when the window opened,
    // the window's checks, the store. Every third bill of a kind was opened
    // together with the one before it and is offered the same number, which
    // that one has taken by the time this one is saved.
    void create(int n, TBillType kind, const Draw& d)
    {
        const BillKind& k = BillKindOf(kind);
        Bill b;
        b.kind = kind;
        QString& proposed = m_lastProposed[kind];
        if (proposed.isEmpty() || ++m_opened[kind] % 3 != 0)
            proposed = dm()->GetBillCode(QLatin1String(k.table), QStringLiteral("BillCode"), QLatin1String(k.prefix));
        b.header.code = proposed;
        b.header.date = QDate::currentDate();
        b.header.man = QStringLiteral("张伟");
        b.header.note = QStringLiteral("%1#%2").arg(m_tag).arg(n);
        if (k.hasUnit()) {
            b.header.unitCode = QStringLiteral("U1");
            b.header.unitName = QStringLiteral("明德中学");
        }
        if (k.isSettlement()) {
            // A collection settles a shipment picked from the posted ones.
            const QStringList open = codes(BillKindOf(btSXCH), QStringLiteral("WHERE IsSH=1"));
            if (open.isEmpty()) {
                print(
                    n, "create", kind, proposed, {BillResult::Refused, QStringLiteral("没有已审核的销售出货单。")}, {});
                return;
            }
            BillLine l;
            l.sh = 1;
            l.item = open[int(d.x[2] % quint64(open.size()))];
            l.billType = QStringLiteral("销售出货单");
            l.amount = QString::number(1 + d.x[3] % 9);
            b.lines << l;
        } else {
            const int lines = 1 + int(d.x[4] % 2);
            for (int sh = 1; sh <= lines; ++sh) {
                BillLine l;
                l.sh = sh;
                l.item = sh == 1 ? QStringLiteral("P1") : QStringLiteral("P2");
                l.itemName = l.item;
                l.quantity = QString::number(1 + d.x[2 + sh] % 5);
                l.price = QStringLiteral("2.5");
                b.lines << l;
            }
        }
        if (const std::optional<BillCheck> refused = CheckBill(b, true)) {
            print(n, "create", kind, proposed, {BillResult::Refused, refused->message}, {});
            return;
        }
        const BillResult r = InsertBill(BooksContext::current(), b);
        print(n, "create", kind, proposed, r, r.code);
    }

    // A bill of the kind picked from the list, as every counter sees it.
    static void setPosted(int n, TBillType kind, PostAction action, const Draw& d)
    {
        const QStringList all = codes(BillKindOf(kind));
        if (all.isEmpty())
            return print(n, action == PostAction::Post ? "post" : "unpost", kind, {},
                {BillResult::Failed, QStringLiteral("the list is empty")}, {});
        const QString code = all[int(d.x[5] % quint64(all.size()))];
        const BillResult r = SetPosted(BooksContext::current(), kind, code, action);
        print(n, action == PostAction::Post ? "post" : "unpost", kind, code, r, r.message);
    }

    QString m_tag;
    std::mt19937_64 m_rng;
    QMap<TBillType, QString> m_lastProposed;
    QMap<TBillType, int> m_opened;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: lanxu_counter HOME SET hold | post PREFIX | upgrade | mix TAG SEED OPS\n");
        return 2;
    }
    rt().AppPath = WithTrailingSeparator(args[1]);
    rt().CurAccountSet = args[2];
    rt().CurServer = qEnvironmentVariable("LANXU_SERVER");
    rt().CurUserName = QStringLiteral("二号收银台");
    rt().IfZeroStock = 0;
    Tdm data;
    try {
        if (args[3] == QLatin1String("upgrade"))
            SetMigrationStepHook([](int version) {
                std::printf("migrating to %d\n", version);
                std::fflush(stdout);
                for (;;)
                    QThread::sleep(1);
            });
        data.ConnToDB();
        if (args[3] == QLatin1String("hold")) {
            // A list that has shown its first page and waits for the operator.
            QSqlQuery list(data.db());
            list.setForwardOnly(true);
            if (!list.exec(QStringLiteral("SELECT * FROM SPRK_2 ORDER BY BillCode")) || !list.next())
                throw LxError(QStringLiteral("the list read nothing"));
            std::puts("ready");
            std::fflush(stdout);
            std::string line;
            std::getline(std::cin, line);
            return 0;
        }
        if (args[3] == QLatin1String("mix")) {
            std::puts("ready");
            std::fflush(stdout);
            std::string go; // the counters start together
            std::getline(std::cin, go);
            Mix(args.value(4), args.value(5).toULongLong()).run(args.value(6).toInt());
            std::puts("done");
            return 0;
        }
        const QString prefix = args.value(4);
        QStringList codes;
        {
            QSqlQuery q = sql::run(
                QStringLiteral("SELECT BillCode FROM SPRK WHERE IsSH=0 AND substr(BillCode,1,:n)=:p ORDER BY BillCode"),
                {{QStringLiteral(":n"), prefix.size()}, {QStringLiteral(":p"), prefix}});
            while (q.next())
                codes << q.value(0).toString();
        }
        std::puts("ready");
        std::fflush(stdout);
        for (const QString& code : codes) {
            const BillResult r = post(BooksContext::current(), btSPRK, code);
            const char* status = r.status == BillResult::Ok ? "ok" : r.status == BillResult::Busy ? "busy" : "failed";
            std::printf("%s %s\n", status, qPrintable(r.message));
            std::fflush(stdout);
        }
        std::puts("done");
        return 0;
    } catch (const LxError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}
