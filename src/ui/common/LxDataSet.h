#pragma once
#include <QAbstractTableModel>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantMap>

class QTimer;

// One condition of a list: a SQL fragment over the base statement's columns
// and the values bound to its ":name" parameters. Operator input only ever
// reaches the fragment as a bound value.
struct SqlCondition {
    QString sql;
    QVariantMap binds;
};
using SqlConditions = QList<SqlCondition>;

// The base statement followed by " WHERE (c1) AND (c2) ...", or the base
// alone without conditions. The base is "SELECT ... FROM ..." (joins
// allowed) with no WHERE, GROUP BY or ORDER BY of its own; a grouped list
// selects from its grouped statement as a subquery.
QString ComposeSelect(const QString& base, const SqlConditions& conditions);

// The data set behind a list grid: a base statement, the conditions of the
// current filter, an optional sort column and display masks for numeric
// columns. The rows come from the database a page (kChunk rows) at a time as
// the grid scrolls, and only a bounded number of pages stays in memory; a
// page that was dropped is read again when it comes back into view. So a
// list of a million rows opens at once and holds no more memory at its end
// than at its start.
//
// A sorted list orders by its column and then by the key columns the list
// names (a code, or bill number and line number): that order is total, so a
// page is re-read "after the last row of the page before" without reading
// the rows above it. Scrolling on reads one ordered pass of the rest.
//
//   LxDataSet ds;
//   ds.setBase("SELECT * FROM ZlCustom");
//   ds.setKeyColumns({"CusCode"});
//   ds.setConditions({{"CusName LIKE :key ESCAPE '\\'", {{":key", "%" + LikeEscape(text) + "%"}}}});
//   if (!ds.Open()) ShowError(ds.lastErrorText());
class LxDataSet : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit LxDataSet(QObject* parent = nullptr);
    ~LxDataSet() override;

    // A list keeps a read open while rows remain unread. Work that needs the
    // database without open statements (compaction, restore) releases them
    // first; each list reads on from where it was when scrolled.
    void ReleaseCursor();
    static void ReleaseAllCursors();

    // The statement: base, conditions and the values they bind.
    void setBase(const QString& sql, const QVariantMap& binds = {});
    QString base() const { return m_base; }
    void setConditions(const SqlConditions& conditions) { m_conditions = conditions; }
    const SqlConditions& conditions() const { return m_conditions; }
    // A whole statement of its own, without conditions (pick lists).
    void setSql(const QString& sql, const QVariantMap& binds = {});
    // The composed statement without any ORDER BY the grid adds, and every
    // value it binds.
    QString sql() const { return ComposeSelect(m_base, m_conditions); }
    QVariantMap binds() const;

    // Result columns that together tell one row from every other; sorted
    // reads break ties by them. Without them (or when the result lacks one)
    // every column breaks ties, which is slower on long lists.
    void setKeyColumns(const QStringList& columns) { m_keyColumns = columns; }
    QStringList keyColumns() const { return m_keyColumns; }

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
    // A read failed after the list opened: the rows shown end early.
    // readFailed() told it once; Open() starts afresh.
    bool incomplete() const { return m_incomplete; }
    // The text run by Open: the query, ordered when a sort column is set.
    QString selectText() const;

    // Reads every remaining row (for "last row" and searches); only the
    // last pages stay in memory.
    void fetchAll();
    // Rows held in memory now (at most kCachedPages pages).
    int cachedRowCount() const;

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

    // One statement over every row of the current query measures columns:
    // Range their smallest and largest value (two results), TextWidth the
    // widest text in half width units (a Chinese character counts four,
    // others two), PlainWidth the same counting every character as two
    // (cheaper: no copy of the values), Sum the exact total in
    // ten-thousandths. False with the error when the statement fails or is
    // interrupted.
    enum class Measure { Range, TextWidth, PlainWidth, Sum };
    bool measure(const QList<QPair<int, Measure>>& columns, QVariantList& out, QString* error = nullptr) const;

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
    // The result's columns, and one row with its values.
    QSqlRecord record() const { return m_fields; }
    QSqlRecord record(int row) const;
    QVariant rawValue(int row, int column) const;

    static constexpr int kChunk = 256;
    static constexpr int kCachedPages = 32;

signals:
    void opened();
    void closed();
    // A read failed: the list ends before its last row.
    void readFailed(const QString& error);

private:
    using Row = QList<QVariant>;
    using Rows = QList<Row>;
    struct Page {
        Rows rows;
        quint64 used = 0;
    };
    // Where a read starts: the first row, a row position, or after a row
    // given by its sort and key values.
    struct Start {
        int row = 0;
        QVariantList after; // empty: by position
    };

    bool bindAll(QSqlQuery& q, const QString& text, const QVariantMap& extra = {}) const;
    bool execText(QSqlQuery& q, const QString& text, const QVariantMap& extra = {}) const;
    Rows readRows(QSqlQuery& q, int max, bool* failed) const;
    QString orderClause() const;
    Start startOf(int row) const;
    bool openRead(QSqlQuery& q, const Start& from, bool onePage) const;
    bool readPage(Rows& rows, bool allowWindow);
    void addPage(Rows rows);
    void readOn(int pages, bool allowWindow);
    const Rows* page(int index) const;
    void storePage(int index, Rows rows) const;
    QVariantList boundOf(const Row& row) const;
    void failRead(const QString& error) const;
    void resetRows();

    QSqlRecord m_fields;
    int m_count = 0;                   // the model's row count
    int m_read = 0;                    // rows read so far (ahead of m_count while fetchAll reads)
    mutable QHash<int, Page> m_pages;  // the cached pages by number
    mutable quint64 m_tick = 0;
    QList<QVariantList> m_bounds;      // per page read: sort and key values of its last row
    // A read left open keeps a snapshot of the books: the other counter's
    // changes are not seen past it and the write-ahead log cannot be folded
    // back. Reads held for going on are closed once the operator has paused
    // (the next scroll opens them again where they were).
    void closeReadsWhenIdle() const;
    QTimer* m_idle = nullptr;

    QSqlQuery m_cursor;                // the open read past the rows read, when one is open
    mutable QSqlQuery m_reread;        // an open read over dropped pages read again
    mutable int m_rereadAt = -1;       // the row m_reread gives next
    bool m_more = false;               // rows remain to be read
    int m_windowsLeft = 0;             // sorted pages still read one by one before one ordered pass
    QStringList m_ties;                // key columns breaking ties of the sort, as the result names them
    bool m_keyset = false;             // sorted reads start after a row instead of at a position
    mutable bool m_incomplete = false;
    QHash<int, QString> m_titles;

    QString m_base;
    QVariantMap m_baseBinds;
    SqlConditions m_conditions;
    QStringList m_keyColumns;
    QString m_orderField;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_active = false;
    mutable QString m_error;
    QHash<QString, QString> m_masks; // lower-cased field -> mask
};
