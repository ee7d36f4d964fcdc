#pragma once
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

// Where an account set on a PostgreSQL server is: everything but the
// password, which the program never stores. libpq finds it in ~/.pgpass (or
// the file PGPASSFILE names); otherwise the operator types it and it stays
// in memory.
struct ServerAddress {
    QString host; // a name, an address, or a folder holding the server's socket
    int port = 5432;
    QString database;
    QString user;
    QString sslMode; // libpq's sslmode: disable, prefer, require, verify-full…; empty = libpq's default

    // postgresql://user@host:port/database?sslmode=require (host=/folder for
    // a socket). Nullopt with the reason in *why for anything else,
    // including an address that carries a password.
    static std::optional<ServerAddress> parse(const QString& url, QString* why);
    // The address as parse() reads it.
    QString url() const;
    bool operator==(const ServerAddress&) const = default;
};

// True when the text is meant as a server address rather than a file.
bool IsServerUrl(const QString& text);

// The named connection (added when new) to the server's database, opened.
// Throws LxError with the server's words and what to do when the password
// is missing.
QSqlDatabase OpenServerBooks(const ServerAddress& address, const QString& connection, const QString& password = {});

// Asked for a server's password when ~/.pgpass has none; empty = give up.
using PasswordPrompt = std::function<QString(const ServerAddress&)>;
// The program's way of asking (a dialog, the terminal); none by default.
void SetServerPasswordPrompt(PasswordPrompt prompt);
// OpenServerBooks, and when the server wants a password that ~/.pgpass does
// not give, the one typed earlier in this run or else asked now. A password
// that let the program in is kept in memory for the run, never on disk.
QSqlDatabase OpenServerBooksAsking(const ServerAddress& address, const QString& connection);
// Forgets the passwords kept in memory.
void ForgetServerPasswords();
