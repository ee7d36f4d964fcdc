#include "LxDataSet.h"

#include "common/Common.h"
#include "money/Money.h"

#include "db/Tdm.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

LxDataSet::LxDataSet(QObject* parent)
    : QSqlQueryModel(parent)
{
}

void LxDataSet::setSql(const QString& sql, const QVariantMap& binds)
{
    m_sql = sql;
    m_binds = binds;
}

void LxDataSet::setOrder(const QString& field, Qt::SortOrder order)
{
    m_orderField = field;
    m_sortOrder = order;
}

void LxDataSet::clearOrder()
{
    m_orderField.clear();
    m_sortOrder = Qt::AscendingOrder;
}

QString LxDataSet::selectText() const
{
    if (m_orderField.isEmpty())
        return m_sql;
    // The column comes from the result's own field list, never from input.
    return QStringLiteral("SELECT * FROM (") + m_sql + QStringLiteral(") ORDER BY ") + QuotedIdent(m_orderField)
        + (m_sortOrder == Qt::DescendingOrder ? QStringLiteral(" DESC") : QString());
}

bool LxDataSet::bindAll(QSqlQuery& q, const QString& text) const
{
    for (auto it = m_binds.cbegin(); it != m_binds.cend(); ++it) {
        // Only names the text uses: SQLite refuses values for absent ones.
        static const QRegularExpression tail(QStringLiteral("^[A-Za-z0-9_]"));
        const QString name = it.key().startsWith(QLatin1Char(':')) ? it.key() : QLatin1Char(':') + it.key();
        int at = text.indexOf(name);
        bool used = false;
        while (at >= 0 && !used) {
            used = !tail.match(text.mid(at + name.size(), 1)).hasMatch();
            at = text.indexOf(name, at + 1);
        }
        if (used)
            q.bindValue(name, it.value());
    }
    return true;
}

bool LxDataSet::Open()
{
    Close();
    const QString text = selectText();
    QSqlQuery q(dm()->db());
    if (!q.prepare(text)) {
        m_error = q.lastError().text();
        return false;
    }
    bindAll(q, text);
    if (!q.exec()) {
        m_error = q.lastError().text();
        return false;
    }
    m_error.clear();
    setQuery(std::move(q));
    if (lastError().isValid()) {
        m_error = lastError().text();
        clear();
        return false;
    }
    m_active = true;
    emit opened();
    return true;
}

void LxDataSet::Close()
{
    if (!m_active && rowCount() == 0)
        return;
    clear();
    m_active = false;
    emit closed();
}

void LxDataSet::fetchAll()
{
    while (canFetchMore())
        fetchMore();
}

void LxDataSet::setDisplayFormat(const QString& field, const QString& mask)
{
    m_masks.insert(field.toLower(), mask);
}

QString LxDataSet::fieldName(int column) const
{
    return record().fieldName(column);
}

int LxDataSet::fieldIndex(const QString& field) const
{
    const QSqlRecord rec = record();
    for (int i = 0; i < rec.count(); ++i)
        if (rec.fieldName(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString LxDataSet::displayText(const QVariant& value, int column) const
{
    if (value.isNull())
        return QString();
    const QString mask = m_masks.value(fieldName(column).toLower());
    if (!mask.isEmpty()) {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (ok)
            return FormatFloat(mask, d);
    }
    if (value.typeId() == QMetaType::Double)
        return Money::fromDouble(value.toDouble()).toString();
    return value.toString();
}

QVariant LxDataSet::data(const QModelIndex& index, int role) const
{
    if (role == Qt::DisplayRole) {
        return displayText(QSqlQueryModel::data(index, Qt::DisplayRole), index.column());
    }
    if (role == Qt::TextAlignmentRole) {
        const QVariant v = QSqlQueryModel::data(index, Qt::DisplayRole);
        const int t = v.typeId();
        if (t == QMetaType::Double || t == QMetaType::LongLong || t == QMetaType::Int)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (role == Qt::EditRole)
        return QSqlQueryModel::data(index, Qt::DisplayRole);
    return QSqlQueryModel::data(index, role);
}

QVariantList LxDataSet::aggregates(const QStringList& fields, Aggregate kind, QString* error) const
{
    QVariantList out;
    if (fields.isEmpty() || !m_active)
        return out;
    QStringList parts;
    for (const QString& f : fields) {
        const QString c = QuotedIdent(f);
        switch (kind) {
        case Aggregate::Sum:
            parts << QStringLiteral("SUM(CAST(ROUND(%1 * 10000) AS INTEGER))").arg(c);
            break;
        case Aggregate::Count:
            parts << QStringLiteral("COUNT(%1)").arg(c);
            break;
        case Aggregate::Avg:
            parts << QStringLiteral("AVG(%1)").arg(c);
            break;
        case Aggregate::RowCount:
            parts << QStringLiteral("COUNT(*)");
            break;
        }
    }
    const QString text = QStringLiteral("SELECT ") + parts.join(QStringLiteral(", ")) + QStringLiteral(" FROM (")
        + m_sql + QStringLiteral(")");
    QSqlQuery q(dm()->db());
    q.setForwardOnly(true);
    if (!q.prepare(text) || (bindAll(q, text), !q.exec()) || !q.next()) {
        if (error)
            *error = q.lastError().text();
        return out;
    }
    for (int i = 0; i < fields.size(); ++i) {
        const QVariant v = q.value(i);
        if (kind == Aggregate::Sum)
            out << Money::fromRaw(v.toLongLong()).toDouble();
        else
            out << v;
    }
    return out;
}

bool LxDataSet::execForward(QSqlQuery& query, QString* error) const
{
    const QString text = selectText();
    query = QSqlQuery(dm()->db());
    query.setForwardOnly(true);
    if (!query.prepare(text) || (bindAll(query, text), !query.exec())) {
        if (error)
            *error = query.lastError().text();
        return false;
    }
    return true;
}
