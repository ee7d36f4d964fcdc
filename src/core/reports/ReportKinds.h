#pragma once
#include "ReportData.h"
#include "bills/BillKinds.h"

#include <QString>
#include <optional>

class ReportEngine;

// What the report window prints: one stored bill of a bill kind, or the rows
// a report window published under a report kind. Both enums convert to it,
// and a print kind is known by one number (0 to 31) whichever it is.
class PrintKind {
public:
    constexpr PrintKind(BillKindId kind) : m_number(kind) { }
    constexpr PrintKind(ReportKindId kind) : m_number(kind) { }
    // The print kind of a number; nullopt for a number that is none.
    static std::optional<PrintKind> fromNumber(int number);
    constexpr int number() const { return m_number; }
    // The kind of the stored bill printed; nullptr for a report kind.
    const BillKind* bill() const { return FindBillKind(m_number); }
    friend constexpr bool operator==(PrintKind, PrintKind) = default;

private:
    int m_number;
};

// "btCKJH", "btNotGet" and back (any letter case); empty / nullopt for
// anything else.
QString PrintKindName(PrintKind kind);
std::optional<PrintKind> PrintKindFromName(const QString& name);

// The eleven bill kinds print one stored bill (header and lines).
bool IsBillKind(PrintKind kind);
// Template file of the kind relative to the program folder ("Reports/采购进货.fr3").
QString ReportFileName(PrintKind kind);
// The data module's shared data set the kind prints from ("dsQryCKJH1").
QString ReportDataSetName(PrintKind kind);

// The generic list report any data set can be printed with.
inline const QString kListReportFile = QStringLiteral("Reports/通用列表.fr3");

// Reads a stored bill: `master` gets its header row, `detail` its lines.
// Throws LxError when the kind is not a bill, the bill does not exist or the
// database cannot be read.
void LoadBillData(PrintKind kind, const QString& billCode, ReportDataSet& master, ReportDataSet& detail);

// The variables and the program function every report gets: SumRow (10),
// RecordCount (rows of the detail data), the company data as quoted texts,
// and SmallToBig. Clears the engine's variables first.
void SetStandardReportVariables(ReportEngine& engine, int recordCount);
inline constexpr int kSumRow = 10;

// The data a report window shows, published under the data module's name of
// its data set (ReportDataSetName) so that printing a report kind finds it.
// The set's current row is the row the operator is on.
void PublishReportDataSet(const QString& dataSetName, const ReportDataSet& data);
void WithdrawReportDataSet(const QString& dataSetName);
// nullptr when nothing was published under the name.
const ReportDataSet* PublishedReportDataSet(const QString& dataSetName);
