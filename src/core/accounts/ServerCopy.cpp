/*
 * Copies an account set between a data file and a server database, then checks the books on both
 * sides. withBoth opens the server connection and lets the direction's work do the copy and return
 * the file connection. It runs CheckBooks on the file and then on the server with the same
 * zero-stock setting, and removes both named connections whether the work succeeded or threw. The
 * file is always read through openFile on a read-only connection: before the copy when sending,
 * after it when fetching.
 */
#include "ServerCopy.h"

#include "common/LxError.h"
#include "db/Dialect.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>

namespace {
const QString kFileConnection = QStringLiteral("lanxu_copy_file");
const QString kServerConnection = QStringLiteral("lanxu_copy_server");

QSqlDatabase openFile(const QString& path)
{
    QSqlDatabase db = FileDialect().fileConnection(kFileConnection, path, Dialect::Access::ReadOnly);
    if (!db.open())
        throw LxError(QStringLiteral("无法打开账套文件“%1”").arg(QDir::toNativeSeparators(path)));
    return db;
}

// Runs `work` with both connections, and always lets them go.
template <typename Work>
ServerCopyResult withBoth(const ServerAddress& a, int ifZeroStock, Work work)
{
    ServerCopyResult result;
    try {
        {
            QSqlDatabase server = OpenServerBooksAsking(a, kServerConnection);
            // The work returns the file connection, so both checks read what the copy left behind.
            QSqlDatabase file = work(server);
            result.file = CheckBooks(file, ifZeroStock);
            result.server = CheckBooks(server, ifZeroStock);
            file.close();
            server.close();
        }
        QSqlDatabase::removeDatabase(kFileConnection);
        QSqlDatabase::removeDatabase(kServerConnection);
    } catch (...) {
        QSqlDatabase::removeDatabase(kFileConnection);
        QSqlDatabase::removeDatabase(kServerConnection);
        throw;
    }
    return result;
}
} // namespace

ServerCopyResult CopySetToServer(
    const QString& path, const ServerAddress& a, int ifZeroStock, const CopyProgress& progress)
{
    // A missing file is refused before any server connection is made.
    if (!QFileInfo(path).isFile())
        throw LxError(QStringLiteral("账套文件“%1”不存在").arg(QDir::toNativeSeparators(path)));
    return withBoth(a, ifZeroStock, [&](QSqlDatabase& server) {
        QSqlDatabase file = openFile(path);
        CopyBooks(file, server, progress);
        return file;
    });
}

ServerCopyResult CopySetFromServer(
    const ServerAddress& a, const QString& path, int ifZeroStock, const CopyProgress& progress)
{
    return withBoth(a, ifZeroStock, [&](QSqlDatabase& server) {
        CopyBooksToFile(server, path, progress);
        return openFile(path);
    });
}
