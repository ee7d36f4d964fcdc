/*
 * Replaces the open account set with a chosen file so that the original stays untouched until one
 * final rename. RestoreAccountSet first vets the chosen file read-only through SourceConnection
 * and checkOpen. It then makes sure no one else is using the books, copies the open set into the
 * backup folder, and has the dialect copy the chosen file into a hidden staging file beside the
 * set. That staging file is migrated and checked again before the connection is closed and the
 * staging file is renamed over the set. Every failure from staging onward removes the staging
 * file, and after the close it also reconnects to the original. The fault callback lets a test
 * fail any named step.
 */
#include "Restore.h"

#include "db/Dialect.h"
#include "accounts/AccountFiles.h"
#include "accounts/AutoBackup.h"
#include "db/Migrations.h"
#include "db/SchemaCheck.h"
#include "bills/BillKinds.h"
#include "common/FileSync.h"
#include "common/LxError.h"
#include "db/BooksChanged.h"
#include "db/Tdm.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// SourceConnection always uses this one name, so two instances must never be alive at once. Each
// use below sits in its own scope or call.
const QString kCheckConnection = QStringLiteral("lanxu_restore_source");

// The chosen file on a connection that cannot change it, removed again
// when the scope ends so the file is free for the rename.
class SourceConnection {
public:
    // A failed open is kept in m_error instead of being thrown, so callers test openError(). The
    // connection stays registered either way, and the destructor removes it.
    explicit SourceConnection(const QString& path)
    {
        QSqlDatabase db = FileDialect().fileConnection(kCheckConnection, path, Dialect::Access::ReadOnly);
        if (!db.open())
            m_error = db.lastError().text();
    }
    // The handle in the inner block must be gone before removeDatabase; a live QSqlDatabase copy
    // would keep the connection in use.
    ~SourceConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(kCheckConnection, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(kCheckConnection);
    }
    SourceConnection(const SourceConnection&) = delete;
    SourceConnection& operator=(const SourceConnection&) = delete;

    // Passing false fetches the registered connection without trying to open it a second time.
    QSqlDatabase db() const { return QSqlDatabase::database(kCheckConnection, false); }
    QString openError() const { return m_error; }

private:
    QString m_error;
};

// With an empty reason, only the plain sentence is returned. Otherwise the reason is appended in
// full-width brackets.
QString notASet(const QString& why)
{
    QString text = QStringLiteral("所选文件不是岚序软件的账套文件，或者已经损坏，不能用来恢复。");
    if (!why.isEmpty())
        text += QStringLiteral("（%1）").arg(why);
    return text;
}

// The integrity check runs before the schema check, so a damaged file is reported as damaged
// rather than as a list of missing columns. At most three integrity problems are shown. Schema
// problems are cut to five, with "……" added when there are more: seven problems show the first
// five and the ellipsis. An LxError from either check becomes the same operator text, and a null
// error pointer still gives false.
bool checkOpen(const QSqlDatabase& db, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = notASet(why);
        return false;
    };
    try {
        const QStringList damage = DialectOf(db).integrityProblems(db);
        if (!damage.isEmpty())
            return fail(damage.mid(0, 3).join(QStringLiteral("；")));
    } catch (const LxError& e) {
        return fail(e.message());
    }
    try {
        const QStringList problems = SchemaProblems(db);
        if (!problems.isEmpty())
            return fail(problems.mid(0, 5).join(QStringLiteral("；"))
                + (problems.size() > 5 ? QStringLiteral("……") : QString()));
    } catch (const LxError& e) {
        return fail(e.message());
    }
    return true;
}

// canonicalFilePath is empty for a path that does not exist, so a missing file never counts as the
// open set, even when compared with another missing path.
bool sameFile(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}
} // namespace

// The nine fixed tables, followed by the header and line table of each catalogue row. With the
// eleven rows of BillKinds.cpp that makes 31 names.
QStringList AccountSetTables()
{
    QStringList tables{QStringLiteral("ZlEmployee"), QStringLiteral("ZlCustom"), QStringLiteral("ZlSpClass"),
        QStringLiteral("ZlSpInfo"), QStringLiteral("ZlFeeClass"), QStringLiteral("ZlCompany"),
        QStringLiteral("ZlUserInfo"), QStringLiteral("ZlFunModule"), QStringLiteral("ZlUserModule")};
    for (const BillKind& kind : BillKinds())
        tables << kindText(kind.table) << kindText(kind.lineTable);
    return tables;
}

bool CheckAccountSetFile(const QString& path, QString* error)
{
    // Existence is tested first, so a missing path gets its own message rather than the "not an
    // account set" one.
    if (!QFileInfo(path).isFile()) {
        if (error)
            *error = QStringLiteral("源文件不存在。");
        return false;
    }
    SourceConnection source(path);
    if (!source.openError().isEmpty()) {
        if (error)
            *error = notASet(source.openError());
        return false;
    }
    return checkOpen(source.db(), error);
}

RestoreResult RestoreAccountSet(
    Tdm& data, const QString& chosen, const QString& backupFolder, const RestoreFault& fault)
{
    RestoreResult result;
    // An empty fault function never fails a step.
    auto failed = [&](RestoreStep step) { return fault && fault(step); };
    const QString simulated = QStringLiteral("模拟的故障。");
    const QString target = data.dbFilePath();
    if (target.isEmpty() || !data.isConnected()) {
        result.error = QStringLiteral("账套数据库没有打开。");
        return result;
    }
    if (sameFile(chosen, target)) {
        result.error = QStringLiteral("所选文件就是当前打开的账套，不能用它恢复自己。");
        return result;
    }
    // A simulated check failure produces the same text that a real refusal would.
    if (failed(RestoreStep::Check)) {
        result.error = notASet(simulated);
        return result;
    }
    if (!CheckAccountSetFile(chosen, &result.error))
        return result;
    // Replacing the file under another counter would leave it writing into
    // books that are gone.
    const BooksAlone alone(data);
    // alone lives until the function returns, so whatever it holds lasts through the swap and the
    // reopen.
    if (!alone.alone()) {
        result.error = BooksInUseText();
        return result;
    }

    // The books as they are now, so that even a restore the operator
    // regrets can be undone.
    const QString copy = FreeOpenSetBackupPath(backupFolder, QDateTime::currentDateTime());
    // A simulated failure leaves result.error empty, so "模拟的故障。" is filled in before the common
    // prefix. A real copy failure keeps the copier's reason after the prefix.
    if (failed(RestoreStep::SafetyCopy) || !CopyOpenAccountSet(data, copy, &result.error)) {
        if (result.error.isEmpty())
            result.error = simulated;
        result.error = QStringLiteral("恢复前备份当前账套失败，没有做任何恢复。") + result.error;
        return result;
    }
    // safetyCopy is set only after the copy succeeded, so it stays empty on any earlier return.
    result.safetyCopy = copy;

    // The staged copy lies beside the set, so the rename stays within one
    // file system and is a single step.
    const QString staged = QFileInfo(target).absolutePath() + QStringLiteral("/.restore-")
        + QString::number(QCoreApplication::applicationPid()) + QStringLiteral(".part");
    // The process id keeps two running copies of the program from sharing a staging file. This
    // removes any leftover that an earlier run with the same id may have left behind.
    QFile::remove(staged);
    auto stageFailed = [&](const QString& why) {
        QFile::remove(staged);
        result.error = QStringLiteral("复制所选文件失败，当前账套没有改变。") + why;
        return result;
    };
    {
        // The scope closes the source before the staging file is migrated, which frees
        // kCheckConnection for the later check of the staging file.
        SourceConnection source(chosen);
        if (!source.openError().isEmpty())
            return stageFailed(source.openError());
        if (failed(RestoreStep::Stage))
            return stageFailed(simulated);
        const QString why = DialectOf(source.db()).copyTo(source.db(), staged);
        if (!why.isEmpty())
            return stageFailed(why);
    }
    // An older backup is brought to this program's layout on the staged
    // copy; the chosen file itself is never written.
    try {
        // This is a name separate from kCheckConnection. It is removed on success and also in the
        // catch, after stack unwinding has destroyed the handle.
        const QString conn = QStringLiteral("lanxu_restore_upgrade");
        {
            QSqlDatabase db = OpenDatabaseFile(staged, conn);
            MigrateSchema(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(conn);
    } catch (const LxError& e) {
        QSqlDatabase::removeDatabase(QStringLiteral("lanxu_restore_upgrade"));
        return stageFailed(e.message());
    }
    QString why;
    // The staging file must pass the same integrity and schema check after migration; a backup
    // that migration cannot bring into shape stops here.
    if (!CheckAccountSetFile(staged, &why))
        return stageFailed(why);

    // This is used only after the set's file may have been closed. The file is still the original,
    // so reconnecting brings the operator back to the unchanged books, and a reconnect failure is
    // appended on a new line.
    auto reopenOriginal = [&](const QString& text) {
        QFile::remove(staged);
        result.error = text;
        try {
            data.ConnToDB();
        } catch (const LxError& e) {
            result.error += QStringLiteral("\n") + e.message();
        }
        return result;
    };
    data.Disconnect();
    // If the connection still reports connected, the rename would act on a file in use, so the
    // restore stops.
    if (failed(RestoreStep::Close) || data.isConnected())
        return reopenOriginal(QStringLiteral("无法关闭当前账套，没有做任何恢复。"));
    if (failed(RestoreStep::Swap)) {
        return reopenOriginal(QStringLiteral("替换账套文件失败，当前账套没有改变。") + simulated);
    }
    if (!ReplaceWithFile(staged, target, &why))
        return reopenOriginal(QStringLiteral("替换账套文件失败，当前账套没有改变。") + why);
    // From here the staging file has become the set, so a failed open cannot fall back. The error
    // names the safety copy instead, and ok stays false.
    try {
        data.ConnToDB();
    } catch (const LxError& e) {
        result.error = QStringLiteral("账套已经恢复，但不能打开：%1 恢复前的账套保存在 %2。")
                           .arg(e.message(), QDir::toNativeSeparators(copy));
        return result;
    }
    // The change is announced only when the restored books are open.
    result.ok = true;
    BooksChanged::announce();
    return result;
}
