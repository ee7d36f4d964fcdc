/*
 * Shows a prepared ReportEngine in a modal dialog: one page at a time in a ReportPageView inside a
 * scroll area, with a tool bar, a find bar and an outline tree of pages and named places.
 * TfrmPreview either borrows the engine pointer or owns it in m_own, and replaceEngine switches to
 * an owned one. Whenever the pages may have changed (new paper, new template, another file),
 * pagesChanged resets the view's image cache, the find results, the title, the outline, the
 * current page and the zoom. setPage is the one path that moves the page and keeps highlight,
 * outline and navigation in step. Zoom is kept as a percent or a fit mode, and applyZoom turns it
 * into pixels per millimetre for the view.
 */
#include "TfrmPreview.h"

#include "ReportPrinting.h"
#include "TfrmReport.h"
#include "TfrmReportDesigner.h"
#include "common/DialogParts.h"
#include "common/LxError.h"
#include "common/LxIcons.h"
#include "common/Prompt.h"
#include "common/SaveFolder.h"
#include "export/ExcelExport.h"
#include "reports/ReportEngine.h"
#include "reports/ReportRender.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int kPaperMargin = 16; // grey border around the sheet, in pixels
// Resolution handed to ExportReportPng for every page picture.
constexpr int kPngDpi = 200;
// Item data roles on outline items: the zero-based page and the vertical place in millimetres that
// showPlace scrolls to.
constexpr int kRolePage = Qt::UserRole;
constexpr int kRoleY = Qt::UserRole + 1;

// Absolute path with the platform's separators, for the messages that confirm an export or a save.
QString shownPath(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// The whole file, or empty when it cannot be opened; editTemplate compares two reads to tell
// whether the designer saved the template.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Asks for a saved report and reads it; null when cancelled or refused
// (the operator has been told why).
std::unique_ptr<ReportEngine> askOpenReport()
{
    // An empty path means the operator cancelled the file dialog.
    const QString path
        = Prompt::current().openFileName(QStringLiteral("打开报表"), SaveDialogFolder(), kPreparedReportFilter);
    if (path.isEmpty())
        return nullptr;
    // The error is shown here, so callers only need to check for null.
    try {
        BusyCursor busy;
        return OpenPreparedReport(path);
    } catch (const LxError& e) {
        ShowError(e.message());
        return nullptr;
    }
}
} // namespace

// The page view paints every pixel itself (paintEvent fills the whole rect first), so Qt need not
// clear the background before painting.
ReportPageView::ReportPageView(ReportEngine* engine, QWidget* parent) : QWidget(parent), m_engine(engine)
{
    setObjectName(QStringLiteral("pageView"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The view only keeps the pointer; pagesChanged drops everything cached from the previous engine.
void ReportPageView::setEngine(ReportEngine* engine)
{
    m_engine = engine;
    pagesChanged();
}

// The cached image and the highlight belong to the old layout, so both are dropped; -1 forces a
// new render. Resizing to sizeHint is what gives the scroll area its new scroll range.
void ReportPageView::pagesChanged()
{
    m_cache = QImage();
    m_cachePage = -1;
    m_highlight.reset();
    resize(sizeHint());
    updateGeometry();
    update();
}

// No range check here: paintEvent draws only the grey background for an index outside the page
// count.
void ReportPageView::setPage(int index)
{
    m_page = index;
    update();
}

void ReportPageView::setHighlight(const std::optional<QRectF>& mm)
{
    m_highlight = mm;
    update();
}

// At 96 logical dpi, 100% is 96 / 25.4 ≈ 3.78 px/mm, so the clamp allows roughly 8% to 1058%.
void ReportPageView::setPixelsPerMm(double px)
{
    m_px = std::clamp(px, 0.3, 40.0);
    resize(sizeHint());
    updateGeometry();
    update();
}

// Millimetres on the page to widget pixels. Example: y = 10 mm at 3.78 px/mm gives 16 + 37.8 =
// 53.8.
QPointF ReportPageView::toWidget(const QPointF& mm) const
{
    return QPointF(kPaperMargin + mm.x() * m_px, kPaperMargin + mm.y() * m_px);
}

// The page at the current scale plus the margin on both sides: A4 at 210 mm and 3.78 px/mm is 794
// + 32 = 826 pixels wide.
QSize ReportPageView::sizeHint() const
{
    const QSizeF mm = m_engine->pageSize();
    return QSize(qRound(mm.width() * m_px) + 2 * kPaperMargin, qRound(mm.height() * m_px) + 2 * kPaperMargin);
}

// The grey fill covers the whole widget, which the opaque-paint attribute relies on. For a report
// with no pages nothing else is drawn.
void ReportPageView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0x80, 0x86, 0x8c));
    if (m_page < 0 || m_page >= m_engine->pageCount())
        return;
    // The page is rendered at physical pixels (m_px × dpr) and the image is tagged with dpr, so it
    // draws at logical size. On a 2× display, A4 at 100% renders about 1588 pixels wide and is
    // drawn over 794.
    const double dpr = devicePixelRatioF();
    // A render happens only when the page or the scale changed, or after pagesChanged cleared the
    // cache; repaints for scrolling or highlight reuse the image.
    if (m_cachePage != m_page || m_cachePx != m_px || m_cache.isNull()) {
        m_cache = RenderReportPage(*m_engine, m_page, m_px * dpr);
        m_cache.setDevicePixelRatio(dpr);
        m_cachePage = m_page;
        m_cachePx = m_px;
    }
    const QSizeF mm = m_engine->pageSize();
    const QRect paper(kPaperMargin, kPaperMargin, qRound(mm.width() * m_px), qRound(mm.height() * m_px));
    // The shadow is drawn first, so the page image covers all of it except a 3-pixel strip on the
    // right and bottom.
    p.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 90));
    p.drawImage(paper.topLeft(), m_cache);
    p.setPen(QColor(0x50, 0x50, 0x50));
    p.drawRect(paper.adjusted(0, 0, -1, -1));
    // The highlight rectangle is in millimetres and goes through toWidget corner by corner. Its
    // outline is drawn one pixel outside the translucent fill.
    if (m_highlight) {
        const QRectF r(toWidget(m_highlight->topLeft()), toWidget(m_highlight->bottomRight()));
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(r, QColor(255, 214, 0, 90));
        p.setPen(QPen(QColor(0xe0, 0x6c, 0x00), 2));
        p.drawRect(r.adjusted(-1, -1, 1, 1));
    }
}

// Borrowing form: only the pointer is kept and m_own stays empty, so the caller must keep the
// engine alive while the dialog is open.
TfrmPreview::TfrmPreview(ReportEngine* engine, QWidget* parent)
    : QDialog(parent), m_engine(engine), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    build();
}

// Owning form: the dialog destroys the engine. OpenReportFile uses it for a report read from a
// file.
TfrmPreview::TfrmPreview(std::unique_ptr<ReportEngine> engine, QWidget* parent)
    : QDialog(parent), m_own(std::move(engine)), m_engine(m_own.get()),
      m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    build();
}

TfrmPreview::~TfrmPreview() = default;

// Every widget that pagesChanged touches (page spin box, labels, zoom combo, find label, outline,
// view, scroll area) is created before the pagesChanged call near the end. setFit comes last, once
// the layout exists.
void TfrmPreview::build()
{
    setObjectName(QStringLiteral("frmPreview"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // The printer starts on the report's own paper.
    SetPrinterForReport(*m_printer, *m_engine);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbPreview"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Each action is also added to the dialog itself, so its shortcut works even when it sits only
    // in a menu or on no bar at all (find next and previous).
    auto action = [&](const char* object, const QString& text, const QString& glyph, const QColor& color,
                      const QKeySequence& key, auto slot) {
        auto* a = new QAction(GlyphIcon(glyph, color), text, this);
        connect(a, &QAction::triggered, this, slot);
        a->setObjectName(QLatin1String(object));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setToolTip(text + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + QLatin1Char(')'));
        }
        addAction(a); // its shortcut works wherever it is shown
        return a;
    };
    // Same as action, and the result is placed on the tool bar as well.
    auto add = [&](const char* object, const QString& text, const QString& glyph, const QColor& color,
                   const QKeySequence& key, auto slot) {
        QAction* a = action(object, text, glyph, color, key, slot);
        bar->addAction(a);
        return a;
    };
    const QColor blue(0x2f, 0x6f, 0xb5), green(0x2e, 0x8b, 0x57), grey(0x60, 0x6a, 0x74), brown(0x9a, 0x6a, 0x2a);
    add("actOpen", QStringLiteral("打开"), QStringLiteral("开"), brown, QKeySequence::Open, &TfrmPreview::openReport);
    add("actSave", QStringLiteral("保存"), QStringLiteral("存"), brown, QKeySequence::Save, &TfrmPreview::saveReport);
    add("actPrint", QStringLiteral("打印"), QStringLiteral("印"), blue, QKeySequence::Print, &TfrmPreview::printReport);
    // The three exports share one button with a menu.
    auto* exportMenu = new QMenu(this);
    exportMenu->setObjectName(QStringLiteral("mnuExport"));
    exportMenu->addAction(action("actExportPdf", QStringLiteral("导出PDF文件…"), QStringLiteral("P"), green,
        QKeySequence(), &TfrmPreview::exportPdf));
    exportMenu->addAction(action("actExportPng", QStringLiteral("导出PNG图片…"), QStringLiteral("图"), green,
        QKeySequence(), &TfrmPreview::exportPng));
    exportMenu->addAction(action("actExportExcel", QStringLiteral("导出Excel表格…"), QStringLiteral("表"), green,
        QKeySequence(), &TfrmPreview::exportExcel));
    auto* btnExport = new QToolButton(bar);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnExport->setText(QStringLiteral("导出"));
    btnExport->setIcon(GlyphIcon(QStringLiteral("出"), green));
    btnExport->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnExport->setPopupMode(QToolButton::InstantPopup);
    btnExport->setMenu(exportMenu);
    btnExport->setAccessibleName(QStringLiteral("导出"));
    bar->addWidget(btnExport);
    add("actPageSetup", QStringLiteral("页面设置"), QStringLiteral("页"), grey, QKeySequence(),
        &TfrmPreview::pageSetup);
    add("actEdit", QStringLiteral("编辑"), QStringLiteral("编"), grey, QKeySequence(), &TfrmPreview::editTemplate);
    bar->addSeparator();
    add("actFind", QStringLiteral("查找"), QStringLiteral("查"), grey, QKeySequence::Find, &TfrmPreview::showFind);
    // The slot does nothing; the outline's visibility is tied to the toggled signal further down.
    QAction* outline = add("actOutline", QStringLiteral("目录"), QStringLiteral("目"), grey, QKeySequence(), [] {});
    outline->setCheckable(true);
    bar->addSeparator();
    add("actFirst", QStringLiteral("首页"), QStringLiteral("⇤"), grey, QKeySequence(Qt::CTRL | Qt::Key_Home),
        [this] { setPage(0); });
    add("actPrior", QStringLiteral("上一页"), QStringLiteral("←"), grey, QKeySequence(Qt::Key_PageUp),
        [this] { setPage(m_page - 1); });
    // The spin box is one-based while setPage is zero-based. Without keyboard tracking,
    // valueChanged fires on Enter, on leaving the field or on the arrows, not on every digit
    // typed.
    edtPage = new QSpinBox(bar);
    edtPage->setObjectName(QStringLiteral("edtPage"));
    edtPage->setAccessibleName(QStringLiteral("页码"));
    edtPage->setKeyboardTracking(false);
    bar->addWidget(edtPage);
    lblPages = new QLabel(bar);
    lblPages->setObjectName(QStringLiteral("lblPages"));
    bar->addWidget(lblPages);
    // updateNavigation blocks this signal when it sets the value, so moving pages does not call
    // setPage again.
    connect(edtPage, &QSpinBox::valueChanged, this, [this](int v) { setPage(v - 1); });
    add("actNext", QStringLiteral("下一页"), QStringLiteral("→"), grey, QKeySequence(Qt::Key_PageDown),
        [this] { setPage(m_page + 1); });
    add("actLast", QStringLiteral("末页"), QStringLiteral("⇥"), grey, QKeySequence(Qt::CTRL | Qt::Key_End),
        [this] { setPage(m_engine->pageCount() - 1); });
    bar->addSeparator();
    auto* lblZoom = new QLabel(QStringLiteral(" 缩放 "), bar);
    bar->addWidget(lblZoom);
    cbbZoom = new QComboBox(bar);
    cbbZoom->setObjectName(QStringLiteral("cbbZoom"));
    cbbZoom->setAccessibleName(QStringLiteral("缩放"));
    lblZoom->setBuddy(cbbZoom);
    // Item data -1 and -2 mark the fit modes. The percent items carry their own number, which
    // setZoom finds again with findData.
    cbbZoom->addItem(QStringLiteral("页宽"), -1);
    cbbZoom->addItem(QStringLiteral("整页"), -2);
    for (int z : {50, 75, 100, 125, 150, 200, 300})
        cbbZoom->addItem(QStringLiteral("%1%").arg(z), z);
    bar->addWidget(cbbZoom);
    // activated fires only on the operator's choice, so setZoom and setFit can set the index
    // themselves without running this again.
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
    // The arrows say enough; their names show as tips, and the bar keeps
    // room for the rest.
    for (const char* name : {"actFirst", "actPrior", "actNext", "actLast"}) {
        auto* a = findChild<QAction*>(QLatin1String(name));
        if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a)))
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }

    // The find bar, shown by 查找 (Ctrl+F).
    m_findBar = new QWidget(this);
    m_findBar->setObjectName(QStringLiteral("findBar"));
    auto* findLayout = new QHBoxLayout(m_findBar);
    findLayout->setContentsMargins(8, 4, 8, 4);
    auto* lblFind = new QLabel(QStringLiteral("查找内容(&N)："), m_findBar);
    edtFind = new QLineEdit(m_findBar);
    edtFind->setObjectName(QStringLiteral("edtFind"));
    edtFind->setAccessibleName(QStringLiteral("查找内容"));
    edtFind->setClearButtonEnabled(true);
    edtFind->setMinimumWidth(220);
    lblFind->setBuddy(edtFind);
    auto* btnFindNext = new QPushButton(QStringLiteral("下一处"), m_findBar);
    btnFindNext->setObjectName(QStringLiteral("btnFindNext"));
    btnFindNext->setToolTip(QStringLiteral("下一处 (F3)"));
    auto* btnFindPrev = new QPushButton(QStringLiteral("上一处"), m_findBar);
    btnFindPrev->setObjectName(QStringLiteral("btnFindPrev"));
    btnFindPrev->setToolTip(QStringLiteral("上一处 (Shift+F3)"));
    auto* btnFindClose = new QPushButton(QStringLiteral("关闭查找"), m_findBar);
    btnFindClose->setObjectName(QStringLiteral("btnFindClose"));
    lblFindResult = new QLabel(m_findBar);
    lblFindResult->setObjectName(QStringLiteral("lblFindResult"));
    for (QPushButton* b : {btnFindNext, btnFindPrev, btnFindClose})
        b->setAutoDefault(false); // Enter in the text finds, nothing else
    findLayout->addWidget(lblFind);
    findLayout->addWidget(edtFind);
    findLayout->addWidget(btnFindNext);
    findLayout->addWidget(btnFindPrev);
    findLayout->addWidget(lblFindResult, 1);
    findLayout->addWidget(btnFindClose);
    m_findBar->hide();
    connect(edtFind, &QLineEdit::returnPressed, this, &TfrmPreview::findNext);
    connect(btnFindNext, &QPushButton::clicked, this, &TfrmPreview::findNext);
    connect(btnFindPrev, &QPushButton::clicked, this, &TfrmPreview::findPrevious);
    // Closing the find bar also removes the highlight and gives focus back to the page, as Escape
    // does in keyPressEvent.
    connect(btnFindClose, &QPushButton::clicked, this, [this] {
        m_findBar->hide();
        m_view->setHighlight(std::nullopt);
        m_scroll->setFocus();
    });
    // Neither action is placed on a bar; they are reached only by their standard find-next and
    // find-previous shortcuts.
    action("actFindNext", QStringLiteral("下一处"), QStringLiteral("查"), grey, QKeySequence::FindNext,
        &TfrmPreview::findNext);
    action("actFindPrevious", QStringLiteral("上一处"), QStringLiteral("查"), grey, QKeySequence::FindPrevious,
        &TfrmPreview::findPrevious);

    // The view is the scroll area's widget, and its own resize sets the scroll range. The page is
    // centred horizontally and held at the top.
    m_view = new ReportPageView(m_engine, this);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrollPreview"));
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // The viewport's resizes drive the fit modes (see eventFilter).
    m_scroll->viewport()->installEventFilter(this);

    tvOutline = new QTreeWidget(this);
    tvOutline->setObjectName(QStringLiteral("tvOutline"));
    tvOutline->setHeaderLabels({QStringLiteral("目录")});
    tvOutline->setAccessibleName(QStringLiteral("目录"));
    tvOutline->header()->setStretchLastSection(true);
    // A click and activation (Enter or double click) both go to the item's page and place.
    connect(tvOutline, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { outlineClicked(item); });
    connect(tvOutline, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { outlineClicked(item); });
    connect(outline, &QAction::toggled, tvOutline, &QWidget::setVisible);

    m_split = new QSplitter(Qt::Horizontal, this);
    m_split->setObjectName(QStringLiteral("splitPreview"));
    // Panes cannot be dragged to nothing; the outline is hidden only through its action.
    m_split->setChildrenCollapsible(false);
    m_split->addWidget(tvOutline);
    m_split->addWidget(m_scroll);
    m_split->setStretchFactor(1, 1);
    m_split->setSizes({200, 800});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_findBar);
    layout->addWidget(m_split, 1);
    resize(1100, 760);
    pagesChanged();
    // The outline is worth its room where there is more than one page to
    // go to, or places to name.
    outline->setChecked(m_engine->pageCount() > 1 || tvOutline->topLevelItem(0)->childCount() > 0);
    tvOutline->setVisible(outline->isChecked());
    // The preview opens fitted to the page width.
    setFit(Fit::Width);
}

// An engine marked standalone has no template, so page setup and editing are disabled and their
// tips say why. Editing also needs the template file on disk and TfrmReport::mayDesign.
void TfrmPreview::updateTitle()
{
    setWindowTitle(QStringLiteral("报表预览 - ") + m_engine->reportName());
    const bool standalone = m_engine->isStandalone();
    const QString why = QStringLiteral("打开的报表文件没有报表模板");
    auto* setup = findChild<QAction*>(QStringLiteral("actPageSetup"));
    setup->setEnabled(!standalone);
    setup->setToolTip(standalone ? why : QStringLiteral("页面设置：纸张、方向和页边距"));
    auto* edit = findChild<QAction*>(QStringLiteral("actEdit"));
    const bool editable = !standalone && QFileInfo::exists(m_engine->templateSource()) && TfrmReport::mayDesign();
    edit->setEnabled(editable);
    edit->setToolTip(standalone ? why
            : editable          ? QStringLiteral("在报表设计器中修改本报表的模板")
                                : QStringLiteral("修改报表模板需要“系统参数设置”的权限"));
}

// Order matters. The view resets first so its size is new. The spin range stays at least 1 so an
// empty report still has a valid range. Find results are dropped because their rectangles belong
// to the old layout, and clearing m_findText makes the next find search again. setPage clamps the
// old page to the new count: on index 11 with 9 pages left it moves to 8. applyZoom runs last
// because fitting depends on the new page size.
void TfrmPreview::pagesChanged()
{
    m_view->pagesChanged();
    edtPage->setRange(1, std::max(1, m_engine->pageCount()));
    m_hits.clear();
    m_findText.clear();
    m_hit = -1;
    lblFindResult->clear();
    updateTitle();
    fillOutline();
    setPage(std::min(m_page, m_engine->pageCount() - 1));
    applyZoom();
}

// One top-level item per page, with the engine's named places as children under their page.
// Entries whose page is out of range are skipped. If the named outline fails, the page items are
// still built.
void TfrmPreview::fillOutline()
{
    tvOutline->clear();
    QVector<ReportOutlineEntry> named;
    try {
        named = m_engine->outline();
    } catch (const LxError& e) {
        ShowError(QStringLiteral("报表目录无法生成：") + e.message());
    }
    QList<QTreeWidgetItem*> pages;
    for (int i = 0; i < m_engine->pageCount(); ++i) {
        auto* item = new QTreeWidgetItem({QStringLiteral("第 %1 页").arg(i + 1)});
        item->setData(0, kRolePage, i);
        // 0 means the top of the page.
        item->setData(0, kRoleY, 0.0);
        pages << item;
    }
    for (const ReportOutlineEntry& e : named) {
        if (e.page < 0 || e.page >= pages.size())
            continue;
        auto* item = new QTreeWidgetItem(pages[e.page], {e.text});
        item->setData(0, kRolePage, e.page);
        item->setData(0, kRoleY, e.y);
        item->setToolTip(0, e.text);
    }
    tvOutline->addTopLevelItems(pages);
    tvOutline->expandAll();
}

void TfrmPreview::outlineClicked(QTreeWidgetItem* item)
{
    if (item)
        showPlace(item->data(0, kRolePage).toInt(), item->data(0, kRoleY).toDouble());
}

// setPage scrolls back to the top, so the scroll has to follow it. The margin is subtracted so the
// place lands at the top edge: 50 mm at 3.78 px/mm is 16 + 189 = 205, so the scroll value is 189.
void TfrmPreview::showPlace(int page, double yMm)
{
    setPage(page);
    if (yMm > 0)
        m_scroll->verticalScrollBar()->setValue(int(m_view->toWidget(QPointF(0, yMm)).y()) - kPaperMargin);
}

// Clamps into [0, n−1]; with no pages the index is 0. The highlight shows only when the current
// hit is on this page. Every call scrolls back to the top.
void TfrmPreview::setPage(int index)
{
    const int n = m_engine->pageCount();
    m_page = std::clamp(index, 0, std::max(0, n - 1));
    m_view->setPage(m_page);
    const bool marked = m_hit >= 0 && m_hit < m_hits.size() && m_hits[m_hit].page == m_page;
    m_view->setHighlight(marked ? std::optional<QRectF>(m_hits[m_hit].rect) : std::nullopt);
    // The outline follows the page shown, unless a place on it is chosen.
    const QTreeWidgetItem* chosen = tvOutline->currentItem();
    // A child item already chosen on this page stays selected. Otherwise the page's own top-level
    // item is selected.
    if (!chosen || chosen->data(0, kRolePage).toInt() != m_page)
        tvOutline->setCurrentItem(tvOutline->topLevelItem(m_page));
    updateNavigation();
    m_scroll->verticalScrollBar()->setValue(0);
}

// The signal blocker keeps setValue from reaching setPage. With a single page all four arrows are
// disabled.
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

// Leaves any fit mode. A percent that is one of the presets (for example 125 + 25 = 150) selects
// that item; other values such as 110 do not match an item.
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

// The zoom percent sets the scale from the logical dpi, and a fit mode overrides it. Example: a
// viewport 900 wide leaves 900 − 36 = 864, and A4 at 210 mm gives about 4.11 px/mm for the
// page-width fit. The page fit takes the smaller of the width and height ratios.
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
    // The event is passed on, not consumed.
    return QDialog::eventFilter(watched, e);
}

// Escape outside the find bar closes the preview. Plus or Equal zooms in and Minus zooms out by 25
// points.
void TfrmPreview::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        // Escape in the find bar closes the bar, not the preview.
        if (m_findBar->isVisible() && m_findBar->isAncestorOf(QApplication::focusWidget())) {
            m_findBar->hide();
            m_view->setHighlight(std::nullopt);
            m_scroll->setFocus();
            return;
        }
        reject();
        return;
    }
    if (e->key() == Qt::Key_Plus || e->key() == Qt::Key_Equal) {
        // The current scale is turned back into a percent, so stepping also works from a fit mode
        // and leaves it: 3.78 px/mm at 96 dpi is 100%, which becomes 125%.
        setZoom(int(m_view->pixelsPerMm() * 25.4 / logicalDpiX() * 100) + 25);
        return;
    }
    if (e->key() == Qt::Key_Minus) {
        setZoom(int(m_view->pixelsPerMm() * 25.4 / logicalDpiX() * 100) - 25);
        return;
    }
    QDialog::keyPressEvent(e);
}

void TfrmPreview::showFind()
{
    m_findBar->show();
    edtFind->setFocus();
    edtFind->selectAll();
}

void TfrmPreview::findNext()
{
    find(1);
}

void TfrmPreview::findPrevious()
{
    find(-1);
}

// step is +1 or −1. Empty text only focuses the field. New text searches the whole report once and
// keeps the hits. The same text again just moves through the kept hits.
void TfrmPreview::find(int step)
{
    if (!m_findBar->isVisible())
        m_findBar->show();
    const QString text = edtFind->text().trimmed();
    if (text.isEmpty()) {
        edtFind->setFocus();
        return;
    }
    // When the search fails, m_findText is left unchanged, so the next attempt searches again.
    if (text != m_findText) {
        try {
            BusyCursor busy;
            m_hits = FindInReport(*m_engine, text);
        } catch (const LxError& e) {
            ShowError(QStringLiteral("查找失败：") + e.message());
            return;
        }
        m_findText = text;
        m_hit = -1;
        // The first place on or after the page shown (before it, going back).
        if (!m_hits.isEmpty()) {
            if (step > 0) {
                const auto it = std::find_if(
                    m_hits.cbegin(), m_hits.cend(), [&](const ReportFindHit& h) { return h.page >= m_page; });
                // When no hit is on or after the current page, the search wraps to the first hit.
                m_hit = it == m_hits.cend() ? 0 : int(it - m_hits.cbegin());
            } else {
                const auto it = std::find_if(
                    m_hits.crbegin(), m_hits.crend(), [&](const ReportFindHit& h) { return h.page <= m_page; });
                // Converts the reverse position into a forward index. With hits on pages [0, 2, 2,
                // 5] and the current page 3, the first match going back is index 2: crend − it is
                // 3, and 3 − 1 = 2. With no match it wraps to the last hit.
                m_hit = it == m_hits.crend() ? int(m_hits.size()) - 1 : int(m_hits.crend() - it) - 1;
            }
        }
    } else if (!m_hits.isEmpty()) {
        const int n = int(m_hits.size());
        // Moves with wrap-around: with 5 hits, 4 + 1 gives 0 and 0 − 1 gives 4. With no hit chosen
        // yet, forward starts at 0 and backward at n − 1.
        m_hit = ((m_hit < 0 ? (step > 0 ? -1 : 0) : m_hit) + step + n) % n;
    }
    showHit();
}

// With no hits the label shows the not-found text in red. Otherwise the position is shown
// one-based.
void TfrmPreview::showHit()
{
    if (m_hits.isEmpty()) {
        m_view->setHighlight(std::nullopt);
        lblFindResult->setStyleSheet(QStringLiteral("color: #b03a2e;"));
        lblFindResult->setText(QStringLiteral("未找到"));
        return;
    }
    const ReportFindHit& hit = m_hits[m_hit];
    lblFindResult->setStyleSheet(QString());
    lblFindResult->setText(
        QStringLiteral("第 %1 处，共 %2 处（第 %3 页）").arg(m_hit + 1).arg(m_hits.size()).arg(hit.page + 1));
    // setPage scrolls to the top, so ensureVisible runs after it and brings the hit into view with
    // room around it: half its size plus 40 pixels across and 60 down.
    if (hit.page != m_page)
        setPage(hit.page);
    m_view->setHighlight(hit.rect);
    const QPointF c = m_view->toWidget(hit.rect.center());
    const double px = m_view->pixelsPerMm();
    m_scroll->ensureVisible(
        int(c.x()), int(c.y()), int(hit.rect.width() * px / 2) + 40, int(hit.rect.height() * px / 2) + 60);
}

// Page numbers are limited to the report's range. When no page range is chosen, 0 and 0 are passed
// instead of from and to.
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
        BusyCursor busy;
        const bool range = m_printer->printRange() == QPrinter::PageRange;
        PrintReport(*m_engine, *m_printer, range ? m_printer->fromPage() : 0, range ? m_printer->toPage() : 0);
    } catch (const LxError& e) {
        ShowError(QStringLiteral("打印失败，调用打印进程出错，错误信息：") + e.message()
            + QStringLiteral("; 请与软件开发商联系。(官网") + TfrmReport::supportUrl() + QStringLiteral(")"));
    }
}

// Appends the suffix when it is missing, checked case-insensitively, so "a.PDF" is kept. Returns
// empty when the operator cancels or refuses to overwrite.
QString TfrmPreview::askExportFile(const QString& caption, const QString& suffix, const QString& filter)
{
    QString path = AskSaveFileName(caption, m_engine->reportName() + suffix, filter);
    if (path.isEmpty())
        return QString();
    if (!path.endsWith(suffix, Qt::CaseInsensitive))
        path += suffix;
    // The file dialog does not ask (the seam leaves that to the caller).
    if (QFileInfo::exists(path)
        && !AskQuestion(QStringLiteral("文件“%1”已存在，是否覆盖？").arg(QDir::toNativeSeparators(path))))
        return QString();
    return path;
}

void TfrmPreview::exportPdf()
{
    const QString path
        = askExportFile(QStringLiteral("导出PDF"), QStringLiteral(".pdf"), QStringLiteral("PDF文件|*.pdf"));
    if (path.isEmpty())
        return;
    try {
        BusyCursor busy;
        ExportReportPdf(*m_engine, path);
    } catch (const LxError& e) {
        ShowError(QStringLiteral("导出PDF失败：") + e.message());
        return;
    }
    ShowInfo(QStringLiteral("已导出PDF文件：") + shownPath(path));
}

// Not built on askExportFile because one name can become several files. Only one overwrite
// question is asked, for the first existing file, and the loop stops once the operator agrees.
void TfrmPreview::exportPng()
{
    QString path = AskSaveFileName(QStringLiteral("导出PNG图片"), m_engine->reportName() + QStringLiteral(".png"),
        QStringLiteral("PNG图片|*.png"));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        path += QStringLiteral(".png");
    // Every page gets its own picture; the question names the first picture
    // that would be replaced.
    const QStringList names = ReportPngFileNames(path, m_engine->pageCount());
    for (const QString& name : names) {
        if (!QFileInfo::exists(name))
            continue;
        const QString what = names.size() > 1
            ? QStringLiteral("文件“%1”等已存在，是否覆盖？").arg(QDir::toNativeSeparators(name))
            : QStringLiteral("文件“%1”已存在，是否覆盖？").arg(QDir::toNativeSeparators(name));
        if (!AskQuestion(what))
            return;
        break;
    }
    QStringList written;
    try {
        BusyCursor busy;
        written = ExportReportPng(*m_engine, path, kPngDpi);
    } catch (const LxError& e) {
        ShowError(QStringLiteral("导出图片失败：") + e.message());
        return;
    }
    if (written.size() == 1) {
        ShowInfo(QStringLiteral("已导出PNG图片：") + shownPath(written.first()));
        return;
    }
    // For several pages the message gives the count, the folder and the first and last file names.
    ShowInfo(QStringLiteral("已导出 %1 张PNG图片（每页一张）到文件夹 %2：\n%3 … %4")
                 .arg(written.size())
                 .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()), QFileInfo(written.first()).fileName(),
                     QFileInfo(written.last()).fileName()));
}

// The engine's rows are checked before any file is asked for. Any result other than Exported is
// reported, with a fallback text when no error text came back.
void TfrmPreview::exportExcel()
{
    const ReportDataSet* rows = m_engine->rows();
    if (!rows || rows->rowCount() == 0) {
        ShowWarning(QStringLiteral("没有数据可导出。"));
        return;
    }
    const QString path
        = askExportFile(QStringLiteral("导出Excel"), QStringLiteral(".xlsx"), QStringLiteral("Excel文件类型|*.xlsx"));
    if (path.isEmpty())
        return;
    QString error;
    ExportResult result = ExportResult::Failed;
    {
        BusyCursor busy;
        result = ExportDataSetToXlsx(*rows, DataSetExportColumns(*rows), m_engine->reportName(), path, {}, &error);
    }
    if (result != ExportResult::Exported) {
        ShowError(QStringLiteral("导出Excel失败：") + (error.isEmpty() ? QStringLiteral("没有写入任何数据") : error));
        return;
    }
    ShowInfo(QStringLiteral("已导出Excel文件：") + shownPath(path));
}

// Lays the report out again only when the accepted paper differs from the report's current paper.
// On failure the previous paper is restored and the report prepared again, and pagesChanged
// refreshes the view in both cases.
void TfrmPreview::pageSetup()
{
    if (m_engine->isStandalone())
        return;
    SetPrinterForPageSetup(*m_printer, *m_engine);
    QPageSetupDialog dlg(m_printer.get(), this);
    dlg.setObjectName(QStringLiteral("dlgPageSetup"));
    dlg.setWindowTitle(QStringLiteral("页面设置"));
    ShowReportPaper(dlg, *m_printer);
    const int result = Prompt::current().exec(&dlg);
    const ReportPaper chosen = ReportPaperOf(*m_printer);
    const ReportPaper shown = ReportPaperOf(*m_engine);
    if (result == QDialog::Accepted && !SamePaper(chosen, shown)) {
        const std::optional<ReportPaper> before = m_engine->paper();
        try {
            BusyCursor busy;
            m_engine->setPaper(chosen);
            m_engine->prepare();
        } catch (const LxError& e) {
            m_engine->setPaper(before);
            try {
                m_engine->prepare();
            } catch (const LxError&) {
                // It was prepared on this paper before; nothing new can fail.
            }
            ShowError(QStringLiteral("无法按所选的纸张排版：") + e.message());
        }
        pagesChanged();
    }
    // The printer prints on the report's paper, chosen or its own.
    SetPrinterForReport(*m_printer, *m_engine);
}

// The designer's return value is not used: a save is detected by comparing the template file's
// bytes before and after. If they are equal, nothing is prepared again.
void TfrmPreview::editTemplate()
{
    const QString path = m_engine->templateSource();
    if (m_engine->isStandalone() || !QFileInfo::exists(path))
        return;
    if (!TfrmReport::mayDesign()) {
        ShowWarning(QStringLiteral("当前操作员没有修改报表模板的权限（需要“系统参数设置”的权限）。"));
        return;
    }
    ShowWarning(QStringLiteral("警告！在不熟悉岚序报表设计器前请勿修改本报表模板。"));
    const QByteArray before = fileBytes(path);
    try {
        TfrmReportDesigner designer(path, m_engine, this);
        Prompt::current().exec(&designer);
    } catch (const LxError& e) {
        ShowError(e.message());
        return;
    }
    if (fileBytes(path) == before)
        return;
    // Saved: the report is made again from the changed template, on the
    // paper chosen here if any.
    const ReportTemplate old = m_engine->reportTemplate();
    try {
        BusyCursor busy;
        m_engine->loadTemplate(path);
        m_engine->prepare();
    } catch (const LxError& e) {
        m_engine->setTemplate(old, path);
        try {
            m_engine->prepare();
        } catch (const LxError&) {
            // It was prepared from this template before.
        }
        ShowError(QStringLiteral("报表模板已保存，但按新模板生成报表时出错，预览仍显示原来的报表：") + e.message());
    }
    pagesChanged();
}

// The file gets the prepared-report suffix, and askExportFile asks before overwriting.
void TfrmPreview::saveReport()
{
    const QString path
        = askExportFile(QStringLiteral("保存报表"), QStringLiteral(".") + kPreparedReportSuffix, kPreparedReportFilter);
    if (path.isEmpty())
        return;
    try {
        BusyCursor busy;
        SavePreparedReport(*m_engine, path);
    } catch (const LxError& e) {
        ShowError(e.message());
        return;
    }
    ShowInfo(QStringLiteral("报表已保存到：") + shownPath(path));
}

void TfrmPreview::openReport()
{
    if (auto engine = askOpenReport())
        replaceEngine(std::move(engine));
}

// The new engine is owned here, and any engine owned before is destroyed by the assignment. The
// page is set to 0 before pagesChanged so the new report opens on its first page, and the printer
// takes the new report's paper.
void TfrmPreview::replaceEngine(std::unique_ptr<ReportEngine> engine)
{
    m_own = std::move(engine);
    m_engine = m_own.get();
    m_view->setEngine(m_engine);
    m_page = 0;
    pagesChanged();
    SetPrinterForReport(*m_printer, *m_engine);
}

// Does nothing when the file dialog is cancelled or the file is refused. Otherwise the preview
// owns the opened report for as long as it is shown.
void TfrmPreview::OpenReportFile(QWidget* parent)
{
    auto engine = askOpenReport();
    if (!engine)
        return;
    TfrmPreview preview(std::move(engine), parent);
    Prompt::current().exec(&preview);
}
