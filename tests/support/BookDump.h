#pragma once
#include "common/LxError.h"
#include "db/Dialect.h"

#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QtTest>

// Every row of every table of an account set as text, tables by name and
// rows in a fixed order, numbers with all their digits: two sets with the
// same books give the same dump, and a change anywhere shows. The tables
// come from the engine's catalogue, so a set in a file and one on a server
// dump alike (a server stores names in lower case: names are matched
// without letter case).
// With `only`, just those tables (in that order): cheap enough to run after
// every operation of a long random test.
inline QString DumpBooks(const QSqlDatabase& db, const QStringList& only = {})
{
    QStringList stored;
    try {
        stored = DialectOf(db).tableNames(db);
    } catch (const LxError& e) {
        qFatal("cannot list tables: %s", qPrintable(e.message()));
    }
    QMap<QString, QString> byName;
    for (const QString& t : stored)
        byName.insert(t.toLower(), t);
    QStringList tables;
    if (only.isEmpty()) {
        tables = stored;
        tables.sort();
    }
    for (const QString& t : only) {
        if (!byName.contains(t.toLower()))
            qFatal("no table %s", qPrintable(t));
        tables << byName.value(t.toLower());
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
