#include "BillListFilter.h"

#include "common/Common.h"
#include "common/LxError.h"

SqlConditions BillListConditions(const BillListSearch& search, const QStringList& searchColumns)
{
    const auto day = [](const QDate& d) { return d.toString(QLatin1String(kShortDateFormat)); };
    // The day after the last one bounds the range, so a stored date with a
    // time of day still belongs to its day.
    SqlConditions where{{QStringLiteral("dDate >= :LxFrom AND dDate < :LxTo"),
        {{QStringLiteral(":LxFrom"), day(search.from)}, {QStringLiteral(":LxTo"), day(search.to.addDays(1))}}}};
    const QString field = search.column.trimmed();
    const QString value = search.value.trimmed();
    if (!field.isEmpty() && !value.isEmpty()) {
        if (!searchColumns.contains(field, Qt::CaseInsensitive))
            throw LxError(QStringLiteral("无效的查询字段：") + field);
        // The unary plus keeps the planner on the date index: the range is
        // what bounds a list, while a handler or unit index would read every
        // bill of that handler in all years before the range is applied.
        const QString column = QStringLiteral("+") + QuotedIdent(field);
        const QString key = QStringLiteral(":LxKey");
        if (search.like)
            where << SqlCondition{column + QStringLiteral(" LIKE :LxKey ESCAPE '\\'"),
                {{key, QLatin1Char('%') + LikeEscape(value) + QLatin1Char('%')}}};
        else
            where << SqlCondition{column + QStringLiteral(" = :LxKey"), {{key, value}}};
    }
    if (search.state == BillListSearch::State::Posted)
        where << SqlCondition{QStringLiteral("IsSH <> 0"), {}};
    else if (search.state == BillListSearch::State::Drafts)
        where << SqlCondition{QStringLiteral("IsSH = 0"), {}};
    return where;
}
