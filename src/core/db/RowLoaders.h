#pragma once
#include "Dialect.h"

// The two ways the dialects fill a table in bulk.

// Statements of many rows each, the values written in by the engine's own
// driver: any engine Qt drives.
std::unique_ptr<Dialect::RowLoader> BatchInsertLoader(
    const QSqlDatabase& db, const QString& table, const QStringList& columns);

// PostgreSQL's COPY: the rows stream to the server while it stores the
// ones before, and no statement is parsed or planned per batch.
std::unique_ptr<Dialect::RowLoader> PostgresCopyLoader(
    const QSqlDatabase& db, const QString& table, const QStringList& columns);
