#include "SysSettings.h"

#include "common/Common.h"
#include "common/LxError.h"
#include "db/Sql.h"
#include "settings/RunTime.h"

#include <QDir>
#include <algorithm>
#include <limits>
#include <QFileInfo>
#include <QSettings>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// Column and member side by side; the statements are built from this list only.
struct CompanyColumn {
    const char* column;
    QString CompanyInfo::*member;
    const char* caption; // as the settings dialog labels it
};
const CompanyColumn kColumns[] = {
    {"CompanyName", &CompanyInfo::CompanyName, "企业名称"},
    {"CompanyAddr", &CompanyInfo::CompanyAddr, "联系地址"},
    {"CompanyMan", &CompanyInfo::CompanyMan, "联系人"},
    {"CompanyPhone", &CompanyInfo::CompanyPhone, "联系电话"},
    {"CompanyFax", &CompanyInfo::CompanyFax, "传真"},
    {"CompanyEMail", &CompanyInfo::CompanyEMail, "电子邮箱"},
    {"CompanyYB", &CompanyInfo::CompanyYB, "邮政编码"},
    {"CompanyURL", &CompanyInfo::CompanyURL, "企业网址"},
    {"CompanyNote", &CompanyInfo::CompanyNote, "企业描述"},
};
} // namespace

QString CompanyRefusal(const CompanyInfo& company)
{
    // The texts head every printed report; a control character there
    // prints as nothing or breaks the line. Their length is the owner's.
    for (const CompanyColumn& c : kColumns)
        if (QString why
            = TextRefusal(QString::fromUtf8(c.caption), (company.*c.member).trimmed(), std::numeric_limits<int>::max());
            !why.isEmpty())
            return why;
    return {};
}

CompanyInfo LoadCompany(const QSqlDatabase& db)
{
    CompanyInfo company;
    QSqlQuery q = sql::run(db, QStringLiteral("SELECT * FROM ZlCompany LIMIT 1"));
    // A column missing from a damaged file would read as an empty text, and
    // saving the dialog would then blank the stored value.
    const QSqlRecord record = q.record();
    for (const CompanyColumn& c : kColumns)
        if (record.indexOf(QLatin1String(c.column)) < 0)
            throw LxError(QStringLiteral("数据表 ZlCompany 缺少列 %1。").arg(QLatin1String(c.column)));
    if (q.next())
        for (const CompanyColumn& c : kColumns)
            company.*c.member = q.value(QLatin1String(c.column)).toString().trimmed();
    return company;
}

void SaveCompany(const QSqlDatabase& db, const CompanyInfo& company)
{
    if (const QString why = CompanyRefusal(company); !why.isEmpty())
        throw LxError(why);
    sql::Binds binds;
    QStringList names, params, sets;
    for (const CompanyColumn& c : kColumns) {
        const QString name = QLatin1String(c.column);
        names << name;
        params << QLatin1Char(':') + name;
        sets << name + QStringLiteral("=:") + name;
        binds.insert(QLatin1Char(':') + name, (company.*c.member).trimmed());
    }
    // The table holds one row; an edit touches every row it may hold.
    if (sql::exists(db, QStringLiteral("SELECT 1 FROM ZlCompany")))
        sql::update(db, QStringLiteral("UPDATE ZlCompany SET ") + sets.join(QLatin1Char(',')), binds);
    else
        sql::run(db,
            QStringLiteral("INSERT INTO ZlCompany(%1) VALUES(%2)")
                .arg(names.join(QLatin1Char(',')), params.join(QLatin1Char(','))),
            binds);
}

QString ClampMask(const QString& mask)
{
    const qsizetype dot = mask.indexOf(QLatin1Char('.'));
    return dot >= 0 && mask.size() - dot - 1 > kMaxDecimals ? mask.left(dot + 1 + kMaxDecimals) : mask;
}

int StoredMaskDecimals(const QString& mask)
{
    const qsizetype dot = mask.indexOf(QLatin1Char('.'));
    const qsizetype n = dot < 0 ? mask.size() : mask.size() - dot - 1;
    return int(std::clamp<qsizetype>(n, 0, kMaxDecimals));
}

QString DecimalMask(int decimals)
{
    return QStringLiteral("0.") + QString(qBound(0, decimals, kMaxDecimals), QLatin1Char('0'));
}

bool WriteSysSetValues(const QList<QPair<QString, QVariant>>& values, QString* error)
{
    const QString path = rt().sysSetPath();
    QSettings ini(path, QSettings::IniFormat);
    for (const auto& [key, value] : values)
        ini.setValue(key, value);
    ini.sync();
    const bool ok = ini.status() == QSettings::NoError && QFileInfo(path).isFile();
    if (!ok && error)
        *error = QStringLiteral("无法写入设置文件 %1，请检查程序目录是否可写。").arg(QDir::toNativeSeparators(path));
    return ok;
}

QVariant ReadSysSetValue(const QString& key, const QVariant& def)
{
    QSettings ini(rt().sysSetPath(), QSettings::IniFormat);
    return ini.value(key, def);
}
