#pragma once
#include "db/ListQuery.h"

#include <QString>

// The list windows of the master data, named rather than spelled: each
// lists every column of its table, and the filters of their side panes are
// fixed conditions with the chosen value bound.
enum class MasterList { Employees, TradingUnits, ProductClasses, Products, FeeItems };

// The base statement of a master-data list (for ListQuery::setBase).
QString MasterListQuery(MasterList list);

// The trading units of one type (TradingUnits::kCustomer, kSupplier, kOther).
SqlCondition TradingUnitTypeCondition(const QString& type);
// The products of one class.
SqlCondition ProductClassCondition(const QString& className);
