#pragma once

// Moves an account set between a file and a PostgreSQL server, without a
// window or a login:
//   lanxu --home DIR --set NAME --copy-to postgresql://user@host:port/db
//   lanxu --home DIR --set NEWNAME --copy-from postgresql://user@host:port/db
// --copy-to copies data/NAME.MDB into an empty server database;
// --copy-from copies the server's set into a new file data/NEWNAME.MDB, never
// over an existing one. Either runs in one transaction on the target, shows
// its progress on the terminal, then checks the books on both sides, which
// must agree. The password comes from ~/.pgpass (or PGPASSFILE), or is asked
// on the terminal; it is never stored.
// Returns -1 when the arguments are not such a job; 0 when copied and both
// sides agree; 1 when the checks disagree; 2 for wrong arguments or a failed
// copy (the reason on stderr). Call before any QApplication exists.
int RunCopyBooksCommandLine(int argc, char** argv);
