/*
 * Builds read-only row snapshots for reports, either from an executed query or from an item model.
 * The constructor fixes the field list and a lower-cased name index, so fields are found without
 * regard to letter case. The factory functions then fill the rows directly. Print settings (mask,
 * key, sum) are kept per column index, and the setters resolve names through fieldIndex, ignoring
 * names the set does not have.
 */
#include "ReportData.h"

#include <QAbstractItemModel>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>

ReportDataSet::ReportDataSet(const QStringList& fields) : m_fields(fields)
{
    // QHash::insert replaces an existing entry, so when two columns differ only in letter case,
    // the later column wins the lookup.
    for (int i = 0; i < fields.size(); ++i)
        m_index.insert(fields[i].toLower(), i);
}

ReportDataSet ReportDataSet::fromQuery(QSqlQuery& query)
{
    const QSqlRecord rec = query.record();
    QStringList names;
    for (int i = 0; i < rec.count(); ++i)
        names << rec.fieldName(i);
    ReportDataSet ds(names);
    while (query.next()) {
        QVector<QVariant> row(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            row[i] = query.value(i);
        ds.m_rows.push_back(std::move(row));
    }
    return ds;
}

ReportDataSet ReportDataSet::fromModel(const QAbstractItemModel& model, int currentRow)
{
    QStringList names;
    const int cols = model.columnCount();
    if (auto* sqlModel = qobject_cast<const QSqlQueryModel*>(&model)) {
        const QSqlRecord rec = sqlModel->record();
        for (int i = 0; i < rec.count(); ++i)
            names << rec.fieldName(i);
    } else {
        for (int c = 0; c < cols; ++c)
            names << model.headerData(c, Qt::Horizontal).toString();
    }
    ReportDataSet ds(names);
    // Fetches every pending batch first, so that rowCount covers the whole result and not just the
    // rows a view has loaded so far.
    auto* sqlModel = qobject_cast<QSqlQueryModel*>(const_cast<QAbstractItemModel*>(&model));
    if (sqlModel)
        while (sqlModel->canFetchMore())
            sqlModel->fetchMore();
    const int rows = model.rowCount();
    ds.m_rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QVector<QVariant> row(names.size());
        // Each row is sized by the name count, so model columns beyond the names are dropped and
        // names without a model column stay as null QVariants.
        for (int c = 0; c < names.size() && c < cols; ++c)
            row[c] = model.data(model.index(r, c), Qt::EditRole);
        ds.m_rows.push_back(std::move(row));
    }
    ds.m_current = currentRow;
    return ds;
}

int ReportDataSet::fieldIndex(const QString& name) const
{
    return m_index.value(name.toLower(), -1);
}

const QVariant& ReportDataSet::value(int row, int field) const
{
    // An out-of-range row or field, including the -1 that fieldIndex returns for an unknown name,
    // yields a reference to one shared null QVariant instead of failing.
    static const QVariant empty;
    if (row < 0 || row >= m_rows.size() || field < 0 || field >= m_rows[row].size())
        return empty;
    return m_rows[row][field];
}

void ReportDataSet::appendRow(const QVector<QVariant>& row)
{
    QVector<QVariant> r = row;
    // Pads with nulls or truncates to the field count, so every appended row has exactly one cell
    // per field.
    r.resize(m_fields.size());
    m_rows.push_back(std::move(r));
}

void ReportDataSet::setFieldFormat(const QString& field, const QString& mask)
{
    if (const int f = fieldIndex(field); f >= 0)
        m_masks.insert(f, mask);
}

void ReportDataSet::setSumFields(const QStringList& fields)
{
    // Once set, even to an empty list, isSumField no longer defaults to true, so an empty list
    // totals nothing; unknown names are skipped.
    m_sumsSet = true;
    m_sums.clear();
    for (const QString& field : fields)
        if (const int f = fieldIndex(field); f >= 0)
            m_sums.insert(f);
}

void ReportDataSet::setKeyField(const QString& field, bool key)
{
    const int f = fieldIndex(field);
    if (f < 0)
        return;
    if (key)
        m_keys.insert(f);
    else
        m_keys.remove(f);
}
