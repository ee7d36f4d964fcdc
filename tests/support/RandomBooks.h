#pragma once
// Random operations on a small shop, run against the real core beside a
// plain in-memory model of what the books must then hold: stock per
// product with its value and moving-average cost (worked out by the cost
// rules on their own, not by the ledger's code), balances per unit, settled
// part and posted flag per bill. After every operation the outcome (done or
// refused) must be the one the model expects, the stored figures must equal
// the model's, the books check must find nothing, and a refused operation
// must leave the books unchanged to the byte (a canonical dump). The books
// check judges the stock ledger rows and bills the operation touched; after
// every kWholeCheckEvery operations done and after the last it judges the
// whole ledger again, which catches a change to rows already judged.
//
// Operations are plain data, so any sub-list of them is a valid run too:
// a failing run is shrunk by delta debugging to a short list that still
// fails, replayed each time on a fresh file.
//
// The same runs go to a set on a PostgreSQL server: each run's shop is a
// new database made from a template database that holds the start shop
// (copied there once), and a refusal is judged by the canonical dump alone.
#include "bills/BillStore.h"
#include "db/ServerBooks.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class BooksChecker;
class Tdm;

namespace randombooks {

struct Op {
    enum Type {
        Create,
        Edit,
        Delete,
        Post,
        Unpost,
        AddProduct,
        EditProduct,
        DeleteProduct,
        AddUnit,
        EditUnit,
        DeleteUnit
    };
    Type type = Create;
    Bill bill; // Create, Edit: the whole bill; Delete, Post, Unpost: its kind and code
    QString code; // master data: the product or unit code
    QString state; // EditProduct, EditUnit: 启用 or 停用
    // One line that says exactly what the operation does.
    QString text() const;
};

struct Failure {
    int op = -1; // index of the operation after which a check failed; -1: none failed
    QString message;
    bool failed() const { return op >= 0; }
};

struct Model;

class Runner {
public:
    // Account sets are made under workDir (tmpfs where there is one: the
    // books commit with synchronous=FULL, which only a disk makes slow).
    // With ifZeroStock 1 postings clamp stock at zero; the model replays the
    // clamp, which the ledger records as rows of its own.
    Runner(const QString& workDir, int ifZeroStock);
    // The runs on the server: each in database `server.database`, made
    // afresh for every run from the template `server.database + "_start"`;
    // both are dropped when they exist. The user must be allowed to create
    // databases, and the server's `postgres` database to be connected to.
    Runner(const QString& workDir, int ifZeroStock, const ServerAddress& server);
    ~Runner();

    // Runs the operations on a fresh shop, checking after each; stops at the
    // first failure.
    Failure replay(const QList<Op>& ops);
    // Draws `count` operations from `seed`, each fitted to the books as they
    // stand, and runs them with the same checks. *ops receives the
    // operations run, the failing one last.
    Failure generate(quint64 seed, int count, QList<Op>* ops);
    // The shortest list found that still fails, within maxReplays replays.
    QList<Op> shrink(const QList<Op>& failing, int maxReplays);

    int replays() const { return m_replays; }

    static constexpr int kWholeCheckEvery = 100;

private:
    void freshShop();
    std::optional<QString> step(Model& model, const Op& op);
    // The books check after a done operation on `bill` (empty: none).
    std::optional<QString> booksCheck(bool whole, const QString& bill);
    // The whole check after the last of `ops` operations.
    Failure finalCheck(int ops);
    QByteArray fileBytes() const;
    QString dumpOf(const QByteArray& file);
    // A statement on the server's maintenance connection (outside the books).
    void onServer(const QString& statement);
    ServerAddress serverSet(const QString& database) const;

    QString m_dir;
    QString m_start; // the shop before any bill, copied for every run
    QString m_file; // the account set of the current run
    std::optional<ServerAddress> m_server; // the run's database there; none: runs on files
    int m_ifZeroStock;
    int m_run = 0;
    int m_replays = 0;
    std::unique_ptr<Tdm> m_dm; // when no data module existed before
    std::unique_ptr<BooksChecker> m_checker; // on the current file's connection
    qint64 m_judgedSeq = 0; // the last ledger row a check has judged
    int m_sinceWhole = 0; // operations done since the last whole check
};

// Delta debugging (ddmin) over a list: removes chunks while `fails` still
// holds, halving the chunks down to single items; at most maxTries calls.
template <typename T>
QList<T> DeltaDebug(QList<T> items, const std::function<bool(const QList<T>&)>& fails, int maxTries)
{
    int parts = 2;
    int tries = 0;
    while (items.size() >= 2 && tries < maxTries) {
        const qsizetype chunk = (items.size() + parts - 1) / parts;
        bool reduced = false;
        for (qsizetype start = 0; start < items.size() && tries < maxTries; start += chunk) {
            QList<T> rest = items.mid(0, start) + items.mid(start + chunk);
            ++tries;
            if (fails(rest)) {
                items = rest;
                parts = std::max(parts - 1, 2);
                reduced = true;
                break;
            }
        }
        if (!reduced) {
            if (parts >= items.size())
                break;
            parts = int(std::min<qsizetype>(items.size(), qsizetype(parts) * 2));
        }
    }
    return items;
}

// A folder for scratch account sets: under /dev/shm when it exists.
QString ScratchRoot();

// The run a test was asked for: the seed in LANXU_BOOKS_SEED (else the
// fixed one), and `share` per cent of the count in the environment variable
// `countVariable` (else of `defaultCount`). Printed, so a run can be had
// again.
struct ChosenRun {
    quint64 seed;
    int count;
};
ChosenRun ChooseRun(const char* countVariable, int defaultCount, int share);

// What a failed run says: the seed, the failure, and the shortest list of
// operations found (within maxReplays replays) with how that list fails.
QString FailureReport(Runner& runner, quint64 seed, const Failure& failure, const QList<Op>& ops, int maxReplays);

} // namespace randombooks
