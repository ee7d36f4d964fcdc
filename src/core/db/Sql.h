#pragma once
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// The small query helpers every core service uses. Values reach SQL only as
// bound parameters (":name" -> value); the statement text is made of fixed
// pieces of the program. Every failure throws LxError with the database's
// own message, so no caller can forget to look at a result.
namespace sql {

using Binds = QVariantMap;

// A prepared statement that is run many times (one per bill line, say).
class Statement {
public:
    Statement(const QSqlDatabase& db, const QString& text);
    Statement& bind(const QString& name, const QVariant& value);
    Statement& bind(const Binds& binds);
    // Runs with the values bound so far; the query is positioned before its
    // first row.
    QSqlQuery& exec();
    // Runs a change that must touch exactly one row; otherwise throws
    // LxError with `whenNotOne` (or a text naming the statement).
    void execOne(const QString& whenNotOne = {});

private:
    QSqlQuery m_q;
    QString m_text;
};

QSqlQuery run(const QSqlDatabase& db, const QString& text, const Binds& binds = {});
bool exists(const QSqlDatabase& db, const QString& text, const Binds& binds = {});
// First column of the first row; an invalid QVariant when there is no row.
QVariant scalar(const QSqlDatabase& db, const QString& text, const Binds& binds = {});
// Rows changed by an UPDATE or DELETE.
int update(const QSqlDatabase& db, const QString& text, const Binds& binds = {});
// A change that must touch exactly one row (SQLite reports a WHERE that
// matches nothing as success).
void updateOne(const QSqlDatabase& db, const QString& text, const Binds& binds = {}, const QString& whenNotOne = {});

// A statement of fixed text run as it is, not prepared: transaction control
// (savepoints), which a server does not take as a prepared statement.
void control(const QSqlDatabase& db, const QString& text);

// The same on the open account set (the data module's connection).
QSqlQuery run(const QString& text, const Binds& binds = {});
bool exists(const QString& text, const Binds& binds = {});
QVariant scalar(const QString& text, const Binds& binds = {});
int update(const QString& text, const Binds& binds = {});
void updateOne(const QString& text, const Binds& binds = {}, const QString& whenNotOne = {});

// An SQL expression giving twice the width of a text value in the units
// list columns are measured in (one for a Latin letter, two for a Chinese
// character): UTF-8 bytes plus characters. `column` is a quoted identifier.
// How a value's bytes are counted differs between databases; this is the
// SQLite form.
QString textWidthTwiceExpr(const QString& column);

} // namespace sql
