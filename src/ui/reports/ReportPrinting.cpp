#include "ReportPrinting.h"

#include "common/LxError.h"
#include "reports/ReportEngine.h"
#include "reports/ReportRender.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

void SetPrinterForReport(QPrinter& printer, const ReportEngine& engine)
{
    // A continuous form is wider than long and feeds that way: the paper keeps
    // the report's width and height as they are, without turning.
    printer.setPageLayout(QPageLayout(QPageSize(engine.pageSize(), QPageSize::Millimeter, QString(),
                                                QPageSize::FuzzyMatch),
                                      QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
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
