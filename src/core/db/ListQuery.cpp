/*
 * Serves a large query result to a list view a page at a time, keeping only a few pages in memory
 * and reading again any page dropped from them. open() probes the columns, settles the sort column
 * and the key columns that break its ties, and reads the first page. readMore() and readAll() then
 * extend the count of rows read. page() and row() answer from the cache, or read a dropped page
 * again, either by position or by the sort and key values of the row before it. Every instance is
 * registered so that ReleaseAllReads() can close all open statements at once. Totals, measures and
 * full walks are separate statements over the same SQL and binds.
 */
#include "ListQuery.h"

#include "db/Dialect.h"

#include "common/Common.h"
#include "common/LxError.h"
#include "money/Money.h"

#include "db/Sql.h"
#include "db/Tdm.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>

#include <algorithm>
#include <limits>

namespace {
// Every live ListQuery, added by the constructor and removed by the destructor, so that
// ReleaseAllReads() can reach them all.
QList<ListQuery*>& liveLists()
{
    static QList<ListQuery*> lists;
    return lists;
}

// A sorted list reads its first pages each as its own top-N query (cheap,
// no full sort); scrolling on past them reads the rest in one ordered pass.
constexpr int kWindowedPages = 4;
// Marks the values of the row a read starts after; no list names its own
// parameters so.
const QString kAfter = QStringLiteral(":LxAfter");
} // namespace

// Blank conditions are skipped and each other one is parenthesised, so an OR inside one cannot
// leak. For example, "a = 1", " " and "b = 2" give base + " WHERE (a = 1) AND (b = 2)".
QString ComposeSelect(const QString& base, const SqlConditions& conditions)
{
    QStringList parts;
    for (const SqlCondition& c : conditions)
        if (!c.sql.trimmed().isEmpty())
            parts << QLatin1Char('(') + c.sql.trimmed() + QLatin1Char(')');
    if (parts.isEmpty())
        return base;
    return base + QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

// Exact binds the value as is. Contains escapes LIKE wildcards in the value and wraps it in %. Day
// falls through the switch to the range below.
SqlCondition ColumnSearchCondition(const QString& column, const QString& value, ColumnSearch how)
{
    // The column comes from the list's own field list; anything else is
    // refused before it reaches the SQL text.
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    const QString field = column.trimmed();
    if (!ident.match(field).hasMatch())
        throw LxError(QStringLiteral("无效的查询字段：") + field);
    switch (how) {
    case ColumnSearch::Exact:
        return {field + QStringLiteral(" = :FindValue"), {{QStringLiteral(":FindValue"), value}}};
    case ColumnSearch::Contains:
        return {field + QStringLiteral(" LIKE :FindValue ESCAPE '\\'"),
            {{QStringLiteral(":FindValue"), QStringLiteral("%") + LikeEscape(value) + QStringLiteral("%")}}};
    case ColumnSearch::Day:
        break;
    }
    // The whole day: dates and time stamps of that day alike.
    const QDate day = ParseShortDate(value);
    // The upper bound is the next day, excluded, so a time stamp late on the searched day still
    // matches while midnight of the next day does not.
    return {field + QStringLiteral(" >= :FindFrom AND ") + field + QStringLiteral(" < :FindTo"),
        {{QStringLiteral(":FindFrom"), day.toString(QLatin1String(kShortDateFormat))},
            {QStringLiteral(":FindTo"), day.addDays(1).toString(QLatin1String(kShortDateFormat))}}};
}

// Builds a condition that keeps the rows the filter matches plus the rows whose key is one of
// `keys`, so rows already shown stay in the list. Keys bind as :LxKept0, :LxKept1 and so on. A
// later condition's bind of the same name replaces an earlier one.
SqlCondition KeepBeside(const SqlConditions& filter, const QString& keyColumn, const QStringList& keys)
{
    QStringList parts;
    QVariantMap binds;
    for (const SqlCondition& c : filter) {
        parts << QLatin1Char('(') + c.sql + QLatin1Char(')');
        binds.insert(c.binds);
    }
    QStringList names;
    for (int i = 0; i < keys.size(); ++i) {
        const QString name = QStringLiteral(":LxKept%1").arg(i);
        names << name;
        binds.insert(name, keys[i]);
    }
    // AND binds tighter than OR, so this reads as (all filters) OR key IN (...).
    return {parts.join(QStringLiteral(" AND ")) + QStringLiteral(" OR ") + QuotedIdent(keyColumn)
            + QStringLiteral(" IN (") + names.join(QStringLiteral(", ")) + QLatin1Char(')'),
        binds};
}

ListQuery::ListQuery()
{
    liveLists().append(this);
}

ListQuery::~ListQuery()
{
    liveLists().removeOne(this);
}

// Closes the open statements but keeps the cached pages. m_rereadAt of -1 means no read continues
// from a known row.
void ListQuery::releaseReads()
{
    m_cursor = QSqlQuery();
    m_reread = QSqlQuery();
    m_rereadAt = -1;
}

void ListQuery::ReleaseAllReads()
{
    for (ListQuery* list : liveLists())
        list->releaseReads();
}

bool ListQuery::holdsRead() const
{
    return m_cursor.isActive() || m_reread.isActive();
}

void ListQuery::setBase(const QString& sql, const QVariantMap& binds)
{
    m_base = sql;
    m_baseBinds = binds;
}

// Unlike setBase(), this also drops the search conditions added earlier.
void ListQuery::setSql(const QString& sql, const QVariantMap& binds)
{
    setBase(sql, binds);
    m_conditions.clear();
}

// A condition's bind overrides a base bind of the same name.
QVariantMap ListQuery::binds() const
{
    QVariantMap all = m_baseBinds;
    for (const SqlCondition& c : m_conditions)
        all.insert(c.binds);
    return all;
}

void ListQuery::setOrder(const QString& field, Qt::SortOrder order)
{
    m_orderField = field;
    m_sortOrder = order;
}

void ListQuery::clearOrder()
{
    m_orderField.clear();
    m_sortOrder = Qt::AscendingOrder;
}

// Compared without letter case. Before open() has read the columns, the field list is empty and
// every name gives -1.
int ListQuery::fieldIndex(const QString& field) const
{
    for (int i = 0; i < m_fields.count(); ++i)
        if (m_fields.fieldName(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString ListQuery::orderClause() const
{
    // Column names come from the result's own field list, never from input.
    // NULLS FIRST/LAST is spelled out so that every database puts them where
    // the reads that start after a row expect them.
    const bool desc = m_sortOrder == Qt::DescendingOrder;
    // For three columns unsorted by key, ascending on Name, this gives ORDER BY "Name" ASC NULLS
    // FIRST, 1, 2, 3. Key ties follow the sort direction, so the order they give matches the
    // comparisons openRead builds.
    QString text = QStringLiteral(" ORDER BY ") + QuotedIdent(m_orderField)
        + (desc ? QStringLiteral(" DESC NULLS LAST") : QStringLiteral(" ASC NULLS FIRST"));
    if (m_keyset) {
        for (const QString& t : m_ties)
            text += QStringLiteral(", ") + QuotedIdent(t) + (desc ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    } else {
        // No key: every column breaks ties, so that the rows come in one
        // fixed order however often they are read.
        for (int i = 1; i <= m_fields.count(); ++i)
            text += QStringLiteral(", ") + QString::number(i);
    }
    return text;
}

QString ListQuery::selectText() const
{
    // The query is wrapped as LxList, so the order refers to the result's own column names.
    if (m_orderField.isEmpty())
        return sql();
    return QStringLiteral("SELECT * FROM (") + sql() + QStringLiteral(") LxList") + orderClause();
}

bool ListQuery::bindAll(QSqlQuery& q, const QString& text, const QVariantMap& extra) const
{
    QVariantMap all = binds();
    all.insert(extra);
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        // Only names the text uses: SQLite refuses values for absent ones.
        static const QRegularExpression tail(QStringLiteral("^[A-Za-z0-9_]"));
        const QString name = it.key().startsWith(QLatin1Char(':')) ? it.key() : QLatin1Char(':') + it.key();
        // A name counts as used only where the next character cannot continue an identifier. For
        // example, :LxAfter1 is not taken as used inside :LxAfter10.
        int at = text.indexOf(name);
        bool used = false;
        while (at >= 0 && !used) {
            used = !tail.match(text.mid(at + name.size(), 1)).hasMatch();
            at = text.indexOf(name, at + 1);
        }
        if (used)
            q.bindValue(name, it.value());
    }
    // Always true; the caller tells failure by the prepare and exec results.
    return true;
}

bool ListQuery::execText(QSqlQuery& q, const QString& text, const QVariantMap& extra) const
{
    q = QSqlQuery(dm()->db());
    q.setForwardOnly(true);
    // The comma operator binds only after a successful prepare, then executes. Either failure
    // leaves its text in m_error.
    if (!q.prepare(text) || (bindAll(q, text, extra), !q.exec())) {
        m_error = q.lastError().text();
        return false;
    }
    return true;
}

ListQuery::Rows ListQuery::readRows(QSqlQuery& q, int max, bool* failed) const
{
    Rows rows;
    const int cols = q.record().count();
    while (rows.size() < max && q.next()) {
        Row row;
        row.reserve(cols);
        for (int c = 0; c < cols; ++c)
            row.append(q.value(c));
        rows.append(std::move(row));
    }
    *failed = rows.size() < max && q.lastError().isValid();
    if (*failed)
        m_error = q.lastError().text();
    return rows;
}

QVariantList ListQuery::boundOf(const Row& row) const
{
    QVariantList bound;
    // The sort value comes first and the tie keys follow in m_ties order, which is the layout
    // openRead expects in Start::after.
    bound << row.value(fieldIndex(m_orderField));
    for (const QString& t : m_ties)
        bound << row.value(fieldIndex(t));
    return bound;
}

ListQuery::Start ListQuery::startOf(int row) const
{
    Start s;
    s.row = row;
    // The bound used is that of the page just before. For example, a row of 2*kPageRows uses
    // m_bounds[1], the last row of page 1. Row 0, an unkeyed list, or a page with no bound starts
    // by OFFSET.
    const int before = row / kPageRows - 1;
    if (!m_keyset || before < 0 || before >= m_bounds.size())
        return s;
    const QVariantList& bound = m_bounds[before];
    // A key value of Null matches nothing: such a page starts by position.
    for (int i = 1; i < bound.size(); ++i)
        if (bound[i].isNull())
            return s;
    s.after = bound;
    return s;
}

bool ListQuery::openRead(QSqlQuery& q, const Start& from, bool onePage) const
{
    // When there is no page limit the LIMIT is the largest value, so that an OFFSET can still
    // follow it.
    const QString limit
        = QStringLiteral(" LIMIT %1").arg(onePage ? qint64(kPageRows) : std::numeric_limits<qint64>::max());
    const QString offset = from.row > 0 ? QStringLiteral(" OFFSET %1").arg(from.row) : QString();
    if (m_orderField.isEmpty()) {
        // Unsorted from the top: the plain query. The caller stops after a page through readRows.
        if (from.row == 0)
            return execText(q, sql());
        return execText(q, QStringLiteral("SELECT * FROM (") + sql() + QStringLiteral(") LxList") + limit + offset);
    }
    // With no bound, a positional read. LIMIT is added when an OFFSET needs it or when only one
    // page is wanted.
    if (from.after.isEmpty())
        return execText(q, selectText() + (onePage || from.row > 0 ? limit : QString()) + offset);

    // The rows after the given one in the order: sort value, then keys.
    const bool desc = m_sortOrder == Qt::DescendingOrder;
    const QString cmp = desc ? QStringLiteral(" < ") : QStringLiteral(" > ");
    QVariantMap values;
    QStringList tie;
    // For ties t1 and t2 ascending this builds (t1 > :LxAfter1) OR (t1 = :LxAfter1 AND t2 >
    // :LxAfter2). Index 0 of `after` is the sort value, so the ties start at 1.
    for (int i = 0; i < m_ties.size(); ++i) {
        QStringList conj;
        for (int j = 0; j <= i; ++j) {
            const QString name = kAfter + QString::number(j + 1);
            values.insert(name, from.after.value(j + 1));
            conj << QuotedIdent(m_ties[j]) + (j < i ? QStringLiteral(" = ") : cmp) + name;
        }
        tie << QLatin1Char('(') + conj.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    }
    // With no ties the key is the sort column itself, so no row equal in sort value can come
    // after, and only the sort comparison decides.
    const QString ties = tie.isEmpty() ? QStringLiteral("1 = 0") : tie.join(QStringLiteral(" OR "));
    const QString col = QuotedIdent(m_orderField);
    QString after;
    // A null sort value matches nothing with = or <, so the null rows are caught with IS NULL.
    if (from.after.value(0).isNull()) {
        // Nulls come first ascending, last descending.
        after = desc ? col + QStringLiteral(" IS NULL AND (") + ties + QLatin1Char(')')
                     : QStringLiteral("(") + col + QStringLiteral(" IS NULL AND (") + ties + QStringLiteral(")) OR ")
                + col + QStringLiteral(" IS NOT NULL");
    } else {
        const QString v = kAfter + QLatin1Char('0');
        values.insert(v, from.after.value(0));
        // Descending puts nulls last, so every null row also comes after a non-null bound.
        after = col + cmp + v + QStringLiteral(" OR (") + col + QStringLiteral(" = ") + v + QStringLiteral(" AND (")
            + ties + QStringLiteral("))")
            + (desc ? QStringLiteral(" OR ") + col + QStringLiteral(" IS NULL") : QString());
    }
    return execText(q,
        QStringLiteral("SELECT * FROM (") + sql() + QStringLiteral(") LxList WHERE ") + after + orderClause()
            + (onePage ? limit : QString()),
        values);
}

// Reads the next page at m_read. While windows remain, at the start or from a known bound, a
// one-page top-N query is run and discarded. Otherwise an open-ended read is kept in m_cursor and
// later pages continue it without another query.
bool ListQuery::readPage(Rows& rows, bool allowWindow)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool failed = false;
        if (!m_cursor.isActive()) {
            const Start from = startOf(m_read);
            const bool window
                = allowWindow && !m_orderField.isEmpty() && m_windowsLeft > 0 && (m_read == 0 || !from.after.isEmpty());
            QSqlQuery q;
            // A failed open skips the cursor read and goes straight to the retry below.
            if (!openRead(q, from, window)) {
                failed = true;
            } else if (window) {
                --m_windowsLeft;
                rows = readRows(q, kPageRows, &failed);
                if (!failed) {
                    if (m_fields.isEmpty())
                        m_fields = q.record();
                    return true;
                }
            } else {
                // Opened from startOf(m_read), so a retry after the cursor is lost picks up where
                // the last good page ended.
                m_cursor = std::move(q);
            }
        }
        if (!failed) {
            rows = readRows(m_cursor, kPageRows, &failed);
            if (!failed) {
                if (m_fields.isEmpty())
                    m_fields = m_cursor.record();
                return true;
            }
        }
        // A read lost on the way (released, or aborted by a rolled-back
        // transaction) is opened again once; failing again, it is real.
        m_cursor = QSqlQuery();
        rows.clear();
    }
    return false;
}

void ListQuery::storePage(int index, Rows rows) const
{
    m_pages.insert(index, Page{std::move(rows), ++m_tick});
    // Evicts the least recently used page by scanning the stamps, until at most kCachedPages
    // remain.
    while (m_pages.size() > kCachedPages) {
        auto oldest = m_pages.begin();
        for (auto it = m_pages.begin(); it != m_pages.end(); ++it)
            if (it->used < oldest->used)
                oldest = it;
        m_pages.erase(oldest);
    }
}

const ListQuery::Rows* ListQuery::page(int index) const
{
    auto it = m_pages.find(index);
    if (it != m_pages.end()) {
        it->used = ++m_tick;
        return &it->rows;
    }
    // Only pages within the rows already read can be read again; later ones wait for readMore().
    const int row = index * kPageRows;
    if (index < 0 || row >= m_read)
        return nullptr;
    // A dropped page read again. One page alone for a jump; when the page
    // after the one read last is asked for, the list walks on, and one read
    // of the rest serves the pages that follow.
    Rows rows;
    bool failed = true;
    for (int attempt = 0; attempt < 2 && failed; ++attempt) {
        // A walk continues here. For example, a jump to page 5 reads that page alone and sets
        // m_rereadAt to 6*kPageRows. Asking next for page 6 opens one unlimited read there, and
        // page 7 continues it.
        if (m_rereadAt == row && !m_reread.isActive()) {
            QSqlQuery q;
            if (openRead(q, startOf(row), false))
                m_reread = std::move(q);
        }
        if (m_rereadAt == row && m_reread.isActive()) {
            rows = readRows(m_reread, kPageRows, &failed);
        } else {
            m_reread = QSqlQuery();
            QSqlQuery q;
            if (openRead(q, startOf(row), true))
                rows = readRows(q, kPageRows, &failed);
        }
        if (failed) {
            m_reread = QSqlQuery();
            m_rereadAt = -1;
        }
    }
    if (failed)
        reportFailure(m_error);
    else
        m_rereadAt = row + kPageRows;
    if (m_onPageRead)
        m_onPageRead();
    // Kept even when short or failed, so painting does not read it again
    // and again.
    storePage(index, std::move(rows));
    // Points into the cache; a later page read may evict that page.
    return &m_pages.find(index)->rows;
}

// Null for a negative row, a row beyond those read, or a row past the end of a short page.
const ListQuery::Row* ListQuery::row(int row) const
{
    const Rows* p = row < 0 ? nullptr : page(row / kPageRows);
    if (!p || row % kPageRows >= p->size())
        return nullptr;
    return &(*p)[row % kPageRows];
}

// Only the first failure after open() is recorded and signalled; later ones are dropped until
// open() clears m_incomplete.
void ListQuery::reportFailure(const QString& error) const
{
    if (m_incomplete)
        return;
    m_incomplete = true;
    m_error = error;
    if (m_onReadFailed)
        m_onReadFailed(error);
}

// Keeps the column list, keys and failure state; open() and close() clear those themselves.
void ListQuery::resetRows()
{
    m_cursor = QSqlQuery();
    m_reread = QSqlQuery();
    m_rereadAt = -1;
    m_pages.clear();
    m_bounds.clear();
    m_read = 0;
    m_more = false;
    m_windowsLeft = 0;
}

// An empty page is ignored. Otherwise its last row becomes the bound of this page, so m_bounds[k]
// always belongs to page k, and every page but the last is full.
void ListQuery::addPage(Rows rows)
{
    const int n = int(rows.size());
    if (n == 0)
        return;
    if (m_keyset)
        m_bounds.append(boundOf(rows.last()));
    storePage(m_read / kPageRows, std::move(rows));
    m_read += n;
}

bool ListQuery::open()
{
    resetRows();
    m_fields = QSqlRecord();
    m_active = false;
    m_error.clear();
    m_incomplete = false;
    m_keyset = false;
    m_ties.clear();
    bool ok = true;
    if (!m_orderField.isEmpty()) {
        // The columns first: the sort column must be one of them.
        QSqlQuery q;
        // LIMIT 0 returns the columns without reading a row.
        ok = execText(q, QStringLiteral("SELECT * FROM (") + sql() + QStringLiteral(") LxList LIMIT 0"));
        if (ok) {
            m_fields = q.record();
            const int at = fieldIndex(m_orderField);
            // Set the sort column to the name as stored, so QuotedIdent writes the result's
            // spelling.
            if (at < 0) {
                // A new query without the sort column: unsorted again.
                clearOrder();
            } else {
                m_orderField = m_fields.fieldName(at);
                // Keyed reads need every key column in the result. The key columns, less the sort
                // column, become the tie-breakers.
                m_keyset = !m_keyColumns.isEmpty();
                for (const QString& k : m_keyColumns) {
                    const int i = fieldIndex(k);
                    if (i < 0) {
                        m_keyset = false;
                        m_ties.clear();
                        break;
                    }
                    if (i != at)
                        m_ties << m_fields.fieldName(i);
                }
                m_windowsLeft = kWindowedPages;
            }
        }
    }
    if (ok) {
        Rows rows;
        ok = readPage(rows, true);
        if (ok) {
            // A full first page may have more after it; a short one ends the result, and the
            // cursor is closed.
            m_more = rows.size() == kPageRows;
            if (!m_more)
                m_cursor = QSqlQuery();
            addPage(std::move(rows));
        }
    }
    // On failure the list is left empty with no columns, and m_error keeps the reason.
    if (!ok) {
        resetRows();
        m_fields = QSqlRecord();
        return false;
    }
    m_active = true;
    return true;
}

void ListQuery::close()
{
    resetRows();
    m_fields = QSqlRecord();
    m_active = false;
}

bool ListQuery::readMore(int pages)
{
    return readOn(pages, true);
}

// No windows left, so readOn opens one cursor over the rest and every remaining page continues it.
bool ListQuery::readAll()
{
    // One ordered pass of the rest.
    m_windowsLeft = 0;
    return readOn(std::numeric_limits<int>::max(), false);
}

bool ListQuery::readOn(int pages, bool allowWindow)
{
    bool ok = true;
    for (int i = 0; i < pages && m_more; ++i) {
        Rows rows;
        ok = readPage(rows, allowWindow);
        // A failed or short page ends reading. The empty rows of a failure add nothing.
        m_more = ok && rows.size() == kPageRows;
        addPage(std::move(rows));
    }
    if (!m_more)
        m_cursor = QSqlQuery();
    return ok;
}

// Counts only the cached pages, which can be fewer than the rows read.
int ListQuery::cachedRowCount() const
{
    int rows = 0;
    for (const Page& p : m_pages)
        rows += int(p.rows.size());
    return rows;
}

QString ListQuery::aggregateText(const QStringList& fields, Aggregate kind) const
{
    QStringList parts;
    for (const QString& f : fields) {
        const QString c = QuotedIdent(f);
        switch (kind) {
        case Aggregate::Sum:
            // Summed as whole ten-thousandths, so the total adds integers, not floats. For
            // example, 12.345 contributes 123450.
            parts << QStringLiteral("SUM(CAST(ROUND(%1 * 10000) AS BIGINT))").arg(c);
            break;
        case Aggregate::Count:
            parts << QStringLiteral("COUNT(%1)").arg(c);
            break;
        case Aggregate::Avg:
            parts << QStringLiteral("AVG(%1)").arg(c);
            break;
        // COUNT(*) is repeated once for each field given, so the result has one value per field.
        case Aggregate::RowCount:
            parts << QStringLiteral("COUNT(*)");
            break;
        }
    }
    return QStringLiteral("SELECT ") + parts.join(QStringLiteral(", ")) + QStringLiteral(" FROM (") + sql()
        + QStringLiteral(") LxList");
}

// Runs over the whole query result, not just the rows read. Empty when no fields are given or the
// list is not open, with the error text passed out when it fails.
QVariantList ListQuery::aggregates(const QStringList& fields, Aggregate kind, QString* error) const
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
        // A SUM over no rows is NULL, and toLongLong reads it as 0.
        if (kind == Aggregate::Sum)
            out << double(v.toLongLong()) / Money::kScale; // a total may pass what one amount holds
        else
            out << v;
    }
    return out;
}

// Each column is a position in the result's field list. Range yields two values, its minimum then
// its maximum, and every other kind yields one. For example, {(0, Range), (2, Sum)} fills `out`
// with min, max and a sum still in ten-thousandths.
bool ListQuery::measure(const QList<QPair<int, Measure>>& columns, QVariantList& out, QString* error) const
{
    out.clear();
    QStringList parts;
    int results = 0;
    for (const auto& [column, kind] : columns) {
        const QString c = QuotedIdent(m_fields.fieldName(column));
        switch (kind) {
        case Measure::Range:
            parts << QStringLiteral("MIN(%1), MAX(%1)").arg(c);
            results += 2;
            continue;
        case Measure::TextWidth:
            parts << QStringLiteral("MAX(%1)").arg(DialectOf(dm()->db()).textWidthTwice(c));
            break;
        case Measure::PlainWidth:
            // The length is doubled, so it is in the same half-width units as TextWidth.
            parts << QStringLiteral("2 * MAX(%1)").arg(DialectOf(dm()->db()).textLength(c));
            break;
        case Measure::Sum:
            parts << QStringLiteral("SUM(CAST(ROUND(%1 * 10000) AS BIGINT))").arg(c);
            break;
        }
        ++results;
    }
    if (parts.isEmpty() || !m_active)
        return false;
    const QString text = QStringLiteral("SELECT ") + parts.join(QStringLiteral(", ")) + QStringLiteral(" FROM (")
        + sql() + QStringLiteral(") LxList");
    QSqlQuery q(dm()->db());
    q.setForwardOnly(true);
    if (!q.prepare(text) || (bindAll(q, text), !q.exec()) || !q.next()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    for (int i = 0; i < results; ++i)
        out << q.value(i);
    return true;
}

// Prepares the full sorted result in the walker's own forward-only query, apart from the cache and
// the list's cursor. The caller steps through it.
bool ListQuery::walk(RowWalk& rows, QString* error) const
{
    const QString text = selectText();
    QSqlQuery& query = rows.m_query;
    query = QSqlQuery(dm()->db());
    query.setForwardOnly(true);
    if (!query.prepare(text) || (bindAll(query, text), !query.exec())) {
        if (error)
            *error = query.lastError().text();
        return false;
    }
    return true;
}
