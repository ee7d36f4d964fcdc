#include "RowLoaders.h"

#include "common/LxError.h"

#include <QLocale>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

#include <libpq-fe.h>

#include <algorithm>
#include <cmath>

namespace {

// At most this many rows, and this many values, per statement: far below
// what either engine allows in one statement.
constexpr int kBatchRows = 250;
constexpr int kBatchValues = 4000;

// Rows go many to a statement, the values written in by the target's own
// driver with the escaping it uses for bound values. (A prepared statement
// of thousands of values measured slower: a server plans it again at every
// run.)
class BatchInsert final : public Dialect::RowLoader {
public:
    BatchInsert(const QSqlDatabase& db, const QString& table, const QStringList& columns)
        : m_driver(db.driver()), m_write(db),
          m_head(QStringLiteral("INSERT INTO %1(%2) VALUES ").arg(table, columns.join(QLatin1Char(',')))),
          m_columns(int(columns.size())),
          m_perBatch(std::max(1, std::min(kBatchRows, kBatchValues / std::max(1, m_columns)))), m_statement(m_head)
    {
    }

    void add(const QSqlQuery& row) override
    {
        m_statement += m_pending == 0 ? QStringLiteral("(") : QStringLiteral(",(");
        for (int i = 0; i < m_columns; ++i) {
            const QVariant v = row.value(i);
            m_field.setMetaType(v.metaType());
            m_field.setValue(v);
            if (i > 0)
                m_statement += QLatin1Char(',');
            m_statement += m_driver->formatValue(m_field);
        }
        m_statement += QLatin1Char(')');
        if (++m_pending == m_perBatch)
            flush();
    }

    void finish() override
    {
        if (m_pending > 0)
            flush();
    }

private:
    void flush()
    {
        if (!m_write.exec(m_statement))
            throw LxError(m_write.lastError().text());
        m_pending = 0;
        m_statement = m_head;
    }

    const QSqlDriver* m_driver;
    QSqlQuery m_write;
    const QString m_head;
    const int m_columns;
    const int m_perBatch;
    QString m_statement;
    QSqlField m_field;
    int m_pending = 0;
};

PGconn* connectionOf(const QSqlDatabase& db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    // The driver names the handle by libpq's own struct.
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        throw LxError(QStringLiteral("数据库连接不是 PostgreSQL 连接，无法成批写入。"));
    PGconn* conn = *static_cast<PGconn* const*>(h.constData());
    if (!conn)
        throw LxError(QStringLiteral("数据库连接已关闭，无法成批写入。"));
    return conn;
}

QString serverText(const char* message)
{
    return QString::fromUtf8(message).trimmed();
}

// COPY's text format: a tab between values, a newline after each row, \N
// for Null, and a backslash before any backslash, tab or line break inside
// a value.
void appendText(QByteArray& out, const QByteArray& utf8)
{
    for (const char c : utf8) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

void appendValue(QByteArray& out, const QVariant& v)
{
    if (v.isNull()) {
        out += "\\N";
        return;
    }
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        out += QByteArray::number(v.toLongLong());
        return;
    case QMetaType::ULongLong:
        out += QByteArray::number(v.toULongLong());
        return;
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (!std::isfinite(d))
            throw LxError(QStringLiteral("数值 %1 不是有限的数，不能写入服务器。").arg(d));
        // The shortest text that reads back as the same double: what the
        // driver writes for a bound value.
        out += QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
        return;
    }
    case QMetaType::Bool:
        out += v.toBool() ? "t" : "f";
        return;
    case QMetaType::QByteArray:
        // bytea's hex form, its backslash doubled for COPY.
        out += "\\\\x";
        out += v.toByteArray().toHex();
        return;
    default:
        appendText(out, v.toString().toUtf8());
    }
}

class PostgresCopy final : public Dialect::RowLoader {
public:
    PostgresCopy(const QSqlDatabase& db, const QString& table, const QStringList& columns)
        : m_conn(connectionOf(db)), m_columns(int(columns.size()))
    {
        const QByteArray copy
            = QStringLiteral("COPY %1(%2) FROM STDIN").arg(table, columns.join(QLatin1Char(','))).toUtf8();
        PGresult* r = PQexec(m_conn, copy.constData());
        const bool ok = PQresultStatus(r) == PGRES_COPY_IN;
        const QString message = ok ? QString() : serverText(PQresultErrorMessage(r));
        PQclear(r);
        if (!ok)
            throw LxError(message.isEmpty() ? serverText(PQerrorMessage(m_conn)) : message);
        m_open = true;
        m_buffer.reserve(kChunk + 4096);
    }

    ~PostgresCopy() override
    {
        // Given up half way (a read failed, a value was refused): the server
        // ends the COPY with an error, and the connection is ready for the
        // rollback that follows.
        if (m_open && PQputCopyEnd(m_conn, "abandoned by the client") == 1)
            drainResults();
    }

    void add(const QSqlQuery& row) override
    {
        for (int i = 0; i < m_columns; ++i) {
            if (i > 0)
                m_buffer += '\t';
            appendValue(m_buffer, row.value(i));
        }
        m_buffer += '\n';
        if (m_buffer.size() >= kChunk)
            send();
    }

    void finish() override
    {
        send();
        m_open = false;
        if (PQputCopyEnd(m_conn, nullptr) != 1)
            throw LxError(serverText(PQerrorMessage(m_conn)));
        const QString message = drainResults();
        if (!message.isEmpty())
            throw LxError(message);
    }

private:
    // Big enough that a call carries many rows, small enough that the server
    // is storing one part while the next is being written.
    static constexpr qsizetype kChunk = 256 * 1024;

    void send()
    {
        if (m_buffer.isEmpty())
            return;
        if (PQputCopyData(m_conn, m_buffer.constData(), int(m_buffer.size())) != 1)
            throw LxError(serverText(PQerrorMessage(m_conn)));
        m_buffer.clear();
    }

    // The COPY's outcome: empty when every row was stored, else the
    // server's reason (a row that breaks a key or a type, say).
    QString drainResults()
    {
        QString message;
        while (PGresult* r = PQgetResult(m_conn)) {
            if (PQresultStatus(r) != PGRES_COMMAND_OK && message.isEmpty())
                message = serverText(PQresultErrorMessage(r));
            PQclear(r);
        }
        return message;
    }

    PGconn* const m_conn;
    const int m_columns;
    QByteArray m_buffer;
    bool m_open = false;
};

} // namespace

std::unique_ptr<Dialect::RowLoader> BatchInsertLoader(
    const QSqlDatabase& db, const QString& table, const QStringList& columns)
{
    return std::make_unique<BatchInsert>(db, table, columns);
}

std::unique_ptr<Dialect::RowLoader> PostgresCopyLoader(
    const QSqlDatabase& db, const QString& table, const QStringList& columns)
{
    return std::make_unique<PostgresCopy>(db, table, columns);
}
