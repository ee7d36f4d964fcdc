#include "TfrmPreview.h"

#include "ReportPrinting.h"
#include "TfrmReport.h"
#include "common/LxError.h"
#include "common/LxIcons.h"
#include "common/Prompt.h"
#include "common/SaveFolder.h"
#include "reports/ReportEngine.h"
#include "reports/ReportRender.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
constexpr int kPaperMargin = 16; // grey border around the sheet, in pixels
}

ReportPageView::ReportPageView(ReportEngine* engine, QWidget* parent) : QWidget(parent), m_engine(engine)
{
    setObjectName(QStringLiteral("pageView"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ReportPageView::setPage(int index)
{
    m_page = index;
    update();
}

void ReportPageView::setPixelsPerMm(double px)
{
    m_px = std::clamp(px, 0.3, 40.0);
    resize(sizeHint());
    updateGeometry();
    update();
}

QSize ReportPageView::sizeHint() const
{
    const QSizeF mm = m_engine->pageSize();
    return QSize(qRound(mm.width() * m_px) + 2 * kPaperMargin, qRound(mm.height() * m_px) + 2 * kPaperMargin);
}

void ReportPageView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0x80, 0x86, 0x8c));
    if (m_page < 0 || m_page >= m_engine->pageCount())
        return;
    const double dpr = devicePixelRatioF();
    if (m_cachePage != m_page || m_cachePx != m_px || m_cache.isNull()) {
        m_cache = RenderReportPage(*m_engine, m_page, m_px * dpr);
        m_cache.setDevicePixelRatio(dpr);
        m_cachePage = m_page;
        m_cachePx = m_px;
    }
    const QSizeF mm = m_engine->pageSize();
    const QRect paper(kPaperMargin, kPaperMargin, qRound(mm.width() * m_px), qRound(mm.height() * m_px));
    p.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 90));
    p.drawImage(paper.topLeft(), m_cache);
    p.setPen(QColor(0x50, 0x50, 0x50));
    p.drawRect(paper.adjusted(0, 0, -1, -1));
}

TfrmPreview::TfrmPreview(ReportEngine* engine, QWidget* parent)
    : QDialog(parent), m_engine(engine), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("frmPreview"));
    const QString name = engine->reportTemplate().name.isEmpty()
        ? QFileInfo(engine->templateSource()).completeBaseName()
        : engine->reportTemplate().name;
    setWindowTitle(QStringLiteral("报表预览 - ") + name);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    SetPrinterForReport(*m_printer, *engine);

    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto add = [&](const char* object, const QString& text, const QString& glyph, const QColor& color,
                   const QKeySequence& key, auto slot) {
        QAction* a = bar->addAction(GlyphIcon(glyph, color), text, this, slot);
        a->setObjectName(QLatin1String(object));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setToolTip(text + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + QLatin1Char(')'));
        }
        return a;
    };
    const QColor blue(0x2f, 0x6f, 0xb5), green(0x2e, 0x8b, 0x57), grey(0x60, 0x6a, 0x74);
    add("actPrint", QStringLiteral("打印"), QStringLiteral("印"), blue, QKeySequence::Print, &TfrmPreview::printReport);
    add("actExportPdf", QStringLiteral("导出PDF"), QStringLiteral("P"), green, QKeySequence(), &TfrmPreview::exportPdf);
    add("actPageSetup", QStringLiteral("页面设置"), QStringLiteral("页"), grey, QKeySequence(),
        &TfrmPreview::pageSetup);
    bar->addSeparator();
    add("actFirst", QStringLiteral("首页"), QStringLiteral("⇤"), grey, QKeySequence(Qt::CTRL | Qt::Key_Home),
        [this] { setPage(0); });
    add("actPrior", QStringLiteral("上一页"), QStringLiteral("←"), grey, QKeySequence(Qt::Key_PageUp),
        [this] { setPage(m_page - 1); });
    edtPage = new QSpinBox(bar);
    edtPage->setObjectName(QStringLiteral("edtPage"));
    edtPage->setRange(1, std::max(1, m_engine->pageCount()));
    edtPage->setKeyboardTracking(false);
    bar->addWidget(edtPage);
    lblPages = new QLabel(bar);
    lblPages->setObjectName(QStringLiteral("lblPages"));
    bar->addWidget(lblPages);
    connect(edtPage, &QSpinBox::valueChanged, this, [this](int v) { setPage(v - 1); });
    add("actNext", QStringLiteral("下一页"), QStringLiteral("→"), grey, QKeySequence(Qt::Key_PageDown),
        [this] { setPage(m_page + 1); });
    add("actLast", QStringLiteral("末页"), QStringLiteral("⇥"), grey, QKeySequence(Qt::CTRL | Qt::Key_End),
        [this] { setPage(m_engine->pageCount() - 1); });
    bar->addSeparator();
    bar->addWidget(new QLabel(QStringLiteral(" 缩放 "), bar));
    cbbZoom = new QComboBox(bar);
    cbbZoom->setObjectName(QStringLiteral("cbbZoom"));
    cbbZoom->addItem(QStringLiteral("页宽"), -1);
    cbbZoom->addItem(QStringLiteral("整页"), -2);
    for (int z : {50, 75, 100, 125, 150, 200, 300})
        cbbZoom->addItem(QStringLiteral("%1%").arg(z), z);
    bar->addWidget(cbbZoom);
    connect(cbbZoom, &QComboBox::activated, this, [this](int i) {
        const int z = cbbZoom->itemData(i).toInt();
        if (z == -1)
            setFit(Fit::Width);
        else if (z == -2)
            setFit(Fit::Page);
        else
            setZoom(z);
    });
    bar->addSeparator();
    add("actClose", QStringLiteral("关闭"), QStringLiteral("×"), QColor(0xb0, 0x3a, 0x2e), QKeySequence(),
        &QDialog::reject);

    m_view = new ReportPageView(m_engine, this);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrollPreview"));
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_scroll, 1);
    resize(1000, 720);
    setPage(0);
    setFit(Fit::Width);
}

TfrmPreview::~TfrmPreview() = default;

void TfrmPreview::setPage(int index)
{
    const int n = m_engine->pageCount();
    m_page = std::clamp(index, 0, std::max(0, n - 1));
    m_view->setPage(m_page);
    updateNavigation();
    m_scroll->verticalScrollBar()->setValue(0);
}

void TfrmPreview::updateNavigation()
{
    const int n = m_engine->pageCount();
    const QSignalBlocker block(edtPage);
    edtPage->setValue(m_page + 1);
    lblPages->setText(QStringLiteral(" / %1 页 ").arg(n));
    for (const char* name : {"actFirst", "actPrior"})
        if (auto* a = findChild<QAction*>(QLatin1String(name)))
            a->setEnabled(m_page > 0);
    for (const char* name : {"actNext", "actLast"})
        if (auto* a = findChild<QAction*>(QLatin1String(name)))
            a->setEnabled(m_page + 1 < n);
}

void TfrmPreview::setZoom(int percent)
{
    m_fit = Fit::None;
    m_zoom = std::clamp(percent, 10, 800);
    const int i = cbbZoom->findData(m_zoom);
    if (i >= 0)
        cbbZoom->setCurrentIndex(i);
    else
        cbbZoom->setEditText(QStringLiteral("%1%").arg(m_zoom));
    applyZoom();
}

void TfrmPreview::setFit(Fit fit)
{
    m_fit = fit;
    cbbZoom->setCurrentIndex(cbbZoom->findData(fit == Fit::Page ? -2 : -1));
    applyZoom();
}

void TfrmPreview::applyZoom()
{
    const QSizeF mm = m_engine->pageSize();
    double px = logicalDpiX() / 25.4 * m_zoom / 100.0;
    const QSize area = m_scroll->viewport()->size() - QSize(2 * kPaperMargin + 4, 2 * kPaperMargin + 4);
    if (m_fit == Fit::Width)
        px = area.width() / mm.width();
    else if (m_fit == Fit::Page)
        px = std::min(area.width() / mm.width(), area.height() / mm.height());
    m_view->setPixelsPerMm(px);
}

bool TfrmPreview::eventFilter(QObject* watched, QEvent* e)
{
    // Fitting follows the visible area, which is sized after the dialog.
    if (watched == m_scroll->viewport() && e->type() == QEvent::Resize && m_fit != Fit::None)
        applyZoom();
    return QDialog::eventFilter(watched, e);
}

void TfrmPreview::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    if (e->key() == Qt::Key_Plus || e->key() == Qt::Key_Equal) {
        setZoom(int(m_view->pixelsPerMm() * 25.4 / logicalDpiX() * 100) + 25);
        return;
    }
    if (e->key() == Qt::Key_Minus) {
        setZoom(int(m_view->pixelsPerMm() * 25.4 / logicalDpiX() * 100) - 25);
        return;
    }
    QDialog::keyPressEvent(e);
}

void TfrmPreview::printReport()
{
    SetPrinterForReport(*m_printer, *m_engine);
    QPrintDialog dlg(m_printer.get(), this);
    dlg.setObjectName(QStringLiteral("dlgPrint"));
    dlg.setWindowTitle(QStringLiteral("打印"));
    dlg.setMinMax(1, m_engine->pageCount());
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    ShowReportPaper(dlg, *m_printer);
    const int result = Prompt::current().exec(&dlg);
    // The chosen printer may have brought its own default paper.
    SetPrinterForReport(*m_printer, *m_engine);
    if (result != QDialog::Accepted)
        return;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool range = m_printer->printRange() == QPrinter::PageRange;
        PrintReport(*m_engine, *m_printer, range ? m_printer->fromPage() : 0, range ? m_printer->toPage() : 0);
        QApplication::restoreOverrideCursor();
    } catch (const LxError& e) {
        QApplication::restoreOverrideCursor();
        ShowError(QStringLiteral("打印失败，调用打印进程出错，错误信息：") + e.message()
            + QStringLiteral("; 请与软件开发商联系。(官网") + TfrmReport::supportUrl() + QStringLiteral(")"));
    }
}

void TfrmPreview::exportPdf()
{
    const QString base
        = m_engine->reportTemplate().name.isEmpty() ? QStringLiteral("报表") : m_engine->reportTemplate().name;
    QString path
        = AskSaveFileName(QStringLiteral("导出PDF"), base + QStringLiteral(".pdf"), QStringLiteral("PDF文件|*.pdf"));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    // The file dialog does not ask (the seam leaves that to the caller).
    if (QFileInfo::exists(path)
        && !AskQuestion(QStringLiteral("文件“%1”已存在，是否覆盖？").arg(QDir::toNativeSeparators(path))))
        return;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ExportReportPdf(*m_engine, path);
        QApplication::restoreOverrideCursor();
    } catch (const LxError& e) {
        QApplication::restoreOverrideCursor();
        ShowError(QStringLiteral("导出PDF失败：") + e.message());
        return;
    }
    ShowInfo(QStringLiteral("已导出PDF文件：") + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

void TfrmPreview::pageSetup()
{
    SetPrinterForReport(*m_printer, *m_engine);
    QPageSetupDialog dlg(m_printer.get(), this);
    dlg.setObjectName(QStringLiteral("dlgPageSetup"));
    dlg.setWindowTitle(QStringLiteral("页面设置"));
    ShowReportPaper(dlg, *m_printer);
    Prompt::current().exec(&dlg);
    // The bill is laid out for its own paper; the printer keeps it.
    SetPrinterForReport(*m_printer, *m_engine);
}
