#pragma once
#include <QSqlDatabase>
#include <functional>

// Watches the statements run on a connection while the guard lives: `tick`
// is called now and then during each step of a long read (about every
// `opcodes` steps of SQLite's engine). When it returns false the statement
// stops and fails as interrupted. `tick` must not run SQL on the connection.
//
//   SqlProgressGuard watch(dm()->db(), [&] { return progress.pulse(); });
//   q.exec(...); // a report's pass over a million rows, cancellable
class SqlProgressGuard {
public:
    SqlProgressGuard(const QSqlDatabase& db, std::function<bool()> tick, int opcodes = 20000);
    ~SqlProgressGuard();
    SqlProgressGuard(const SqlProgressGuard&) = delete;
    SqlProgressGuard& operator=(const SqlProgressGuard&) = delete;

    // The last tick asked to stop.
    bool stopped() const { return m_stopped; }

private:
    static int callback(void* self);

    void* m_handle = nullptr;
    std::function<bool()> m_tick;
    bool m_stopped = false;
};
