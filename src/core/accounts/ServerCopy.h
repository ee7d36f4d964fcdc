#pragma once
#include "accounts/AccountFiles.h"
#include "bills/BooksCheck.h"
#include "db/ServerBooks.h"

#include <functional>

// Moving an account set between a file and a database server, then checking
// the books on both sides: the copy is good when both checks say the same.
struct ServerCopyResult {
    BooksCheckResult file;
    BooksCheckResult server;
    bool agree() const { return file.disagreements == server.disagreements; }
};

// data file `path` -> an empty server database. The password as
// OpenServerBooksAsking finds it.
ServerCopyResult CopySetToServer(
    const QString& path, const ServerAddress& server, int ifZeroStock, const CopyProgress& progress = {});
// server database -> a new file `path` (never over an existing one).
ServerCopyResult CopySetFromServer(
    const ServerAddress& server, const QString& path, int ifZeroStock, const CopyProgress& progress = {});
