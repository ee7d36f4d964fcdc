/*
 * Each free function prepares a Statement on the given connection, or on the data module's, binds
 * a name-to-value map, runs it, and turns any failure into an exception. Statement wraps one
 * prepared QSqlQuery that can be rebound and run again; exec hands back that query itself,
 * positioned for the caller to step through its rows. Every run failure goes through fail, which
 * throws TransactionBusy when the database is busy and LxError with the driver's text otherwise.
 */
#include "Sql.h"

#include "db/Dialect.h"

#include "common/LxError.h"
#include "db/Tdm.h"
#include "db/Transaction.h"

#include <QSqlError>

namespace sql {

namespace {
// Another counter holding the books is no fault: the busy text, not the engine's words.
[[noreturn]] void fail(const QSqlError& error)
{
    if (IsBusyError(error))
        throw TransactionBusy();
    throw LxError(error.text());
}
} // namespace

Statement::Statement(const QSqlDatabase& db, const QString& text) : m_q(db), m_text(text)
{
    // A closed connection gets the same message the data-module overloads give, rather than a
    // prepare error.
    if (!db.isOpen())
        throw LxError(QStringLiteral("没有打开账套。"));
    if (!m_q.prepare(text))
        throw LxError(m_q.lastError().text());
}

Statement& Statement::bind(const QString& name, const QVariant& value)
{
    m_q.bindValue(name, value);
    return *this;
}

Statement& Statement::bind(const Binds& binds)
{
    // Each key must name a placeholder exactly as written in the text, colon included, e.g. ":id".
    for (auto it = binds.cbegin(); it != binds.cend(); ++it)
        m_q.bindValue(it.key(), it.value());
    return *this;
}

QSqlQuery& Statement::exec()
{
    if (!m_q.exec())
        fail(m_q.lastError());
    return m_q;
}

void Statement::execOne(const QString& whenNotOne)
{
    // An UPDATE whose WHERE matches nothing reports 0 here and throws; the default text cites the
    // first 60 characters of the statement.
    const int n = exec().numRowsAffected();
    if (n != 1)
        throw LxError(whenNotOne.isEmpty()
                ? QStringLiteral("数据更新失败：应修改 1 行，实际修改 %1 行（%2）。").arg(n).arg(m_text.left(60))
                : whenNotOne);
}

void control(const QSqlDatabase& db, const QString& text)
{
    // The text is executed directly without prepare, so it cannot carry bound values.
    QSqlQuery q(db);
    if (!q.exec(text))
        fail(q.lastError());
}

QSqlQuery run(const QSqlDatabase& db, const QString& text, const Binds& binds)
{
    Statement s(db, text);
    s.bind(binds);
    return s.exec();
}

bool exists(const QSqlDatabase& db, const QString& text, const Binds& binds)
{
    // Only the first step is taken: any row at all makes this true.
    return run(db, text, binds).next();
}

QVariant scalar(const QSqlDatabase& db, const QString& text, const Binds& binds)
{
    QSqlQuery q = run(db, text, binds);
    return q.next() ? q.value(0) : QVariant();
}

int update(const QSqlDatabase& db, const QString& text, const Binds& binds)
{
    return run(db, text, binds).numRowsAffected();
}

void updateOne(const QSqlDatabase& db, const QString& text, const Binds& binds, const QString& whenNotOne)
{
    Statement s(db, text);
    s.bind(binds);
    s.execOne(whenNotOne);
}

namespace {
QSqlDatabase open()
{
    // A missing data module and a closed connection give the same message.
    if (!dm() || !dm()->isConnected())
        throw LxError(QStringLiteral("没有打开账套。"));
    return dm()->db();
}
} // namespace

QSqlQuery run(const QString& text, const Binds& binds)
{
    return run(open(), text, binds);
}
bool exists(const QString& text, const Binds& binds)
{
    return exists(open(), text, binds);
}
QVariant scalar(const QString& text, const Binds& binds)
{
    return scalar(open(), text, binds);
}
int update(const QString& text, const Binds& binds)
{
    return update(open(), text, binds);
}
void updateOne(const QString& text, const Binds& binds, const QString& whenNotOne)
{
    updateOne(open(), text, binds, whenNotOne);
}

QString textWidthTwiceExpr(const QString& column)
{
    // The dialect of the open connection chooses how bytes and characters are counted.
    return DialectOf(open()).textWidthTwice(column);
}

} // namespace sql
