/*
 * Holds the one process-wide RunTime that windows read through rt(), and fills it.
 * ReadAccountSetMode peeks at SysSet.ini at start-up without creating it. InitVar loads the
 * company texts from ZlCompany, then the number masks and switches from SysSet.ini, writing the
 * defaults when the file is new. WriteSysSetValue saves single values back. InitVar and
 * WriteSysSetValue build the file path from AppPath, so AppPath must be set before they run.
 */
#include "RunTime.h"
#include "settings/SysSettings.h"

#include "common/LxError.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// The single instance that rt() returns; ResetRunTime replaces it with a default-built RunTime.
RunTime g_runTime;

// An absent key, or text that is not a whole number after trimming, gives def: " 888 " reads as
// 888, while "8x" or "" gives def.
int readInt(QSettings& ini, const QString& key, int def)
{
    const QVariant v = ini.value(key);
    if (!v.isValid())
        return def;
    bool ok = false;
    const int i = v.toString().trimmed().toInt(&ok);
    return ok ? i : def;
}

QString readText(QSettings& ini, const QString& key, const QString& def)
{
    // Only an absent key gives def; a key written with an empty value returns the empty text.
    const QVariant v = ini.value(key);
    if (!v.isValid())
        return def;
    // A value with a comma comes back as a list; take the text as written.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}
} // namespace

RunTime& rt()
{
    return g_runTime;
}

void ResetRunTime()
{
    g_runTime = RunTime{};
}

QString WithTrailingSeparator(const QString& dir)
{
    // Trims first, so "/opt/lx " becomes "/opt/lx/"; a path already ending in '/' gets no second
    // one.
    QString d = QDir::fromNativeSeparators(dir.trimmed());
    if (!d.endsWith(QLatin1Char('/')))
        d += QLatin1Char('/');
    return d;
}

QString RunTime::accountSetPath() const
{
    // CurAccountSet is trimmed, so "Demo " opens data/Demo.MDB.
    return WithTrailingSeparator(AppPath) + QStringLiteral("data/") + CurAccountSet.trimmed() + QStringLiteral(".MDB");
}

int ReadAccountSetMode(const QString& appPath)
{
    const QString file = WithTrailingSeparator(appPath) + QStringLiteral("SysSet.ini");
    // Neither check writes anything: a missing file or a file without a [SysSet] group both mean
    // single mode.
    if (!QFileInfo::exists(file))
        return kMultiDBSingle;
    QSettings ini(file, QSettings::IniFormat);
    if (!ini.childGroups().contains(QStringLiteral("SysSet")))
        return kMultiDBSingle;
    ini.beginGroup(QStringLiteral("SysSet"));
    return readInt(ini, QStringLiteral("MultiDB"), kMultiDBSingle);
}

void InitVar(const QSqlDatabase& db)
{
    RunTime& r = rt();
    QSqlQuery q(db);
    // Only the first row is read; with no row the texts are cleared so those of a previously
    // opened set do not remain.
    if (!q.exec(QStringLiteral("SELECT * FROM ZlCompany LIMIT 1")))
        throw LxError(q.lastError().text());
    if (q.next()) {
        auto text = [&](const char* col) { return q.value(QLatin1String(col)).toString(); };
        r.CompanyName = text("CompanyName");
        r.CompanyAddr = text("CompanyAddr");
        r.CompanyPhone = text("CompanyPhone");
        r.CompanyFax = text("CompanyFax");
        r.CompanyMan = text("CompanyMan");
        r.CompanyEmail = text("CompanyEMail");
    } else {
        r.CompanyName = r.CompanyAddr = r.CompanyPhone = r.CompanyFax = r.CompanyMan = r.CompanyEmail = QString();
    }

    const QString file = r.sysSetPath();
    // Checked before QSettings touches the file, so the defaults are written only into a new file
    // and never over the user's settings.
    const bool existed = QFileInfo::exists(file);
    QSettings ini(file, QSettings::IniFormat);
    if (!existed) {
        ini.setValue(QStringLiteral("FloatSet/PriceSet"), QStringLiteral("0.00"));
        ini.setValue(QStringLiteral("FloatSet/CountSet"), QStringLiteral("0."));
        ini.setValue(QStringLiteral("FloatSet/MoneySet"), QStringLiteral("0.00"));
        ini.setValue(QStringLiteral("SysSet/UpdataCnt"), 0);
        ini.setValue(QStringLiteral("SysSet/SelectPrice"), 1);
        ini.setValue(QStringLiteral("SysSet/MultiDB"), kMultiDBSingle);
        for (const char* key :
            {"OutIfTip", "IfZeroStock", "NoOutStock", "StartWarning", "IfLogin", "AutoBackup", "HelpTip"})
            ini.setValue(QStringLiteral("SysSet/") + QLatin1String(key), 0);
        ini.setValue(QStringLiteral("SysSet/LastLoginUser"), QStringLiteral("admin"));
        ini.sync(); // a read-only folder leaves the file unwritten; the defaults below still apply
    }

    ini.beginGroup(QStringLiteral("FloatSet"));
    // ClampMask cuts the digits after the dot down to kMaxDecimals; a mask without a dot is kept
    // whole.
    r.PriceSet = ClampMask(readText(ini, QStringLiteral("PriceSet"), QStringLiteral("0.00")));
    r.MoneySet = ClampMask(readText(ini, QStringLiteral("MoneySet"), QStringLiteral("0.00")));
    r.CountSet = ClampMask(readText(ini, QStringLiteral("CountSet"), QStringLiteral("0.00")));
    ini.endGroup();
    ini.beginGroup(QStringLiteral("SysSet"));
    r.MultiDB = readInt(ini, QStringLiteral("MultiDB"), kMultiDBSingle);
    r.OutIfTip = readInt(ini, QStringLiteral("OutIfTip"), 0);
    r.IfZeroStock = readInt(ini, QStringLiteral("IfZeroStock"), 0);
    r.NoOutStock = readInt(ini, QStringLiteral("NoOutStock"), 0);
    r.StartWarning = readInt(ini, QStringLiteral("StartWarning"), 0);
    r.IfLogin = readInt(ini, QStringLiteral("IfLogin"), 0);
    r.AutoBackup = readInt(ini, QStringLiteral("AutoBackup"), 0);
    r.LastLoginUser = readText(ini, QStringLiteral("LastLoginUser"), QStringLiteral("admin"));
    r.HelpTip = readInt(ini, QStringLiteral("HelpTip"), 0);
    ini.endGroup();
}

bool WriteSysSetValue(const QString& group, const QString& key, const QVariant& value, QString* error)
{
    QSettings ini(rt().sysSetPath(), QSettings::IniFormat);
    ini.setValue(group + QLatin1Char('/') + key, value);
    ini.sync();
    // The status is known only after sync(), since setValue alone may just buffer the value.
    if (ini.status() != QSettings::NoError) {
        if (error)
            *error = QStringLiteral("无法写入设置文件 %1，请检查程序目录是否可写。")
                         .arg(QDir::toNativeSeparators(rt().sysSetPath()));
        return false;
    }
    return true;
}
