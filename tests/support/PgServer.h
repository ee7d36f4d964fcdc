#pragma once
#include <QString>
#include <QTemporaryDir>
#include <memory>

// A PostgreSQL server of the test's own: a fresh cluster in a temporary
// folder, listening on a Unix socket there and on a free local TCP port,
// gone with the object. Socket connections are trusted; TCP connections
// need a password (scram), so the password paths are tested for real.
// Under root the cluster runs as the system's `postgres` user, since the
// server refuses to run as root.
class PgServer {
public:
    PgServer();
    ~PgServer();
    PgServer(const PgServer&) = delete;
    PgServer& operator=(const PgServer&) = delete;

    // Empty when the server runs; otherwise why not (the test fails with it).
    QString error() const { return m_error; }

    QString socketDir() const;
    int port() const { return m_port; }
    QString superUser() const { return QStringLiteral("lanxu_admin"); }

    // Runs SQL as the superuser on `database` through psql; false (and the
    // output in *output) when psql failed.
    bool psql(const QString& database, const QString& sql, QString* output = nullptr) const;
    // A new empty database; the superuser owns it.
    bool createDatabase(const QString& name) const;

private:
    bool run(const QString& program, const QStringList& args, QString* output = nullptr) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_bin;
    QString m_runAs; // user the server runs as under root; empty otherwise
    int m_port = 0;
    QString m_error;
};
