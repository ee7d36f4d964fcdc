#pragma once
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

// File name of an automatic backup taken at `when`: "yyyy-MM-dd HH_mm_ss.MDB".
QString AutoBackupFileName(const QDateTime& when);

// Writes a consistent copy of the open account set to `target` (SQLite's
// VACUUM INTO), creating the target's folder when missing. An existing file
// is never replaced. False with the reason in *error.
bool CopyOpenAccountSet(const QSqlDatabase& db, const QString& target, QString* error);
