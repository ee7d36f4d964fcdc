#pragma once
#include <QSqlDatabase>
#include <QStringList>

// The tables and columns the program reads and writes, as the template of
// this program builds them, compared with those of a books file. A file that
// lacks one of them cannot be worked with (a missing password column locks
// everyone out), and an extra column the program does not fill but the file
// requires (NOT NULL without a default) makes every save of that table fail.
//
// The file is compared with the layout of its own version (an older set is
// sound, it is upgraded when opened); a set from a newer program is one
// problem. Each problem is one line for the operator naming the table and column;
// empty when the file has everything. Throws LxError when the file cannot be
// read at all.
QStringList SchemaProblems(const QSqlDatabase& db);
