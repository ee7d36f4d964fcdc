#pragma once
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <functional>

// Building the database files of an installation: the template every new
// account set is copied from, the demo set, and the account-set registry.
// Each function writes a new file and refuses to replace an existing one;
// they throw LxError on failure and leave no partial file behind.

void RunSqlScript(QSqlDatabase& db, const QString& script);

// Layout, module catalogue and the built-in operator "admin" (empty password).
// Built at the latest layout version; an earlier `version` is for tests of
// the upgrade.
void CreateTemplateSet(const QString& path, int version = -1);
// The account set a first start opens: "默认账套".
QString DefaultSetName();
// The template plus the demo shop's master data and bills, dated over the
// weeks up to `made` (today when not given).
void CreateDemoSet(const QString& path, int version = -1, const QDate& made = {});
// The registry with one row for the default set, its password hashed.
void CreateRegistry(
    const QString& path, const QString& defaultSetName, const QString& defaultSetPassword, int version = -1);

// Opens `path` on a private connection named `connectionName` with the
// program's pragmas. Throws LxError.
QSqlDatabase OpenDatabaseFile(const QString& path, const QString& connectionName);

// Copies the account set open on `from` into `to`, a database of either
// engine that holds no table yet: the layout at the set's version, then every
// row (a serial keeps its number, rows shown in order of entry keep it), in
// one transaction on `to`: all or nothing. `progress` hears rows done and
// rows in all. Throws LxError naming the table that failed.
using CopyProgress = std::function<void(qint64 done, qint64 total)>;
void CopyBooks(const QSqlDatabase& from, QSqlDatabase& to, const CopyProgress& progress = {});
// The same into a new account-set file at `path` (never over an existing one).
void CopyBooksToFile(const QSqlDatabase& from, const QString& path, const CopyProgress& progress = {});
