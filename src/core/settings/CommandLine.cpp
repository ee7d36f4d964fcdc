#include "CommandLine.h"

#include "bills/BillKinds.h"
#include "reports/ReportJobs.h"
#include "settings/Locale.h"
#include "buildinfo.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <QCoreApplication>
#include <cstdio>

namespace {
const QString kHelp = QStringLiteral("help");
const QString kVersion = QStringLiteral("version");
const QString kHome = QStringLiteral("home");
const QString kReport = QStringLiteral("report");

struct Option {
    QStringList names;
    const char* description;
    const char* valueName;
};

// The report job's and the books check's options belong to their own parsers
// as well; they are listed here so that --help tells of every way to start
// the program.
const Option kOptions[] = {
    {{QStringLiteral("h"), kHelp}, "显示本帮助并退出。", nullptr},
    {{QStringLiteral("v"), kVersion}, "显示版本并退出。", nullptr},
    {{kHome},
        "账套、设置、报表模板和备份所在的目录（默认：程序目录有可写的 data 目录时用程序目录，"
        "否则用 $XDG_DATA_HOME/lanxu，即 ~/.local/share/lanxu）。",
        "DIR"},
    {{QStringLiteral("set")}, "打印任务和核对账目使用的账套名（默认：默认账套）。", "NAME"},
    {{kReport},
        "不开窗口，按报表模板把一张单据（与 --bill 同用）输出为 PDF，或把一份报表输出为 PDF 或 Excel 文件。"
        "KIND 用类型名或中文名：",
        "KIND"},
    {{QStringLiteral("bill")}, "要输出的单据编号（单据类型与 --report 同用）。", "CODE"},
    {{QStringLiteral("from")}, "报表的开始日期，格式 yyyy-MM-dd（默认：报表窗口打开时的期间，多为本月第一天）。",
        "DATE"},
    {{QStringLiteral("to")},
        "报表的结束日期，格式 yyyy-MM-dd（默认：报表窗口打开时的期间的最后一天）；"
        "库存金额只用 --to：给出时为该日结束时的库存金额，不给时为当前库存。",
        "DATE"},
    {{QStringLiteral("unit")}, "只统计这个往来单位（往来单位编码；用于可按往来单位筛选的报表）。", "CODE"},
    {{QStringLiteral("product")}, "商品编码：单个商品的报表（商品库存台账）必须给出，其它报表不能使用。", "CODE"},
    {{QStringLiteral("by")}, "报表的统计方式，与报表窗口的选择相同（默认：窗口打开时的选择，列在最前）：", "WAY"},
    {{QStringLiteral("pdf")}, "输出的 PDF 文件（与 --report 同用）。", "FILE"},
    {{QStringLiteral("xlsx")}, "输出的 Excel 文件，内容与报表窗口“导出”的相同（报表类型与 --report 同用）。", "FILE"},
    {{QStringLiteral("check")},
        "不开窗口，核对账套的库存、往来余额、已结金额和单据合计是否与单据一致："
        "一致时输出 OK 并退出（0），否则列出每一处不一致（1）；无法打开账套时为 2。",
        nullptr},
    {{QStringLiteral("copy-to")},
        "不开窗口，把 --set 指定的账套复制到一个空的 PostgreSQL 数据库（URL 形如 "
        "postgresql://用户@主机:端口/数据库?sslmode=require），再核对两边的账目；密码取自 ~/.pgpass，"
        "或在终端询问，不会保存。",
        "URL"},
    {{QStringLiteral("copy-from")},
        "不开窗口，把 PostgreSQL 数据库中的账套复制为新的账套文件 data/<--set 的名称>.MDB（不覆盖已有文件），"
        "再核对两边的账目。",
        "URL"},
};
} // namespace

void AddProgramOptions(QCommandLineParser& parser)
{
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral("岚序进销存精简版：小商店的进货、销售和库存账。"));
    for (const Option& o : kOptions) {
        QString description = QString::fromUtf8(o.description);
        if (o.names.contains(kReport)) {
            // Every bill kind and every report kind, by the name the
            // catalogue gives it and its Chinese name.
            QStringList kinds;
            for (const BillKind& k : BillKinds())
                kinds << QStringLiteral("%1（%2）").arg(QLatin1String(k.name), kindText(k.reportFile));
            for (const ReportJob& j : ReportJobs())
                kinds << QStringLiteral("%1（%2）").arg(PrintKindName(j.kind), j.name);
            description += kinds.join(QStringLiteral("，"));
        }
        if (o.names.contains(QStringLiteral("by"))) {
            // Each report that has the choice, with its ways, the opening one first.
            QStringList ways;
            for (const ReportJob& j : ReportJobs()) {
                if (j.groupings.isEmpty())
                    continue;
                QStringList items = j.groupings;
                items.move(j.grouping, 0);
                ways << j.name + QStringLiteral("：") + items.join(QStringLiteral("、"));
            }
            description += ways.join(QStringLiteral("；")) + QStringLiteral("。");
        }
        parser.addOption(o.valueName ? QCommandLineOption(o.names, description, QLatin1String(o.valueName))
                                     : QCommandLineOption(o.names, description));
    }
}

int RunInfoCommandLine(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    AddProgramOptions(parser);
    // Qt's own options (-platform, -stylesheet) stay whole words, not bundles
    // of one-letter options. Other options are the program's or Qt's own business.
    parser.parse(args);
    if (parser.isSet(kHelp)) {
        // The usage line names the program as it was called.
        QCoreApplication app(argc, argv);
        UseChineseLocale();
        InstallQtTranslations();
        QString text = parser.helpText();
        // Qt's headings when its translations are not installed.
        text.replace(QRegularExpression(QStringLiteral("^Usage: ")), QStringLiteral("用法："));
        text.replace(QRegularExpression(QStringLiteral("\n(Options|Arguments):\n")), QStringLiteral("\n选项：\n"));
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (parser.isSet(kVersion)) {
        std::printf("%s %s\n", "岚序进销存精简版", LANXU_VERSION);
        return 0;
    }
    return -1;
}

QString HomeOption(const QStringList& arguments)
{
    QCommandLineParser parser;
    AddProgramOptions(parser);
    parser.parse(arguments);
    return parser.value(kHome);
}
