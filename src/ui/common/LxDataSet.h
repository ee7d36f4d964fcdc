#pragma once
#include <QHash>
#include <QAbstractTableModel>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantMap>

// The data set behind a list grid: a query text, the values bound to its
// named parameters (":name"), an optional sort column, and display masks for
// numeric columns. Rows are fetched from the database in chunks as the grid
// scrolls, so a list over a large table opens at once. A sorted list first
// asks the database only for its top rows (no full sort before the first
// screen); scrolling further reads the following windows, and far down the
// whole ordered result.
//
//   LxDataSet ds;
//   ds.setSql("SELECT * FROM ZlCustom");
//   ds.setSql(CutBeforeWhere(ds.sql()) + " WHERE CusName LIKE :key ESCAPE '\\'",
//             {{":key", "%" + LikeEscape(text) + "%"}});
//   if (!ds.Open()) ShowError(ds.lastErrorText());
class LxDataSet : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit LxDataSet(QObject* parent = nullptr);
    ~LxDataSet() override;

    // A list keeps its query open while rows remain unread. Work that needs
    // the database without open statements (compaction, restore) releases
    // them first; each list reads on from where it was when scrolled.
    void ReleaseCursor();
    static void ReleaseAllCursors();

    // The query text without any ORDER BY the grid adds, and its bound values.
    QString sql() const { return m_sql; }
    QVariantMap binds() const { return m_binds; }
    void setSql(const QString& sql, const QVariantMap& binds = {});

    // Sorting re-runs the query ordered by one column of its result.
    void setOrder(const QString& field, Qt::SortOrder order);
    void clearOrder();
    QString orderField() const { return m_orderField; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // Runs the query (with the order). False with lastErrorText() on failure;
    // the data set is then closed.
    bool Open();
    void Close();
    bool Active() const { return m_active; }
    bool IsEmpty() const { return !m_active || rowCount() == 0; }
    QString lastErrorText() const { return m_error; }
    // The text run by Open: the query, ordered when a sort column is set.
    QString selectText() const;

    // Fetches every remaining row (for "last row" and searches).
    void fetchAll();

    // Display masks ("0.00", "0.") by field name, applied to numeric values;
    // stored values are never rounded by them.
    void setDisplayFormat(const QString& field, const QString& mask);
    QString displayFormat(const QString& field) const { return m_masks.value(field.toLower()); }
    void clearDisplayFormats() { m_masks.clear(); }
    QString displayText(const QVariant& value, int column) const;
    QString fieldName(int column) const;
    int fieldIndex(const QString& field) const; // -1 when absent (letter case ignored)

    // Aggregates over all rows of the current query, computed by the
    // database. Money and stock columns are summed exactly in ten-thousandths.
    enum class Aggregate { Sum, Count, Avg, RowCount };
    QVariantList aggregates(const QStringList& fields, Aggregate kind, QString* error = nullptr) const;
    // The SQL text aggregates() runs.
    QString aggregateText(const QStringList& fields, Aggregate kind) const;

    // A fresh forward-only query over the same text, order and values: the
    // export walks it without filling the grid's cache.
    bool execForward(QSqlQuery& query, QString* error = nullptr) const;

    // Model.
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;
    // The result's columns, and one fetched row with its values.
    QSqlRecord record() const { return m_fields; }
    QSqlRecord record(int row) const;
    QVariant rawValue(int row, int column) const;

    static constexpr int kChunk = 256;

signals:
    void opened();
    void closed();

private:
    bool bindAll(QSqlQuery& q, const QString& text) const;
    bool execText(QSqlQuery& q, const QString& text);
    QList<QList<QVariant>> readRows(QSqlQuery& q, int max) const;
    QString orderedText() const;
    void resetRows();

    QSqlRecord m_fields;
    QList<QList<QVariant>> m_rows;
    QSqlQuery m_cursor;          // the open full result, when reading it
    bool m_more = false;         // rows remain to be read
    bool m_windowed = false;     // sorted rows come in LIMIT/OFFSET windows
    QHash<int, QString> m_titles;

    QString m_sql;
    QVariantMap m_binds;
    QString m_orderField;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_active = false;
    QString m_error;
    QHash<QString, QString> m_masks; // lower-cased field -> mask
};
