#include "Rights.h"

#include "common/LxError.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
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
                             "WHERE UserCode=:sCode AND IfForm=1 ORDER BY rowid"));
    q.bindValue(QStringLiteral(":sCode"), userCode);
    return readRights(q);
}

QList<ModuleRight> ModuleRights(const QSqlDatabase& db, const QString& userCode, const QString& parentName)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT ModuleEnName, CanPop FROM ZlUserModule "
                             "WHERE UserCode=:sCode AND UpKey IN "
                             "(SELECT MainKey FROM ZlUserModule WHERE UserCode=:sCode2 AND ModuleEnName=:sParent) "
                             "ORDER BY rowid"));
    q.bindValue(QStringLiteral(":sCode"), userCode);
    q.bindValue(QStringLiteral(":sCode2"), userCode);
    q.bindValue(QStringLiteral(":sParent"), parentName);
    return readRights(q);
}

bool MayUseControl(const QSqlDatabase& db, const QString& userCode, const QString& module, const QString& control)
{
    bool may = true;
    for (const ModuleRight& r : ModuleRights(db, userCode, module))
        if (r.ModuleEnName.trimmed() == control)
            may = r.CanPop != 0;
    return may;
}
