#pragma once

class ReportEngine;
class QPrinter;

// Sets the printer's paper to the report's page (continuous forms have their
// own size), without margins of its own: the template carries them.
void SetPrinterForReport(QPrinter& printer, const ReportEngine& engine);

// Prints pages [from, to] (1-based, 0 = all) of a prepared report on the
// printer. Throws LxError when printing cannot start.
void PrintReport(ReportEngine& engine, QPrinter& printer, int from = 0, int to = 0);

// Sends the whole report to the system's default printer. Throws LxError when
// there is none.
void PrintReportToDefaultPrinter(ReportEngine& engine);
