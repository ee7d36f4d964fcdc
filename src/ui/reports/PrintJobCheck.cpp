#include "PrintJobCheck.h"

#include <QPrinter>

// The one place that talks to CUPS itself: Qt's CUPS support submits the job
// on this thread, and CUPS keeps the status of a thread's last request.
#ifdef LANXU_HAVE_CUPS
#include <cups/cups.h>
#endif

bool PrintJobAccepted(const QPrinter& printer, QString* why)
{
#ifdef LANXU_HAVE_CUPS
    // Only a job to a print queue went through CUPS; a PDF file did not.
    if (printer.outputFormat() != QPrinter::NativeFormat || !printer.outputFileName().isEmpty())
        return true;
    if (cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE)
        return true;
    if (why)
        *why = QString::fromUtf8(cupsLastErrorString());
    return false;
#else
    Q_UNUSED(printer);
    Q_UNUSED(why);
    return true;
#endif
}
