#pragma once
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The account sets of multi-account mode: the registry data/MultiDB.MDB
// (table MultiDBTable) and one file data/<name>.MDB per set. The password of
// a set is kept only as a hash in the registry; it guards deleting the set
// and changing the password, not entering it.

// Why a name cannot become a set's file name; empty when it can. The name is
// taken as given (callers trim what the operator typed): path separators,
// "..", leading or trailing dots or blanks, control characters, the
// characters : * ? " < > | and names a file system reserves are refused.
QString AccountSetNameProblem(const QString& name);

// The password a new set gets when none is typed (a build setting).
QString DefaultAccountSetPassword();

struct AccountSetRow {
    QString name; // trimmed
    QString created; // as stored
    QString note;
    QString server; // the database server's address; empty for a set in its file
};

// The registry of the program folder `appPath` (with trailing separator),
// opened on its own connection; the connection is closed when the object goes.
class AccountSetRegistry {
public:
    // Throws LxError with the message that ends the program when the
    // registry file is missing or cannot be opened.
    explicit AccountSetRegistry(const QString& appPath);
    ~AccountSetRegistry();
    AccountSetRegistry(const AccountSetRegistry&) = delete;
    AccountSetRegistry& operator=(const AccountSetRegistry&) = delete;

    QSqlDatabase db() const;
    QString dataDir() const { return m_dataDir; } // with trailing separator
    QString setFile(const QString& name) const; // dataDir + name + ".MDB"
    // Whether the set can be opened: its file exists, or it is registered on
    // a server (which answers for itself when connected to).
    bool setFileExists(const QString& name) const;
    // The server address a set is registered with; empty for a file set.
    QString server(const QString& name) const;

    // The list the window shows, in the registry's order. Throws LxError.
    QList<AccountSetRow> sets() const;

    // True when `name` is registered or data/<name>.MDB exists, either in
    // any letter case (the template and the registry's own file included).
    // Throws LxError.
    bool nameTaken(const QString& name) const;

    // Creates the set `name` from the template data/lxSale.MDB with its
    // password hashed. The file is copied under a temporary name and renamed
    // into place inside the registry transaction, so a failure leaves neither
    // a file without a row nor a row without a file. Refuses what
    // AccountSetNameProblem refuses and a taken name. Throws LxError.
    void create(const QString& name, const QString& password, const QString& note,
        const QDateTime& when = QDateTime::currentDateTime());

    // Registers the set `name` on the database server `url`: an empty
    // database gets the template's layout and data first; one that holds an
    // account set already (another counter's) is joined as it is. Nothing is
    // stored of the server's password. Throws LxError (nothing registered).
    void createOnServer(const QString& name, const QString& url, const QString& password, const QString& note,
        const QDateTime& when = QDateTime::currentDateTime());

    // True when `password` matches the set's stored hash (an empty password
    // matches only a set whose password is empty). Throws LxError.
    bool checkPassword(const QString& name, const QString& password) const;

    // Removes the set from the registry and moves its file to
    // Backup/<name> <yyyy-MM-dd HH_mm_ss>.MDB, never replacing a file there.
    // Returns the backup file's path; empty for a set on a server, whose
    // database is left as it is. Throws LxError (nothing changed then).
    QString remove(const QString& name, const QDateTime& when = QDateTime::currentDateTime());

    // Stores a new password for the set. Throws LxError, also when the set is
    // no longer registered.
    void setPassword(const QString& name, const QString& password);

private:
    QString m_appPath;
    QString m_dataDir;
    QString m_connection;
};
