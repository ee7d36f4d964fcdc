#pragma once
#include "db/ListQuery.h"

#include <QDate>
#include <QString>
#include <QStringList>

// What a bill list shows: the bills of a date range, optionally those whose
// search column holds the operator's text, and the posted ones, the drafts
// or both.
struct BillListSearch {
    enum class State { Posted, Drafts, All };

    QDate from; // first day
    QDate to; // last day, whole: a stored date with a time of day still belongs to it
    QString column; // empty, or one of the list's own search columns
    QString value; // the operator's text, bound, never spliced; empty: no text search
    bool like = false; // the text anywhere in the column, else the whole value
    State state = State::All;
};

// The conditions of a bill list over its base statement (BillListSelect).
// Only a column of `searchColumns` (the list's fixed search fields, letter
// case ignored) reaches the statement's text; another throws LxError
// "无效的查询字段：…".
SqlConditions BillListConditions(const BillListSearch& search, const QStringList& searchColumns);
