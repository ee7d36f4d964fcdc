/*
 * Runs a print job from the command line. Any --report argument makes a job: it starts a
 * QGuiApplication (offscreen when no display is set), prepares the program home, reads the options
 * into a map and checks them against the bill kind or the report job that --report names. Only
 * after every check passes does it set the run-time paths and account set, open the data module
 * and either fill a bill template, export the job to xlsx, or run the job and fill its template,
 * writing a PDF. Bad arguments return 2 through usage; an LxError while printing returns 1; both
 * write to stderr first.
 */
#include "ReportCommandLine.h"

#include "common/LxError.h"
#include "db/Tdm.h"
#include "masterdata/Products.h"
#include "masterdata/TradingUnits.h"
#include "reports/ReportEngine.h"
#include "reports/ReportJobs.h"
#include "reports/ReportKinds.h"
#include "reports/ReportQueries.h"
#include "reports/ReportRender.h"
#include "settings/Locale.h"
#include "settings/ProgramHome.h"
#include "settings/RunTime.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>
#include <map>

namespace {
// Each message is prefixed with "lanxu:" and written in the local 8-bit encoding.
void err(const QString& s)
{
    std::fprintf(stderr, "lanxu: %s\n", s.toLocal8Bit().constData());
}

const char* kUsage = "usage: lanxu --home DIR --set NAME --report KIND --bill CODE --pdf FILE\n"
                     "       lanxu --home DIR --set NAME --report KIND [--from yyyy-MM-dd] [--to yyyy-MM-dd]"
                     " [--unit CODE] [--product CODE] [--by WAY] (--pdf FILE | --xlsx FILE)\n"
                     "       lanxu --help   (lists every KIND)";

// Bad arguments: the problem, then how the command is written.
int usage(const QString& problem)
{
    // Exit code 2 marks arguments that make no job, as opposed to 1 for a job that failed.
    err(problem);
    std::fprintf(stderr, "%s\n", kUsage);
    return 2;
}

// A date as the operator types it on the command line.
bool parseDate(const QString& text, QDate& out)
{
    // The text is trimmed, then must match yyyy-MM-dd and be a real date: 2026-02-30 fails.
    out = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
    return out.isValid();
}

// Loads the template and hands it the rows, as the report window does.
ReportEngine& loadTemplate(ReportEngine& engine, PrintKind kind)
{
    // Reads rt().AppPath, so this may run only after RunReportCommandLine has set it from --home
    // or the chosen program home.
    const QString file = rt().AppPath + ReportFileName(kind);
    if (!QFileInfo::exists(file))
        throw LxError(QStringLiteral("报表文件“%1”不存在").arg(QDir::toNativeSeparators(file)));
    engine.loadTemplate(file);
    return engine;
}
} // namespace

int RunReportCommandLine(int argc, char** argv)
{
    bool isJob = false;
    // Scans raw argv before any application exists; --report anywhere, even as the value of
    // another option, makes this a job.
    for (int i = 1; i < argc; ++i)
        isJob = isJob || QLatin1String(argv[i]) == QLatin1String("--report");
    if (!isJob)
        return -1;

    // Fonts and painting need a GUI application, but a print job must run on
    // a machine without a display too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Everything below runs inside this local application's lifetime.
    QGuiApplication app(argc, argv);
    // Printed dates and numbers as the windows show them, whatever the system's language.
    UseChineseLocale();

    const ProgramHome chosen = ChooseProgramHome(app.arguments());
    if (QString why; !PrepareProgramHome(chosen, &why)) {
        err(why);
        return 1;
    }
    // Each option once; what was given, by name.
    std::map<QString, QString> given;
    const QStringList names = {QStringLiteral("--home"), QStringLiteral("--set"), QStringLiteral("--report"),
        QStringLiteral("--bill"), QStringLiteral("--pdf"), QStringLiteral("--xlsx"), QStringLiteral("--from"),
        QStringLiteral("--to"), QStringLiteral("--unit"), QStringLiteral("--product"), QStringLiteral("--by")};
    const QStringList args = app.arguments();
    // Every argument must be a known option followed by its value, consumed in pairs; the value is
    // never checked, so "--set --pdf" gives --set the value "--pdf".
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (!names.contains(a))
            return usage(QStringLiteral("不认识的参数“%1”").arg(a));
        if (i + 1 >= args.size())
            return usage(QStringLiteral("参数 %1 缺少取值").arg(a));
        if (given.count(a))
            return usage(QStringLiteral("参数 %1 只能给一次").arg(a));
        given[a] = args[++i];
    }
    // Absent options read as empty text, so the checks below use has() to tell an absent option
    // from an empty one.
    auto value = [&](const char* name) {
        const auto it = given.find(QLatin1String(name));
        return it == given.end() ? QString() : it->second;
    };
    auto has = [&](const char* name) { return given.count(QLatin1String(name)) > 0; };
    const QString kindText = value("--report").trimmed();
    const QString pdf = value("--pdf"), xlsx = value("--xlsx");

    // A bill kind by its name; a report kind by its name or its Chinese one.
    const std::optional<PrintKind> billKind = PrintKindFromName(kindText);
    // A name that is a print kind but not a bill kind still falls through to the report jobs.
    const bool isBill = billKind && IsBillKind(*billKind);
    const ReportJob* job = isBill ? nullptr : FindReportJob(kindText);
    if (!isBill && !job)
        return usage(QStringLiteral("未知的报表类型“%1”，lanxu --help 列出所有类型").arg(kindText));
    // has("--pdf") == has("--xlsx") holds both when neither and when both are given.
    if (has("--pdf") == has("--xlsx"))
        return usage(QStringLiteral("需要 --pdf 或 --xlsx 中的一个"));
    if ((has("--pdf") && pdf.trimmed().isEmpty()) || (has("--xlsx") && xlsx.trimmed().isEmpty()))
        return usage(QStringLiteral("输出文件名不能为空"));

    QDate from, to;
    std::optional<ReportJob> grouped; // the job with the --by chosen
    // A bill takes --bill and --pdf only; every period, unit, product and grouping option is
    // refused.
    if (isBill) {
        if (value("--bill").trimmed().isEmpty())
            return usage(QStringLiteral("单据类型 %1 需要 --bill 指定单据编号").arg(kindText));
        if (has("--xlsx"))
            return usage(QStringLiteral("单据只能输出为 PDF（--pdf）"));
        for (const char* o : {"--from", "--to", "--unit", "--product", "--by"})
            if (has(o))
                return usage(QStringLiteral("单据类型 %1 不能使用 %2").arg(kindText, QLatin1String(o)));
    } else {
        if (has("--bill"))
            return usage(QStringLiteral("报表“%1”不是单据，不能使用 --bill").arg(job->name));
        // A job without a period takes no dates; a one-day job takes only --to, the day it ends.
        if (job->period == ReportJob::Period::None && (has("--from") || has("--to")))
            return usage(QStringLiteral("报表“%1”没有统计期间，不能使用 --from 或 --to").arg(job->name));
        if (job->period == ReportJob::Period::Day && has("--from"))
            return usage(
                QStringLiteral("报表“%1”统计某一天结束时的数据，用 --to 指定日期，不能使用 --from").arg(job->name));
        if (has("--by")) {
            if (job->groupings.isEmpty())
                return usage(QStringLiteral("报表“%1”没有统计方式可选，不能使用 --by").arg(job->name));
            // ReportJobGrouped returns a copy kept in grouped, which must outlive job since job
            // then points at it; the checks below use the grouped job's byUnit and byProduct.
            grouped = ReportJobGrouped(*job, value("--by"));
            if (!grouped)
                return usage(QStringLiteral("报表“%1”没有统计方式“%2”，可选：%3")
                                 .arg(job->name, value("--by"), job->groupings.join(QStringLiteral("、"))));
            job = &*grouped;
        }
        if (!job->byUnit && has("--unit"))
            return usage(QStringLiteral("报表“%1”不按往来单位统计，不能使用 --unit").arg(job->name));
        if (has("--unit") && value("--unit").trimmed().isEmpty())
            return usage(QStringLiteral("--unit 需要往来单位编码"));
        if (!job->byProduct && has("--product"))
            return usage(QStringLiteral("报表“%1”不是单个商品的报表，不能使用 --product").arg(job->name));
        if (job->byProduct && value("--product").trimmed().isEmpty())
            return usage(QStringLiteral("报表“%1”需要 --product 指定商品编码").arg(job->name));
        // Defaults come from the job and today; --from and --to each override one end, and from is
        // compared with to only when valid.
        std::tie(from, to) = ReportJobDefaultPeriod(*job, QDate::currentDate());
        for (const auto& [option, date] : {std::pair{"--from", &from}, std::pair{"--to", &to}})
            if (has(option) && !parseDate(value(option), *date))
                return usage(QStringLiteral("%1 的日期“%2”无效，格式应为 yyyy-MM-dd，如 2026-01-31")
                                 .arg(QLatin1String(option), value(option)));
        if (from.isValid() && from > to)
            return usage(
                QStringLiteral("开始日期 %1 晚于结束日期 %2")
                    .arg(from.toString(QStringLiteral("yyyy-MM-dd")), to.toString(QStringLiteral("yyyy-MM-dd"))));
    }

    // --home, when given, overrides the chosen home for the data location; the chosen home was
    // still prepared above.
    const QString home = has("--home") ? value("--home") : chosen.path;
    rt().AppPath = WithTrailingSeparator(QDir(home).absolutePath());
    rt().MultiDB = ReadAccountSetMode(rt().AppPath);
    // Without --set the account set is 默认账套.
    rt().CurAccountSet = has("--set") ? value("--set").trimmed() : QStringLiteral("默认账套");
    Tdm data;
    try {
        // Opening the data module inside the try means its LxError also ends in exit code 1.
        data.DataModuleCreate();
        ReportEngine engine;
        if (isBill) {
            const QString bill = value("--bill").trimmed();
            loadTemplate(engine, *billKind);
            ReportDataSet master, detail;
            // The bill's header rows fill the master band and its lines the detail band; the
            // standard variables get the line count.
            LoadBillData(*billKind, bill, master, detail);
            engine.setDataSet(ReportEngine::kMaster, master, true);
            engine.setDataSet(ReportEngine::kDetail, detail, false);
            SetStandardReportVariables(engine, detail.rowCount());
            engine.prepare();
            ExportReportPdf(engine, pdf, bill);
            return 0;
        }
        const QString unit = value("--unit").trimmed();
        // Unit and product codes are checked against the master data first, so a wrong code fails
        // with its own message.
        if (!unit.isEmpty() && !TradingUnits::Load(unit))
            throw LxError(QStringLiteral("往来单位“%1”不存在").arg(unit));
        const QString product = value("--product").trimmed();
        if (!product.isEmpty() && !Products::Load(product))
            throw LxError(QStringLiteral("商品“%1”不存在").arg(product));
        const ReportFilter filter = ReportJobFilter(*job, from, to, unit, product);
        const QString period = ReportJobPeriodText(*job, from, to);
        // The xlsx export runs the job itself, without a template and without the empty-rows check
        // of the PDF path.
        if (has("--xlsx")) {
            QString why;
            if (!ExportReportJobXlsx(*job, filter, xlsx, &why))
                throw LxError(QStringLiteral("报表“%1”没有导出：%2").arg(job->name, why));
            return 0;
        }
        // The PDF path refuses a job with no rows; the same rows then fill both the master and the
        // detail band.
        const ReportDataSet rows = RunReportJob(*job, filter);
        if (rows.rowCount() == 0)
            throw LxError(QStringLiteral("报表“%1”没有数据可打印").arg(job->name));
        loadTemplate(engine, job->kind);
        engine.setDataSet(ReportEngine::kMaster, rows, true);
        engine.setDataSet(ReportEngine::kDetail, rows, false);
        SetStandardReportVariables(engine, rows.rowCount());
        SetListReportVariables(engine, job->name, period);
        engine.prepare();
        ExportReportPdf(engine, pdf, job->name);
    } catch (const LxError& e) {
        err(e.message());
        return 1;
    }
    return 0;
}
