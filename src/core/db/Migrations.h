#pragma once
#include <QSqlDatabase>
#include <QString>
#include <functional>

// The layout of an account set has a version. Version 1 is the layout the
// first release built (schema.sql, no record of its version); each later
// version is reached from the one before by a numbered migration below, and
// a set records the version it is at. New sets are built the same way
// (schema.sql, then every migration), so a new set and an upgraded one are
// alike. A released migration never changes: a change is the next one.

// Two kinds of file have a layout of their own: an account set, and the
// registry of account sets (MultiDB.MDB), each with its own numbering.
enum class SchemaKind { Books, Registry };

// The version this program builds and works with.
int LatestSchemaVersion(SchemaKind kind = SchemaKind::Books);

// The version a database is at (1 when it records none). Throws LxError
// when it cannot be read.
int SchemaVersion(const QSqlDatabase& db);

// Brings the database from its version to `target` (default: the latest) in
// one transaction of its own: all steps or none (with `inOpenTransaction`, in
// the caller's, which a file being built holds). Nothing to do is no error.
// Throws LxError; the database is then as it was. A database newer than
// `target` is refused (NewerSchemaMessage).
void MigrateSchema(
    QSqlDatabase& db, int target = -1, bool inOpenTransaction = false, SchemaKind kind = SchemaKind::Books);

// What a set from a newer program is refused with.
QString NewerSchemaMessage(const QString& path, int version, SchemaKind kind = SchemaKind::Books);

// A test hook: called inside the upgrade transaction after each migration
// step with the version just reached (to stop a process midway).
void SetMigrationStepHook(std::function<void(int)> hook);
