#pragma once
#include <QDate>
#include <QString>
#include <QVariantMap>
#include <optional>

// One report statement: fixed text composed in code, and every value the
// operator chose bound to its ":name" parameter. Nothing the operator types
// ever becomes part of the text.
struct ReportQuery {
    QString sql;
    QVariantMap binds;
};

// Which bills a report counts by their posted flag (IsSH).
enum class PostedFilter { Posted, Drafts, All };

// What the operator narrowed a report to. An empty text filters nothing;
// the date range includes both days whatever time of day a stored date holds.
struct ReportFilter {
    QDate from;
    QDate to;
    QString unitCode; // the trading unit's code (the text before ")" in the unit combo, else the whole text)
    QString man; // the handler's name
    QString spCode;
    QString spName;
    QString spKg;
    QString feeName;
    PostedFilter posted = PostedFilter::Posted;
    std::optional<bool> over; // IsOver: settled in full or not; unset filters nothing
};
