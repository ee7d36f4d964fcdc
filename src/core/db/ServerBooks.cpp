#include "ServerBooks.h"

#include "db/Dialect.h"

#include "common/LxError.h"

#include <QHash>
#include <QSqlError>
#include <QUrl>
#include <QUrlQuery>

namespace {
// This is an empty std::function until SetServerPasswordPrompt is called, so OpenServerBooksAsking
// rethrows instead of asking.
PasswordPrompt& prompt()
{
    static PasswordPrompt p;
    return p;
}

// url() -> password, for this run only.
QHash<QString, QString>& kept()
{
    static QHash<QString, QString> passwords;
    return passwords;
}

// The decision rests on the text OpenServerBooks throws, which carries the server's own words;
// "password" in any letter case counts.
bool wantsPassword(const LxError& e)
{
    return e.message().contains(QLatin1String("password"), Qt::CaseInsensitive);
}

const QStringList kSchemes = {QStringLiteral("postgresql"), QStringLiteral("postgres")};
// A query value of sslmode outside this list is refused by parse, so libpq never receives a mode
// it does not know.
const QStringList kSslModes = {QStringLiteral("disable"), QStringLiteral("allow"), QStringLiteral("prefer"),
    QStringLiteral("require"), QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
} // namespace

bool IsServerUrl(const QString& text)
{
    const QString t = text.trimmed();
    for (const QString& scheme : kSchemes)
        if (t.startsWith(scheme + QStringLiteral("://"), Qt::CaseInsensitive))
            return true;
    return false;
}

std::optional<ServerAddress> ServerAddress::parse(const QString& text, QString* why)
{
    auto refuse = [why](const QString& reason) -> std::optional<ServerAddress> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!IsServerUrl(text) || !url.isValid())
        return refuse(QStringLiteral("“%1”不是数据库服务器的地址（应为 postgresql://用户@主机:端口/数据库）。")
                          .arg(text.trimmed()));
    if (!url.password().isEmpty())
        return refuse(QStringLiteral("服务器地址中不能写密码：请把密码放在 ~/.pgpass 中，或在程序询问时输入。"));
    ServerAddress a;
    a.host = url.host();
    // When the address has no port, 5432 is used.
    a.port = url.port(5432);
    a.user = url.userName();
    // The leading slash is dropped: "/books" gives "books", while "/a/b" gives "a/b", which the
    // check below refuses for its slash.
    a.database = url.path().mid(1);
    const QUrlQuery query(url);
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("sslmode")) {
            if (!kSslModes.contains(value))
                return refuse(
                    QStringLiteral("sslmode“%1”无效，可用：%2。").arg(value, kSslModes.join(QStringLiteral("、"))));
            a.sslMode = value;
        } else if (key == QLatin1String("host")) {
            a.host = value;
        } else {
            return refuse(QStringLiteral("服务器地址中的参数“%1”不认识。").arg(key));
        }
    }
    if (a.host.isEmpty() || a.database.isEmpty() || a.database.contains(QLatin1Char('/')) || a.user.isEmpty())
        return refuse(
            QStringLiteral("服务器地址“%1”缺少主机、用户或数据库名（应为 postgresql://用户@主机:端口/数据库）。")
                .arg(text.trimmed()));
    if (a.port <= 0 || a.port > 65535)
        return refuse(QStringLiteral("服务器端口“%1”无效。").arg(a.port));
    return a;
}

// This is the inverse of parse. A host starting with '/' is a socket folder, written as localhost
// plus a host item so that parse reads the same folder back; an empty sslMode is left out.
QString ServerAddress::url() const
{
    QUrl u;
    u.setScheme(QStringLiteral("postgresql"));
    u.setUserName(user);
    QUrlQuery query;
    if (host.startsWith(QLatin1Char('/'))) {
        u.setHost(QStringLiteral("localhost"));
        query.addQueryItem(QStringLiteral("host"), host);
    } else {
        u.setHost(host);
    }
    u.setPort(port);
    u.setPath(QLatin1Char('/') + database);
    if (!sslMode.isEmpty())
        query.addQueryItem(QStringLiteral("sslmode"), sslMode);
    u.setQuery(query);
    return u.toString();
}

QSqlDatabase OpenServerBooks(const ServerAddress& a, const QString& connection, const QString& password)
{
    // The driver is checked first, so that its absence gets its own message rather than a failed
    // open.
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        throw LxError(QStringLiteral(
            "本机缺少 PostgreSQL 数据库驱动（Debian 软件包 libqt6sql6-psql），不能连接服务器上的账套。"));
    QSqlDatabase db = ReusedConnection(QStringLiteral("QPSQL"), connection);
    db.setHostName(a.host);
    db.setPort(a.port);
    db.setDatabaseName(a.database);
    db.setUserName(a.user);
    db.setPassword(password);
    // QPSQL takes libpq options joined by ';'. With connect_timeout=10, an unreachable server
    // fails after ten seconds instead of hanging.
    QStringList options = {QStringLiteral("connect_timeout=10"), QStringLiteral("application_name=lanxu")};
    if (!a.sslMode.isEmpty())
        options << QStringLiteral("sslmode=") + a.sslMode;
    db.setConnectOptions(options.join(QLatin1Char(';')));
    if (!db.open()) {
        const QString why = db.lastError().text();
        // The password is cleared from the connection object before throwing, just as it is after
        // a successful open below.
        db.setPassword(QString());
        // The ~/.pgpass hint is added only when the server's text mentions a password, and the
        // same word makes wantsPassword ask for one.
        const bool needsPassword = why.contains(QLatin1String("password"), Qt::CaseInsensitive);
        throw LxError(
            QStringLiteral("无法连接数据库服务器 %1：%2%3")
                .arg(a.url(), why,
                    needsPassword ? QStringLiteral("\n请在 ~/.pgpass 中写好该服务器的密码，或在程序询问时输入。")
                                  : QString()));
    }
    db.setPassword(QString());
    if (!DialectOf(db).configureSession(db))
        throw LxError(QStringLiteral("数据库服务器 %1 拒绝了会话设置：%2").arg(a.url(), db.lastError().text()));
    return db;
}

void SetServerPasswordPrompt(PasswordPrompt p)
{
    prompt() = std::move(p);
}

void ForgetServerPasswords()
{
    for (QString& p : kept())
        p.fill(QLatin1Char(' '));
    kept().clear();
}

QSqlDatabase OpenServerBooksAsking(const ServerAddress& a, const QString& connection)
{
    // The key is the rebuilt url(), so two spellings that parse to the same fields share one kept
    // password.
    const QString key = a.url();
    try {
        return OpenServerBooks(a, connection, kept().value(key));
    } catch (const LxError& e) {
        // If the failure is not about a password, or no prompt is set, the original error is
        // rethrown unchanged.
        if (!wantsPassword(e) || !prompt())
            throw;
        // A kept password that was just refused is dropped before asking, so it is never tried
        // again.
        kept().remove(key);
        QString typed = prompt()(a);
        if (typed.isEmpty())
            throw;
        // If the typed password also fails, this throws before the insert, so nothing is kept and
        // the next call asks again.
        QSqlDatabase db = OpenServerBooks(a, connection, typed);
        kept().insert(key, typed);
        // QString's implicit sharing makes fill detach from the copy in the map, so the kept
        // password survives while this one is blanked.
        typed.fill(QLatin1Char(' '));
        return db;
    }
}
