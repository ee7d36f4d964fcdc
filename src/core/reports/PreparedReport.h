#pragma once
#include <QByteArray>
#include <QRectF>
#include <QString>
#include <QVector>
#include <memory>

class ReportEngine;

// A prepared report kept as a file (".lxp"): its pages exactly as they
// print, and its rows, so it can be looked at, printed and exported later
// without the books or the template. The format is described in
// docs/prepared-reports.md.

inline const QString kPreparedReportSuffix = QStringLiteral("lxp");
inline const QString kPreparedReportFilter = QStringLiteral("岚序报表文件|*.lxp");

// The file's bytes for every page of the prepared `engine`.
QByteArray PreparedReportBytes(ReportEngine& engine);
// Writes the file whole or not at all. Throws LxError naming the file.
void SavePreparedReport(ReportEngine& engine, const QString& path);

// An engine holding the pages of a saved report. `shownName` names the file
// in messages. Throws LxError with the reason when the bytes are not a
// prepared report of this program, are damaged, or come from a newer one.
std::unique_ptr<ReportEngine> PreparedReportFromBytes(const QByteArray& bytes, const QString& shownName);
std::unique_ptr<ReportEngine> OpenPreparedReport(const QString& path);

// One place a text was found: the text object `item` of page `page`.
struct ReportFindHit {
    int page = 0;
    int item = 0;
    QRectF rect; // millimetres on the page
    bool operator==(const ReportFindHit&) const = default;
};

// Every text object of the report that contains `text` (letter case
// ignored), page by page and on a page from top to bottom, left to right.
QVector<ReportFindHit> FindInReport(ReportEngine& engine, const QString& text);
