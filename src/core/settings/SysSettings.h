#pragma once
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// What the settings dialog reads and writes: the company row and the
// preferences of SysSet.ini.

// The owner's company, one row of ZlCompany.
struct CompanyInfo {
    QString CompanyName, CompanyAddr, CompanyMan, CompanyPhone, CompanyFax, CompanyEMail, CompanyYB, CompanyURL,
        CompanyNote;
};

// The first row, each value trimmed; all empty when there is none. Throws LxError.
CompanyInfo LoadCompany(const QSqlDatabase& db);
// Why the company texts may not be saved (a control character), as the
// warning to show; empty when they may.
QString CompanyRefusal(const CompanyInfo& company);
// Edits the single row, or makes it when the table is empty, values
// trimmed. Refuses what CompanyRefusal refuses. Throws LxError.
void SaveCompany(const QSqlDatabase& db, const CompanyInfo& company);

// Most decimals a display mask may have.
inline constexpr int kMaxDecimals = 8;
// Decimals the settings dialog shows for a stored mask: its length after the first ".", the whole
// length without one; never more than kMaxDecimals.
int StoredMaskDecimals(const QString& mask);
// The mask with at most kMaxDecimals places after its point.
QString ClampMask(const QString& mask);
// "0." followed by n zeros (n clamped to 0..kMaxDecimals).
QString DecimalMask(int decimals);

// Writes several keys of SysSet.ini at once and checks that the file took
// them; false with the reason in *error.
bool WriteSysSetValues(const QList<QPair<QString, QVariant>>& values, QString* error);
// Reads one key ("Group/Key") of SysSet.ini, `def` when missing.
QVariant ReadSysSetValue(const QString& key, const QVariant& def);
