/*
 * Keeps the account-set registry, MultiDB.MDB in the data folder, open on a private connection for
 * the object's lifetime, and upgrades an older registry when opened. Names are checked against
 * file-name rules and against existing rows and files, ignoring case. A file-based set is made by
 * copying the lxSale.MDB template to a staged name. Inside one registry transaction its row is
 * inserted, the file is moved into place and the change is committed. A server-based set has no
 * file: its row holds the server URL, and removing it deletes only the row, while a file-based
 * set's file is moved into the Backup folder.
 */
#include "AccountSets.h"

#include "db/Dialect.h"
#include "accounts/AccountFiles.h"
#include "accounts/AutoBackup.h"
#include "buildinfo.h"
#include "common/Common.h"
#include "common/FileSync.h"
#include "common/LxError.h"
#include "db/Migrations.h"
#include "db/ServerBooks.h"
#include "db/Sql.h"
#include "security/Password.h"
#include "settings/RunTime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {
// One message covers every character and shape rule, so each check below can return it.
const QString kNameRule = QStringLiteral(
    "账套名称不能含有 / \\ : * ? \" < > | 等字符、控制字符或“..”，也不能以点或空格开头或结尾，请重新输入。");

bool reservedDeviceName(const QString& name)
{
    // The name is taken up to its first dot, trimmed and uppercased, so "com3.txt" becomes "COM3"
    // and matches. "COM0" and "COM10" do not match.
    const QString base = name.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    static const QStringList fixed
        = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"), QStringLiteral("NUL")};
    if (fixed.contains(base))
        return true;
    return base.size() == 4 && (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT")))
        && base[3] >= QLatin1Char('1') && base[3] <= QLatin1Char('9');
}
} // namespace

QString AccountSetNameProblem(const QString& name)
{
    // An empty result means the name is acceptable. Otherwise the result is the message to show.
    if (name.isEmpty())
        return QStringLiteral("请输入账套名称！");
    for (const QChar c : name) {
        // Control and format characters are refused, along with the nine characters listed.
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
            || QStringLiteral("/\\:*?\"<>|").contains(c))
            return kNameRule;
    }
    const QChar first = name.front();
    const QChar last = name.back();
    // ".." is refused anywhere in the name, and a dot or whitespace is refused at either end.
    if (name.contains(QLatin1String("..")) || first == QLatin1Char('.') || last == QLatin1Char('.') || first.isSpace()
        || last.isSpace())
        return kNameRule;
    if (reservedDeviceName(name))
        return kNameRule;
    // Leaves room for the folder and extension on every file system.
    if (name.toUtf8().size() > 200)
        return QStringLiteral("账套名称太长，请重新输入。");
    return {};
}

QString DefaultAccountSetPassword()
{
    // The text is fixed when the program is built.
    return QStringLiteral(LANXU_DEFAULT_SET_PASSWORD);
}

AccountSetRegistry::AccountSetRegistry(const QString& appPath)
    : m_appPath(WithTrailingSeparator(appPath)), m_dataDir(m_appPath + QStringLiteral("data/")),
      m_connection(QStringLiteral("lanxu_registry_") + QUuid::createUuid().toString(QUuid::Id128))
{
    const QString file = m_dataDir + QStringLiteral("MultiDB.MDB");
    // A missing file is reported before anything is opened, so no empty file is made in its place.
    if (!QFileInfo(file).isFile())
        throw LxError(QStringLiteral("账套管理文件不存在，不能启动应用程序！请您与软件开发商联系 ")
            + QLatin1String(LANXU_SUPPORT_URL) + QStringLiteral("。"));
    const QString failed = QStringLiteral("连接账套管理文件发生错误，不能启动应用程序，请您重新启动！");
    QString newer;
    try {
        QSqlDatabase db = OpenDatabaseFile(file, m_connection);
        // SQLite opens any file lazily; the registry is only usable with its table.
        sql::run(db, QStringLiteral("SELECT COUNT(*) FROM MultiDBTable"));
        // A registry from a newer program is left as it is; an older one
        // is brought up in one transaction.
        const int version = SchemaVersion(db);
        if (version > LatestSchemaVersion(SchemaKind::Registry))
            newer = NewerSchemaMessage(file, version, SchemaKind::Registry);
        else
            MigrateSchema(db, -1, false, SchemaKind::Registry);
    } catch (const LxError&) {
        // Any failure in opening, checking or upgrading is replaced by one general message. The
        // connection is removed first, so the object is never left half-built.
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
        throw LxError(failed);
    }
    // This is thrown outside the try, so the catch above does not turn it into the general
    // message.
    if (!newer.isEmpty()) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
        throw LxError(newer);
    }
}

AccountSetRegistry::~AccountSetRegistry()
{
    {
        // The handle lives in its own block, so it is gone before removeDatabase runs.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

QSqlDatabase AccountSetRegistry::db() const
{
    return QSqlDatabase::database(m_connection, false);
}

QString AccountSetRegistry::setFile(const QString& name) const
{
    // The name is used exactly as given, with no check. Callers that accept outside input check it
    // first, as setFileExists does.
    return m_dataDir + name + QStringLiteral(".MDB");
}

bool AccountSetRegistry::setFileExists(const QString& name) const
{
    // An unacceptable name is refused before any path is built from it. A set held on a server
    // counts as present without a file.
    if (name.isEmpty() || !AccountSetNameProblem(name).isEmpty())
        return false;
    return QFileInfo(setFile(name)).isFile() || !server(name).isEmpty();
}

QString AccountSetRegistry::server(const QString& name) const
{
    QSqlQuery q = sql::run(db(), QStringLiteral("SELECT DBServer FROM MultiDBTable WHERE DBName=:sName"),
        {{QStringLiteral(":sName"), name.trimmed()}});
    // An empty result means either no row for the name or a row without a server.
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

void AccountSetRegistry::createOnServer(
    const QString& name, const QString& url, const QString& password, const QString& note, const QDateTime& when)
{
    const QString trimmed = name.trimmed();
    // The name is checked after trimming, and the trimmed form is the one stored.
    if (const QString problem = AccountSetNameProblem(trimmed); !problem.isEmpty())
        throw LxError(problem);
    if (nameTaken(trimmed))
        throw LxError(QStringLiteral("该账套文件已存在，请重新输入。"));
    QString why;
    const std::optional<ServerAddress> address = ServerAddress::parse(url, &why);
    if (!address)
        throw LxError(why);
    // These connection names are built from the registry's unique one, so they cannot clash with
    // other instances.
    const QString connection = m_connection + QStringLiteral("_server");
    try {
        {
            QSqlDatabase server = OpenServerBooksAsking(*address, connection);
            const Dialect& dialect = DialectOf(server);
            // An empty server database gets the template's layout and rows. A non-empty one is
            // accepted only if it has ZlUserInfo, and is then registered as it stands.
            if (dialect.tableNames(server).isEmpty()) {
                // A new set on the server starts as every new set does.
                const QString templateConnection = m_connection + QStringLiteral("_template");
                {
                    QSqlDatabase t = FileDialect().fileConnection(
                        templateConnection, m_dataDir + QStringLiteral("lxSale.MDB"), Dialect::Access::ReadOnly);
                    if (!t.open())
                        throw LxError(QStringLiteral("账套模板文件 lxSale.MDB 不能打开。"));
                    try {
                        CopyBooks(t, server);
                    } catch (...) {
                        t.close();
                        QSqlDatabase::removeDatabase(templateConnection);
                        throw;
                    }
                    t.close();
                }
                QSqlDatabase::removeDatabase(templateConnection);
            } else if (dialect.tableName(server, QStringLiteral("ZlUserInfo")).isEmpty()) {
                throw LxError(QStringLiteral("数据库 %1 中已有其他数据，不是本程序的账套。").arg(address->url()));
            }
            server.close();
        }
        QSqlDatabase::removeDatabase(connection);
    } catch (...) {
        QSqlDatabase::removeDatabase(connection);
        throw;
    }
    // The registry row is written only after the server steps succeed, so a failure there leaves
    // the registry unchanged.
    sql::run(db(),
        QStringLiteral("INSERT INTO MultiDBTable(DBName,DBData,DBPwd,DBNote,DBServer) "
                       "VALUES(:sName,:sData,:sPwd,:sNote,:sServer)"),
        {{QStringLiteral(":sName"), trimmed},
            {QStringLiteral(":sData"), when.toString(QLatin1String(kTimestampFormat))},
            {QStringLiteral(":sPwd"), HashPassword(password)}, {QStringLiteral(":sNote"), note.trimmed()},
            {QStringLiteral(":sServer"), address->url()}});
}

QList<AccountSetRow> AccountSetRegistry::sets() const
{
    QSqlQuery q = sql::run(db(),
        QStringLiteral("SELECT DBName, DBData, DBNote, DBServer FROM MultiDBTable ORDER BY ")
            + DialectOf(db()).insertionOrder());
    QList<AccountSetRow> out;
    while (q.next())
        out.append({q.value(0).toString().trimmed(), q.value(1).toString(), q.value(2).toString(),
            q.value(3).toString().trimmed()});
    return out;
}

bool AccountSetRegistry::nameTaken(const QString& name) const
{
    // Both registry names and files in the data folder are compared case-folded. For example,
    // "Shop" is taken when a file "shop.mdb" exists, even a hidden one.
    const QString folded = name.trimmed().toCaseFolded();
    QSqlQuery q = sql::run(db(), QStringLiteral("SELECT DBName FROM MultiDBTable"));
    while (q.next())
        if (q.value(0).toString().trimmed().toCaseFolded() == folded)
            return true;
    const QString fileName = (name.trimmed() + QStringLiteral(".MDB")).toCaseFolded();
    const QStringList entries
        = QDir(m_dataDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (entry.toCaseFolded() == fileName)
            return true;
    return false;
}

void AccountSetRegistry::create(
    const QString& name, const QString& password, const QString& note, const QDateTime& when)
{
    if (const QString problem = AccountSetNameProblem(name); !problem.isEmpty())
        throw LxError(problem);
    if (nameTaken(name))
        throw LxError(QStringLiteral("该账套文件已存在，请重新输入。"));
    const QString source = m_dataDir + QStringLiteral("lxSale.MDB");
    if (!QFileInfo(source).isFile())
        throw LxError(QStringLiteral("新账套的模板文件 %1 不存在。").arg(QDir::toNativeSeparators(source)));
    // The hash is computed before the file copy or the transaction starts.
    const QString passwordHash = HashPassword(password);
    const QString target = setFile(name);
    // A dot-name can never be a set's name, so it cannot meet one.
    const QString staged = m_dataDir + QStringLiteral(".new-") + QString::number(QCoreApplication::applicationPid())
        + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".part");
    // A failed copy may leave part of a file, which is removed before the throw.
    if (!QFile::copy(source, staged)) {
        QFile::remove(staged);
        throw LxError(QStringLiteral("无法复制模板文件 %1。").arg(QDir::toNativeSeparators(source)));
    }
    // An installed template may be read-only; the new books must not be.
    QFile::setPermissions(staged, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Order matters here: insert the row, move the file, then commit. If the commit fails, the
    // moved file is deleted, so no file is left without a row.
    QSqlDatabase reg = db();
    if (!reg.transaction()) {
        QFile::remove(staged);
        throw LxError(reg.lastError().text());
    }
    try {
        sql::run(reg,
            QStringLiteral("INSERT INTO MultiDBTable(DBName, DBData, DBPwd, DBNote) "
                           "VALUES(:sName, :sData, :sPwd, :sNote)"),
            {{QStringLiteral(":sName"), name},
                {QStringLiteral(":sData"), when.toString(QLatin1String(kTimestampFormat))},
                {QStringLiteral(":sPwd"), passwordHash}, {QStringLiteral(":sNote"), note.trimmed()}});
        QString why;
        if (MoveIntoPlace(staged, target, &why) != MoveResult::Moved)
            throw LxError(why);
        if (!reg.commit()) {
            const QString error = reg.lastError().text();
            QFile::remove(target);
            throw LxError(error);
        }
    } catch (...) {
        // The rollback undoes the inserted row. Removing staged does nothing once the file has
        // been moved.
        reg.rollback();
        QFile::remove(staged);
        throw;
    }
}

bool AccountSetRegistry::checkPassword(const QString& name, const QString& password) const
{
    const QVariant stored = sql::scalar(db(), QStringLiteral("SELECT DBPwd FROM MultiDBTable WHERE DBName=:sName"),
        {{QStringLiteral(":sName"), name.trimmed()}});
    // A missing row gives an invalid value and so false. The password is trimmed before it is
    // checked against the stored hash.
    return stored.isValid() && VerifyPassword(password.trimmed(), stored.toString());
}

QString AccountSetRegistry::remove(const QString& name, const QDateTime& when)
{
    // A set held on a server has no file here, so only its registry row is deleted and the empty
    // result means no backup was made.
    if (!server(name).isEmpty()) {
        sql::updateOne(db(), QStringLiteral("DELETE FROM MultiDBTable WHERE DBName=:sName"),
            {{QStringLiteral(":sName"), name}}, QStringLiteral("账套管理文件中没有该账套。"));
        return {};
    }
    const QString file = setFile(name);
    if (!setFileExists(name))
        throw LxError(QStringLiteral("当前选中的账套文件不存在，删除失败。"));
    const QString backupDir = m_appPath + QStringLiteral("Backup/");
    if (!QDir().mkpath(backupDir))
        throw LxError(QStringLiteral("无法创建备份目录 %1。").arg(QDir::toNativeSeparators(backupDir)));
    const QString target = backupDir + AutoBackupFileName(when, name);
    // An existing backup file is refused, so an earlier backup is never overwritten.
    if (QFileInfo::exists(target))
        throw LxError(QStringLiteral("备份文件 %1 已经存在，请稍后再试。").arg(QDir::toNativeSeparators(target)));
    QSqlDatabase reg = db();
    if (!reg.transaction())
        throw LxError(reg.lastError().text());
    try {
        sql::updateOne(reg, QStringLiteral("DELETE FROM MultiDBTable WHERE DBName=:sName"),
            {{QStringLiteral(":sName"), name}}, QStringLiteral("账套管理文件中没有该账套。"));
        QFile f(file);
        // The rename runs inside the registry transaction. If the commit fails, the file is
        // renamed back so the row and the file still agree.
        if (!f.rename(target))
            throw LxError(
                QStringLiteral("无法把账套文件移到 %1：%2").arg(QDir::toNativeSeparators(target), f.errorString()));
        if (!reg.commit()) {
            const QString error = reg.lastError().text();
            QFile::rename(target, file);
            throw LxError(error);
        }
    } catch (...) {
        reg.rollback();
        throw;
    }
    // The folders are synced after the commit, and any sync error is ignored because the move has
    // already happened.
    QString ignored;
    SyncFolder(m_dataDir, &ignored);
    SyncFolder(backupDir, &ignored);
    return target;
}

void AccountSetRegistry::setPassword(const QString& name, const QString& password)
{
    // The new password is stored only as its hash. The message is passed for the case of no row
    // matching the trimmed name.
    sql::updateOne(db(), QStringLiteral("UPDATE MultiDBTable SET DBPwd=:sPwd WHERE DBName=:sName"),
        {{QStringLiteral(":sPwd"), HashPassword(password)}, {QStringLiteral(":sName"), name.trimmed()}},
        QStringLiteral("账套管理文件中没有该账套。"));
}
