#include "Tdm.h"

#include "bills/BillKinds.h"
#include "buildinfo.h"
#include "common/Common.h"
#include "common/LxError.h"
#include "accounts/AutoBackup.h"
#include "db/BooksChanged.h"
#include "db/Dialect.h"
#include "db/ServerBooks.h"
#include "db/Migrations.h"
#include "db/SchemaCheck.h"
#include "settings/RunTime.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>
#include <QSqlDriver>
#include <QSqlError>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

namespace {
Tdm* g_instance = nullptr;

// What every connection to an account set runs with (the dialect says how):
// readers never block a writer, commits are on the disk, lines go with their
// bill, and a write meeting another counter's write waits a little.
bool configure(QSqlDatabase& d)
{
    return DialectOf(d).configureSession(d);
}

bool runOnly(const QSqlDatabase& d, const QString& statement, QSqlError* error)
{
    QSqlQuery q(d);
    if (q.exec(statement))
        return true;
    *error = q.lastError();
    return false;
}
} // namespace

QString MissingAccountSetMessage()
{
    return QStringLiteral("账套文件不存在，不能启动应用程序！请您与软件开发商联系 ") + QLatin1String(LANXU_SUPPORT_URL)
        + QStringLiteral("。");
}

QString ServerSetMaintenanceText()
{
    return QStringLiteral("当前账套在数据库服务器上（%1）。它的备份、恢复和修复由数据库管理员在服务器上完成"
                          "（例如用 pg_dump 和 pg_restore），本程序不做这项工作。")
        .arg(rt().CurServer.trimmed());
}

QString ConnectFailedMessage()
{
    return QStringLiteral("连接系统数据库发生错误，不能启动应用程序，请您重新启动！");
}

Tdm::Tdm(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dm"));
    g_instance = this;
}

Tdm::~Tdm()
{
    BooksChanged::setRelay({});
    Disconnect();
    QSqlDatabase::removeDatabase(QLatin1String(kConnectionName));
    if (g_instance == this)
        g_instance = nullptr;
}

Tdm* Tdm::instance()
{
    return g_instance;
}

void Tdm::DataModuleCreate()
{
    ConnToDB();
    RunTime& r = rt();
    r.AppPath = WithTrailingSeparator(r.AppPath);
    r.HelpFilePath = r.AppPath + QStringLiteral("Help.html");
    try {
        InitVar(db());
    } catch (const LxError&) {
        Disconnect();
        throw LxError(ConnectFailedMessage());
    }
}

QSqlDatabase Tdm::db() const
{
    return QSqlDatabase::database(QLatin1String(kConnectionName), false);
}

bool Tdm::isConnected() const
{
    return db().isOpen();
}

void Tdm::Disconnect()
{
    if (QSqlDatabase::contains(QLatin1String(kConnectionName))) {
        QSqlDatabase d = db();
        if (d.isOpen())
            d.close();
    }
    m_inTransaction = false;
}

void Tdm::ConnToDB(bool forReading)
{
    if (!rt().CurServer.trimmed().isEmpty()) {
        connectServer(forReading);
        return;
    }
    m_server = false;
    BooksChanged::setRelay({});
    const QString path = rt().accountSetPath();
    if (!QFileInfo(path).isFile())
        throw LxError(MissingAccountSetMessage());

    Disconnect();
    const QFileInfo setFile(path);
    if (!forReading && !setFile.isWritable())
        throw LxError(
            QStringLiteral("账套文件 %1 是只读的，不能在其中记账。请让它可以写入（或复制到可以写入的目录）后再打开。")
                .arg(QDir::toNativeSeparators(path)));
    // SQLite keeps its log beside the set while it is open.
    if (!forReading && !QFileInfo(setFile.absolutePath()).isWritable())
        throw LxError(QStringLiteral("账套所在的目录 %1 不能写入，不能在其中记账。请检查目录的权限。")
                          .arg(QDir::toNativeSeparators(setFile.absolutePath())));
    // Other instances see this one by its hold on a lock file beside the set.
    const QString lockPath
        = setFile.absolutePath() + QStringLiteral("/.") + setFile.fileName() + QStringLiteral(".lock");
    if (forReading) {
        m_presence.release();
    } else if (m_presence.path() != lockPath || !m_presence.held()) {
        if (m_presence.acquire(lockPath) == PresenceLock::Result::TakenAlone)
            throw LxError(QStringLiteral("账套正在被其他程序备份、恢复或初始化，请稍后再试。"));
        // A folder where the lock file cannot be made (read-only) still opens.
    }
    QSqlDatabase d = FileDialect().fileConnection(
        QLatin1String(kConnectionName), path, forReading ? Dialect::Access::ReadOnly : Dialect::Access::ReadWrite);
    bool ok = d.open();
    if (ok) {
        // A file opens lazily; reading the catalogue proves it is a database
        // and that it holds an account set.
        try {
            const Dialect& dialect = DialectOf(d);
            ok = !dialect.tableName(d, QStringLiteral("ZlUserInfo")).isEmpty()
                && !dialect.tableName(d, QStringLiteral("ZlCompany")).isEmpty();
        } catch (const LxError&) {
            ok = false;
        }
    }
    QString damage;
    // A set from a newer program is left exactly as it is: refused before
    // anything (even the journal mode) is written.
    int version = 0;
    if (ok) {
        try {
            version = SchemaVersion(d);
            if (version > LatestSchemaVersion())
                damage = NewerSchemaMessage(path, version);
        } catch (const LxError& e) {
            damage = e.message();
        }
    }
    ok = ok && (!damage.isEmpty() || forReading || configure(d));
    // An older set is upgraded once, after a copy of it as it was.
    if (ok && damage.isEmpty() && !forReading && version < LatestSchemaVersion()) {
        m_path = path;
        try {
            upgradeOpenSet(version);
        } catch (const LxError& e) {
            damage = e.message();
        }
    }
    // A file that lacks a table or column the program uses would fail later,
    // at some save, with the engine's words; it is named here instead.
    if (ok && damage.isEmpty()) {
        try {
            const QStringList problems = SchemaProblems(d);
            if (!problems.isEmpty())
                damage = QStringLiteral("账套文件 %1 缺少程序需要的数据结构：%2")
                             .arg(QDir::toNativeSeparators(path), problems.mid(0, 5).join(QStringLiteral("；")));
        } catch (const LxError& e) {
            damage = e.message();
        }
    }
    if (!ok || !damage.isEmpty()) {
        d.close();
        d.setDatabaseName(QString());
        m_path.clear();
        throw LxError(damage.isEmpty() ? ConnectFailedMessage() : ConnectFailedMessage() + QLatin1Char('\n') + damage);
    }
    m_path = path;
}

void Tdm::connectServer(bool forReading)
{
    QString why;
    const std::optional<ServerAddress> address = ServerAddress::parse(rt().CurServer, &why);
    if (!address)
        throw LxError(ConnectFailedMessage() + QLatin1Char('\n') + why);
    Disconnect();
    // Other counters are other machines: no lock file tells of them.
    m_presence.release();
    m_path.clear();
    m_server = false;
    QSqlDatabase d;
    QString damage;
    try {
        d = OpenServerBooksAsking(*address, QLatin1String(kConnectionName));
        const Dialect& dialect = DialectOf(d);
        if (dialect.tableName(d, QStringLiteral("ZlUserInfo")).isEmpty()
            || dialect.tableName(d, QStringLiteral("ZlCompany")).isEmpty())
            damage = QStringLiteral("数据库 %1 中没有账套。").arg(address->url());
        const int version = damage.isEmpty() ? SchemaVersion(d) : 0;
        if (damage.isEmpty() && version > LatestSchemaVersion())
            damage = NewerSchemaMessage(address->url(), version);
        // The server's upgrade is one transaction: all of it or none; its
        // copy beforehand is the administrator's.
        if (damage.isEmpty() && !forReading && version < LatestSchemaVersion())
            MigrateSchema(d);
        if (damage.isEmpty()) {
            const QStringList problems = SchemaProblems(d);
            if (!problems.isEmpty())
                damage = QStringLiteral("数据库 %1 缺少程序需要的数据结构：%2")
                             .arg(address->url(), problems.mid(0, 5).join(QStringLiteral("；")));
        }
    } catch (const LxError& e) {
        damage = e.message();
    }
    if (!damage.isEmpty()) {
        if (d.isOpen())
            d.close();
        throw LxError(ConnectFailedMessage() + QLatin1Char('\n') + damage);
    }
    m_path = address->url();
    m_server = true;
    // What the other counters change shows here as our own changes do.
    DialectOf(d).listenToOthers(d, this, [] { BooksChanged::heardFromElsewhere(); });
    BooksChanged::setRelay([this] {
        if (m_server && isConnected())
            DialectOf(db()).tellOthers(db());
    });
}

// Writes take the write lock at their start: a transaction that began as a
// reader and must upgrade later gets no busy wait from SQLite and would fail
// at once when the other counter writes.
bool Tdm::BeginTrans()
{
    if (m_inTransaction)
        return false;
    QSqlError e;
    const QStringList begin = DialectOf(db()).beginWrite();
    for (int i = 0; i < begin.size(); ++i) {
        if (!runOnly(db(), begin[i], &e)) {
            m_lastError = IsBusyError(e) ? BusyText() : e.text();
            m_lastBusy = IsBusyError(e);
            if (i > 0)
                runOnly(db(), QStringLiteral("ROLLBACK"), &e);
            return false;
        }
    }
    m_lastBusy = false;
    m_inTransaction = true;
    return true;
}

bool Tdm::CommitTrans()
{
    if (!m_inTransaction)
        return false;
    QSqlError e;
    const bool ok = runOnly(db(), QStringLiteral("COMMIT"), &e);
    if (!ok) {
        m_lastError = IsBusyError(e) ? BusyText() : e.text();
        m_lastBusy = IsBusyError(e);
        runOnly(db(), QStringLiteral("ROLLBACK"), &e);
    }
    m_inTransaction = false;
    return ok;
}

void Tdm::RollbackTrans()
{
    QSqlError e;
    if (m_inTransaction)
        runOnly(db(), QStringLiteral("ROLLBACK"), &e);
    m_inTransaction = false;
}

void Tdm::upgradeOpenSet(int from)
{
    const QString folder = WithTrailingSeparator(rt().AppPath) + QStringLiteral("Backup");
    // Named like every automatic copy; a copy of the same second (a start
    // right after one that was stopped mid-upgrade) is never replaced.
    const QString copy = FreeOpenSetBackupPath(folder, QDateTime::currentDateTime());
    QString why;
    if (!QDir().mkpath(folder) || !CopyOpenAccountSet(*this, copy, &why))
        throw LxError(
            QStringLiteral("升级账套数据结构前备份账套失败，账套没有改动：%1").arg(why.isEmpty() ? folder : why));
    QSqlDatabase d = db();
    try {
        MigrateSchema(d);
    } catch (const LxError& e) {
        throw LxError(QStringLiteral("账套数据结构从版本 %1 升级失败，账套保持原样（升级前的备份：%2）。%3")
                          .arg(from)
                          .arg(QDir::toNativeSeparators(copy), e.message()));
    }
}

bool Tdm::takeBooksAlone()
{
    return m_presence.held() && m_presence.takeAlone();
}

void Tdm::shareBooks()
{
    m_presence.undoAlone();
}

QString BooksInUseText()
{
    return QStringLiteral("账套正被其他程序使用，请先关闭其他窗口或电脑上的本软件。");
}

bool Tdm::CompressDB(const QString& fileName, QString* error)
{
    if (!QFileInfo(fileName).isFile())
        return false;
    const bool wasConnected = isConnected();
    const QString connectedPath = m_path;
    Disconnect();

    bool ok = false;
    QString message;
    {
        const QString name = QStringLiteral("lanxu_compact");
        {
            QSqlDatabase c = FileDialect().fileConnection(name, fileName);
            if (c.open()) {
                message = DialectOf(c).compact(c);
                ok = message.isEmpty();
                c.close();
            } else {
                message = c.lastError().text();
            }
        }
        QSqlDatabase::removeDatabase(name);
    }

    if (wasConnected) {
        QSqlDatabase d = db();
        d.setDatabaseName(connectedPath);
        if (d.open() && configure(d)) {
            m_path = connectedPath;
        } else if (ok) {
            ok = false;
            message = d.lastError().text();
        }
    }
    if (!ok && error)
        *error = message;
    return ok;
}

QString Tdm::checkedTable(const QString& table) const
{
    const QString stored = DialectOf(db()).tableName(db(), table.trimmed());
    if (stored.isEmpty())
        throw LxError(QStringLiteral("数据表 %1 不存在。").arg(table.trimmed()));
    return stored;
}

QString Tdm::checkedColumn(const QString& table, const QString& column) const
{
    const QString t = checkedTable(table);
    for (const Dialect::ColumnInfo& c : DialectOf(db()).columns(db(), t))
        if (c.name.compare(column.trimmed(), Qt::CaseInsensitive) == 0)
            return c.name;
    throw LxError(QStringLiteral("数据表 %1 没有字段 %2。").arg(t, column.trimmed()));
}

void Tdm::GetBillCode(
    const QString& table, const QString& column, QString& result, const QString& ABillCodeHeader) const
{
    result = NextBillCode(table, column, ABillCodeHeader, QDate::currentDate());
}

QString Tdm::NextBillCode(const QString& table, const QString& column, const QString& ABillCodeHeader, QDate day) const
{
    const QString header = ABillCodeHeader.trimmed();
    if (table.trimmed().isEmpty() || column.trimmed().isEmpty() || header.isEmpty())
        return {};
    const QString t = checkedTable(table);
    const QString c = checkedColumn(t, column);
    const QString prefix = header + day.toString(QStringLiteral("yyyyMMdd"));

    // Only numbers of the form header + yyyyMMdd-nnnnn count: a code typed
    // by hand (other stock-in) in any other shape must not decide the next one.
    const Dialect& dialect = DialectOf(db());
    const QString pattern = dialect.numberPattern(prefix.toUpper(), 5);
    if (pattern.isEmpty())
        throw LxError(QStringLiteral("单据编号头“%1”含有不允许的字符。").arg(header));
    QSqlQuery q(db());
    // Numbers are compared without letter case (the column's collation), so
    // a hand-typed "rk.…" counts as "RK.…": otherwise every later proposal
    // would collide with it.
    const QString upper = QStringLiteral("UPPER(%1)").arg(QuotedIdent(c));
    q.prepare(QStringLiteral("SELECT MAX(%1) AS MAXNO FROM %2 WHERE %3")
                  .arg(upper, QuotedIdent(t), dialect.matchesNumber(upper, QStringLiteral(":p"))));
    q.bindValue(QStringLiteral(":p"), pattern);
    if (!q.exec() || !q.next())
        throw LxError(q.lastError().text());
    const QString maxNo = q.value(0).toString().trimmed();
    if (maxNo.isEmpty())
        return FormatBillCode(header, day, 1);
    // The serial follows the day stamp and its dash.
    const QString serialText = maxNo.mid(prefix.size() + 1, 5);
    bool ok = false;
    const int serial = serialText.toInt(&ok);
    if (!ok || serialText.size() != 5)
        throw LxError(QStringLiteral("已有单据编号 %1 不是标准格式，无法生成新的单据编号。").arg(maxNo));
    if (serial >= 99999)
        throw LxError(day == QDate::currentDate()
                ? QStringLiteral("今天的单据编号已用完（每天最多 99999 张），请明天再录入此类单据。")
                : QStringLiteral("%1 的单据编号已用完（每天最多 99999 张）。")
                      .arg(day.toString(QStringLiteral("yyyy-MM-dd"))));
    return FormatBillCode(header, day, serial + 1);
}

QString Tdm::GetBillCode(const QString& table, const QString& column, const QString& header) const
{
    QString r;
    GetBillCode(table, column, r, header);
    return r;
}

bool Tdm::HaveValue(const QString& table, const QString& column, const QString& AFieldValue) const
{
    const QString t = checkedTable(table);
    const QString c = checkedColumn(t, column);
    QSqlQuery q(db());
    q.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2=:v LIMIT 1").arg(QuotedIdent(t), QuotedIdent(c)));
    q.bindValue(QStringLiteral(":v"), AFieldValue.trimmed());
    if (!q.exec())
        throw LxError(q.lastError().text());
    return q.next();
}

bool IsBusyError(const QSqlError& e)
{
    return FileDialect().isBusy(e) || ServerDialect().isBusy(e);
}

QString BusyText()
{
    return QStringLiteral("系统正在忙...请稍后再试。");
}
