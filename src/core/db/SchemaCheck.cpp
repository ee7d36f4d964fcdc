#include "SchemaCheck.h"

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
    QSqlQuery t(db);
    if (!t.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'")))
        throw LxError(t.lastError().text());
    QStringList names;
    while (t.next())
        names << t.value(0).toString();
    for (const QString& name : names) {
        Table table{name, {}};
        QSqlQuery c(db);
        // The name comes from the file's own catalogue; quoted as an identifier.
        QString quoted = name;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        if (!c.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(quoted)))
            throw LxError(c.lastError().text());
        // cid, name, type, notnull, dflt_value, pk
        while (c.next()) {
            const QVariant def = c.value(4); // "DEFAULT NULL" reads back as the text NULL
            const bool noDefault = def.isNull() || def.toString().trimmed().compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0;
            table.columns << Column{c.value(1).toString(), c.value(3).toInt() != 0 && noDefault && c.value(5).toInt() == 0};
        }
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
    const QString conn = QStringLiteral("lanxu_schema_") + QUuid::createUuid().toString(QUuid::Id128);
    Layout l;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (!db.open())
            throw LxError(db.lastError().text());
        RunSqlScript(db, script);
        MigrateSchema(db, version);
        l = readLayout(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    return *layouts.insert(version, l);
}

bool hasColumn(const Table& t, const QString& name)
{
    for (const Column& c : t.columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

QStringList SchemaProblems(const QSqlDatabase& db)
{
    const int version = SchemaVersion(db);
    if (version > LatestSchemaVersion())
        return {NewerSchemaMessage(db.databaseName(), version)};
    const Layout& expected = expectedLayout(version);
    const Layout present = readLayout(db);
    QStringList problems;
    for (const Table& want : expected) {
        const auto have = present.constFind(want.name.toUpper());
        if (have == present.constEnd()) {
            problems << QStringLiteral("缺少数据表 %1").arg(want.name);
            continue;
        }
        for (const Column& c : want.columns)
            if (!hasColumn(*have, c.name))
                problems << QStringLiteral("数据表 %1 缺少列 %2").arg(want.name, c.name);
        for (const Column& c : have->columns)
            if (c.required && !hasColumn(want, c.name))
                problems << QStringLiteral("数据表 %1 多出必填列 %2").arg(want.name, c.name);
    }
    return problems;
}
