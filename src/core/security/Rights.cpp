/*
 * Answers which menu items, modules and controls an operator may use, from the operator's
 * ZlUserModule rows. It also lists which names are governed at all, from the ZlFunModule rows of
 * the bundled seed script. The read functions return name and CanPop pairs. The MayUse functions
 * scan those pairs and allow any name that has no matching row.
 */
#include "Rights.h"

#include "db/Dialect.h"
#include "common/LxError.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSet>
#include <QStringList>

namespace {
// Each row becomes (ModuleEnName, CanPop); the name is left untrimmed here.
QList<ModuleRight> readRights(QSqlQuery& q)
{
    if (!q.exec())
        throw LxError(QStringLiteral("读取操作员权限失败。错误信息：") + q.lastError().text());
    QList<ModuleRight> rows;
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toInt()});
    return rows;
}
} // namespace

QList<ModuleRight> MenuRights(const QSqlDatabase& db, const QString& userCode)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT ModuleEnName, CanPop FROM ZlUserModule "
                             "WHERE UserCode=:sCode AND IfForm=1 ORDER BY ")
        + DialectOf(db).insertionOrder());
    q.bindValue(QStringLiteral(":sCode"), userCode);
    return readRights(q);
}

QList<ModuleRight> ModuleRights(const QSqlDatabase& db, const QString& userCode, const QString& parentName)
{
    QSqlQuery q(db);
    // Selects the children of every row of this operator named parentName. The code is bound
    // twice, once under each of two placeholder names.
    q.prepare(QStringLiteral("SELECT ModuleEnName, CanPop FROM ZlUserModule "
                             "WHERE UserCode=:sCode AND UpKey IN "
                             "(SELECT MainKey FROM ZlUserModule WHERE UserCode=:sCode2 AND ModuleEnName=:sParent) "
                             "ORDER BY ")
        + DialectOf(db).insertionOrder());
    q.bindValue(QStringLiteral(":sCode"), userCode);
    q.bindValue(QStringLiteral(":sCode2"), userCode);
    q.bindValue(QStringLiteral(":sParent"), parentName);
    return readRights(q);
}

// Names are trimmed and matched with case; the last matching row decides, and any nonzero CanPop
// allows.
bool MayUseControl(const QSqlDatabase& db, const QString& userCode, const QString& module, const QString& control)
{
    bool may = true;
    for (const ModuleRight& r : ModuleRights(db, userCode, module))
        if (r.ModuleEnName.trimmed() == control)
            may = r.CanPop != 0;
    return may;
}

namespace {
struct CatalogueRow {
    int key = 0, up = 0;
    QString name;
    bool form = false;
};

// Read from the seed the template is built from, so that it is the same
// catalogue whether or not the books can be read right now.
const QList<CatalogueRow>& catalogue()
{
    // Built once on the first call. If the resource cannot be opened, the list stays empty for the
    // rest of the run and nothing is governed.
    static const QList<CatalogueRow> rows = [] {
        QList<CatalogueRow> out;
        QFile f(QStringLiteral(":/sql/seed.sql"));
        if (!f.open(QIODevice::ReadOnly))
            return out;
        // Captures the key, the parent key, the first quoted text as the name and the one-digit
        // form flag, skipping the second quoted value. Values must have no spaces between them:
        // VALUES(12,3,'Name','x',1) gives key 12, parent 3 and a form.
        static const QRegularExpression row(
            QStringLiteral("INSERT INTO ZlFunModule\\([^)]*\\)\\s*VALUES\\((\\d+),(\\d+),'([^']*)','[^']*',(\\d)\\)"));
        for (auto it = row.globalMatch(QString::fromUtf8(f.readAll())); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            out.append(
                {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3), m.captured(4) == QLatin1String("1")});
        }
        return out;
    }();
    return rows;
}
} // namespace

// Forms lying directly under a top-level group, which is a row with parent 0.
QStringList GovernedMenuItems()
{
    QSet<int> groups;
    for (const CatalogueRow& r : catalogue())
        if (r.up == 0)
            groups.insert(r.key);
    QStringList names;
    for (const CatalogueRow& r : catalogue())
        if (r.form && groups.contains(r.up))
            names << r.name;
    return names;
}

// Non-form rows under any form whose name equals module, compared without case.
QStringList GovernedControls(const QString& module)
{
    QSet<int> parents;
    for (const CatalogueRow& r : catalogue())
        if (r.form && r.name.compare(module, Qt::CaseInsensitive) == 0)
            parents.insert(r.key);
    QStringList names;
    for (const CatalogueRow& r : catalogue())
        if (!r.form && parents.contains(r.up))
            names << r.name;
    return names;
}

// Unlike MayUseControl, names here match without case and untrimmed, and only CanPop 1 allows.
bool MayUseMenuItem(const QSqlDatabase& db, const QString& userCode, const QString& item)
{
    bool may = true;
    for (const ModuleRight& r : MenuRights(db, userCode))
        if (r.ModuleEnName.compare(item, Qt::CaseInsensitive) == 0)
            may = r.CanPop == 1;
    return may;
}
