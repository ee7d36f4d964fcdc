#pragma once

// Checks that the books of an account set agree with its bills, without a
// window or a login:
//   lanxu --home DIR --set NAME --check
// Returns -1 when the arguments are not such a job (the program then starts
// normally); 0 when the books agree (one line "OK ..."), 1 after listing every
// disagreement on stdout, 2 for wrong arguments or a set that cannot be
// opened or read (the reason on stderr). Call before any QApplication
// exists. The file is only read.
int RunBooksCheckCommandLine(int argc, char** argv);
