#include "ReportPrinting.h"

#include "common/LxError.h"
#include "reports/ReportEngine.h"
#include "reports/ReportRender.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTranslator>

void SetPrinterForReport(QPrinter& printer, const ReportEngine& engine)
{
    printer.setPageLayout(ReportPageLayout(engine.pageSize()));
    printer.setFullPage(true);
    const QString name = engine.reportTemplate().name;
    printer.setDocName(name.isEmpty() ? QFileInfo(engine.templateSource()).completeBaseName() : name);
}

void PrintReport(ReportEngine& engine, QPrinter& printer, int from, int to)
{
    if (!engine.isPrepared())
        engine.prepare();
    const int last = engine.pageCount();
    const int first = from > 0 ? from : 1;
    const int end = to > 0 ? std::min(to, last) : last;
    PaintReportOnDevice(engine, printer, first - 1, end - 1);
}

void PrintReportToDefaultPrinter(ReportEngine& engine)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        throw LxError(QStringLiteral("系统中没有设置默认打印机"));
    QPrinter printer(info, QPrinter::HighResolution);
    SetPrinterForReport(printer, engine);
    PrintReport(engine, printer);
}

QTranslator* InstallQtTranslations(const QString& dir)
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    const QString from = dir.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : dir;
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), from)) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}
