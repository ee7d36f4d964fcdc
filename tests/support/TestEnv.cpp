/*
 * Gives each test a scratch program home: a temporary folder whose data/ holds an account set
 * copied from a cached template or demo file, run-time settings pointed at that folder, and a data
 * module, connected when asked. The cached files are built once per process in a static temporary
 * directory and copied for every TestEnv, so a test may change its copy freely. exec and scalar
 * run prepared statements with positional binds and abort the test on any error. Free helpers
 * point the XDG documents folder at a scratch path and hash a file.
 */
#include "TestEnv.h"

#include "accounts/AccountFiles.h"
#include "common/LxError.h"
#include "db/Tdm.h"
#include "settings/RunTime.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {
QTemporaryDir& cacheDir()
{
    // Lives until the process exits, so each cached file is built at most once per test binary.
    static QTemporaryDir dir;
    return dir;
}

QString cached(const QString& name, void (*build)(const QString&, int))
{
    const QString path = cacheDir().filePath(name);
    // Built only when missing; later calls return the same path.
    if (!QFile::exists(path))
        build(path, -1);
    return path;
}
} // namespace

QString TestEnv::templateFile()
{
    return cached(QStringLiteral("lxSale.MDB"), CreateTemplateSet);
}

QString TestEnv::demoFile()
{
    // Made on a fixed day: the tests know its bills by number and date.
    return cached(QStringLiteral("demo.MDB"),
        [](const QString& path, int version) { CreateDemoSet(path, version, QDate(2026, 11, 28)); });
}

TestEnv::TestEnv(Data data, bool connect)
{
    ResetRunTime();
    QDir(m_dir.path()).mkpath(QStringLiteral("data"));
    const QString src = data == Data::Demo ? demoFile() : templateFile();
    // QFile::copy does not overwrite an existing target, so each copy lands only in a fresh
    // folder.
    QFile::copy(src, setPath());
    QFile::copy(templateFile(), QDir(m_dir.path()).filePath(QStringLiteral("data/lxSale.MDB")));
    // A copy keeps the cached file's permissions; this makes it readable and writable by the
    // owner.
    QFile(setPath()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    rt().AppPath = home();
    rt().CurAccountSet = QStringLiteral("默认账套");
    // The data module exists even when connect is false; DataModuleCreate opens the set, and an
    // LxError there ends the test run.
    m_dm = std::make_unique<Tdm>();
    if (connect) {
        try {
            m_dm->DataModuleCreate();
        } catch (const LxError& e) {
            qFatal("cannot open test account set: %s", qPrintable(e.message()));
        }
    }
}

TestEnv::~TestEnv()
{
    // The data module is dropped before the run-time settings are reset.
    m_dm.reset();
    ResetRunTime();
}

QString TestEnv::home() const
{
    return WithTrailingSeparator(m_dir.path());
}

QString TestEnv::setPath(const QString& name) const
{
    // For example setPath("默认账套") gives home() followed by data/默认账套.MDB.
    return home() + QStringLiteral("data/") + name + QStringLiteral(".MDB");
}

Tdm& TestEnv::data()
{
    return *m_dm;
}

QSqlDatabase TestEnv::db() const
{
    return m_dm->db();
}

namespace {
QSqlQuery run(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        qFatal("prepare failed: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        qFatal("exec failed: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q;
}
} // namespace

void TestEnv::exec(const QString& sql, const QVariantList& values) const
{
    run(db(), sql, values);
}

QVariant TestEnv::scalar(const QString& sql, const QVariantList& values) const
{
    QSqlQuery q = run(db(), sql, values);
    // A query with no row gives an invalid QVariant.
    return q.next() ? q.value(0) : QVariant();
}

QString UseDocumentsFolder(const QString& folder)
{
    const QString docs = QDir::cleanPath(QDir(folder).absoluteFilePath(QStringLiteral("我的文档")));
    const QString config = QDir(folder).absoluteFilePath(QStringLiteral("config"));
    QDir().mkpath(docs);
    QDir().mkpath(config);
    QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
    if (!dirs.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write user-dirs.dirs");
    // Setting XDG_CONFIG_HOME makes this file the user-dirs config, so the XDG documents location
    // resolves to docs.
    dirs.write(QStringLiteral("XDG_DOCUMENTS_DIR=\"%1\"\n").arg(docs).toUtf8());
    dirs.close();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    return docs;
}

QByteArray FileHash(const QString& path)
{
    QFile f(path);
    // An unreadable or missing file hashes to an empty array, so two missing files compare equal.
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}
