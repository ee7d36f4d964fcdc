#pragma once
#include <QString>
#include <QStringList>

class Tdm;

// Emptying tables of the open account set so its books can start afresh.

// The tables that may be emptied, in the order the operator sees them:
// master data, then the header table of each bill kind. Operators, rights
// and the company's data are never among them.
QStringList ClearableTables();

// Copies the open set into `backupFolder` under the automatic-backup name
// before anything is emptied. Returns the copy's path; throws LxError (and
// nothing may be deleted then).
QString TakeSafetyBackup(Tdm& data, const QString& backupFolder);

// Empties one table of ClearableTables() in a transaction of its own: for a
// bill table its lines first, then its headers. Throws LxError, the table
// then unchanged; any other name is refused.
void EmptyTable(const QString& table);
