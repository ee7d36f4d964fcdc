#pragma once
#include "ReportQuery.h"

#include <QDate>
#include <QStringList>
#include <optional>

// The sales summaries: quantity and amount of sales shipments (or of sales
// returns, negated) per business day, month, year or customer.
enum class SummaryKind { Day, Month, Year, Customer };

// Result columns: the key column(s) first, then quantity and amount.
struct SummaryColumns {
    QStringList keys; // 日期 / 月份 / 年份 / 客户简码, 客户名称
    QString quantity; // 总销售数量 or 销售量
    QString amount; // 总销售金额 or 销售额
};
SummaryColumns SalesSummaryColumns(SummaryKind kind);

// One row per key over the bills of the period. Every filter of `filter`
// that is set narrows the bills (unit, handler, product code, name and
// model, settled state, posted state); PostedFilter::All counts drafts too.
// Months are keyed yyyy-mm and years yyyy, taken from the stored date.
// Sums are exact to the ten-thousandth. No order: the grid sorts.
ReportQuery SalesSummaryQuery(SummaryKind kind, bool returns, const ReportFilter& filter);

// A period chosen from a preset list.
struct DatePeriod {
    QDate from;
    QDate to;
};

// The month report's presets: "本月", "上月", "下月", "近2月", "近6月", "今年",
// "上半年", "下半年". "上月" and "下月" step from the month of `currentTo`
// (the period's end the window shows now); the others count from `today`.
// nullopt for a text that is no preset.
QStringList MonthPresetItems();
std::optional<DatePeriod> MonthPreset(const QString& item, const QDate& today, const QDate& currentTo);

// The year report's presets: "今年", "去年", "近2年" … "近10年".
QStringList YearPresetItems();
std::optional<DatePeriod> YearPreset(const QString& item, const QDate& today);

// First to last day of the month of `day`, and of its year.
DatePeriod MonthOf(const QDate& day);
DatePeriod YearOf(const QDate& day);
