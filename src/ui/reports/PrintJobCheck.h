#pragma once
#include <QString>

class QPrinter;

// Qt hands a finished job to the system's print service without reading the
// answer, so a printer that refuses jobs (disabled, not accepting, gone)
// would lose the bill without a word. Call right after the job's painter
// ended; returns false with the service's reason when the job was refused.
bool PrintJobAccepted(const QPrinter& printer, QString* why);
