#pragma once
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The rows of one statement as they were when it ran, kept in a temporary
// table of the connection until they are taken again or dropped. A report
// reads its statement once into a snapshot; its grid, footer, sorting,
// printing and export then all read the snapshot, so they agree with each
// other whatever the books do meanwhile, and a sort or a printout does not
// run the report's statement again.
//
// The rows keep their values exactly (the table's columns have no declared
// type, so SQLite stores each value as the statement gave it) and their
// order, numbered from 1 in the column kSeq. The table lives on disk in
// SQLite's temporary store, not in the program's memory.
//
//   RowSnapshot snap;
//   if (!snap.take(q.sql, q.binds, &error)) ...;
//   grid->dataSet()->setSql(snap.selectText());
//   grid->dataSet()->setOrder(RowSnapshot::kSeq, Qt::AscendingOrder);
class RowSnapshot {
public:
    // The column numbering the rows in the order the statement gave them.
    static inline const QString kSeq = QStringLiteral("LxSeq");

    RowSnapshot() = default;
    ~RowSnapshot();
    RowSnapshot(const RowSnapshot&) = delete;
    RowSnapshot& operator=(const RowSnapshot&) = delete;

    // Runs `select` (a SELECT whose values are bound by name from `binds`)
    // and keeps every row it gives, replacing the rows held before. False
    // with the database's text in `error` when the statement fails; nothing
    // is held then. Open reads of the table held before must be released
    // first (SQLite drops no table a statement still reads).
    bool take(const QString& select, const QVariantMap& binds, QString* error = nullptr);
    // Lets the rows go.
    void drop();
    bool held() const { return !m_table.isEmpty(); }

    // Every row held: the statement's columns, then kSeq. The rows come in
    // the statement's order only when ordered by kSeq (which costs no sort);
    // without an order a sum or a count reads just the columns it needs.
    // Empty while nothing is held.
    QString selectText() const;
    // The statement's own columns.
    QStringList fields() const { return m_fields; }
    // The statement the last take read, the statements it ran for that, and
    // the values they bind by name, for tools that replay them.
    QString takeSelect() const { return m_select; }
    QStringList takeStatements() const { return m_statements; }
    QVariantMap takeBinds() const { return m_binds; }

private:
    QString m_table;
    QStringList m_fields;
    QString m_select;
    QStringList m_statements;
    QVariantMap m_binds;
};
