#pragma once
#include "reports/ReportEngine.h"
#include "settings/Locale.h"

#include <QString>

class QDialog;
class QPrinter;
class QTranslator;

// Sets the printer's paper to the report's page (continuous forms have their
// own size), without margins of its own: the template carries them. Print
// and page setup dialogs fall back to the printer's default paper when it does
// not list the size, so this is done before and after each of them.
void SetPrinterForReport(QPrinter& printer, const ReportEngine& engine);

// Sets the printer to the report's paper with the report's margins, for the
// page setup dialog to show them.
void SetPrinterForPageSetup(QPrinter& printer, const ReportEngine& engine);
// The paper and margins the printer holds (as a page setup dialog left
// them), and those the report is laid out on.
ReportPaper ReportPaperOf(const QPrinter& printer);
ReportPaper ReportPaperOf(const ReportEngine& engine);
// Equal to a twentieth of a millimetre: what the dialog's units round.
bool SamePaper(const ReportPaper& a, const ReportPaper& b);

// Makes a print or page setup dialog made for `printer` show the report's
// paper, also in the printer properties the print dialog opens. Qt's page
// setup form cannot preselect a custom size: it shows the first size of its
// list instead and hands that to the printer on OK.
void ShowReportPaper(QDialog& dialog, const QPrinter& printer);

// Prints pages [from, to] (1-based, 0 = all) of a prepared report on the
// printer. Throws LxError when printing cannot start.
void PrintReport(ReportEngine& engine, QPrinter& printer, int from = 0, int to = 0);

// Sends the whole report to the system's default printer. Throws LxError when
// there is none.
void PrintReportToDefaultPrinter(ReportEngine& engine);
