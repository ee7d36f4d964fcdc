// Stages the data files and resources of an installation into a folder.
// Files that already exist are kept: a rebuild never replaces a user's books
// or a report template the user has changed since.
#include "accounts/AccountFiles.h"
#include "common/LxError.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {
void say(const QString& s)
{
    std::fprintf(stdout, "%s\n", qPrintable(s));
}

// Copies files from `from` that are missing in `to` or older there than in
// the source tree, so edits made in the program survive a rebuild.
void copyResources(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString rel = QDir(from).relativeFilePath(src);
        const QString dst = QDir(to).filePath(rel);
        const QFileInfo si(src), di(dst);
        if (di.exists() && di.lastModified() >= si.lastModified())
            continue;
        QDir().mkpath(di.absolutePath());
        QFile::remove(dst);
        if (!QFile::copy(src, dst))
            throw LxError(QStringLiteral("cannot copy %1").arg(src));
        QFile(dst).setPermissions(QFile(dst).permissions() | QFileDevice::WriteOwner);
    }
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString stage, resources, password;
    // An installation ships the template only: each user's demo books are
    // made on their first start, dated up to that day.
    bool demoBooks = true;
    bool usage = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == QLatin1String("--no-demo"))
            demoBooks = false;
        else if (args[i] == QLatin1String("--stage") && hasValue)
            stage = args[++i];
        else if (args[i] == QLatin1String("--resources") && hasValue)
            resources = args[++i];
        else if (args[i] == QLatin1String("--set-password") && hasValue)
            password = args[++i];
        else
            usage = true;
    }
    if (usage || stage.isEmpty()) {
        std::fprintf(stderr, "usage: lanxu_mkdata --stage DIR [--resources DIR] [--set-password PWD] [--no-demo]\n");
        return 2;
    }
    try {
        const QString data = QDir(stage).filePath(QStringLiteral("data"));
        QDir().mkpath(data);
        const QString tmpl = QDir(data).filePath(QStringLiteral("lxSale.MDB"));
        const QString demo = QDir(data).filePath(DefaultSetName() + QStringLiteral(".MDB"));
        const QString reg = QDir(data).filePath(QStringLiteral("MultiDB.MDB"));
        if (!QFileInfo::exists(tmpl)) {
            CreateTemplateSet(tmpl);
            say(QStringLiteral("created ") + tmpl);
        }
        if (demoBooks && !QFileInfo::exists(demo)) {
            CreateDemoSet(demo);
            say(QStringLiteral("created ") + demo);
        }
        if (!QFileInfo::exists(reg)) {
            CreateRegistry(reg, DefaultSetName(), password);
            say(QStringLiteral("created ") + reg);
        }
        if (!resources.isEmpty() && QFileInfo(resources).isDir())
            copyResources(resources, stage);
    } catch (const LxError& e) {
        std::fprintf(stderr, "lanxu_mkdata: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
