/*
 * Connects the report engine to QPrinter: it gives the printer the engine's paper, reads a
 * printer's or engine's paper back in millimetres for comparison, pre-sets Qt's page setup forms
 * to a custom paper, and prints a page range, checking that the print service accepted the job.
 * SetPrinterForReport is for printing, with the full page and no margins of its own;
 * SetPrinterForPageSetup instead hands the printer the engine's margins. ShowReportPaper sets up
 * the dialog now and, through an event filter, the printer properties dialog the print dialog
 * makes later.
 */
#include "ReportPrinting.h"

#include "PrintJobCheck.h"

#include "common/LxError.h"
#include "reports/ReportEngine.h"
#include "reports/ReportRender.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTranslator>

void SetPrinterForReport(QPrinter& printer, const ReportEngine& engine)
{
    // Full page puts the painter's origin at the paper's corner rather than inside the printer's
    // margins.
    printer.setPageLayout(ReportPageLayout(engine.pageSize()));
    printer.setFullPage(true);
    printer.setDocName(engine.reportName());
}

void SetPrinterForPageSetup(QPrinter& printer, const ReportEngine& engine)
{
    QPageLayout layout = ReportPageLayout(engine.pageSize());
    // Minimum margins are zeroed so that setMargins accepts any of the engine's margins down to
    // zero.
    layout.setMinimumMargins(QMarginsF(0, 0, 0, 0));
    layout.setMargins(engine.pageMargins());
    printer.setFullPage(false);
    printer.setPageLayout(layout);
}

ReportPaper ReportPaperOf(const QPrinter& printer)
{
    const QPageLayout layout = printer.pageLayout();
    return ReportPaper{layout.fullRect(QPageLayout::Millimeter).size(), layout.margins(QPageLayout::Millimeter)};
}

ReportPaper ReportPaperOf(const ReportEngine& engine)
{
    return ReportPaper{engine.pageSize(), engine.pageMargins()};
}

bool SamePaper(const ReportPaper& a, const ReportPaper& b)
{
    // Sizes and margins count as equal within 0.05 mm: 210.00 and 210.04 match, 210.06 does not.
    auto near = [](double x, double y) { return std::abs(x - y) < 0.05; };
    return near(a.size.width(), b.size.width()) && near(a.size.height(), b.size.height())
        && near(a.margins.left(), b.margins.left()) && near(a.margins.top(), b.margins.top())
        && near(a.margins.right(), b.margins.right()) && near(a.margins.bottom(), b.margins.bottom());
}

namespace {

// Sets Qt's page setup forms inside `dialog` to the custom paper `mm`. The
// names are those of Qt's own form, in the page setup dialog and in the
// print dialog's printer properties.
void showCustomPaper(QDialog& dialog, const QSizeF& mm)
{
    // Each page size combo in the dialog is set; a dialog may hold more than one form.
    for (QComboBox* sizes : dialog.findChildren<QComboBox*>(QStringLiteral("pageSizeCombo"))) {
        QWidget* form = sizes->parentWidget();
        // The form is the nearest ancestor that also holds a unit combo; a combo without one is
        // skipped.
        while (form && !form->findChild<QComboBox*>(QStringLiteral("unitCombo")))
            form = form->parentWidget();
        if (!form)
            continue;
        auto* units = form->findChild<QComboBox*>(QStringLiteral("unitCombo"));
        auto* width = form->findChild<QDoubleSpinBox*>(QStringLiteral("pageWidth"));
        auto* height = form->findChild<QDoubleSpinBox*>(QStringLiteral("pageHeight"));
        int custom = -1;
        // The custom entry is the one whose data is invalid; if several are, the last one is used.
        for (int i = 0; i < sizes->count(); ++i)
            if (!sizes->itemData(i).isValid())
                custom = i; // the one entry without a size of its own
        if (!width || !height || custom < 0)
            continue;
        const int millimetre = units->findData(QVariant::fromValue(QPageLayout::Millimeter));
        if (millimetre >= 0) {
            units->setCurrentIndex(millimetre);
            emit units->activated(millimetre); // the form follows the operator's choice only
        }
        // Sizes are set after the unit switch, so the spin boxes read the values as millimetres.
        sizes->setCurrentIndex(custom);
        width->setValue(mm.width());
        height->setValue(mm.height());
    }
}

// The print dialog makes its printer properties dialog when the operator
// first opens it; it is set up as it is polished, before it shows.
class PaperOnProperties : public QObject {
public:
    PaperOnProperties(QDialog& dialog, const QSizeF& mm) : QObject(&dialog), m_mm(mm) { }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::ChildPolished)
            if (auto* properties = qobject_cast<QDialog*>(static_cast<QChildEvent*>(e)->child()))
                showCustomPaper(*properties, m_mm);
        // Returns false so every event still reaches its receiver.
        return false;
    }

private:
    QSizeF m_mm;
};

} // namespace

void ShowReportPaper(QDialog& dialog, const QPrinter& printer)
{
    const QPageLayout layout = printer.pageLayout();
    // Only a custom page size is set up; a printer with a standard size leaves the dialog as it
    // is.
    if (layout.pageSize().id() != QPageSize::Custom)
        return;
    const QSizeF mm = layout.fullRect(QPageLayout::Millimeter).size();
    showCustomPaper(dialog, mm);
    // The filter is parented to the dialog and goes with it; ChildPolished reaches only the new
    // child's parent, so it watches the dialog and each of its current direct children.
    auto* filter = new PaperOnProperties(dialog, mm);
    dialog.installEventFilter(filter);
    for (QWidget* part : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        part->installEventFilter(filter);
}

void PrintReport(ReportEngine& engine, QPrinter& printer, int from, int to)
{
    if (!engine.isPrepared())
        engine.prepare();
    const int last = engine.pageCount();
    // from and to are 1-based and 0 or less leaves that end open, and to is clamped to the last
    // page: from 0, to 99 on 5 pages paints indexes 0 to 4.
    const int first = from > 0 ? from : 1;
    const int end = to > 0 ? std::min(to, last) : last;
    PaintReportOnDevice(engine, printer, first - 1, end - 1);
    // The job's acceptance can be checked only after painting ended; a refusal becomes an LxError
    // naming the printer and the service's reason.
    if (QString why; !PrintJobAccepted(printer, &why))
        throw LxError(QStringLiteral("打印机“%1”没有接收打印任务：%2").arg(printer.printerName(), why));
}

void PrintReportToDefaultPrinter(ReportEngine& engine)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // With no default printer set the job stops with an LxError before any printer is made.
    if (info.isNull())
        throw LxError(QStringLiteral("系统中没有设置默认打印机"));
    QPrinter printer(info, QPrinter::HighResolution);
    SetPrinterForReport(printer, engine);
    PrintReport(engine, printer);
}
