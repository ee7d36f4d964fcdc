#pragma once
#include "ReportQuery.h"
#include "money/Money.h"

#include <QDate>
#include <QSqlDatabase>
#include <QStringList>

// The reports read from the stock ledger: gross profit of the sales, the
// stock's worth at a date, one product's stock card; and the figures of the
// home page. Sums are exact to the ten-thousandth.

// 毛利分析: posted sales shipments less posted sales returns over the period
// (the unit filter of `filter` narrows them), with the amount, the cost the
// goods went out at (from their ledger rows, as they were when posted),
// the gross profit and the margin in per cent.
enum class GrossProfitBy { Bill, Product, Customer, Day, Month };
QStringList GrossProfitByItems(); // "按单据", "按商品", "按客户", "按日", "按月"
// Key columns first, then 数量, 销售金额, 销售成本, 毛利, 毛利率 (per cent).
QStringList GrossProfitKeyColumns(GrossProfitBy by);
inline const QString kGrossProfitSums = QStringLiteral("数量,销售金额,销售成本,毛利");
ReportQuery GrossProfitQuery(GrossProfitBy by, const ReportFilter& filter);

// 库存金额: quantity, average cost and value of each product (or each
// product class) with stock or value, now (`asOf` invalid) or at the end of
// a past day (every ledger row of a bill dated up to it). `productClass`
// narrows to one class when not empty.
ReportQuery StockValueQuery(const QDate& asOf, bool byClass, const QString& productClass = {});
// "按商品", "按类别": a row per product or per class.
QStringList StockValueGroupings();
// The report's period line: "截止 yyyy-MM-dd" for a past day, "当前库存" for now.
QString StockValueDayText(const QDate& asOf);
inline const QString kStockValueSums = QStringLiteral("库存数量,库存金额");

// 商品库存台账: one product's ledger for a period: an opening row (期初),
// each movement with its bill, the running quantity and value, and a
// closing row (期末), in that order.
ReportQuery StockCardQuery(const QString& spCode, const QDate& from, const QDate& to);
inline const QString kStockCardSums = QStringLiteral("入库数量,出库数量");

// The home page's figures: sales (shipments less returns, posted) of the
// day and of its month, the month's gross profit, what customers owe and
// what is owed to suppliers, the stock's worth, and how many products are
// below their lower stock limit.
struct HomeFigures {
    Money todaySales;
    Money monthSales;
    Money monthProfit;
    Money receivable;
    Money payable;
    Money stockValue;
    int belowLow = 0;
};
// Throws LxError when the books cannot be read.
HomeFigures ReadHomeFigures(const QSqlDatabase& db, const QDate& today);
// The same on the open account set.
HomeFigures ReadHomeFigures(const QDate& today);
