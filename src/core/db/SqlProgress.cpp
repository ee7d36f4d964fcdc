/*
 * Installs SQLite's progress handler on the connection for the guard's lifetime and removes it in
 * the destructor. The handler calls tick about every `opcodes` engine steps; once tick returns
 * false the guard stays stopped, and every later callback returns nonzero, which interrupts the
 * running statement.
 */
#include "SqlProgress.h"

#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>

SqlProgressGuard::SqlProgressGuard(const QSqlDatabase& db, std::function<bool()> tick, int opcodes)
    : m_tick(std::move(tick))
{
    // Only the SQLite driver offers a hook; elsewhere reads run unwatched.
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    // Only the QSQLITE driver's handle carries the type name "sqlite3*"; any other driver leaves
    // m_handle null.
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return;
    auto* handle = *static_cast<sqlite3* const*>(h.constData());
    if (!handle)
        return;
    m_handle = handle;
    sqlite3_progress_handler(handle, opcodes, &SqlProgressGuard::callback, this);
}

SqlProgressGuard::~SqlProgressGuard()
{
    if (m_handle)
        sqlite3_progress_handler(static_cast<sqlite3*>(m_handle), 0, nullptr, nullptr);
}

int SqlProgressGuard::callback(void* self)
{
    auto* g = static_cast<SqlProgressGuard*>(self);
    // Once stopped, tick is never called again.
    if (!g->m_stopped && g->m_tick && !g->m_tick())
        g->m_stopped = true;
    return g->m_stopped ? 1 : 0;
}
