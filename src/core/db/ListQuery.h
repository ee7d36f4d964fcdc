#pragma once
#include <QHash>
#include <QList>
#include <QPair>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>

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

// The search of a list's find box on one of its own columns: the whole
// value (Exact) or the value anywhere in the column (Contains; the
// operator's percent signs, underscores and quotes match themselves); on a
// date column (Day, the value a valid date) every stored date or time stamp
// of that day. `column` must be a plain column name; anything else throws
// LxError "无效的查询字段：…" before it reaches the statement's text.
enum class ColumnSearch { Contains, Exact, Day };
SqlCondition ColumnSearchCondition(const QString& column, const QString& value, ColumnSearch how);

// The conditions of `filter` as one, widened by the records whose
// `keyColumn` is one of `keys`: records an editor just saved stay listed
// beside the rows the filter gives, and a record the filter takes is not
// listed twice.
SqlCondition KeepBeside(const SqlConditions& filter, const QString& keyColumn, const QStringList& keys);

// A forward-only pass over every row of a list in its order, for work that
// reads each row once (export, printing, fitting the columns) without
// filling the list's page cache.
class RowWalk {
public:
    bool next() { return m_query.next(); }
    QVariant value(int column) const { return m_query.value(column); }
    int columnCount() const { return m_query.record().count(); }
    // The open read itself, for the core's writers of whole lists.
    QSqlQuery& query() { return m_query; }

private:
    friend class ListQuery;
    QSqlQuery m_query;
};

// Everything a list reads from the books: a base statement with its values,
// the conditions of the current filter, an optional sort column and the key
// columns that break its ties. It composes and runs every statement of the
// list: the rows, a page (kPageRows rows) at a time as the list scrolls,
// with only a bounded number of pages in memory (a page that was dropped is
// read again when asked for again), the aggregates of the footer, the
// measures that size columns, and forward passes for export and printing.
// So a list of a million rows opens at once and holds no more memory at its
// end than at its start.
//
// A sorted list orders by its column and then by the key columns the list
// names (a code, or bill number and line number): that order is total, so a
// page is re-read "after the last row of the page before" without reading
// the rows above it. Scrolling on reads one ordered pass of the rest.
//
//   ListQuery list;
//   list.setBase("SELECT * FROM ZlCustom");
//   list.setKeyColumns({"CusCode"});
//   list.setConditions({ColumnSearchCondition("CusName", text, ColumnSearch::Contains)});
//   if (!list.open()) ... list.lastError();
//   for (int r = 0; r < list.rowsRead(); ++r) ... list.row(r);
//   list.readMore(1); // the next page, when hasMore()
class ListQuery {
public:
    using Row = QList<QVariant>;

    static constexpr int kPageRows = 256;
    static constexpr int kCachedPages = 32;

    ListQuery();
    ~ListQuery();
    ListQuery(const ListQuery&) = delete;
    ListQuery& operator=(const ListQuery&) = delete;

    // A list keeps a read open while rows remain unread. Work that needs the
    // database without open statements (compaction, restore) releases them
    // first; each list reads on from where it was when asked for more.
    void releaseReads();
    static void ReleaseAllReads();
    // A read is held open for going on (the list closes it once the
    // operator has paused).
    bool holdsRead() const;

    // The statement: base, conditions and the values they bind.
    void setBase(const QString& sql, const QVariantMap& binds = {});
    QString base() const { return m_base; }
    void setConditions(const SqlConditions& conditions) { m_conditions = conditions; }
    const SqlConditions& conditions() const { return m_conditions; }
    // A whole statement of its own, without conditions (pick lists).
    void setSql(const QString& sql, const QVariantMap& binds = {});
    // The composed statement without the order of the list, and every value
    // it binds.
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

    // Runs the query (with the order) and reads its first page. False with
    // lastError() on failure; the list is then closed.
    bool open();
    void close();
    bool isOpen() const { return m_active; }
    QString lastError() const { return m_error; }
    // A read failed after the list opened: the rows end early. Told once
    // through the handler; open() starts afresh.
    bool incomplete() const { return m_incomplete; }
    void setReadFailedHandler(std::function<void(const QString&)> handler) { m_onReadFailed = std::move(handler); }
    // Called after a dropped page was read again, which may leave a read
    // open for the pages after it.
    void setPageReadHandler(std::function<void()> handler) { m_onPageRead = std::move(handler); }
    // The text open() runs: the query, ordered when a sort column is set.
    QString selectText() const;

    // The result's columns.
    const QSqlRecord& fields() const { return m_fields; }
    int fieldIndex(const QString& field) const; // -1 when absent (letter case ignored)

    // Rows read so far, and whether more remain.
    int rowsRead() const { return m_read; }
    bool hasMore() const { return m_active && m_more; }
    // Reads up to `pages` further pages. False when a read failed; the list
    // then ends where the rows end and reportFailure() tells it.
    bool readMore(int pages);
    // Reads every remaining row in one ordered pass; only the last pages
    // stay in memory.
    bool readAll();
    // Marks the list incomplete and tells the handler, the first time only.
    void reportFailure(const QString& error) const;
    // One row read before (its page is read again when it was dropped);
    // null when there is no such row or its page could not be read.
    const Row* row(int row) const;
    // Rows held in memory now (at most kCachedPages pages).
    int cachedRowCount() const;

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

    // A fresh forward-only read over the same text, order and values.
    bool walk(RowWalk& rows, QString* error = nullptr) const;

private:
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
    bool readOn(int pages, bool allowWindow);
    const Rows* page(int index) const;
    void storePage(int index, Rows rows) const;
    QVariantList boundOf(const Row& row) const;
    void resetRows();

    QSqlRecord m_fields;
    int m_read = 0; // rows read so far
    mutable QHash<int, Page> m_pages; // the cached pages by number
    mutable quint64 m_tick = 0;
    QList<QVariantList> m_bounds; // per page read: sort and key values of its last row

    QSqlQuery m_cursor; // the open read past the rows read, when one is open
    mutable QSqlQuery m_reread; // an open read over dropped pages read again
    mutable int m_rereadAt = -1; // the row m_reread gives next
    bool m_more = false; // rows remain to be read
    int m_windowsLeft = 0; // sorted pages still read one by one before one ordered pass
    QStringList m_ties; // key columns breaking ties of the sort, as the result names them
    bool m_keyset = false; // sorted reads start after a row instead of at a position
    mutable bool m_incomplete = false;
    std::function<void(const QString&)> m_onReadFailed;
    std::function<void()> m_onPageRead;

    QString m_base;
    QVariantMap m_baseBinds;
    SqlConditions m_conditions;
    QStringList m_keyColumns;
    QString m_orderField;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_active = false;
    mutable QString m_error;
};
