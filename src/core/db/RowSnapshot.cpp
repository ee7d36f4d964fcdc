#include "RowSnapshot.h"

#include "common/Common.h"
#include "common/LxError.h"
#include "db/Dialect.h"
#include "db/Tdm.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Tables whose drop failed because another statement still read the
// temporary store; they are emptied at once and dropped at the next chance.
QStringList& pendingDrops()
{
    static QStringList tables;
    return tables;
}

QString nextTableName()
{
    static int serial = 0;
    return QStringLiteral("LxSnapshot%1").arg(++serial);
}

// Binds the values whose names the text uses: SQLite refuses a value for a
// name it does not have.
void bindUsed(QSqlQuery& q, const QString& text, const QVariantMap& binds)
{
    static const QRegularExpression nameChar(QStringLiteral("^[A-Za-z0-9_]"));
    for (auto it = binds.cbegin(); it != binds.cend(); ++it) {
        const QString name = it.key().startsWith(QLatin1Char(':')) ? it.key() : QLatin1Char(':') + it.key();
        for (int at = text.indexOf(name); at >= 0; at = text.indexOf(name, at + 1)) {
            if (!nameChar.match(text.mid(at + name.size(), 1)).hasMatch()) {
                q.bindValue(name, it.value());
                break;
            }
        }
    }
}

bool execText(QSqlQuery& q, const QString& text, const QVariantMap& binds, QString* error)
{
    q = QSqlQuery(dm()->db());
    q.setForwardOnly(true);
    // A statement without values runs as it is: a server prepares reads and
    // writes only, not the statements that make a table.
    if (binds.isEmpty()) {
        if (q.exec(text))
            return true;
    } else if (q.prepare(text)) {
        bindUsed(q, text, binds);
        if (q.exec())
            return true;
    }
    if (error)
        *error = q.lastError().text();
    return false;
}

void dropPending()
{
    QStringList& tables = pendingDrops();
    if (tables.isEmpty())
        return;
    if (!dm() || !dm()->isConnected()) {
        // Temporary tables end with their connection.
        tables.clear();
        return;
    }
    for (int i = int(tables.size()) - 1; i >= 0; --i) {
        QSqlQuery q(dm()->db());
        if (q.exec(QStringLiteral("DROP TABLE IF EXISTS ") + DialectOf(dm()->db()).tempTable(QuotedIdent(tables[i])))) {
            tables.removeAt(i);
        } else {
            // Emptied, it holds no space while it waits.
            q.exec(QStringLiteral("DELETE FROM ") + DialectOf(dm()->db()).tempTable(QuotedIdent(tables[i])));
        }
    }
}

} // namespace

RowSnapshot::~RowSnapshot()
{
    drop();
}

void RowSnapshot::drop()
{
    if (!m_table.isEmpty())
        pendingDrops().append(m_table);
    m_table.clear();
    m_fields.clear();
    dropPending();
}

bool RowSnapshot::take(const QString& select, const QVariantMap& binds, QString* error)
{
    drop();
    m_select.clear();
    m_statements.clear();
    m_binds.clear();
    if (!dm() || !dm()->isConnected()) {
        if (error)
            *error = QStringLiteral("没有打开账套。");
        return false;
    }
    // The statement's columns, from a run that reads no row.
    QSqlQuery q;
    if (!execText(q, QStringLiteral("SELECT * FROM (") + select + QStringLiteral(") LxQuery LIMIT 0"), binds, error))
        return false;
    const QSqlRecord rec = q.record();
    q = QSqlQuery();
    QStringList fields;
    QSet<QString> seen;
    for (int i = 0; i < rec.count(); ++i) {
        const QString name = rec.fieldName(i);
        // Names compare without letter case in SQL; the table needs each once.
        if (seen.contains(name.toLower()) || name.compare(kSeq, Qt::CaseInsensitive) == 0) {
            if (error)
                *error = QStringLiteral("查询结果的列名重复：") + name;
            return false;
        }
        seen.insert(name.toLower());
        fields << name;
    }
    QStringList columns;
    for (const QString& f : fields)
        columns << QuotedIdent(f);
    const QString table = nextTableName();
    const Dialect& dialect = DialectOf(dm()->db());
    QStringList statements;
    try {
        statements
            = dialect.snapshotStatements(dm()->db(), QuotedIdent(table), columns, rec, select, QuotedIdent(kSeq));
    } catch (const LxError& e) {
        if (error)
            *error = e.message();
        return false;
    }
    // Bound values belong to the statement that reads the books.
    const int withBinds = statements.first().contains(select) ? 0 : 1;
    for (int i = 0; i < statements.size(); ++i) {
        if (!execText(q, statements[i], i == withBinds ? binds : QVariantMap(), error)) {
            q = QSqlQuery();
            if (i > 0)
                drop();
            return false;
        }
        if (i == 0) {
            m_table = table;
            m_fields = fields;
        }
    }
    m_select = select;
    m_statements = statements;
    m_binds = binds;
    return true;
}

QString RowSnapshot::selectText() const
{
    if (m_table.isEmpty())
        return QString();
    return QStringLiteral("SELECT * FROM ") + DialectOf(dm()->db()).tempTable(QuotedIdent(m_table));
}
