// Times the report engine on a 1,000-row list: the whole report to PDF, and
// the first page of the preview window. Prints the median of a few runs.
#include "common/Common.h"
#include "reports/ReportEngine.h"
#include "reports/ReportKinds.h"
#include "reports/ReportRender.h"
#include "reports/TfrmPreview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {
// Builds n rows with seven columns, every value worked out from the row number i, so each call
// with the same n gives the same data.
ReportDataSet makeRows(int n)
{
    ReportDataSet ds({QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("规格型号"),
        QStringLiteral("单位"), QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额")});
    for (int i = 1; i <= n; ++i) {
        // qty runs from 1 to 37 and price steps by 1.25 from 0.5; for i = 5 that is qty 6, price
        // 6.75 and an amount of 40.5.
        const double qty = i % 37 + 1, price = 0.5 + (i % 113) * 1.25;
        // The code is "69" followed by i padded with zeros to 11 digits, so i = 7 gives
        // "6900000000007".
        ds.appendRow({QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0')), QStringLiteral("测试商品 %1 号").arg(i),
            QStringLiteral("规格-%1").arg(i % 17), QStringLiteral("件"), qty, price, qty * price});
    }
    return ds;
}

// Loads the template, then binds the same data set under both kMaster and kDetail. It then adds
// the standard variables for the row count and two report parameters whose values are passed
// through QuotedStr.
void setUp(ReportEngine& e, const QString& file, const ReportDataSet& data)
{
    e.loadTemplate(file);
    e.setDataSet(ReportEngine::kMaster, data, true);
    e.setDataSet(ReportEngine::kDetail, data, false);
    SetStandardReportVariables(e, data.rowCount());
    e.addCategory(QStringLiteral("报表参数"));
    e.addVariable(QStringLiteral("ReportTitle"), QuotedStr(QStringLiteral("商品销售明细")));
    e.addVariable(QStringLiteral("ReportPeriod"), QuotedStr(QStringLiteral("2026-01-01 至 2026-12-31")));
}

// Takes the vector by value, so sorting leaves the caller's figures alone. With the five runs used
// here it returns index 2, the middle value; with an even count it picks the upper of the two
// middle values.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char** argv)
{
    // Falls back to the offscreen platform only when the caller has not chosen one, so the bench
    // also runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    QApplication app(argc, argv);
    // The template is looked for in ../stage/ next to the executable's directory.
    const QString file
        = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../stage/") + kListReportFile);
    if (!QFileInfo::exists(file)) {
        std::fprintf(stderr, "template not found: %s (build the project first)\n", qPrintable(file));
        return 1;
    }
    const ReportDataSet data = makeRows(1000);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    constexpr int runs = 5;

    std::vector<double> pdfMs, previewMs, pageMs;
    int pages = 0;
    // Each run starts from a new engine and times the template load, prepare and export together;
    // pages keeps the count from the last run.
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        ReportEngine e;
        setUp(e, file, data);
        e.prepare();
        ExportReportPdf(e, pdf);
        pdfMs.push_back(t.nsecsElapsed() / 1e6);
        pages = e.pageCount();
    }
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        ReportEngine e;
        setUp(e, file, data);
        e.prepare();
        // 96 dots per inch divided by 25.4 mm per inch gives about 3.78 pixels per millimetre.
        const QImage img = RenderReportPage(e, 0, 96 / 25.4);
        pageMs.push_back(t.nsecsElapsed() / 1e6);
        Q_UNUSED(img);
    }
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        ReportEngine e;
        setUp(e, file, data);
        e.prepare();
        // The window is shown and grabbed while the timer runs, so its first paint is part of the
        // figure.
        TfrmPreview preview(&e);
        preview.show();
        const QPixmap shot = preview.grab();
        previewMs.push_back(t.nsecsElapsed() / 1e6);
        Q_UNUSED(shot);
    }
    // The size is integer-divided, so 1,500 bytes print as 1 KB.
    std::printf("list report, 1000 rows, %d pages, PDF %lld KB\n", pages, QFileInfo(pdf).size() / 1024);
    std::printf("  whole report to PDF          %8.1f ms  (limit 2000 ms)\n", median(pdfMs));
    std::printf("  first page rendered (96 dpi)  %8.1f ms\n", median(pageMs));
    std::printf("  preview window, first page    %8.1f ms  (limit 300 ms)\n", median(previewMs));
    return 0;
}
