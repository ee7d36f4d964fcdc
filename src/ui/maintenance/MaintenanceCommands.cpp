#include "MaintenanceCommands.h"

#include "accounts/AutoBackup.h"
#include "accounts/Restore.h"
#include "app/TfrmMain.h"
#include "buildinfo.h"
#include "common/LxDataSet.h"
#include "common/Prompt.h"
#include "common/SaveFolder.h"
#include "common/TfrmProcess.h"
#include "db/Tdm.h"
#include "settings/RunTime.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

namespace {
// Both spellings: the program's own copies end in ".MDB", and a desktop's
// file dialog may match the pattern case by case.
const QString kFilter = QStringLiteral("岚序软件账套文件|*.mdb;*.MDB");
const QString kBusyText = QStringLiteral("正在从数据库读取数据...因使用环境因素，需少许时间，请稍后！ ");

QString backupFolder()
{
    return rt().AppPath + QStringLiteral("Backup");
}
// A set on a database server is copied and mended by the server's
// administrator; the menu says so instead of pretending.
bool explainedForServer()
{
    if (!dm() || !dm()->isServerSet())
        return false;
    ShowInfo(ServerSetMaintenanceText());
    return true;
}
} // namespace

void mmBackupClick()
{
    if (explainedForServer())
        return;
    const QString source = rt().accountSetPath();
    if (!QFileInfo(source).isFile() || !dm()) {
        ShowError(QStringLiteral("源数据文件已经不存在，备份数据失败，请您与开发商联系。")
            + QLatin1String(LANXU_SUPPORT_URL));
        return;
    }
    // A copy made by hand is the operator's to keep or carry away: it is
    // offered among their own files, named so that a folder of them sorts.
    const QString proposed = rt().CurAccountSet.trimmed() + QDate::currentDate().toString(QStringLiteral(" yyyy-MM-dd"))
        + QStringLiteral(".MDB");
    QString target = AskSaveFileName(QStringLiteral("备份当前帐套"), proposed, kFilter);
    if (target.isEmpty())
        return;
    if (!target.toLower().contains(QStringLiteral(".mdb")))
        target += QStringLiteral(".mdb");
    if (QFileInfo::exists(target)) {
        ShowError(QStringLiteral("数据备份失败，可能指定目录下已存在相同文件名的数据文件。"));
        return;
    }
    // SQLite copies nothing while a read is still open.
    LxDataSet::ReleaseAllCursors();
    const BooksAlone alone(*dm());
    if (!alone.alone()) {
        ShowError(QStringLiteral("数据备份失败，错误信息：") + BooksInUseText());
        return;
    }
    QString error;
    bool ok;
    {
        TfrmProcess busy(kBusyText);
        busy.showBusy();
        ok = CopyOpenAccountSet(*dm(), target, &error);
        busy.hideBusy();
    }
    if (ok)
        ShowInfo(QStringLiteral("已成功备份当前账套。\n备份文件：%1")
                     .arg(QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath())));
    else if (QFileInfo::exists(target))
        ShowError(QStringLiteral("数据备份失败，可能指定目录下已存在相同文件名的数据文件。"));
    else
        ShowError(QStringLiteral("数据备份失败，错误信息：") + error);
}

void mmRestClick()
{
    if (explainedForServer())
        return;
    QDir().mkpath(backupFolder());
    const QString chosen = Prompt::current().openFileName(QStringLiteral("恢复当前帐套文件"), backupFolder(), kFilter);
    if (chosen.isEmpty())
        return;
    if (!QFileInfo(chosen).isFile()) {
        ShowError(QStringLiteral("源文件不存在。"));
        return;
    }
    LxDataSet::ReleaseAllCursors();
    RestoreResult r;
    {
        TfrmProcess busy(kBusyText);
        busy.showBusy();
        r = RestoreAccountSet(*dm(), chosen, backupFolder());
        busy.hideBusy();
    }
    if (!r.ok) {
        ShowError(QStringLiteral("数据恢复失败，错误信息：") + r.error);
        return;
    }
    // The operator is told where the books of a moment ago went, should the
    // restored copy turn out to be the wrong one.
    ShowInfo(QStringLiteral("数据恢复成功，请重新启动本软件。\n恢复前的账套已备份为：%1")
                 .arg(QDir::toNativeSeparators(r.safetyCopy)));
    // Operator, rights and company values in memory belong to the books
    // that were replaced; running on with them would mix the two.
    if (TfrmMain* main = TfrmMain::MainForm())
        main->EndProgram();
}

void mmReBuildDataClick()
{
    if (explainedForServer())
        return;
    if (!AskQuestion(QStringLiteral("警告！在执行账套数据维护前，为了保证您的数据安全，推荐先备份一次数据后再执行此操作"
                                    "，点击【否】按钮执行数据备份，")
            + QStringLiteral("\r\n") + QStringLiteral("点击【是】按钮放弃备份数据立即执行账套数据维护。"))) {
        mmBackupClick();
        return;
    }
    LxDataSet::ReleaseAllCursors();
    QString error;
    bool ok;
    {
        TfrmProcess busy(kBusyText);
        busy.showBusy();
        ok = dm()->CompressDB(rt().accountSetPath(), &error);
        busy.hideBusy();
    }
    // The compacted set is opened again on the same connection and holds the
    // same books, so the program carries on with it; no restart is needed.
    if (ok)
        ShowInfo(QStringLiteral("系统维护成功，账套已整理完毕，可以继续使用本软件。"));
    else
        ShowError(
            error.isEmpty() ? QStringLiteral("系统维护失败。") : QStringLiteral("系统维护失败。错误信息：") + error);
}
