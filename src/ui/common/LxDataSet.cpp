#include "LxDataSet.h"

#include "common/Common.h"
#include "money/Money.h"

#include "db/Tdm.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

namespace {
QList<LxDataSet*>& liveDataSets()
{
    static QList<LxDataSet*> sets;
    return sets;
}
} // namespace

LxDataSet::LxDataSet(QObject* parent)
    : QAbstractTableModel(parent)
{
    liveDataSets().append(this);
}

LxDataSet::~LxDataSet()
{
    liveDataSets().removeOne(this);
}

void LxDataSet::ReleaseCursor()
{
    m_cursor = QSqlQuery();
}

void LxDataSet::ReleaseAllCursors()
{
    for (LxDataSet* ds : liveDataSets())
        ds->ReleaseCursor();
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

QString LxDataSet::orderedText() const
{
    // The column comes from the result's own field list, never from input.
    // Every other column follows as a tie-breaker, so that the rows come in
    // one fixed order however they are read (windows or the whole result).
    QString text = QStringLiteral("SELECT * FROM (") + m_sql + QStringLiteral(") ORDER BY ") + QuotedIdent(m_orderField)
        + (m_sortOrder == Qt::DescendingOrder ? QStringLiteral(" DESC") : QString());
    for (int i = 1; i <= m_fields.count(); ++i)
        text += QStringLiteral(", ") + QString::number(i);
    return text;
}

QString LxDataSet::selectText() const
{
    return m_orderField.isEmpty() ? m_sql : orderedText();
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

bool LxDataSet::execText(QSqlQuery& q, const QString& text)
{
    q = QSqlQuery(dm()->db());
    q.setForwardOnly(true);
    if (!q.prepare(text) || (bindAll(q, text), !q.exec())) {
        m_error = q.lastError().text();
        return false;
    }
    return true;
}

QList<QList<QVariant>> LxDataSet::readRows(QSqlQuery& q, int max) const
{
    QList<QList<QVariant>> rows;
    const int cols = m_fields.count();
    while (rows.size() < max && q.next()) {
        QList<QVariant> row;
        row.reserve(cols);
        for (int c = 0; c < cols; ++c)
            row.append(q.value(c));
        rows.append(std::move(row));
    }
    return rows;
}

void LxDataSet::fetchAll()
{
    while (canFetchMore())
        fetchMore();
}

void LxDataSet::resetRows()
{
    m_cursor = QSqlQuery();
    m_rows.clear();
    m_more = false;
    m_windowed = false;
}

bool LxDataSet::Open()
{
    Close();
    beginResetModel();
    resetRows();
    m_error.clear();
    bool ok = true;
    QSqlQuery q;
    if (m_orderField.isEmpty()) {
        ok = execText(q, m_sql);
        if (ok) {
            m_fields = q.record();
            m_rows = readRows(q, kChunk);
            m_more = m_rows.size() == kChunk;
            if (m_more)
                m_cursor = std::move(q);
        }
    } else {
        // The columns first (for the tie-breakers), then only the top rows.
        ok = execText(q, QStringLiteral("SELECT * FROM (") + m_sql + QStringLiteral(") LIMIT 0"));
        if (ok) {
            m_fields = q.record();
            if (m_fields.indexOf(m_orderField) < 0) {
                // A new query without the sort column: unsorted again.
                clearOrder();
                ok = execText(q, m_sql);
                if (ok) {
                    m_rows = readRows(q, kChunk);
                    m_more = m_rows.size() == kChunk;
                    if (m_more)
                        m_cursor = std::move(q);
                }
            } else {
                ok = execText(q, orderedText() + QStringLiteral(" LIMIT %1").arg(kChunk));
                if (ok) {
                    m_rows = readRows(q, kChunk);
                    m_more = m_rows.size() == kChunk;
                    m_windowed = true;
                }
            }
        }
    }
    if (!ok) {
        resetRows();
        m_fields = QSqlRecord();
        m_active = false;
        endResetModel();
        return false;
    }
    m_active = true;
    endResetModel();
    emit opened();
    return true;
}

void LxDataSet::Close()
{
    if (!m_active && m_rows.isEmpty() && m_fields.isEmpty())
        return;
    beginResetModel();
    resetRows();
    m_fields = QSqlRecord();
    m_active = false;
    endResetModel();
    emit closed();
}

bool LxDataSet::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_active && m_more;
}

void LxDataSet::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    // Windows of a sorted result each cost one pass with a small top-N
    // sort; far down, one full ordered read is cheaper.
    constexpr int kWindowedRows = 16 * kChunk;
    const int before = int(m_rows.size());
    QList<QList<QVariant>> rows;
    if (m_windowed && before < kWindowedRows) {
        QSqlQuery q;
        if (execText(q, orderedText() + QStringLiteral(" LIMIT %1 OFFSET %2").arg(kChunk).arg(before)))
            rows = readRows(q, kChunk);
    } else {
        m_windowed = false;
        // Reads the result again past the rows held: far down a sorted list,
        // and when the open read was lost (released, a closed connection, a
        // rolled-back transaction aborting it).
        auto resume = [&] {
            QSqlQuery q;
            if (!execText(q, selectText()))
                return false;
            for (int i = 0; i < before && q.next(); ++i) {
            }
            m_cursor = std::move(q);
            return true;
        };
        if (!m_cursor.isActive())
            resume();
        if (m_cursor.isActive()) {
            rows = readRows(m_cursor, kChunk);
            if (rows.size() < kChunk && m_cursor.lastError().isValid() && resume())
                rows = readRows(m_cursor, kChunk);
        }
    }
    m_more = rows.size() == kChunk;
    if (!m_more)
        m_cursor = QSqlQuery();
    if (rows.isEmpty())
        return;
    beginInsertRows({}, before, before + int(rows.size()) - 1);
    m_rows.append(std::move(rows));
    endInsertRows();
}

int LxDataSet::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int LxDataSet::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_fields.count();
}

QSqlRecord LxDataSet::record(int row) const
{
    QSqlRecord rec = m_fields;
    if (row < 0 || row >= m_rows.size())
        return rec;
    const QList<QVariant>& values = m_rows[row];
    for (int c = 0; c < values.size(); ++c)
        rec.setValue(c, values[c]);
    return rec;
}

QVariant LxDataSet::rawValue(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_rows[row].size())
        return {};
    return m_rows[row][column];
}

QVariant LxDataSet::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        if (section < 0 || section >= m_fields.count())
            return {};
        return m_titles.contains(section) ? m_titles.value(section) : m_fields.fieldName(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool LxDataSet::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole) || section < 0
        || section >= m_fields.count())
        return false;
    m_titles.insert(section, value.toString());
    emit headerDataChanged(orientation, section, section);
    return true;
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
        return NumberText(value.toDouble());
    return value.toString();
}

QVariant LxDataSet::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole) {
        return displayText(rawValue(index.row(), index.column()), index.column());
    }
    if (role == Qt::TextAlignmentRole) {
        const QVariant v = rawValue(index.row(), index.column());
        const int t = v.typeId();
        if (t == QMetaType::Double || t == QMetaType::LongLong || t == QMetaType::Int)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (role == Qt::EditRole)
        return rawValue(index.row(), index.column());
    return {};
}

QString LxDataSet::aggregateText(const QStringList& fields, Aggregate kind) const
{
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
    return QStringLiteral("SELECT ") + parts.join(QStringLiteral(", ")) + QStringLiteral(" FROM (") + m_sql
        + QStringLiteral(")");
}

QVariantList LxDataSet::aggregates(const QStringList& fields, Aggregate kind, QString* error) const
{
    QVariantList out;
    if (fields.isEmpty() || !m_active)
        return out;
    const QString text = aggregateText(fields, kind);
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
            out << double(v.toLongLong()) / Money::kScale; // a total may pass what one amount holds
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
