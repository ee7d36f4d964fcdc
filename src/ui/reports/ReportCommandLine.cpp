#include "ReportCommandLine.h"

#include "settings/Locale.h"
#include "common/LxError.h"
#include "db/Tdm.h"
#include "reports/ReportEngine.h"
#include "reports/ReportKinds.h"
#include "reports/ReportRender.h"
#include "settings/ProgramHome.h"
#include "settings/RunTime.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>

namespace {
void err(const QString& s)
{
    std::fprintf(stderr, "lanxu: %s\n", s.toLocal8Bit().constData());
}

const char* kUsage = "usage: lanxu --home DIR --set NAME --report KIND --bill CODE --pdf FILE";
} // namespace

int RunReportCommandLine(int argc, char** argv)
{
    bool isJob = false;
    for (int i = 1; i < argc; ++i)
        isJob = isJob || QLatin1String(argv[i]) == QLatin1String("--report");
    if (!isJob)
        return -1;

    // Fonts and painting need a GUI application, but a print job must run on
    // a machine without a display too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Printed dates and numbers as the windows show them, whatever the system's language.
    UseChineseLocale();

    const ProgramHome chosen = ChooseProgramHome(app.arguments());
    if (QString why; !PrepareProgramHome(chosen, &why)) {
        err(why);
        return 1;
    }
    QString home = chosen.path;
    QString set = QStringLiteral("默认账套");
    QString kind, bill, pdf;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        QString* target = a == QLatin1String("--home") ? &home
            : a == QLatin1String("--set")              ? &set
            : a == QLatin1String("--report")           ? &kind
            : a == QLatin1String("--bill")             ? &bill
            : a == QLatin1String("--pdf")              ? &pdf
                                                       : nullptr;
        if (!target) {
            err(QStringLiteral("不认识的参数“%1”").arg(a));
            std::fprintf(stderr, "%s\n", kUsage);
            return 2;
        }
        if (i + 1 >= args.size()) {
            err(QStringLiteral("参数 %1 缺少取值").arg(a));
            std::fprintf(stderr, "%s\n", kUsage);
            return 2;
        }
        *target = args[++i];
    }
    if (kind.isEmpty() || bill.trimmed().isEmpty() || pdf.isEmpty()) {
        err(QStringLiteral("需要 --report、--bill 和 --pdf"));
        std::fprintf(stderr, "%s\n", kUsage);
        return 2;
    }
    const std::optional<PrintKind> type = PrintKindFromName(kind);
    if (!type) {
        err(QStringLiteral("未知的报表类型“%1”").arg(kind));
        return 2;
    }
    if (!IsBillKind(*type)) {
        err(QStringLiteral("报表类型 %1 不是单据，只能在程序中打印").arg(kind));
        return 2;
    }

    rt().AppPath = WithTrailingSeparator(QDir(home).absolutePath());
    rt().MultiDB = ReadAccountSetMode(rt().AppPath);
    rt().CurAccountSet = set.trimmed();
    Tdm data;
    try {
        data.DataModuleCreate();
        const QString file = rt().AppPath + ReportFileName(*type);
        if (!QFileInfo::exists(file))
            throw LxError(QStringLiteral("报表文件“%1”不存在").arg(QDir::toNativeSeparators(file)));
        ReportDataSet master, detail;
        LoadBillData(*type, bill, master, detail);
        ReportEngine engine;
        engine.loadTemplate(file);
        engine.setDataSet(ReportEngine::kMaster, master, true);
        engine.setDataSet(ReportEngine::kDetail, detail, false);
        SetStandardReportVariables(engine, detail.rowCount());
        engine.prepare();
        ExportReportPdf(engine, pdf, bill.trimmed());
    } catch (const LxError& e) {
        err(e.message());
        return 1;
    }
    return 0;
}
