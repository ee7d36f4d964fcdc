#pragma once
#include <QByteArray>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class TestEnv;

// Several counters working the same books at once (lanxu_counter mix): each
// creates bills under the numbers the window proposes, posts, un-posts and
// settles the bills every counter sees in the lists, and reports each
// outcome. Afterwards the books must agree with what the counters were told.

// Two products P1 and P2 and, per counter C, `perCounter` draft stock-in
// bills "RK.C-001" ...: P1 1 and P2 2 at 1.5 each, for lanxu_counter post.
// Empty when all were stored, else why not.
QString StoreCounterDrafts(TestEnv& env, const QStringList& counters, int perCounter);

// The books the counters start from, in the test's file: two products, the
// customer U1, and bills of every kind the counters enter (one posted
// shipment that a draft collection settles, so collections have a shipment
// to settle from the start).
void SetUpMixBooks(TestEnv& env);

// Each bill's posted flag, by "TABLE NUMBER".
QMap<QString, int> PostedFlags(const QSqlDatabase& db);

struct MixCounter {
    QString tag; // names the counter's bills (note "TAG#N")
    quint64 seed;
};

// Starts one counter per entry on the set SET of HOME (on `server` when it is
// not empty), lets them all go at once and waits for them to finish. The
// output of each by tag; *error says why a counter did not finish.
QMap<QString, QByteArray> RunMixCounters(
    const QString& home, const QList<MixCounter>& counters, int ops, const QString& server, QString* error);

// What the books and the outputs disagree on, one line each; empty when the
// run left sound books:
//   - every operation was answered ok, busy (in the busy text) or refused for
//     a rule of the books, never failed and never in the engine's words;
//   - every number a counter was told it stored is a distinct bill of its
//     kind carrying that counter's note, and no other bill was added;
//   - each bill's posted flag is where the posts and un-posts reported ok
//     took it from `before` (none lost, none doubled);
//   - each product's stock is the sum of its posted lines' effects, the
//     customer's receivable its posted shipments less its posted
//     collections, each shipment's settled part its posted collection lines;
//   - the books check finds nothing.
// `renumbered` counts the new bills stored under another number than the
// proposed one.
QStringList MixProblems(const QSqlDatabase& db, const QMap<QString, int>& before,
    const QMap<QString, QByteArray>& outputs, int ops, int* renumbered);
