#pragma once
#include <QDateTime>
#include <QString>

class Tdm;

// File name of an automatic or safety backup taken at `when`:
// "yyyy-MM-dd HH_mm_ss.MDB", or "<setName> yyyy-MM-dd HH_mm_ss.MDB" when a
// set name is given (several account sets share one Backup/ folder, and a
// copy must say whose books it holds).
QString AutoBackupFileName(const QDateTime& when, const QString& setName = QString());

// The same for the open account set (the run-time values): its name in
// multi-account mode, none in single-account mode.
QString OpenSetBackupFileName(const QDateTime& when);

// A path in `folder` for a copy of the open set taken at `when` that no file
// has yet: copies taken within one second (a safety copy before a restore
// right after another) step on to the next second instead of failing.
QString FreeOpenSetBackupPath(const QString& folder, const QDateTime& when);

// Writes a consistent copy of the open account set to `target` (the
// dialect's copy, one snapshot of the books), creating the target's folder when missing, and makes it
// durable before and after moving it into place. An existing file is never
// replaced. Refused while a transaction is open on the connection: its
// owner runs on this same thread, so waiting for it would never end, and the
// half-done change must not be what the backup keeps. False with the
// reason in *error.
bool CopyOpenAccountSet(const Tdm& data, const QString& target, QString* error);
