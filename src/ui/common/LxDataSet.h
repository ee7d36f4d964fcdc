#pragma once
#include "db/ListQuery.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantMap>

class QTimer;

// The data set behind a list grid: the list's query (a ListQuery of the
// core, which composes, runs and pages every statement) with the display
// masks of numeric columns and the column titles. The rows come a page
// (kChunk rows) at a time as the grid scrolls; only a bounded number of
// pages stays in memory, and a page that was dropped is read again when it
// comes back into view.
//
//   LxDataSet ds;
//   ds.setBase(MasterListQuery(MasterList::TradingUnits));
//   ds.setKeyColumns({"CusCode"});
//   ds.setConditions({ColumnSearchCondition("CusName", text, ColumnSearch::Contains)});
//   if (!ds.Open()) ShowError(ds.lastErrorText());
class LxDataSet : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit LxDataSet(QObject* parent = nullptr);
    ~LxDataSet() override;

    // The query the rows come from; the statement set through it takes
    // effect at the next Open().
    ListQuery& query() { return m_query; }
    const ListQuery& query() const { return m_query; }

    // A list keeps a read open while rows remain unread. Work that needs the
    // database without open statements (compaction, restore) releases them
    // first; each list reads on from where it was when scrolled.
    void ReleaseCursor() { m_query.releaseReads(); }
    static void ReleaseAllCursors() { ListQuery::ReleaseAllReads(); }

    // The statement: base, conditions and the values they bind (see ListQuery).
    void setBase(const QString& sql, const QVariantMap& binds = {}) { m_query.setBase(sql, binds); }
    QString base() const { return m_query.base(); }
    void setConditions(const SqlConditions& conditions) { m_query.setConditions(conditions); }
    const SqlConditions& conditions() const { return m_query.conditions(); }
    void setSql(const QString& sql, const QVariantMap& binds = {}) { m_query.setSql(sql, binds); }
    QString sql() const { return m_query.sql(); }
    QVariantMap binds() const { return m_query.binds(); }
    void setKeyColumns(const QStringList& columns) { m_query.setKeyColumns(columns); }
    QStringList keyColumns() const { return m_query.keyColumns(); }
    void setOrder(const QString& field, Qt::SortOrder order) { m_query.setOrder(field, order); }
    void clearOrder() { m_query.clearOrder(); }
    QString orderField() const { return m_query.orderField(); }
    Qt::SortOrder sortOrder() const { return m_query.sortOrder(); }

    // Runs the query (with the order). False with lastErrorText() on failure;
    // the data set is then closed.
    bool Open();
    void Close();
    bool Active() const { return m_query.isOpen(); }
    bool IsEmpty() const { return !Active() || rowCount() == 0; }
    QString lastErrorText() const { return m_query.lastError(); }
    // A read failed after the list opened: the rows shown end early.
    // readFailed() told it once; Open() starts afresh.
    bool incomplete() const { return m_query.incomplete(); }
    // The text run by Open: the query, ordered when a sort column is set.
    QString selectText() const { return m_query.selectText(); }

    // Reads every remaining row (for "last row" and searches); only the
    // last pages stay in memory.
    void fetchAll();
    // Rows held in memory now (at most kCachedPages pages).
    int cachedRowCount() const { return m_query.cachedRowCount(); }

    // Display masks ("0.00", "0.") by field name, applied to numeric values;
    // stored values are never rounded by them.
    void setDisplayFormat(const QString& field, const QString& mask);
    QString displayFormat(const QString& field) const { return m_masks.value(field.toLower()); }
    void clearDisplayFormats() { m_masks.clear(); }
    QString displayText(const QVariant& value, int column) const;
    QString fieldName(int column) const { return m_query.fields().fieldName(column); }
    int fieldIndex(const QString& field) const { return m_query.fieldIndex(field); } // -1 when absent

    // Footer aggregates and column measures over all rows (see ListQuery).
    using Aggregate = ListQuery::Aggregate;
    QVariantList aggregates(const QStringList& fields, Aggregate kind, QString* error = nullptr) const
    {
        return m_query.aggregates(fields, kind, error);
    }
    QString aggregateText(const QStringList& fields, Aggregate kind) const
    {
        return m_query.aggregateText(fields, kind);
    }
    using Measure = ListQuery::Measure;
    bool measure(const QList<QPair<int, Measure>>& columns, QVariantList& out, QString* error = nullptr) const
    {
        return m_query.measure(columns, out, error);
    }

    // A fresh forward-only pass over the same text, order and values: the
    // export and printing walk it without filling the grid's cache.
    bool walk(RowWalk& rows, QString* error = nullptr) const { return m_query.walk(rows, error); }

    // Model.
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(
        int section, Qt::Orientation orientation, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;
    // The result's columns, and one row with its values.
    QSqlRecord record() const { return m_query.fields(); }
    QSqlRecord record(int row) const;
    QVariant rawValue(int row, int column) const;

    static constexpr int kChunk = ListQuery::kPageRows;
    static constexpr int kCachedPages = ListQuery::kCachedPages;

signals:
    void opened();
    void closed();
    // A read failed: the list ends before its last row.
    void readFailed(const QString& error);

private:
    const ListQuery::Row* row(int row) const;
    // Tells the grid of the rows read since, then of a failed read.
    void readDone(bool ok);
    // A read left open keeps a snapshot of the books: the other counter's
    // changes are not seen past it and the write-ahead log cannot be folded
    // back. Reads held for going on are closed once the operator has paused
    // (the next scroll opens them again where they were).
    void closeReadsWhenIdle() const;

    ListQuery m_query;
    QTimer* m_idle = nullptr;
    int m_count = 0; // the model's row count (behind the rows read while fetchAll reads)
    QHash<int, QString> m_titles;
    QHash<QString, QString> m_masks; // lower-cased field -> mask
};
