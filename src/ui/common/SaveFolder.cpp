/*
 * Picks the folder a save dialog opens in, and remembers the folder of the last file saved, in
 * memory, for this run only. SaveDialogFolder tries the remembered folder first, then the
 * documents folder, then home. AskSaveFileName asks SaveDialogFolder where to start, runs the
 * dialog through Prompt, and hands the answer to RememberSaveFolder, so the next dialog follows
 * the operator. Folders under the program's data/ and Backup/ are neither remembered nor offered.
 */
#include "SaveFolder.h"

#include "common/Prompt.h"
#include "settings/RunTime.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// Empty until a save is remembered, and again after ForgetSaveFolder.
QString g_lastFolder;

// Absolute and normalised, so two spellings of one folder compare equal.
QString cleanFolder(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// data/ holds the open books and Backup/ the program's own copies: a file
// the operator writes there is easily mistaken for one of them or lost with
// them, so a dialog never leads there.
bool isProgramFolder(const QString& folder)
{
    if (rt().AppPath.isEmpty())
        return false;
    const QString f = cleanFolder(folder);
    for (const char* sub : {"data", "Backup"}) {
        const QString own = cleanFolder(QDir(rt().AppPath).filePath(QLatin1String(sub)));
        // With AppPath /opt/app, the folder /opt/app/Data/old matches because the comparison
        // ignores case, while /opt/app/database does not, because the prefix must be followed by a
        // slash.
        if (f.compare(own, Qt::CaseInsensitive) == 0 || f.startsWith(own + QLatin1Char('/'), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool usable(const QString& folder)
{
    return !folder.isEmpty() && QFileInfo(folder).isDir() && !isProgramFolder(folder);
}
} // namespace

QString SaveDialogFolder()
{
    if (usable(g_lastFolder))
        return g_lastFolder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (usable(documents))
        return cleanFolder(documents);
    // Home is the last resort and is returned without the usable() checks.
    return QDir::homePath();
}

void RememberSaveFolder(const QString& chosenFile)
{
    // A cancelled dialog gives an empty name, which leaves the remembered folder as it was.
    if (chosenFile.trimmed().isEmpty())
        return;
    const QString folder = cleanFolder(QFileInfo(chosenFile).absolutePath());
    if (!isProgramFolder(folder))
        g_lastFolder = folder;
}

void ForgetSaveFolder()
{
    g_lastFolder.clear();
}

QString AskSaveFileName(const QString& caption, const QString& proposedName, const QString& filter)
{
    const QString folder = SaveDialogFolder();
    const QString start = proposedName.isEmpty() ? folder : QDir(folder).filePath(proposedName);
    const QString chosen = Prompt::current().saveFileName(caption, start, filter);
    RememberSaveFolder(chosen);
    return chosen;
}

void OpenSavedFile(const QString& path)
{
    if (!Prompt::current().openUrl(path))
        ShowWarning(QStringLiteral("无法打开该文件，电脑上可能没有能打开它的程序。文件保存在：\n%1")
                        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
}
