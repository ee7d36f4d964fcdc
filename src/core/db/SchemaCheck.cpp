/*
 * Compares the tables and columns of an open books database with the layout that a freshly built
 * file of the same schema version has. readLayout reads any connection's catalogue through its
 * dialect into a map keyed by upper-case table name. expectedLayout builds a scratch database from
 * the built-in script plus the migrations, reads it with readLayout, and caches the result per
 * version for the rest of the run. SchemaProblems reports missing tables, missing columns, and
 * extra columns that the file requires but the template lacks.
 */
#include "SchemaCheck.h"

#include "db/Dialect.h"

#include "accounts/AccountFiles.h"
#include "common/LxError.h"
#include "db/Migrations.h"

#include <QFile>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

struct Column {
    QString name;
    bool required = false; // NOT NULL without a default: every insert must name it
};
// Table name in upper case -> its name as written and its columns.
struct Table {
    QString name;
    QList<Column> columns;
};
using Layout = QMap<QString, Table>;

Layout readLayout(const QSqlDatabase& db)
{
    Layout layout;
    const Dialect& dialect = DialectOf(db);
    for (const QString& name : dialect.tableNames(db)) {
        Table table{name, {}};
        // Required: no value given means a refused insert.
        for (const Dialect::ColumnInfo& c : dialect.columns(db, name))
            table.columns << Column{c.name, c.notNull && !c.hasDefault && !c.primaryKey};
        // The key is upper-cased so that a table written in another letter case still matches:
        // SchemaProblems looks tables up with the same upper-casing.
        layout.insert(name.toUpper(), table);
    }
    return layout;
}

// The layout a file of `version` has: the first layout and the migrations up
// to that version, built once per version in memory.
const Layout& expectedLayout(int version)
{
    static QMap<int, Layout> layouts;
    const auto known = layouts.constFind(version);
    if (known != layouts.constEnd())
        return *known;
    QFile f(QStringLiteral(":/sql/schema.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw LxError(QStringLiteral("缺少内置数据脚本 schema.sql。"));
    const QString script = QString::fromUtf8(f.readAll());
    // A fresh unique name keeps the scratch database apart from every connection already
    // registered, the books' own included.
    const QString conn = QStringLiteral("lanxu_schema_") + QUuid::createUuid().toString(QUuid::Id128);
    Layout l;
    {
        // Every QSqlDatabase copy must be gone before removeDatabase below, which is why the
        // connection lives only inside this block.
        QSqlDatabase db = FileDialect().scratchConnection(conn);
        if (!db.open())
            throw LxError(db.lastError().text());
        RunSqlScript(db, script);
        // The script gives the first layout, and migrating up to `version` turns it into what a
        // file of that version holds.
        MigrateSchema(db, version);
        l = readLayout(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    return *layouts.insert(version, l);
}

bool hasColumn(const Table& t, const QString& name)
{
    // Names are compared without letter case, so a column "userpass" matches a template column
    // "UserPass".
    for (const Column& c : t.columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

QStringList SchemaProblems(const QSqlDatabase& db)
{
    const int version = SchemaVersion(db);
    // No migration describes a newer version, so no layout is built and the whole result is that
    // one message.
    if (version > LatestSchemaVersion())
        return {NewerSchemaMessage(db.databaseName(), version)};
    const Layout& expected = expectedLayout(version);
    const Layout present = readLayout(db);
    QStringList problems;
    // Only the template's tables are walked, so a table the file has beyond them is never
    // reported.
    for (const Table& want : expected) {
        const auto have = present.constFind(want.name.toUpper());
        if (have == present.constEnd()) {
            problems << QStringLiteral("缺少数据表 %1").arg(want.name);
            continue;
        }
        for (const Column& c : want.columns)
            if (!hasColumn(*have, c.name))
                problems << QStringLiteral("数据表 %1 缺少列 %2").arg(want.name, c.name);
        // An extra column is reported only when it is required: a nullable or defaulted one is
        // simply left out by every insert.
        for (const Column& c : have->columns)
            if (c.required && !hasColumn(want, c.name))
                problems << QStringLiteral("数据表 %1 多出必填列 %2").arg(want.name, c.name);
    }
    return problems;
}
