#pragma once
#include "ReportData.h"
#include "bills/BillKinds.h"

#include <QString>

class ReportEngine;

// "btCKJH" and back; false / empty for anything else.
QString BillTypeName(TBillType type);
bool BillTypeFromName(const QString& name, TBillType& type);

// The eleven bill kinds print one stored bill (header and lines).
bool IsBillKind(TBillType type);
// Template file of the kind relative to the program folder ("Reports/采购进货.fr3").
QString ReportFileName(TBillType type);
// The data module's shared data set the kind prints from ("dsQryCKJH1").
QString ReportDataSetName(TBillType type);

// The generic list report any data set can be printed with.
inline const QString kListReportFile = QStringLiteral("Reports/通用列表.fr3");

// Reads a stored bill: `master` gets its header row, `detail` its lines.
// Throws LxError when the kind is not a bill, the bill does not exist or the
// database cannot be read.
void LoadBillData(TBillType type, const QString& billCode, ReportDataSet& master, ReportDataSet& detail);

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
