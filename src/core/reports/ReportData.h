#pragma once
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QVector>

class QSqlQuery;
class QAbstractItemModel;

// A table of rows handed to a report under a source name ("主表", "从表").
// Reports only read, so a snapshot of the rows is all they need; the
// current row is what a master source shows.
class ReportDataSet {
public:
    ReportDataSet() = default;
    explicit ReportDataSet(const QStringList& fields);

    // Reads every row of an executed SELECT.
    static ReportDataSet fromQuery(QSqlQuery& query);
    // Reads a model's rows, field names from the horizontal header (or from
    // the record of a QSqlQueryModel, whose header may carry captions).
    static ReportDataSet fromModel(const QAbstractItemModel& model, int currentRow = 0);

    const QStringList& fields() const { return m_fields; }
    // Field index without letter case, -1 when the set has no such field.
    int fieldIndex(const QString& name) const;
    int rowCount() const { return int(m_rows.size()); }
    const QVariant& value(int row, int field) const;
    void appendRow(const QVector<QVariant>& row);

    int currentRow() const { return m_current; }
    void setCurrentRow(int row) { m_current = row; }

    // How a list report prints a field, as the window it comes from shows
    // it. A display mask ("0.", "#,##0.00") replaces the template's format
    // for the field's numbers; an empty mask prints them as stored.
    // Without one the template's format holds.
    void setFieldFormat(const QString& field, const QString& mask);
    bool hasFieldFormat(int field) const { return m_masks.contains(field); }
    QString fieldFormat(int field) const { return m_masks.value(field); }
    // A key field (a bill number, a date, a code) tells rows apart: a
    // printed list never cuts its text.
    void setKeyField(const QString& field, bool key = true);
    bool isKeyField(int field) const { return m_keys.contains(field); }
    // The fields a printed list totals, as the window's footer does: a
    // unit cost, a running balance or a margin adds up to nothing. Until
    // set, every field with fractions is totalled.
    void setSumFields(const QStringList& fields);
    bool isSumField(int field) const { return !m_sumsSet || m_sums.contains(field); }

private:
    QHash<int, QString> m_masks;
    QSet<int> m_keys;
    QSet<int> m_sums;
    bool m_sumsSet = false;
    QStringList m_fields;
    QHash<QString, int> m_index; // lower-cased name -> column
    QVector<QVector<QVariant>> m_rows;
    int m_current = 0;
};
