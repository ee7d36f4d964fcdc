#pragma once
#include "ReportData.h"
#include "ReportKinds.h"
#include "ReportQuery.h"

#include <QList>
#include <functional>
#include <optional>

class ReportEngine;

// The report kinds as jobs that run without their window (the command line's
// --report): each kind's name, the statement its window runs with the
// window's opening choices, and the columns the window shows, so a job
// prints through the same template and exports the same sheet as the
// window. A new report kind gets its row in ReportJobs.cpp.

// How a column shows its numbers: by the masks of the settings (Money,
// Price, Count), as stored (General), or always as text.
enum class ReportFormat { General, Text, Money, Price, Count };
// The settings' mask of a format; empty for General and Text.
QString ReportFormatMask(ReportFormat format);

struct ReportColumn {
    QString field; // column of the statement
    QString title; // as the window's grid heads it
    ReportFormat format = ReportFormat::General;
};

struct ReportJob {
    ReportKindId kind;
    QString name; // the window's caption
    // The period the window opens on, which a job takes when none is given;
    // None: the report has no period; Day: the report is of the end of one
    // day (the period's end) and, without one, of now.
    enum class Period { None, Month, Year, Day } period = Period::Month;
    bool byUnit = false; // the window narrows it to one trading unit
    bool byProduct = false; // the report is of one product, which it needs
    // Titles of the columns the window's footer sums, comma separated;
    // empty: a printed total sums every column with fractions.
    QString sums;
    std::function<ReportQuery(const ReportFilter&)> query;
    std::function<QList<ReportColumn>()> columns;
    // How the window may group the rows (毛利分析's 统计方式), as its
    // choice lists them; empty when it has no such choice. query and
    // columns are the window's opening choice; ReportJobGrouped the others.
    QStringList groupings;
    int grouping = 0; // the one query and columns stand for
    std::function<ReportQuery(const ReportFilter&, int grouping)> groupedQuery;
    std::function<QList<ReportColumn>(int grouping)> groupedColumns;
};

// Every report kind that runs as a job, in the order of their numbers.
const QList<ReportJob>& ReportJobs();
// By kind; nullptr when the kind has no job (a bill kind, say).
const ReportJob* FindReportJob(PrintKind kind);
// By the kind's name ("btDayReport", any letter case) or the job's name
// ("日销售报表"); nullptr when neither matches.
const ReportJob* FindReportJob(const QString& name);

// The job grouped by its choice named `grouping` (one of job.groupings);
// nullopt when the job has no such choice.
std::optional<ReportJob> ReportJobGrouped(const ReportJob& job, const QString& grouping);

// The filter a job runs with: the window's opening state (its default
// posted choice) over the period `from`..`to` and, when set, one unit and
// (for a report of one product) the product.
ReportFilter ReportJobFilter(
    const ReportJob& job, const QDate& from, const QDate& to, const QString& unitCode, const QString& productCode = {});
// The period the job takes on `today` when none is given (none for a
// report of now).
std::pair<QDate, QDate> ReportJobDefaultPeriod(const ReportJob& job, const QDate& today);
// The period line its template prints, as the window words it.
QString ReportJobPeriodText(const ReportJob& job, const QDate& from, const QDate& to);

// The rows of the job as the window hands them to its template: fields
// named by the column titles, numbers with the settings' masks, key fields
// (bill numbers, dates, codes) marked. Throws LxError when the statement fails.
ReportDataSet RunReportJob(const ReportJob& job, const ReportFilter& filter);

// Writes the job's rows as the window's export does. False with the reason
// in *error; an empty report writes nothing and says so.
bool ExportReportJobXlsx(const ReportJob& job, const ReportFilter& filter, const QString& fileName, QString* error);

// The variables a report kind's template gets besides the standard ones:
// its title and period line.
void SetListReportVariables(ReportEngine& engine, const QString& title, const QString& period);

// How a bill detail report shows a column of BillDetailFields: amounts as
// money, prices as prices, quantities as counts.
ReportFormat BillDetailFormat(const QString& field);
