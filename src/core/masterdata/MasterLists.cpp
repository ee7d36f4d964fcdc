/*
 * Maps each master list to a statement over its whole table. Builds the side-pane filters as fixed
 * conditions whose value is bound, never spliced into the text.
 */
#include "MasterLists.h"

QString MasterListQuery(MasterList list)
{
    switch (list) {
    case MasterList::Employees:
        return QStringLiteral("SELECT * FROM ZlEmployee");
    case MasterList::TradingUnits:
        return QStringLiteral("SELECT * FROM ZlCustom");
    case MasterList::ProductClasses:
        return QStringLiteral("SELECT * FROM ZlSpClass");
    case MasterList::Products:
        return QStringLiteral("SELECT * FROM ZlSpInfo");
    case MasterList::FeeItems:
        return QStringLiteral("SELECT * FROM ZlFeeClass");
    }
    // Reached only for a value outside the enum; the caller then gets an empty statement.
    return {};
}

SqlCondition TradingUnitTypeCondition(const QString& type)
{
    return {QStringLiteral("CusType = :type"), {{QStringLiteral(":type"), type}}};
}

SqlCondition ProductClassCondition(const QString& className)
{
    return {QStringLiteral("SpClass = :cls"), {{QStringLiteral(":cls"), className}}};
}
