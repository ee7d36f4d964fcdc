#pragma once
#include <QList>
#include <QString>
#include <functional>

class ListQuery;
class ReportDataSet;
class QSqlQuery;

// Writes the rows of a list into a real .xlsx workbook. Used by the export
// button of every list window; the window asks for the file name, shows the
// progress and words the outcome.

// How a column's cells are written.
enum class ExportKind {
    Auto, // by the stored value: numbers numeric, *Date columns as dates, the rest text
    Text, // always a text cell (codes with leading zeros stay as typed)
    Number, // numeric cell with the column's display mask
    Date, // yyyy-MM-dd text written as a date cell
    DateTime // yyyy-MM-dd HH:mm:ss text written as a date-time cell
};

struct ExportColumn {
    QString field; // column of the query
    QString caption; // header text
    ExportKind kind = ExportKind::Auto;
    QString mask; // display mask of numbers ("0.00", "0.", "#,##0.00"); empty: general
};

enum class ExportResult { Exported, NothingToExport, Cancelled, Failed };

// Called every few hundred rows with the rows written so far; returning false
// cancels the export (the partial file is removed).
using ExportProgress = std::function<bool(qint64 rowsWritten)>;

// Walks `query` (executed, positioned before its first row; forward-only
// keeps memory flat) and writes one header row of captions, then one row per
// record, into a new workbook at `fileName` whose only sheet is named
// `sheetName`, trimmed. Rows stream to disk, so memory does not grow with the
// list. An empty query or a blank file name writes nothing.
ExportResult ExportQueryToXlsx(QSqlQuery& query, const QList<ExportColumn>& columns, const QString& sheetName,
    const QString& fileName, const ExportProgress& progress = {}, QString* error = nullptr);

// The rows of a list, in its order, by one forward pass of its statement
// (the rows the list holds for its grid stay as they are). Failed, with the
// database's text, when the statement cannot run.
ExportResult ExportListToXlsx(const ListQuery& list, const QList<ExportColumn>& columns, const QString& sheetName,
    const QString& fileName, const ExportProgress& progress = {}, QString* error = nullptr);

// The rows of a report's data set, all of them, in their order.
ExportResult ExportDataSetToXlsx(const ReportDataSet& data, const QList<ExportColumn>& columns,
    const QString& sheetName, const QString& fileName, const ExportProgress& progress = {}, QString* error = nullptr);
// One column per field of `data`, as the report prints it: its display mask,
// keys as text, date fields as dates.
QList<ExportColumn> DataSetExportColumns(const ReportDataSet& data);

// The same, true only when the file was written.
bool ExportDataSetToExcel(QSqlQuery& query, const QList<ExportColumn>& columns, const QString& ASheetName,
    const QString& fileName, const ExportProgress& progress = {}, QString* error = nullptr);

// Excel's number format for a display mask ("0." -> "0"); empty stays empty.
QString ExcelNumberFormat(const QString& mask);
// A sheet name Excel accepts: trimmed, []:*?/\ replaced, at most 31 characters,
// "Sheet1" when nothing is left.
QString ExcelSheetName(const QString& name);
