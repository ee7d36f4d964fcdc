/*
 * Writes rows into an .xlsx workbook through libxlsxwriter in constant-memory mode. Each public
 * entry point reduces its source (a live QSqlQuery, a report data set, or a list's statement) to
 * an ExportRows pair of callbacks plus the column indexes that findColumns resolves. It then hands
 * them to writeWorkbook, which writes a bold header row, streams one worksheet row per source row,
 * picks a number, date or text cell for each value, and tracks column widths. Progress is reported
 * every kProgressEvery rows; a cancel, or any write or close error, removes the partly written
 * file.
 */
#include "ExcelExport.h"

#include "common/Common.h"
#include "common/TextWidth.h"
#include "db/ListQuery.h"
#include "reports/ReportData.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <xlsxwriter.h>

#include <cstdio>

namespace {

// The progress callback is asked only when the worksheet row number is a multiple of this (rows
// 500, 1000, ...); the final count is reported once more after the last row.
constexpr int kProgressEvery = 500;
// Widths grow with the widest value written but are capped here after the 2-unit padding, so a
// column whose widest text measures 70 units gets 60.
constexpr double kMaxColumnWidth = 60;

// Accepts only the two exact lengths of kShortDateFormat (10 characters) and kTimestampFormat
// (19); any other length, or text that does not parse in that format, returns false so the caller
// writes the value as text. hasTime tells whether a time part was present.
bool parseDateTime(const QString& text, lxw_datetime& out, bool& hasTime)
{
    const QString t = text.trimmed();
    if (t.size() == 10) {
        const QDate d = QDate::fromString(t, QLatin1String(kShortDateFormat));
        if (!d.isValid())
            return false;
        out = lxw_datetime{d.year(), d.month(), d.day(), 0, 0, 0};
        hasTime = false;
        return true;
    }
    if (t.size() == 19) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(kTimestampFormat));
        if (!dt.isValid())
            return false;
        out = lxw_datetime{dt.date().year(), dt.date().month(), dt.date().day(), dt.time().hour(), dt.time().minute(),
            double(dt.time().second())};
        hasTime = true;
        return true;
    }
    return false;
}

// Turns a libxlsxwriter error code into the library's own text, which becomes the *error message
// of a failed export.
QString lxwMessage(lxw_error e)
{
    return QString::fromUtf8(lxw_strerror(e));
}

} // namespace

// Only a trailing period is dropped, so "0." becomes "0" while "#,##0.00" passes through
// unchanged.
QString ExcelNumberFormat(const QString& mask)
{
    QString m = mask.trimmed();
    if (m.endsWith(QLatin1Char('.')))
        m.chop(1);
    return m;
}

// Forbidden characters become underscores rather than being removed, so the length is unchanged
// before the cut to 31; a leading or trailing apostrophe is replaced too. For example, "  Q1/Q2 '
// " trims to "Q1/Q2 '" and ends as "Q1_Q2 _". Blank input gives "Sheet1".
QString ExcelSheetName(const QString& name)
{
    QString s = name.trimmed();
    for (QChar& c : s)
        if (QStringLiteral("[]:*?/\\").contains(c))
            c = QLatin1Char('_');
    if (s.startsWith(QLatin1Char('\'')))
        s[0] = QLatin1Char('_');
    if (s.endsWith(QLatin1Char('\'')))
        s[s.size() - 1] = QLatin1Char('_');
    // Trimming again after the cut removes spaces that the 31-character limit can leave at the
    // end.
    s = s.left(31).trimmed();
    return s.isEmpty() ? QStringLiteral("Sheet1") : s;
}

namespace {

// The rows a workbook is written from, positioned on the first row: the
// value of a source column (the index found for an ExportColumn's field),
// and the step to the next row, false after the last.
struct ExportRows {
    std::function<QVariant(int)> value;
    std::function<bool()> next;
};

// Resolves each column's field through indexOf in column order, so index[c] belongs to columns[c].
// The first unknown field stops the search with its name in *error, leaving index only partly
// filled.
bool findColumns(const QList<ExportColumn>& columns, const std::function<int(const QString&)>& indexOf,
    QList<int>& index, QString* error)
{
    for (const ExportColumn& c : columns) {
        const int i = indexOf(c.field);
        if (i < 0) {
            if (error)
                *error = QStringLiteral("数据中没有列 %1").arg(c.field);
            return false;
        }
        index << i;
    }
    return true;
}

// rows must already stand on the first data row: the loop is a do/while, so one row is written
// before next() is first called. In constant_memory mode libxlsxwriter flushes each row to a
// temporary file and needs rows written in ascending order, which this single pass keeps; zip64
// lets large files exceed the plain zip limits.
ExportResult writeWorkbook(const ExportRows& rows, const QList<int>& index, const QList<ExportColumn>& columns,
    const QString& sheetName, const QString& fileName, const ExportProgress& progress, QString* error)
{
    // The temporary row files go beside the target so that a small /tmp (or
    // one held in memory) does not limit how large a list can be exported.
    const QByteArray path = QFile::encodeName(fileName);
    QByteArray tmpDir = QFile::encodeName(QFileInfo(fileName).absolutePath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = tmpDir.data();
    options.use_zip64 = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(path.constData(), &options);
    if (!book) {
        if (error)
            *error = QStringLiteral("无法创建文件 %1").arg(fileName);
        return ExportResult::Failed;
    }
    const QByteArray sheetUtf8 = ExcelSheetName(sheetName).toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(book, sheetUtf8.constData());

    lxw_format* header = workbook_add_format(book);
    format_set_bold(header);
    format_set_bg_color(header, 0xDDE6F0);
    format_set_border(header, LXW_BORDER_THIN);
    lxw_format* textFmt = workbook_add_format(book);
    format_set_num_format(textFmt, "@");
    lxw_format* dateFmt = workbook_add_format(book);
    format_set_num_format(dateFmt, "yyyy-mm-dd");
    lxw_format* dateTimeFmt = workbook_add_format(book);
    format_set_num_format(dateTimeFmt, "yyyy-mm-dd hh:mm:ss");
    // numberFmt, widths and autoDate run parallel to columns. A null format for a blank mask
    // leaves the cell in General format, and widths start at the caption's width so the header
    // always fits.
    QList<lxw_format*> numberFmt;
    QList<double> widths;
    QList<bool> autoDate;
    for (const ExportColumn& c : columns) {
        const QString nf = ExcelNumberFormat(c.mask);
        lxw_format* f = nullptr;
        if (!nf.isEmpty()) {
            f = workbook_add_format(book);
            format_set_num_format(f, nf.toUtf8().constData());
        }
        numberFmt << f;
        widths << TextWidthUnits(c.caption);
        // Under the Auto kind, a non-numeric value is tried as a date only in a column whose field
        // ends in "date", in any letter case.
        autoDate << c.field.endsWith(QLatin1String("date"), Qt::CaseInsensitive);
    }

    // The first write error is kept in err; every loop below stops on it, so nothing further is
    // written.
    lxw_error err = LXW_NO_ERROR;
    for (int c = 0; c < columns.size() && !err; ++c)
        err = worksheet_write_string(sheet, 0, lxw_col_t(c), columns[c].caption.toUtf8().constData(), header);

    bool cancelled = false;
    lxw_row_t row = 1;
    QByteArray utf8;
    do {
        for (int c = 0; c < columns.size() && !err; ++c) {
            const QVariant v = rows.value(index[c]);
            if (v.isNull())
                continue; // Null is an empty cell
            const ExportColumn& col = columns[c];
            ExportKind kind = col.kind;
            // Auto resolves to Number for a numerically typed value, Date for other values in a
            // *date field, and Text otherwise; a text value "00123" in a BillCode field therefore
            // becomes a text cell and keeps its zeros.
            if (kind == ExportKind::Auto)
                kind = IsNumberType(v) ? ExportKind::Number : (autoDate[c] ? ExportKind::Date : ExportKind::Text);
            QString shown;
            // A Number column holding text is parsed after trimming; text that is no number, such
            // as "n/a", becomes Text and skips the date branch rather than failing.
            if (kind == ExportKind::Number) {
                bool ok = IsNumberType(v);
                double d = ok ? v.toDouble() : v.toString().trimmed().toDouble(&ok);
                if (ok) {
                    err = worksheet_write_number(sheet, row, lxw_col_t(c), d, numberFmt[c]);
                    // A number's width is estimated from its two-decimal rendering whatever the
                    // cell's mask: 1234.5 prints as "1234.50", which counts as 7 units.
                    char digits[48];
                    const int len = std::snprintf(digits, sizeof digits, "%.2f", d);
                    widths[c] = std::max<double>(widths[c], len);
                    continue;
                }
                kind = ExportKind::Text;
            }
            if (kind == ExportKind::Date || kind == ExportKind::DateTime) {
                lxw_datetime dt;
                bool hasTime = false;
                // A numerically typed value is never written as a date, even in a Date column. A
                // DateTime column forces the date-time format even for a 10-character date, which
                // then shows a midnight time.
                if (!IsNumberType(v) && parseDateTime(v.toString(), dt, hasTime)) {
                    hasTime = hasTime || kind == ExportKind::DateTime;
                    err = worksheet_write_datetime(sheet, row, lxw_col_t(c), &dt, hasTime ? dateTimeFmt : dateFmt);
                    // The fixed widths 10 and 19 match the lengths of the two date formats set
                    // above.
                    widths[c] = std::max<double>(widths[c], hasTime ? 19 : 10);
                    continue;
                }
                kind = ExportKind::Text;
            }
            shown = v.toString();
            // An empty text writes no cell, the same as a null value.
            if (shown.isEmpty())
                continue;
            utf8 = shown.toUtf8();
            err = worksheet_write_string(sheet, row, lxw_col_t(c), utf8.constData(), textFmt);
            widths[c] = std::max<double>(widths[c], TextWidthUnits(shown));
        }
        if (err)
            break;
        // The check runs only after a whole row is written, so a cancel never leaves half a row.
        // Because the header is row 0, row equals the number of data rows written so far.
        if (progress && row % kProgressEvery == 0 && !progress(qint64(row))) {
            cancelled = true;
            break;
        }
        // row advances before next(), so after the loop it is one past the last written row; hence
        // row - 1 in the final progress report (a single data row reports 1).
        ++row;
    } while (rows.next());

    // Column widths, with 2 units of padding, and the frozen header row are set only for a
    // workbook that will be kept.
    if (!err && !cancelled) {
        for (int c = 0; c < columns.size(); ++c)
            worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::min(widths[c] + 2, kMaxColumnWidth), nullptr);
        worksheet_freeze_panes(sheet, 1, 0);
    }
    // The workbook is closed on every path, including error and cancel, so the library lets go of
    // the file before it is removed.
    const lxw_error closeErr = workbook_close(book);
    if (cancelled) {
        QFile::remove(fileName);
        return ExportResult::Cancelled;
    }
    if (err || closeErr) {
        QFile::remove(fileName);
        if (error)
            *error = lxwMessage(err ? err : closeErr);
        return ExportResult::Failed;
    }
    if (progress)
        progress(qint64(row - 1));
    return ExportResult::Exported;
}

} // namespace

// Steps the query onto its first row itself, so a query with no rows returns NothingToExport
// before any file is created. The record of that first row supplies the column indexes; the
// lambdas capture query and rec by reference, and both outlive the call to writeWorkbook.
ExportResult ExportQueryToXlsx(QSqlQuery& query, const QList<ExportColumn>& columns, const QString& sheetName,
    const QString& fileName, const ExportProgress& progress, QString* error)
{
    if (fileName.trimmed().isEmpty() || columns.isEmpty() || !query.isActive() || !query.isSelect())
        return ExportResult::NothingToExport;
    if (!query.next())
        return ExportResult::NothingToExport;
    const QSqlRecord rec = query.record();
    QList<int> index;
    if (!findColumns(
            columns, [&](const QString& field) { return rec.indexOf(field); }, index, error))
        return ExportResult::Failed;
    const ExportRows rows{[&](int i) { return query.value(i); }, [&] { return query.next(); }};
    return writeWorkbook(rows, index, columns, sheetName, fileName, progress, error);
}

// Rows are walked by a local counter that starts at 0; next() pre-increments it and stops at
// rowCount. A data set with no rows creates no file.
ExportResult ExportDataSetToXlsx(const ReportDataSet& data, const QList<ExportColumn>& columns,
    const QString& sheetName, const QString& fileName, const ExportProgress& progress, QString* error)
{
    if (fileName.trimmed().isEmpty() || columns.isEmpty() || data.rowCount() == 0)
        return ExportResult::NothingToExport;
    QList<int> index;
    if (!findColumns(
            columns, [&](const QString& field) { return data.fieldIndex(field); }, index, error))
        return ExportResult::Failed;
    int row = 0;
    const ExportRows rows{[&](int i) { return data.value(row, i); }, [&] { return ++row < data.rowCount(); }};
    return writeWorkbook(rows, index, columns, sheetName, fileName, progress, error);
}

// The date test comes before the key test, so a key field whose name ends in 日期 or "date" still
// gets the Date kind. Other fields stay Auto, and each caption is the field name itself.
QList<ExportColumn> DataSetExportColumns(const ReportDataSet& data)
{
    QList<ExportColumn> columns;
    for (int f = 0; f < data.fields().size(); ++f) {
        ExportColumn c;
        c.field = data.fields()[f];
        c.caption = c.field;
        // A key (bill number, code) keeps its text, leading zeros and all;
        // a date column gives date cells, falling back to text for values
        // that are no date.
        if (c.field.endsWith(QStringLiteral("日期")) || c.field.endsWith(QLatin1String("date"), Qt::CaseInsensitive))
            c.kind = ExportKind::Date;
        else if (data.isKeyField(f))
            c.kind = ExportKind::Text;
        if (data.hasFieldFormat(f))
            c.mask = data.fieldFormat(f);
        columns << c;
    }
    return columns;
}

ExportResult ExportListToXlsx(const ListQuery& list, const QList<ExportColumn>& columns, const QString& sheetName,
    const QString& fileName, const ExportProgress& progress, QString* error)
{
    // rows stays local to this function so the query that list.walk prepares in it lives through
    // the whole export.
    RowWalk rows;
    if (!list.walk(rows, error))
        return ExportResult::Failed;
    return ExportQueryToXlsx(rows.query(), columns, sheetName, fileName, progress, error);
}

// NothingToExport and Cancelled both read as false, just like Failed; *error is filled only on the
// Failed paths.
bool ExportDataSetToExcel(QSqlQuery& query, const QList<ExportColumn>& columns, const QString& ASheetName,
    const QString& fileName, const ExportProgress& progress, QString* error)
{
    return ExportQueryToXlsx(query, columns, ASheetName, fileName, progress, error) == ExportResult::Exported;
}
