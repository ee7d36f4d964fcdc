#pragma once

// Prints without a window:
//   lanxu --home DIR --set NAME --report KIND --bill CODE --pdf FILE
// one stored bill of a bill kind, or
//   lanxu --home DIR --set NAME --report KIND [--from yyyy-MM-dd]
//         [--to yyyy-MM-dd] [--unit CODE] [--product CODE] [--by WAY]
//         (--pdf FILE | --xlsx FILE)
// a report kind through its template (PDF) or as its window exports it
// (xlsx). Returns -1 when the arguments are not such a job (the program then
// starts normally), 0 on success, 2 for arguments that make no job and 1 for
// a job that failed, after writing the problem to stderr. Call before any
// QApplication exists: it makes its own, headless when no display is set.
int RunReportCommandLine(int argc, char** argv);
