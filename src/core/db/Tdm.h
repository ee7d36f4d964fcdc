#pragma once
#include "common/FileSync.h"

#include <QDate>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

// The data module: the one connection to the open account set and the
// services every window shares. Exactly one exists while the program runs;
// Tdm::instance() (or dm()) reaches it.
class Tdm : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kConnectionName = "ADOCon";

    explicit Tdm(QObject* parent = nullptr);
    ~Tdm() override;

    static Tdm* instance();

    // Start-up of the data module: connect to the account set named by
    // rt().CurAccountSet under rt().AppPath, then load company data and
    // settings. Throws LxError with the message for the operator.
    void DataModuleCreate();

    // (Re)opens the connection on the current account set. Throws LxError.
    // Books that cannot be written (a read-only file or folder) are refused
    // with a message saying so, rather than failing at the first save;
    // `forReading` opens them for reading only, as the books check does.
    void ConnToDB(bool forReading = false);
    void Disconnect();
    bool isConnected() const;
    QSqlDatabase db() const;
    QString dbFilePath() const { return m_path; }
    // Whether the open set lives on a database server rather than in a file:
    // its backup, restore and repair are the server administrator's work.
    bool isServerSet() const { return m_server; }

    // One transaction at a time; writers ask first whether one is open.
    bool inTransaction() const { return m_inTransaction; }
    bool BeginTrans();
    bool CommitTrans();
    void RollbackTrans();
    QString lastError() const { return m_lastError; }
    // Whether the last BeginTrans/CommitTrans failed because another program
    // held the books (after the busy wait); lastError() is the busy text then.
    bool lastFailureBusy() const { return m_lastBusy; }

    // Backup, restore and initialization need the books alone: true when no
    // other program instance has them open, and until shareBooks() none can
    // open them. False (and nothing held) when another instance has them.
    bool takeBooksAlone();
    void shareBooks();

    // Rewrites the database file compactly under the same name. False for a
    // missing file (connection untouched) or on failure (message in *error).
    // The connection is open again afterwards in every other case.
    bool CompressDB(const QString& fileName, QString* error = nullptr);

    // Next bill number "<header>yyyyMMdd-nnnnn" for today; empty when an
    // argument is blank. Throws LxError for unknown table or column names,
    // for a stored number whose serial is not a number, and past 99999.
    void GetBillCode(
        const QString& table, const QString& column, QString& result, const QString& ABillCodeHeader) const;
    QString GetBillCode(const QString& table, const QString& column, const QString& header) const;
    // The same for the numbers of `day`: the one after the highest stored.
    QString NextBillCode(const QString& table, const QString& column, const QString& header, QDate day) const;
    // True when a row of `table` has `column` equal to the trimmed value
    // (without letter case). Throws LxError for unknown names.
    bool HaveValue(const QString& table, const QString& column, const QString& AFieldValue) const;

    // Accepts a table/column only when the open database has it; returns the
    // name as the schema spells it. Throws LxError otherwise.
    QString checkedTable(const QString& table) const;
    QString checkedColumn(const QString& table, const QString& column) const;

private:
    // Brings the just opened set from `from` to the latest layout version,
    // after a safety copy into Backup/. Throws LxError; the set is then as it was.
    void upgradeOpenSet(int from);

    // Opens the set on the server rt().CurServer names.
    void connectServer(bool forReading);

    QString m_path;
    bool m_server = false;
    bool m_inTransaction = false;
    QString m_lastError;
    bool m_lastBusy = false;
    // Held shared while a set is open (kept across a reconnect to the same
    // set, so a restore keeps the books to itself until it is done).
    PresenceLock m_presence;
};

// Holds the books alone for a scope (see Tdm::takeBooksAlone).
class BooksAlone {
public:
    explicit BooksAlone(Tdm& data) : m_data(data), m_alone(data.takeBooksAlone()) { }
    ~BooksAlone()
    {
        if (m_alone)
            m_data.shareBooks();
    }
    BooksAlone(const BooksAlone&) = delete;
    BooksAlone& operator=(const BooksAlone&) = delete;
    bool alone() const { return m_alone; }

private:
    Tdm& m_data;
    bool m_alone;
};

// What backup, restore and initialization say while another instance has
// the books open.
QString BooksInUseText();

inline Tdm* dm()
{
    return Tdm::instance();
}

// Message texts shown when the account set cannot be opened.
QString MissingAccountSetMessage();
// What the backup, restore and repair items say for a set on a server.
QString ServerSetMaintenanceText();
QString ConnectFailedMessage();

// Whether a database error means another connection held the books (the
// other counter writing) rather than a fault: the operator is then told to
// try again, never shown the engine's words.
class QSqlError;
bool IsBusyError(const QSqlError& e);
// "系统正在忙...请稍后再试。": the one text for the books being busy.
QString BusyText();
