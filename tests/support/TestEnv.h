#pragma once
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

class Tdm;

// A fresh program folder in a temporary directory with data/默认账套.MDB
// copied from the template (or from the demo set), run-time values reset,
// and the data module connected to it.
class TestEnv {
public:
    enum class Data { Template, Demo };
    explicit TestEnv(Data data = Data::Template, bool connect = true);
    ~TestEnv();

    QString home() const; // with trailing '/'
    QString setPath(const QString& name = QStringLiteral("默认账套")) const;
    Tdm& data();
    QSqlDatabase db() const;

    // Runs SQL, failing the test on error; positional values bind to '?'.
    void exec(const QString& sql, const QVariantList& values = {}) const;
    QVariant scalar(const QString& sql, const QVariantList& values = {}) const;

    // Paths of the template and the demo set, built once per test process.
    static QString templateFile();
    static QString demoFile();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Tdm> m_dm;
};

// Makes `folder` the user's documents folder for this process, as a desktop
// names it (user-dirs.dirs under XDG_CONFIG_HOME), and returns its path.
QString UseDocumentsFolder(const QString& folder);

// SHA-256 of a file's bytes; empty when it cannot be read. Tells whether a
// file was left exactly as it was.
QByteArray FileHash(const QString& path);
