#pragma once

// Prints one stored bill to a PDF without a window:
//   lanxu --home DIR --set NAME --report KIND --bill CODE --pdf FILE
// Returns -1 when the arguments are not such a job (the program then starts
// normally), 0 on success, and a positive exit code after writing the
// problem to stderr. Call before any QApplication exists: it makes its own,
// headless when no display is set.
int RunReportCommandLine(int argc, char** argv);
