#pragma once
#include <QString>
#include <QStringList>
#include <functional>

class Tdm;

// Putting an older copy of the books in place of the open account set.
//
// The chosen file is read on a connection of its own that cannot write,
// and must be a sound account set before anything else happens. The open
// set is copied into Backup/ first; the chosen file is then copied next to
// the set (the dialect's consistent copy, so a file in the middle of being
// written elsewhere still gives a whole copy) and renamed over the set in one step
// after the connection is closed. Until that rename the set is untouched
// and open again; the rename itself either happens whole or not at all.

// The tables every account set has; a file without one of them is not ours.
QStringList AccountSetTables();

// Opens `path` read-only on a private connection and checks it: a database
// the engine's integrity check finds sound, every table and column the program
// needs present and no extra column it could not fill (SchemaProblems).
// False with the reason for the operator in *error. Never writes the file.
bool CheckAccountSetFile(const QString& path, QString* error);

// The steps of a restore, in order; a test can make any of them fail.
enum class RestoreStep { Check, SafetyCopy, Stage, Close, Swap };
using RestoreFault = std::function<bool(RestoreStep)>; // true: fail this step

struct RestoreResult {
    bool ok = false;
    QString error; // the reason, for the operator
    QString safetyCopy; // the copy of the set taken before (empty if none)
};

// Restores `chosen` over the set open on `data`, the copy of the set going
// to `backupFolder` under the automatic-backup name. Refuses the open set
// itself and anything CheckAccountSetFile refuses. The caller must have let
// go of every open read (lists) first. On success the connection is open on
// the restored books; on failure on the untouched original.
RestoreResult RestoreAccountSet(
    Tdm& data, const QString& chosen, const QString& backupFolder, const RestoreFault& fault = {});
