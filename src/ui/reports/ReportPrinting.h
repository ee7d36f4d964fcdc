#pragma once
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

// Qt's own dialogs (print, page setup, files) in Chinese, from the Qt
// translations in `dir` (the installed ones by default). Returns the
// installed translator, owned by the application; nullptr, and English
// dialogs, when the translations are not there.
QTranslator* InstallQtTranslations(const QString& dir = QString());

// Prints pages [from, to] (1-based, 0 = all) of a prepared report on the
// printer. Throws LxError when printing cannot start.
void PrintReport(ReportEngine& engine, QPrinter& printer, int from = 0, int to = 0);

// Sends the whole report to the system's default printer. Throws LxError when
// there is none.
void PrintReportToDefaultPrinter(ReportEngine& engine);
