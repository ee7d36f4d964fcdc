/*
 * Keeps the fee-item names of ZlFeeClass. CheckInput vets a name, Insert stores it only after that
 * check passes, and Load and Delete address a row by its trimmed name. Names reads through the
 * pick's own statement. Both writes end with a MasterDataEvents notice for the table.
 */
#include "FeeItems.h"

#include "common/Common.h"
#include "settings/RunTime.h"

namespace FeeItems {

// Trims first, so a name of only spaces counts as empty. The length and control-character test
// then runs on the trimmed text, and the duplicate look-up runs only when adding.
CheckResult CheckInput(const QString& raw, bool adding)
{
    const QString name = raw.trimmed();
    if (name.isEmpty())
        return InputFailure{QStringLiteral("类别名称不能为空。"), QStringLiteral("edtCode")};
    if (auto f = md::checkTexts(kTextFields, {{QStringLiteral("edtCode"), name}}))
        return f;
    if (adding && md::haveValue(kTable, QStringLiteral("FeeName"), name))
        return InputFailure{QStringLiteral("系统已存在相同的费用类别名称。"), QStringLiteral("edtCode"), false, true};
    return std::nullopt;
}

void Insert(const QString& name)
{
    // Rechecks with adding set, so an existing name is refused here too, not only in the editor;
    // the trimmed text is both checked and stored.
    md::require(CheckInput(name, true));
    md::run(QStringLiteral("INSERT INTO ZlFeeClass(FeeName,OperMan,InputDate) VALUES(:name,:oper,:now)"),
        {{QStringLiteral(":name"), name.trimmed()}, {QStringLiteral(":oper"), rt().CurUserName.trimmed()},
            {QStringLiteral(":now"), CurrentTimestamp()}});
    MasterDataEvents::instance().notify(kTable);
}

std::optional<QString> Load(const QString& name)
{
    QSqlQuery q = md::run(QStringLiteral("SELECT FeeName FROM ZlFeeClass WHERE FeeName=:name"),
        {{QStringLiteral(":name"), name.trimmed()}});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString().trimmed();
}

void Delete(const QString& name)
{
    // removeRow throws when no row matched, so the notice below goes out only after a real
    // deletion.
    md::removeRow(
        QStringLiteral("DELETE FROM ZlFeeClass WHERE FeeName=:name"), {{QStringLiteral(":name"), name.trimmed()}});
    MasterDataEvents::instance().notify(kTable);
}

BoundQuery PickQuery()
{
    return {QStringLiteral("SELECT FeeName AS 费用项目名称 FROM ZlFeeClass"), {}};
}

QStringList Names()
{
    QStringList names;
    // Reuses the pick's statement so the names come in the order the pick lists them.
    QSqlQuery q = md::run(PickQuery());
    while (q.next())
        names << q.value(0).toString().trimmed();
    return names;
}

} // namespace FeeItems
