#pragma once
#include "settings/Locale.h"

#include <QString>

class ReportEngine;
class QDialog;
class QPrinter;
class QTranslator;

// Sets the printer's paper to the report's page (continuous forms have their
// own size), without margins of its own: the template carries them. Print
// and page setup dialogs fall back to the printer's default paper when it does
// not list the size, so this is done before and after each of them.
void SetPrinterForReport(QPrinter& printer, const ReportEngine& engine);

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
