#pragma once
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QtTest>

// Every row of every table of an account set as text, tables by name and
// rows in a fixed order, numbers with all their digits: two sets with the
// same books give the same dump, and a change anywhere shows.
// With `only`, just those tables (in that order): cheap enough to run after
// every operation of a long random test.
inline QString DumpBooks(const QSqlDatabase& db, const QStringList& only = {})
{
    QStringList tables = only;
    if (tables.isEmpty()) {
        QSqlQuery t(db);
        if (!t.exec(QStringLiteral(
                "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%' ORDER BY name")))
            qFatal("cannot list tables");
        while (t.next())
            tables << t.value(0).toString();
    }
    QString out;
    for (const QString& table : tables) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT * FROM \"%1\"").arg(table))) // rows are sorted below
            qFatal("cannot read %s", qPrintable(table));
        QStringList rows;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                cells << (v.isNull()                      ? QStringLiteral("∅")
                        : v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17)
                                                          : v.toString());
            }
            rows << cells.join(QLatin1Char('|'));
        }
        rows.sort();
        out += QStringLiteral("## ") + table + QLatin1Char('\n') + rows.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    return out;
}
