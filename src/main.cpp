#include "common/LxError.h"
#include "common/Prompt.h"
#include "db/Tdm.h"
#include "reports/ReportCommandLine.h"
#include "settings/RunTime.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>

int main(int argc, char** argv)
{
    // A print job from the command line runs without windows.
    if (const int rc = RunReportCommandLine(argc, argv); rc >= 0)
        return rc;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("岚序进销存精简版"));

    QString home = QCoreApplication::applicationDirPath();
    const QStringList args = app.arguments();
    const int h = args.indexOf(QStringLiteral("--home"));
    if (h >= 0 && h + 1 < args.size())
        home = QDir(args[h + 1]).absolutePath();
    rt().AppPath = WithTrailingSeparator(home);
    rt().MultiDB = ReadAccountSetMode(rt().AppPath);
    rt().CurAccountSet = QStringLiteral("默认账套");

    Tdm data;
    try {
        data.DataModuleCreate();
    } catch (const LxError& e) {
        ShowError(e.message());
        return 1;
    }
    QApplication::setApplicationDisplayName(QStringLiteral("岚序进销存精简版"));
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("岚序进销存单账套精简版"));
    w.showMaximized();
    return app.exec();
}
