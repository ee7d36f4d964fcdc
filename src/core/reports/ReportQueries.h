#pragma once
#include "ReportQuery.h"
#include "bills/BillKinds.h"

#include <QString>
#include <span>

// The statements of the report centre, composed from fixed text and the
// bill-kind catalogue with every value the operator chose bound. Each date
// range reads "dDate >= :from AND dDate < :dayAfterTo", so a stored date
// carrying a time still falls on its day; conditions stand inside every arm
// of a union, where the arm's own date or product index serves them.

// The unit code of a unit combo's text: the text before ")", or the whole
// trimmed text when it holds none (a code typed by hand).
QString UnitCodeOfText(const QString& text);
// "yyyy-MM-dd 至 yyyy-MM-dd", the period line of a printed report.
QString PeriodText(const QDate& from, const QDate& to);

// Whether a result column of the report statements is a key: a bill
// number, a date or period, or a code, which a printed report never cuts.
bool IsReportKeyField(const QString& field);

// The period of a filter as bound values: :from (first day) and
// :dayAfterTo (the day after the last), both 'yyyy-MM-dd'.
QVariantMap PeriodBinds(const ReportFilter& f, const QString& suffix = QString());

// Bill detail reports. For a goods or fee kind: one row per line with the
// header's number, date, handler (and for trade kinds unit, order number),
// the posted state as "已审核"/"未审核" (IsSH) and the line's columns; for
// the money kinds (btSXSK, btCKFK) the settlement lines. The filter's unit,
// handler, product (code, name, model), fee item and posted state narrow it
// where the kind has them. Every row also carries its line number SH.
ReportQuery BillDetailQuery(BillKindId kind, const ReportFilter& f);
// The result columns of BillDetailQuery in order (SH last).
QStringList BillDetailFields(BillKindId kind);
// Collection or payment bills one row each (btSXSK, btCKFK): number, date,
// handler, unit code and name, amount, operator, note. Drafts and posted
// bills alike: the posted filter is not applied.
ReportQuery MoneyBillCountQuery(BillKindId kind, const ReportFilter& f);
QStringList MoneyBillCountFields(BillKindId kind);

// The receivable (btSXSK: open sales shipments and returns) or payable
// (btCKFK: purchase receipts and returns) statement: posted bills of the
// period whose settled part differs from the amount, returns negated, so the
// column sums give the net amount open. Narrowed by the unit code and the
// handler.
ReportQuery StatementQuery(BillKindId moneyKind, const ReportFilter& f);
QStringList StatementFields(BillKindId moneyKind);

// Every goods line of the period as a signed stock movement: purchase
// receipts, purchase returns, sales shipments and returns, other stock-in
// and stock-out, stocktaking (its quantity as stored). Narrowed by product
// code, name, model and the posted state. Columns: 单据编号, 业务日期, 单据类型,
// 审核状态, 库存变动, 商品编码, 商品名称, 规格型号, 序号 (the line number).
ReportQuery StockMovementQuery(const ReportFilter& f);
QStringList StockMovementFields();
// The 单据类型 text of a goods kind in the movements.
QString MovementText(BillKindId kind);
