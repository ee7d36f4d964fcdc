#pragma once
#include <QSqlDatabase>
#include <QString>

// Account-set mode values kept in SysSet.ini [SysSet] MultiDB.
inline constexpr int kMultiDBSingle = 168; // also the default
inline constexpr int kMultiDBMulti = 888;

// Values every window reads, filled once at start-up and at login.
struct RunTime {
    QString AppPath; // program (or --home) folder, with a trailing separator
    QString HelpFilePath; // AppPath + "Help.html"
    QString CurAccountSet;
    // The current set's database server (postgresql://…); empty for a set
    // kept in its file under data/.
    QString CurServer;
    QString CurUserCode;
    QString CurUserName;
    QString CurUserPwd; // never the password itself: see login

    QString CompanyName, CompanyAddr, CompanyPhone, CompanyFax, CompanyMan, CompanyEmail;

    QString PriceSet = QStringLiteral("0.00");
    QString CountSet = QStringLiteral("0.00");
    QString MoneySet = QStringLiteral("0.00");

    int MultiDB = kMultiDBSingle;
    int OutIfTip = 0;
    int IfZeroStock = 0;
    int NoOutStock = 0;
    int StartWarning = 0;
    int IfLogin = 0;
    int AutoBackup = 0;
    int HelpTip = 0;
    QString LastLoginUser = QStringLiteral("admin");

    QString sysSetPath() const { return AppPath + QStringLiteral("SysSet.ini"); }
    QString accountSetPath() const; // AppPath/data/<trimmed CurAccountSet>.MDB
};

RunTime& rt();
// Back to the values of a fresh start (tests start each case from here).
void ResetRunTime();

// The folder with exactly one trailing '/'.
QString WithTrailingSeparator(const QString& dir);

// Reads the account-set mode at start-up without creating SysSet.ini.
int ReadAccountSetMode(const QString& appPath);

// Loads company data from the open account set and the settings from
// SysSet.ini, writing the file with its defaults when it does not exist.
// Throws LxError when ZlCompany cannot be read.
void InitVar(const QSqlDatabase& db);

// Writes one value of SysSet.ini; false with a message when the file cannot
// be written (a read-only program folder, for instance).
bool WriteSysSetValue(const QString& group, const QString& key, const QVariant& value, QString* error = nullptr);
