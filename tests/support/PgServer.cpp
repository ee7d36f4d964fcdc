/*
 * Runs a throwaway PostgreSQL server for tests. The constructor finds the newest installed server
 * programs, makes a temporary folder and hands it to the postgres user when running as root. It
 * then initialises a cluster with a password file and starts the server on a free loopback port
 * with its socket in that folder; a failing step leaves a message in m_error and returns early.
 * run and psql launch the server's tools, through runuser when a user is set, and createDatabase
 * goes through psql. The destructor stops the server only when it started, and a detached watchdog
 * covers a test process that dies.
 */
#include "PgServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <algorithm>

#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Superuser password written to the pw file for initdb; TCP connections need it because host
// authentication is scram-sha-256.
const char* kPassword = "lanxu-test-pw";

// Version folders are sorted as numbers, not as text, so 16 comes after 9; the newest one that
// holds initdb wins, and the result is empty when none does.
QString serverBinDir()
{
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(
        versions.begin(), versions.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    for (auto it = versions.crbegin(); it != versions.crend(); ++it) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(*it);
        if (QFile::exists(bin + QStringLiteral("/initdb")))
            return bin;
    }
    return {};
}

// Binding to port 0 lets the kernel choose an unused loopback port, read back through getsockname;
// the socket is closed before returning, and 0 means socket, bind or getsockname failed.
int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}
} // namespace

PgServer::PgServer()
{
    m_bin = serverBinDir();
    if (m_bin.isEmpty()) {
        m_error = QStringLiteral(
            "PostgreSQL server programs not found under /usr/lib/postgresql (scripts/setup installs them)");
        return;
    }
    // QTemporaryDir removes the folder, data and log included, when this object is destroyed.
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/lanxu-pg-XXXXXX"));
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("no temporary folder for the server");
        return;
    }
    const QString dir = m_dir->path();
    // The server refuses to run as root, so as root every tool goes through runuser as postgres
    // and the folder must belong to that user.
    if (::geteuid() == 0) {
        const passwd* pw = ::getpwnam("postgres");
        if (!pw) {
            m_error = QStringLiteral("running as root and there is no postgres user to run the server as");
            return;
        }
        m_runAs = QStringLiteral("postgres");
        if (::chown(QFile::encodeName(dir).constData(), pw->pw_uid, pw->pw_gid) != 0) {
            m_error = QStringLiteral("cannot hand %1 to the postgres user").arg(dir);
            return;
        }
    }
    QFile pwFile(dir + QStringLiteral("/pw"));
    if (!pwFile.open(QIODevice::WriteOnly) || pwFile.write(kPassword) < 0) {
        m_error = QStringLiteral("cannot write the password file");
        return;
    }
    pwFile.close();
    // Others may read the file so the postgres user can read it when this process runs as root.
    pwFile.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    QString out;
    // Local socket connections are trusted, so psql below needs no password; --no-sync skips
    // flushing the new cluster to disk.
    if (!run(m_bin + QStringLiteral("/initdb"),
            {QStringLiteral("-D"), dir + QStringLiteral("/data"), QStringLiteral("-U"), superUser(),
                QStringLiteral("--auth-local=trust"), QStringLiteral("--auth-host=scram-sha-256"),
                QStringLiteral("--pwfile=") + pwFile.fileName(), QStringLiteral("-E"), QStringLiteral("UTF8"),
                QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync")},
            &out)) {
        m_error = QStringLiteral("initdb failed: ") + out;
        return;
    }
    m_port = freePort();
    const QString options = QStringLiteral("-k %1 -p %2 -h 127.0.0.1 -c fsync=off -c full_page_writes=off "
                                           "-c synchronous_commit=off")
                                .arg(dir)
                                .arg(m_port);
    if (!run(m_bin + QStringLiteral("/pg_ctl"),
            {QStringLiteral("-D"), dir + QStringLiteral("/data"), QStringLiteral("-o"), options, QStringLiteral("-w"),
                QStringLiteral("-l"), dir + QStringLiteral("/log"), QStringLiteral("start")},
            &out)) {
        QFile log(dir + QStringLiteral("/log"));
        log.open(QIODevice::ReadOnly);
        m_error = QStringLiteral("the server did not start: ") + out + QString::fromUtf8(log.readAll());
        // m_port left at 0 tells the destructor there is no server to stop.
        m_port = 0;
        return;
    }
    // A test that crashes runs no destructor: a watchdog stops the server
    // and removes its folder once this process is gone (asked through /proc:
    // the server's user may not signal this process).
    const QString watchdog = QStringLiteral("while test -d /proc/%1; do sleep 1; done; "
                                            "%2/pg_ctl -D '%3/data' -m immediate -w stop >/dev/null 2>&1; rm -rf '%3'")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(m_bin, dir);
    // The watchdog runs as the server's user, so it may stop the server and delete the folder that
    // user owns.
    if (m_runAs.isEmpty())
        QProcess::startDetached(QStringLiteral("sh"), {QStringLiteral("-c"), watchdog});
    else
        QProcess::startDetached(QStringLiteral("runuser"),
            {QStringLiteral("-u"), m_runAs, QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                watchdog});
}

PgServer::~PgServer()
{
    // Immediate mode stops without a checkpoint, and then QTemporaryDir removes the folder.
    if (m_port)
        run(m_bin + QStringLiteral("/pg_ctl"),
            {QStringLiteral("-D"), m_dir->path() + QStringLiteral("/data"), QStringLiteral("-m"),
                QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
}

QString PgServer::socketDir() const
{
    // Empty when the constructor failed before making the folder; as psql's host, this path
    // selects the Unix socket.
    return m_dir ? m_dir->path() : QString();
}

bool PgServer::run(const QString& program, const QStringList& args, QString* output) const
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setWorkingDirectory(QDir::tempPath());
    if (m_runAs.isEmpty())
        p.start(program, args);
    else
        p.start(QStringLiteral("runuser"),
            QStringList{QStringLiteral("-u"), m_runAs, QStringLiteral("--"), program} + args);
    // Two-minute limit; success needs a normal exit with code 0, and the output mixes stdout and
    // stderr.
    const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (output)
        *output = QString::fromUtf8(p.readAll());
    return ok;
}

bool PgServer::psql(const QString& database, const QString& sql, QString* output) const
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // -X skips the user's psqlrc, -q -A -t print bare unaligned rows, and ON_ERROR_STOP=1 makes a
    // failing statement end psql with a non-zero code; the socket folder as host uses the trusted
    // local connection.
    p.start(m_bin + QStringLiteral("/psql"),
        {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"), QStringLiteral("-v"),
            QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), socketDir(), QStringLiteral("-p"),
            QString::number(m_port), QStringLiteral("-U"), superUser(), QStringLiteral("-d"), database,
            QStringLiteral("-c"), sql});
    const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (output)
        *output = QString::fromUtf8(p.readAll()).trimmed();
    return ok;
}

bool PgServer::createDatabase(const QString& name) const
{
    // The quoted name keeps its letter case; the statement runs from the postgres maintenance
    // database.
    return psql(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE \"%1\"").arg(name));
}
