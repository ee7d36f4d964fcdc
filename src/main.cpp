#include "app/BooksCheckCommandLine.h"
#include "app/CopyBooksCommandLine.h"
#include "app/TfrmMain.h"
#include "buildinfo.h"
#include "common/DesktopStyle.h"
#include "common/FileSync.h"
#include "common/LxError.h"
#include "common/LxIcons.h"
#include "common/Prompt.h"
#include "db/ServerBooks.h"
#include "db/Tdm.h"
#include "maintenance/AccountSetWindows.h"
#include "reports/ReportCommandLine.h"
#include "reports/ReportPrinting.h"
#include "security/TfrmLogin.h"
#include "settings/CommandLine.h"
#include "settings/Locale.h"
#include "settings/ProgramHome.h"
#include "settings/RunTime.h"

#include <QApplication>
#include <QDir>
#include <QScreen>

int main(int argc, char** argv)
{
    // Books, backups, settings and exports are the owner's alone.
    KeepNewFilesPrivate();
    if (const int rc = RunInfoCommandLine(argc, argv); rc >= 0)
        return rc;
    // A print job from the command line runs without windows.
    if (const int rc = RunReportCommandLine(argc, argv); rc >= 0)
        return rc;
    // So does the check of the books.
    if (const int rc = RunBooksCheckCommandLine(argc, argv); rc >= 0)
        return rc;
    // And moving a set between a file and a database server.
    if (const int rc = RunCopyBooksCommandLine(argc, argv); rc >= 0)
        return rc;
    QApplication app(argc, argv);
    // Chinese dates, names and number input whatever the system's language,
    // before the first window; without Qt's translations its own dialogs
    // stay in English, nothing else is lost.
    UseChineseLocale();
    InstallQtTranslations();
    UseDesktopStyle();
    QApplication::setWindowIcon(AppIcon());
    // A set on a database server whose password ~/.pgpass does not hold asks
    // for it; it is kept in memory for this run only.
    SetServerPasswordPrompt([](const ServerAddress& server) {
        QString password;
        if (!Prompt::current().inputPassword(
                QStringLiteral("数据库服务器"), QStringLiteral("请输入 %1 的密码：").arg(server.url()), password))
            password.clear();
        return password;
    });
    // Lets the desktop match the windows with the installed entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(LANXU_APP_ID));
    // Dialogs before the main window must not end the program when they close.
    QApplication::setQuitOnLastWindowClosed(false);

    // An installed program keeps the books in the user's data folder, filled
    // from the installation on the first start.
    const ProgramHome home = ChooseProgramHome(QApplication::arguments());
    QString why;
    if (!PrepareProgramHome(home, &why)) {
        ShowError(
            QStringLiteral("无法准备数据目录 %1。%2").arg(QDir::toNativeSeparators(QDir::cleanPath(home.path)), why));
        return 1;
    }
    RunTime& r = rt();
    r.AppPath = home.path;
    // Copies a killed backup or restore left half written take room and
    // serve no one.
    for (const char* folder : {"data", "Backup"})
        RemoveStalePartialFiles(QDir(r.AppPath).filePath(QLatin1String(folder)));

    // The account-set mode, read without creating SysSet.ini; in
    // multi-account mode the operator picks the set first.
    r.MultiDB = ReadAccountSetMode(r.AppPath);
    if (!ChooseAccountSet())
        return 0;

    Tdm data;
    try {
        data.DataModuleCreate();
    } catch (const LxError& e) {
        ShowError(e.message());
        return 1;
    }
    // The program's title (task bar, window manager). Not set as the display
    // name: Qt would append it to every window caption.
    QApplication::setApplicationName(QStringLiteral("岚序进销存精简版"));

    bool loggedIn = false;
    {
        TfrmLogin login;
        Prompt::current().exec(&login);
        loggedIn = login.CanLogin();
    }
    if (!loggedIn)
        return 0;

    TfrmMain frmMain;
    frmMain.ShowHomePage();
    // Fill the screen even where no window manager maximizes for us.
    if (const QScreen* screen = QApplication::primaryScreen())
        frmMain.setGeometry(screen->availableGeometry());
    frmMain.showMaximized();
    QApplication::setQuitOnLastWindowClosed(true);
    return app.exec();
}
