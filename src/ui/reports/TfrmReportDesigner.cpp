/*
 * Implements the report template designer: ReportDesignCanvas draws the bands of a ReportDesign
 * template on a scaled page and turns clicks, drags and arrow keys into selection changes, moves
 * and resizes, while TfrmReportDesigner surrounds it with two toolbars and three property tabs
 * (object, band, page). Every edit goes through the ReportDesign document (changeObject(s),
 * changeBand, addObject, removeObjects, paste and the like), which returns an empty string on
 * success or a refusal text. The dialog's apply and afterChange then relayout the canvas and
 * refill every property widget from the template, with m_loading set so that filling the widgets
 * does not write back. Preview copies the ReportEngine given at construction, gives it the edited
 * template and prepares it, and closing through done asks to save a modified template.
 */
#include "TfrmReportDesigner.h"

#include "TfrmPreview.h"
#include "common/LxError.h"
#include "common/LxIcons.h"
#include "common/Prompt.h"
#include "reports/ReportBarcode.h"
#include "reports/ReportEngine.h"
#include "reports/ReportRender.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Canvas x of the left edge of the content area; the paper's left margin is painted to the left of
// it (paperLeft = kLeft - marginLeft * px), and every object x is measured from here.
constexpr double kLeft = 40; // pixels left of the band area (page margin shows here)
// Empty space in pixels above the first band's name strip.
constexpr double kTop = 12;
constexpr double kStrip = 18; // band name strip above each band
// Side in pixels of the resize square painted at the bottom-right corner of a lone selected
// object; the press and hover tests use a square kHandle + 5 wide that starts 2 pixels further
// out, so the handle is a little easier to hit than it looks.
constexpr double kHandle = 7;
// The smallest width or height a drag leaves a box: it never vanishes.
constexpr double kMinBox = 0.5;
// Clipboard format under which copySelected stores the selected objects as XML; paste refuses any
// clipboard content that lacks it.
const char* kObjectMime = "application/x-lanxu-report-objects";

QFont designFont(const ReportFont& f, double px)
{
    QFont q;
    QStringList families{f.family};
    families << ReportFontFallbacks();
    q.setFamilies(families);
    q.setPixelSize(std::max(4, int(std::lround(f.size * 25.4 / 72.0 * px))));
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    return q;
}

// Caption of an object kind for the 类型 row of the object tab; a kind outside the switch gets an
// empty string.
QString kindCaption(ReportObject::Kind k)
{
    switch (k) {
    case ReportObject::Kind::Text:
        return QStringLiteral("文本");
    case ReportObject::Kind::Line:
        return QStringLiteral("线条");
    case ReportObject::Kind::Rect:
        return QStringLiteral("矩形");
    case ReportObject::Kind::Columns:
        return QStringLiteral("数据列");
    case ReportObject::Kind::Picture:
        return QStringLiteral("图片");
    case ReportObject::Kind::Barcode:
        return QStringLiteral("条码");
    }
    return QString();
}

// Text shared by the band strips on the canvas and the band list: the type's caption, then the
// group condition and the data source where either is set.
QString bandLabel(const ReportBand& b)
{
    QString s = BandTypeCaption(b.type);
    if (!b.condition.isEmpty())
        s += QStringLiteral("  按 ") + b.condition;
    if (!b.dataset.isEmpty())
        s += QStringLiteral("  数据源 ") + b.dataset;
    return s;
}

// Shows a color as its name and a border strip of that color on the button's left; an invalid
// color means none, so the text becomes 无 and the style sheet is cleared.
void setSwatch(QPushButton* b, const QColor& c)
{
    b->setText(c.isValid() ? c.name() : QStringLiteral("无"));
    b->setStyleSheet(c.isValid()
            ? QStringLiteral("QPushButton { border-left: 14px solid %1; padding-left: 4px; }").arg(c.name())
            : QString());
}
} // namespace

// ---------------------------------------------------------------------------

ReportDesignCanvas::ReportDesignCanvas(ReportDesign* doc, QWidget* parent) : QWidget(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("designCanvas"));
    setAccessibleName(QStringLiteral("报表版面"));
    // Strong focus so that after a click the arrow keys reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    // Mouse tracking makes mouseMoveEvent run with no button held, which is what lets it switch to
    // the resize cursor over the handle.
    setMouseTracking(true);
    relayout();
}

void ReportDesignCanvas::setZoom(double zoom)
{
    // m_px is pixels per millimetre and is used by every geometry function here; the factor is
    // kept between 0.25 and 4, and relayout follows because the canvas size depends on it.
    m_px = kBasePx * std::clamp(zoom, 0.25, 4.0);
    relayout();
}

void ReportDesignCanvas::setGrid(double mm)
{
    // A negative spacing is treated as 0, which the dialog offers as 不对齐; only a repaint is needed
    // because the grid does not change the canvas size.
    m_grid = std::max(0.0, mm);
    update();
}

// Runs after every document change (through afterChange), because undo, delete or band moves can
// leave the selection pointing past the template's bands or objects.
void ReportDesignCanvas::relayout()
{
    // A band or object that is gone leaves the selection.
    const ReportTemplate& t = m_doc->reportTemplate();
    // A band index past the end falls back to the last band, or to -1 when the template has no
    // bands at all.
    if (m_band >= t.bands.size())
        m_band = int(t.bands.size()) - 1;
    // Drops each selected reference for which the document no longer returns an object, so
    // paintEvent and loadProperties never dereference a removed one.
    m_selection.erase(
        std::remove_if(m_selection.begin(), m_selection.end(), [&](const Ref& r) { return !m_doc->object(r); }),
        m_selection.end());
    // The canvas sits inside a QScrollArea, which uses the widget's own size rather than its
    // layout hint, so it is resized explicitly.
    resize(sizeHint());
    updateGeometry();
    update();
}

QSize ReportDesignCanvas::sizeHint() const
{
    const ReportTemplate& t = m_doc->reportTemplate();
    // Height is kTop plus, for each band, its strip and its height in pixels, plus 40 spare. For
    // example bands of 20 mm and 50 mm at 4 px/mm give 12 + (18 + 80) + (18 + 200) + 40 = 368
    // pixels.
    double h = kTop;
    for (const ReportBand& b : t.bands)
        h += kStrip + b.height * m_px;
    // Width covers kLeft, the content width and the right margin at the current scale, plus 30
    // pixels of room.
    return QSize(int(kLeft + t.contentWidth() * m_px + t.marginRight * m_px + 30), int(h + 40));
}

// Returns the canvas y of the top of a band's drawing area, below its own strip: the strips and
// heights of all earlier bands are summed, then the band's own strip is added. For band 1 after a
// 20 mm band 0 at 4 px/mm: 12 + 18 + 80 + 18 = 128.
double ReportDesignCanvas::bandTop(int band) const
{
    const ReportTemplate& t = m_doc->reportTemplate();
    double y = kTop;
    // The loop also stops at the band count, so an index past the end gives the position just
    // below the last band.
    for (int i = 0; i < band && i < t.bands.size(); ++i)
        y += kStrip + t.bands[i].height * m_px;
    return y + kStrip;
}

// Finds the band whose strip or area contains y; the strip counts as part of the band, so clicking
// a band's name selects that band. Returns -1 above the first strip or below the last band.
int ReportDesignCanvas::bandAt(double y) const
{
    const ReportTemplate& t = m_doc->reportTemplate();
    for (int i = 0; i < t.bands.size(); ++i) {
        const double top = bandTop(i);
        if (y >= top - kStrip && y < top + t.bands[i].height * m_px)
            return i;
    }
    return -1;
}

// Returns an object's box in canvas pixels. Width and height may be negative (a line drawn towards
// the left or up), so the rectangle is normalized to keep hit tests and selection frames correct.
QRectF ReportDesignCanvas::objectRect(int band, int object) const
{
    const ReportObject& o = m_doc->reportTemplate().bands[band].objects[object];
    QRectF r(kLeft + o.x * m_px, bandTop(band) + o.y * m_px, o.w * m_px, o.h * m_px);
    return r.normalized();
}

bool ReportDesignCanvas::isSelected(int band, int object) const
{
    return m_selection.contains(Ref{band, object});
}

// An object index below 0 selects just the band, with no objects.
void ReportDesignCanvas::select(int band, int object)
{
    setSelection(band, object >= 0 ? QVector<Ref>{Ref{band, object}} : QVector<Ref>());
}

// The single place that changes the selection; selectionChanged is connected to the dialog's
// loadProperties. The band is stored as given, so callers pass the band the objects are in.
void ReportDesignCanvas::setSelection(int band, const QVector<Ref>& objects)
{
    m_band = band;
    m_selection = objects;
    update();
    emit selectionChanged();
}

void ReportDesignCanvas::paintObject(QPainter& p, const ReportObject& o, const QRectF& r)
{
    // r comes straight from the object's x, y, w and h without normalizing, so a line runs from
    // (x, y) to (x + w, y + h) in whichever direction the signs give; pen widths are kept at least
    // one pixel so thin lines stay visible at low zoom.
    switch (o.kind) {
    case ReportObject::Kind::Line:
        p.setPen(QPen(o.color, std::max(1.0, o.lineWidth * m_px)));
        p.drawLine(r.topLeft(), r.bottomRight());
        break;
    case ReportObject::Kind::Rect:
        p.setPen(QPen(o.color, std::max(1.0, o.lineWidth * m_px)));
        p.setBrush(o.fill.isValid() ? QBrush(o.fill) : QBrush(Qt::NoBrush));
        p.drawRect(r);
        // The brush is reset so that objects painted after this rectangle are not filled with its
        // color.
        p.setBrush(Qt::NoBrush);
        break;
    case ReportObject::Kind::Picture: {
        // Pictures are painted through the same PaintReportPage the printed output uses: a
        // one-item page in millimetres at the origin, drawn at the box's corner. The dotted frame
        // marks the box even when the picture is transparent or cannot be drawn.
        ReportPage page;
        DrawItem it;
        it.kind = DrawItem::Kind::Picture;
        it.picture = o.picture;
        it.rect = QRectF(0, 0, o.w, o.h);
        page.items << it;
        PaintReportPage(p, page, m_px, r.topLeft());
        p.setPen(QPen(QColor(0xc8, 0xcc, 0xd2), 1, Qt::DotLine));
        p.drawRect(r);
        break;
    }
    case ReportObject::Kind::Barcode: {
        // The bars of the value as written, or of a sample where it is an
        // expression the data fills in.
        QString value = o.text.trimmed();
        // A bracket means the text holds an expression; code128 objects then show a letter sample
        // and every other barcode type a digit sample, so the box still shows bars.
        if (value.contains(QLatin1Char('[')))
            value = o.barcode == QLatin1String("code128") ? QStringLiteral("CODE128") : QStringLiteral("6901234567892");
        ReportPage page;
        // BarcodeItems throws an LxError for a value it cannot encode; the message is then painted
        // in red inside the box instead of bars, so one bad object does not stop the canvas from
        // painting.
        try {
            page.items = BarcodeItems(o.barcode, value, QRectF(0, 0, o.w, o.h), o.showText, o.font);
        } catch (const LxError& e) {
            DrawItem it;
            it.text = e.message();
            it.wrap = true;
            it.color = Qt::red;
            it.rect = QRectF(0, 0, o.w, o.h);
            page.items << it;
        }
        PaintReportPage(p, page, m_px, r.topLeft());
        p.setPen(QPen(QColor(0xc8, 0xcc, 0xd2), 1, Qt::DotLine));
        p.drawRect(r);
        break;
    }
    case ReportObject::Kind::Text:
    case ReportObject::Kind::Columns: {
        // The fill goes first so that the frame and the text lie on top of it; the dotted outline
        // marks the box even when no frame side is set.
        if (o.fill.isValid())
            p.fillRect(r, o.fill);
        p.setPen(QPen(QColor(0xc8, 0xcc, 0xd2), 1, Qt::DotLine));
        p.drawRect(r);
        p.setPen(QPen(Qt::black, std::max(1.0, o.frameWidth * m_px)));
        // Each of the letters L, T, R and B in frame draws one side, with the frame pen of at
        // least one pixel.
        if (o.frame.contains(QLatin1Char('L')))
            p.drawLine(r.topLeft(), r.bottomLeft());
        if (o.frame.contains(QLatin1Char('T')))
            p.drawLine(r.topLeft(), r.topRight());
        if (o.frame.contains(QLatin1Char('R')))
            p.drawLine(r.topRight(), r.bottomRight());
        if (o.frame.contains(QLatin1Char('B')))
            p.drawLine(r.bottomLeft(), r.bottomRight());
        p.setFont(designFont(o.font, m_px));
        // Column objects get their content from the data, so they show a fixed-color placeholder
        // naming their part: caption as 标题, sum as 合计, and any other part as 内容.
        p.setPen(o.kind == ReportObject::Kind::Columns ? QColor(0x2f, 0x6f, 0xb5) : o.color);
        const QString text = o.kind == ReportObject::Kind::Columns
            ? QStringLiteral("«数据列：%1»")
                  .arg(o.part == QLatin1String("caption")  ? QStringLiteral("标题")
                          : o.part == QLatin1String("sum") ? QStringLiteral("合计")
                                                           : QStringLiteral("内容"))
            : o.text;
        // The clip is the box plus one pixel, so long text does not paint over its neighbours;
        // save and restore keep the clip off later objects. The text is inset 0.8 mm on each side.
        p.save();
        p.setClipRect(r.adjusted(-1, -1, 1, 1));
        p.drawText(r.adjusted(0.8 * m_px, 0, -0.8 * m_px, 0), int(o.align) | (o.wrap ? Qt::TextWordWrap : 0), text);
        p.restore();
        break;
    }
    }
}

// Paints back to front: grey background, white paper spanning the margins, then for each band its
// strip (highlighted for the selected band), grid, dashed bottom line, objects in list order and
// finally the selection frames. Later objects are painted over earlier ones, matching
// mousePressEvent, which hits the last one first.
void ReportDesignCanvas::paintEvent(QPaintEvent*)
{
    const ReportTemplate& t = m_doc->reportTemplate();
    QPainter p(this);
    p.fillRect(rect(), QColor(0x8a, 0x90, 0x96));
    const double width = t.contentWidth() * m_px;
    const double paperLeft = kLeft - t.marginLeft * m_px;
    const double paperRight = kLeft + width + t.marginRight * m_px;
    p.fillRect(QRectF(paperLeft, 0, paperRight - paperLeft, height()), Qt::white);
    QFont stripFont = font();
    stripFont.setPixelSize(11);
    for (int b = 0; b < t.bands.size(); ++b) {
        const ReportBand& band = t.bands[b];
        const double top = bandTop(b);
        const QRectF strip(paperLeft, top - kStrip, paperRight - paperLeft, kStrip);
        p.fillRect(strip, b == m_band ? QColor(0xb8, 0xd0, 0xee) : QColor(0xe3, 0xec, 0xf7));
        p.setFont(stripFont);
        p.setPen(QColor(0x24, 0x3b, 0x5a));
        p.drawText(strip.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft,
            QStringLiteral("%1    高 %2 mm%3")
                .arg(bandLabel(band))
                .arg(band.height)
                .arg(band.fillTo.isEmpty() ? QString() : QStringLiteral("    填充至 ") + band.fillTo));
        const QRectF area(kLeft, top, width, band.height * m_px);
        // The grid the objects snap to, where it is not too fine to see.
        if (m_grid > 0 && m_grid * m_px >= 4) {
            p.setPen(QColor(0xd6, 0xdc, 0xe4));
            // Dots are spaced at a whole multiple of the grid that is at least 6 pixels. With a 1
            // mm grid at 4 px/mm one step is 4 pixels, ceil(6 / 4) = 2, so a dot every 8 pixels;
            // with a 2 mm grid it is 8 pixels and ceil(0.75) = 1.
            const double step = m_grid * m_px * std::ceil(6 / (m_grid * m_px));
            for (double x = area.left(); x <= area.right(); x += step)
                for (double y = area.top(); y <= area.bottom(); y += step)
                    p.drawPoint(QPointF(x, y));
        }
        p.setPen(QPen(QColor(0xa0, 0xa8, 0xb4), 1, Qt::DashLine));
        p.drawLine(QPointF(paperLeft, area.bottom()), QPointF(paperRight, area.bottom()));
        for (int i = 0; i < band.objects.size(); ++i) {
            const ReportObject& o = band.objects[i];
            paintObject(p, o, QRectF(kLeft + o.x * m_px, top + o.y * m_px, o.w * m_px, o.h * m_px));
        }
        for (int i = 0; i < band.objects.size(); ++i) {
            if (!isSelected(b, i))
                continue;
            const QRectF s = objectRect(b, i).adjusted(-1, -1, 1, 1);
            // The first selected object gets its own color because it is the one whose properties
            // the panel shows and edits (selected() takes the first).
            const bool first = m_selection.first() == Ref{b, i};
            p.setPen(QPen(first ? QColor(0x1e, 0x6f, 0xd9) : QColor(0x2e, 0x8b, 0x57), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRect(s);
            // The resize handle shows only for a single selection, matching mousePressEvent, which
            // starts a resize only then.
            if (m_selection.size() == 1)
                p.fillRect(
                    QRectF(s.right() - kHandle, s.bottom() - kHandle, kHandle, kHandle), QColor(0x1e, 0x6f, 0xd9));
        }
    }
}

void ReportDesignCanvas::mousePressEvent(QMouseEvent* e)
{
    setFocus();
    const QPointF pos = e->position();
    // A press outside every band clears both the band and the object selection.
    const int b = bandAt(pos.y());
    if (b < 0) {
        setSelection(-1, {});
        return;
    }
    const ReportTemplate& t = m_doc->reportTemplate();
    int hit = -1;
    const auto& objects = t.bands[b].objects;
    // Searches from the last object so the one painted on top wins; each box is grown by 3 pixels
    // so that zero-height or zero-width lines can still be hit.
    for (int i = int(objects.size()) - 1; i >= 0 && hit < 0; --i)
        if (objectRect(b, i).adjusted(-3, -3, 3, 3).contains(pos))
            hit = i;
    const Ref ref{b, hit};
    // Ctrl toggles the object under the pointer in or out of the selection and never starts a
    // drag; a Ctrl-click on empty band area changes nothing.
    if (e->modifiers() & Qt::ControlModifier) {
        if (hit >= 0) {
            QVector<Ref> sel = m_selection;
            if (sel.contains(ref))
                sel.removeAll(ref);
            else
                sel << ref;
            setSelection(b, sel);
        }
        return;
    }
    // An unselected object or empty band area replaces the selection; a press on an object that is
    // already selected keeps the whole group so it can be dragged together, while still emitting
    // selectionChanged.
    if (hit < 0 || !isSelected(b, hit))
        select(b, hit);
    else
        setSelection(b, m_selection);
    if (hit < 0 || e->button() != Qt::LeftButton)
        return;
    const QRectF r = objectRect(b, hit);
    const QRectF handle(r.right() - kHandle - 2, r.bottom() - kHandle - 2, kHandle + 5, kHandle + 5);
    // A resize starts only for a single selection and a press inside the enlarged handle square;
    // anything else drags the whole selection.
    m_drag = m_selection.size() == 1 && handle.contains(pos) ? Drag::Resize : Drag::Move;
    m_pressPos = pos;
    m_pressObjects.clear();
    // Snapshots every selected object at the press; each move recomputes from these and the total
    // pointer offset, so grid snapping never accumulates from step to step.
    for (const Ref& s : m_selection)
        m_pressObjects << *m_doc->object(s);
    // Counter that gives each press its own key for the changeObjects calls of that drag, so all
    // moves of one drag share one key and the next drag gets another.
    ++m_dragNo;
}

void ReportDesignCanvas::mouseMoveEvent(QMouseEvent* e)
{
    // Without a drag, a move only sets the cursor: the diagonal resize cursor over the handle of a
    // single selected object, otherwise the arrow.
    if (m_drag == Drag::None || m_selection.isEmpty()) {
        if (m_selection.size() == 1) {
            const QRectF r = objectRect(m_selection[0].band, m_selection[0].object);
            const QRectF handle(r.right() - kHandle - 2, r.bottom() - kHandle - 2, kHandle + 5, kHandle + 5);
            setCursor(handle.contains(e->position()) ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
        }
        return;
    }
    // Total pointer offset since the press, in millimetres.
    const QPointF d = (e->position() - m_pressPos) / m_px;
    QVector<ReportObject> next = m_pressObjects;
    if (m_drag == Drag::Move) {
        // The first object lands on the grid; the others keep their distance.
        const ReportObject& lead = m_pressObjects.first();
        // The lead object's new x is snapped and the same dx applies to all, so the group keeps
        // its spacing.
        const double dx = SnapToGrid(lead.x + d.x(), m_grid) - lead.x;
        // dy may not take the lead above its band's top: if lead.y is 3 and the snapped target is
        // -2, the offset -5 becomes max(-3, -5) = -3, and the lead stops at y 0.
        const double dy = std::max(-lead.y, SnapToGrid(lead.y + d.y(), m_grid) - lead.y);
        for (ReportObject& o : next) {
            o.x += dx;
            o.y += dy;
        }
    } else {
        // A resize changes only width and height of the single object, from its size at the press
        // plus the pointer offset, each snapped to the grid.
        ReportObject& o = next.first();
        o.w = SnapToGrid(o.w + d.x(), m_grid);
        o.h = SnapToGrid(o.h + d.y(), m_grid);
        // Boxes keep at least kMinBox in each direction; a line may reach zero or turn negative to
        // point the other way, but when hasValidSize rejects it the move is dropped and the line
        // keeps its last accepted size.
        if (o.kind != ReportObject::Kind::Line) {
            o.w = std::max(kMinBox, o.w);
            o.h = std::max(kMinBox, o.h);
        } else if (!o.hasValidSize()) {
            return;
        }
    }
    // A refusal from the document is silent during a drag; only an accepted change repaints and
    // emits changed, which runs the dialog's afterChange.
    const QString err = m_doc->changeObjects(m_selection, next, QStringLiteral("drag%1").arg(m_dragNo));
    if (!err.isEmpty())
        return; // the object stays where it last was allowed
    update();
    emit changed();
}

void ReportDesignCanvas::mouseReleaseEvent(QMouseEvent*)
{
    m_drag = Drag::None;
}

void ReportDesignCanvas::keyPressEvent(QKeyEvent* e)
{
    if (m_selection.isEmpty()) {
        QWidget::keyPressEvent(e);
        return;
    }
    // Arrow keys move the selection by 0.5 mm, or 0.1 mm with Ctrl; with Shift they change width
    // and height instead. Unlike drags, the steps are not snapped and y is not held at 0.
    const double step = (e->modifiers() & Qt::ControlModifier) ? 0.1 : 0.5;
    const bool resize = e->modifiers() & Qt::ShiftModifier;
    double dx = 0, dy = 0;
    switch (e->key()) {
    case Qt::Key_Left:
        dx = -step;
        break;
    case Qt::Key_Right:
        dx = step;
        break;
    case Qt::Key_Up:
        dy = -step;
        break;
    case Qt::Key_Down:
        dy = step;
        break;
    // Any other key goes to QWidget so that shortcuts and focus keys still work.
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    QVector<ReportObject> next;
    for (const Ref& r : m_selection) {
        ReportObject o = *m_doc->object(r);
        if (resize) {
            o.w += dx;
            o.h += dy;
        } else {
            o.x += dx;
            o.y += dy;
        }
        next << o;
    }
    // The key is key0 for moves and key1 for resizes, the same for every press in that mode; a
    // refusal is passed on through refused, which the dialog shows as a warning.
    const QString err = m_doc->changeObjects(m_selection, next, QStringLiteral("key%1").arg(int(resize)));
    if (!err.isEmpty()) {
        emit refused(err);
        return;
    }
    update();
    emit changed();
}

// ---------------------------------------------------------------------------

TfrmReportDesigner::TfrmReportDesigner(const QString& path, const ReportEngine* data, QWidget* parent)
    : QDialog(parent), m_path(path), m_data(data), m_doc(ReportTemplate::load(path))
{
    // The template is loaded into m_doc in the initializer list, before buildUi, because buildUi
    // creates the canvas over m_doc and fills the field list from its bands. m_title keeps the
    // title without the asterisk that afterChange adds for a modified template.
    setObjectName(QStringLiteral("frmReportDesigner"));
    m_title = QStringLiteral("岚序报表设计器 - ") + QFileInfo(path).fileName();
    setWindowTitle(m_title);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    buildUi();
    // afterChange fills every property widget and the title from the loaded template.
    afterChange();
}

void TfrmReportDesigner::buildUi()
{
    const QColor blue(0x2f, 0x6f, 0xb5), green(0x2e, 0x8b, 0x57), red(0xb0, 0x3a, 0x2e), grey(0x60, 0x6a, 0x74),
        purple(0x6a, 0x4c, 0x9c);
    auto makeBar = [this] {
        auto* bar = new QToolBar(this);
        bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        bar->setIconSize(QSize(16, 16));
        return bar;
    };
    // Adds a glyph-icon action to a toolbar and connects its triggered signal to slot, with the
    // toolbar as the connection's context object.
    auto add
        = [](QToolBar* bar, const char* name, const QString& text, const QString& glyph, const QColor& c, auto slot) {
              QAction* a = bar->addAction(GlyphIcon(glyph, c), text);
              QObject::connect(a, &QAction::triggered, bar, slot);
              a->setObjectName(QLatin1String(name));
              return a;
          };

    // File and edit.
    QToolBar* fileBar = makeBar();
    add(fileBar, "actNew", QStringLiteral("新建"), QStringLiteral("新"), blue, [this] { newTemplate(); });
    QAction* saveAct = add(fileBar, "actSave", QStringLiteral("保存"), QStringLiteral("存"), green, [this] { save(); });
    saveAct->setShortcut(QKeySequence::Save);
    add(fileBar, "actPreview", QStringLiteral("预览"), QStringLiteral("览"), grey, [this] { preview(); });
    fileBar->addSeparator();
    actUndo = add(fileBar, "actUndo", QStringLiteral("撤销"), QStringLiteral("↶"), grey, [this] { undo(); });
    actUndo->setShortcut(QKeySequence::Undo);
    actRedo = add(fileBar, "actRedo", QStringLiteral("重做"), QStringLiteral("↷"), grey, [this] { redo(); });
    actRedo->setShortcut(QKeySequence::Redo);
    fileBar->addSeparator();
    add(fileBar, "actCopy", QStringLiteral("复制"), QStringLiteral("复"), blue, [this] {
        copySelected();
    })->setShortcut(QKeySequence::Copy);
    add(fileBar, "actPaste", QStringLiteral("粘贴"), QStringLiteral("贴"), blue, [this] {
        paste();
    })->setShortcut(QKeySequence::Paste);
    add(fileBar, "actDelete", QStringLiteral("删除对象"), QStringLiteral("删"), red, [this] {
        deleteSelected();
    })->setShortcut(QKeySequence::Delete);
    fileBar->addSeparator();
    auto* lblZoom = new QLabel(QStringLiteral(" 缩放 "), fileBar);
    cbbZoom = new QComboBox(fileBar);
    cbbZoom->setObjectName(QStringLiteral("cbbZoom"));
    for (int z : {50, 75, 100, 125, 150, 200, 300})
        cbbZoom->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    // 100% is the starting zoom. The zoom and grid combos get their starting index before the
    // connections below, so these settings do not reach the canvas.
    cbbZoom->setCurrentIndex(2);
    lblZoom->setBuddy(cbbZoom);
    cbbZoom->setAccessibleName(QStringLiteral("缩放"));
    fileBar->addWidget(lblZoom);
    fileBar->addWidget(cbbZoom);
    auto* lblGrid = new QLabel(QStringLiteral(" 网格 "), fileBar);
    cbbGrid = new QComboBox(fileBar);
    cbbGrid->setObjectName(QStringLiteral("cbbGrid"));
    cbbGrid->addItem(QStringLiteral("不对齐"), 0.0);
    for (double g : {0.5, 1.0, 2.0, 5.0})
        cbbGrid->addItem(QStringLiteral("%1 mm").arg(g), g);
    // Index 1 is the 0.5 mm grid; index 0, 不对齐, carries 0.
    cbbGrid->setCurrentIndex(1);
    lblGrid->setBuddy(cbbGrid);
    cbbGrid->setAccessibleName(QStringLiteral("网格"));
    fileBar->addWidget(lblGrid);
    fileBar->addWidget(cbbGrid);
    fileBar->addSeparator();
    // reject ends in done, which asks whether to save a modified template.
    add(fileBar, "actClose", QStringLiteral("关闭"), QStringLiteral("×"), red, [this] { reject(); });

    // Objects and their arrangement.
    QToolBar* objBar = makeBar();
    add(objBar, "actAddText", QStringLiteral("文本"), QStringLiteral("文"), blue, [this] { addText(); });
    add(objBar, "actAddField", QStringLiteral("数据字段"), QStringLiteral("字"), blue, [this] { addField(); });
    // The last two arguments are the new line's width and height in millimetres: 40 by 0
    // horizontal, 0 by 10 vertical, 20 by 10 diagonal.
    add(objBar, "actAddHLine", QStringLiteral("横线"), QStringLiteral("—"), purple,
        [this] { addObject(ReportObject::Kind::Line, 40, 0); });
    add(objBar, "actAddVLine", QStringLiteral("竖线"), QStringLiteral("|"), purple,
        [this] { addObject(ReportObject::Kind::Line, 0, 10); });
    add(objBar, "actAddDLine", QStringLiteral("斜线"), QStringLiteral("╲"), purple,
        [this] { addObject(ReportObject::Kind::Line, 20, 10); });
    add(objBar, "actAddRect", QStringLiteral("矩形"), QStringLiteral("□"), purple,
        [this] { addObject(ReportObject::Kind::Rect); });
    add(objBar, "actAddPicture", QStringLiteral("图片"), QStringLiteral("图"), green, [this] { addPicture(); });
    add(objBar, "actAddBarcode", QStringLiteral("条码"), QStringLiteral("码"), green,
        [this] { addObject(ReportObject::Kind::Barcode); });
    objBar->addSeparator();
    using A = ReportDesign::Align;
    add(objBar, "actAlignLeft", QStringLiteral("左齐"), QStringLiteral("⇤"), grey, [this] { alignSelected(A::Left); });
    add(objBar, "actAlignRight", QStringLiteral("右齐"), QStringLiteral("⇥"), grey,
        [this] { alignSelected(A::Right); });
    add(objBar, "actAlignTop", QStringLiteral("顶齐"), QStringLiteral("⤒"), grey, [this] { alignSelected(A::Top); });
    add(objBar, "actAlignBottom", QStringLiteral("底齐"), QStringLiteral("⤓"), grey,
        [this] { alignSelected(A::Bottom); });
    add(objBar, "actAlignHCenter", QStringLiteral("水平居中"), QStringLiteral("↔"), grey,
        [this] { alignSelected(A::HCenter); });
    add(objBar, "actAlignVCenter", QStringLiteral("垂直居中"), QStringLiteral("↕"), grey,
        [this] { alignSelected(A::VCenter); });
    add(objBar, "actSameWidth", QStringLiteral("同宽"), QStringLiteral("宽"), grey, [this] { sameSize(true, false); });
    add(objBar, "actSameHeight", QStringLiteral("同高"), QStringLiteral("高"), grey, [this] { sameSize(false, true); });

    m_canvas = new ReportDesignCanvas(&m_doc, this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(m_canvas);
    scroll->setBackgroundRole(QPalette::Dark);
    // Selection changes reload the property panel; accepted canvas edits run afterChange; refused
    // key edits are shown as a warning.
    connect(m_canvas, &ReportDesignCanvas::selectionChanged, this, &TfrmReportDesigner::loadProperties);
    connect(m_canvas, &ReportDesignCanvas::changed, this, &TfrmReportDesigner::afterChange);
    connect(m_canvas, &ReportDesignCanvas::refused, this, [](const QString& why) { ShowWarning(why); });
    connect(cbbZoom, &QComboBox::currentIndexChanged, this,
        [this] { m_canvas->setZoom(cbbZoom->currentData().toDouble()); });
    connect(cbbGrid, &QComboBox::currentIndexChanged, this,
        [this] { m_canvas->setGrid(cbbGrid->currentData().toDouble()); });

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabProperties"));
    m_tabs->addTab(buildObjectTab(), QStringLiteral("对象"));
    m_tabs->addTab(buildBandTab(), QStringLiteral("数据带"));
    m_tabs->addTab(buildPageTab(), QStringLiteral("页面"));
    m_tabs->setMinimumWidth(340);

    auto* split = new QSplitter(this);
    split->addWidget(scroll);
    split->addWidget(m_tabs);
    split->setStretchFactor(0, 1);
    // Starting split of the dialog's width between the page and the property tabs.
    split->setSizes({920, 360}); // the page gets the room, the properties what they need
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(fileBar);
    layout->addWidget(objBar);
    layout->addWidget(split, 1);
    resize(1280, 800);
}

QWidget* TfrmReportDesigner::buildObjectTab()
{
    auto* page = new QWidget(this);
    auto* pl = new QVBoxLayout(page);
    auto* objBox = new QGroupBox(QStringLiteral("选中的对象"), page);
    m_objectBox = objBox;
    auto* of = new QFormLayout(objBox);
    of->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // Each row's label is the buddy of its widget and also becomes the widget's accessible name.
    auto row = [&](const QString& label, QWidget* w) {
        auto* l = new QLabel(label, objBox);
        l->setBuddy(w);
        w->setAccessibleName(label);
        of->addRow(l, w);
    };
    auto rowLayout = [&](const QString& label, QLayout* lay, QWidget* first) {
        auto* l = new QLabel(label, objBox);
        l->setBuddy(first);
        of->addRow(l, lay);
    };
    // Spin boxes with keyboard tracking off emit valueChanged only when editing finishes, so
    // typing 12.5 stores once rather than for each keystroke.
    auto spin = [&](const char* name, double min, double max, const QString& accessible) {
        auto* s = new QDoubleSpinBox(objBox);
        s->setObjectName(QLatin1String(name));
        s->setRange(min, max);
        s->setSingleStep(0.5);
        // Shown to the hundredth so that editing an object's text does not
        // shift it by rounding its position.
        s->setDecimals(2);
        s->setKeyboardTracking(false);
        s->setAccessibleName(accessible);
        return s;
    };
    lblObject = new QLabel(objBox);
    lblObject->setObjectName(QStringLiteral("lblObject"));
    of->addRow(QStringLiteral("类型"), lblObject);
    edtText = new QPlainTextEdit(objBox);
    edtText->setObjectName(QStringLiteral("edtText"));
    edtText->setFixedHeight(56);
    edtText->setTabChangesFocus(true);
    row(QStringLiteral("内容"), edtText);
    cbbFont = new QComboBox(objBox);
    cbbFont->setObjectName(QStringLiteral("cbbFont"));
    cbbFont->setEditable(true);
    cbbFont->addItems({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC")});
    row(QStringLiteral("字体"), cbbFont);
    spnSize = spin("spnSize", 1, 200, QStringLiteral("字号"));
    chkBold = new QCheckBox(QStringLiteral("粗体"), objBox);
    chkItalic = new QCheckBox(QStringLiteral("斜体"), objBox);
    chkUnderline = new QCheckBox(QStringLiteral("下划线"), objBox);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(spnSize);
    sizeRow->addWidget(chkBold);
    sizeRow->addWidget(chkItalic);
    sizeRow->addWidget(chkUnderline);
    rowLayout(QStringLiteral("字号"), sizeRow, spnSize);
    cbbAlign = new QComboBox(objBox);
    cbbAlign->setObjectName(QStringLiteral("cbbAlign"));
    cbbAlign->addItems({QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")});
    cbbAlign->setAccessibleName(QStringLiteral("对齐"));
    cbbVAlign = new QComboBox(objBox);
    cbbVAlign->setObjectName(QStringLiteral("cbbVAlign"));
    cbbVAlign->addItems({QStringLiteral("靠上"), QStringLiteral("垂直居中"), QStringLiteral("靠下")});
    cbbVAlign->setAccessibleName(QStringLiteral("垂直对齐"));
    chkWrap = new QCheckBox(QStringLiteral("自动换行"), objBox);
    chkWrap->setObjectName(QStringLiteral("chkWrap"));
    auto* alignRow = new QHBoxLayout;
    alignRow->addWidget(cbbAlign);
    alignRow->addWidget(cbbVAlign);
    alignRow->addWidget(chkWrap);
    rowLayout(QStringLiteral("对齐"), alignRow, cbbAlign);
    spnX = spin("spnX", -500, 2000, QStringLiteral("左 (mm)"));
    spnY = spin("spnY", -500, 2000, QStringLiteral("上 (mm)"));
    spnW = spin("spnW", -2000, 2000, QStringLiteral("宽 (mm)"));
    spnH = spin("spnH", -2000, 2000, QStringLiteral("高 (mm)"));
    auto* pos = new QHBoxLayout;
    pos->addWidget(spnX);
    pos->addWidget(spnY);
    rowLayout(QStringLiteral("位置 (mm)"), pos, spnX);
    auto* size = new QHBoxLayout;
    size->addWidget(spnW);
    size->addWidget(spnH);
    rowLayout(QStringLiteral("宽、高 (mm)"), size, spnW);
    auto* frames = new QHBoxLayout;
    const QString sides[4] = {QStringLiteral("左"), QStringLiteral("上"), QStringLiteral("右"), QStringLiteral("下")};
    for (int i = 0; i < 4; ++i) {
        chkFrame[i] = new QCheckBox(sides[i], objBox);
        chkFrame[i]->setObjectName(QStringLiteral("chkFrame%1").arg(QLatin1Char("LTRB"[i])));
        frames->addWidget(chkFrame[i]);
    }
    // One spin box serves two fields: the line width of lines and rectangles, and the frame width
    // of text and column objects.
    spnPen = spin("spnPen", 0, 10, QStringLiteral("线宽 (mm)"));
    spnPen->setSingleStep(0.05);
    frames->addWidget(spnPen);
    rowLayout(QStringLiteral("边框、线宽"), frames, chkFrame[0]);
    btnColor = new QPushButton(objBox);
    btnColor->setObjectName(QStringLiteral("btnColor"));
    btnColor->setAccessibleName(QStringLiteral("颜色"));
    btnFill = new QPushButton(objBox);
    btnFill->setObjectName(QStringLiteral("btnFill"));
    btnFill->setAccessibleName(QStringLiteral("填充色"));
    chkFill = new QCheckBox(QStringLiteral("填充"), objBox);
    chkFill->setObjectName(QStringLiteral("chkFill"));
    auto* colors = new QHBoxLayout;
    colors->addWidget(btnColor);
    colors->addWidget(chkFill);
    colors->addWidget(btnFill);
    rowLayout(QStringLiteral("颜色"), colors, btnColor);
    cbbFormat = new QComboBox(objBox);
    cbbFormat->setObjectName(QStringLiteral("cbbFormat"));
    cbbFormat->setEditable(true);
    cbbFormat->addItems({QString(), QStringLiteral("#,##0.00"), QStringLiteral("#,##0.00##"),
        QStringLiteral("#,##0.####"), QStringLiteral("0"), QStringLiteral("yyyy-mm-dd"),
        QStringLiteral("yyyy年mm月dd日"), QStringLiteral("yyyy-mm-dd hh:nn")});
    cbbFormat->lineEdit()->setPlaceholderText(QStringLiteral("数字如 #,##0.00，日期如 yyyy-mm-dd"));
    row(QStringLiteral("显示格式"), cbbFormat);
    cbbBarcode = new QComboBox(objBox);
    cbbBarcode->setObjectName(QStringLiteral("cbbBarcode"));
    cbbBarcode->addItem(QStringLiteral("自动（有效的 EAN-13 用 EAN-13，否则 Code 128）"), QStringLiteral("auto"));
    cbbBarcode->addItem(QStringLiteral("EAN-13"), QStringLiteral("ean13"));
    cbbBarcode->addItem(QStringLiteral("Code 128"), QStringLiteral("code128"));
    chkShowText = new QCheckBox(QStringLiteral("条下印数字"), objBox);
    chkShowText->setObjectName(QStringLiteral("chkShowText"));
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(cbbBarcode, 1);
    codeRow->addWidget(chkShowText);
    rowLayout(QStringLiteral("条码类型"), codeRow, cbbBarcode);
    cbbBarcode->setAccessibleName(QStringLiteral("条码类型"));
    btnPicture = new QPushButton(QStringLiteral("换图片…"), objBox);
    btnPicture->setObjectName(QStringLiteral("btnPicture"));
    row(QStringLiteral("图片"), btnPicture);

    // Turns a change of the first selected object into a slot that does nothing while
    // loadProperties fills the widgets (m_loading). Only text, font and format pass a name, which
    // storeObject turns into a per-object key shared by successive edits; the other properties
    // pass an empty name.
    auto prop = [this](const QString& name, auto change) {
        return [this, name, change] {
            if (!m_loading)
                storeObject(change, name);
        };
    };
    connect(edtText, &QPlainTextEdit::textChanged, this,
        prop(QStringLiteral("text"), [this](ReportObject& o) { o.text = edtText->toPlainText(); }));
    connect(cbbFont, &QComboBox::currentTextChanged, this, prop(QStringLiteral("font"), [this](ReportObject& o) {
        const QString f = cbbFont->currentText().trimmed();
        // An empty font name falls back to the default family of ReportFont.
        o.font.family = f.isEmpty() ? ReportFont().family : f;
    }));
    connect(spnSize, &QDoubleSpinBox::valueChanged, this,
        prop(QString(), [this](ReportObject& o) { o.font.size = spnSize->value(); }));
    connect(chkBold, &QCheckBox::toggled, this,
        prop(QString(), [this](ReportObject& o) { o.font.bold = chkBold->isChecked(); }));
    connect(chkItalic, &QCheckBox::toggled, this,
        prop(QString(), [this](ReportObject& o) { o.font.italic = chkItalic->isChecked(); }));
    connect(chkUnderline, &QCheckBox::toggled, this,
        prop(QString(), [this](ReportObject& o) { o.font.underline = chkUnderline->isChecked(); }));
    // Both alignment combos share this slot: index 1 is centre and 2 right (otherwise left);
    // vertical index 0 is top and 2 bottom (otherwise centre), combined into one alignment.
    auto alignChange = prop(QString(), [this](ReportObject& o) {
        const Qt::Alignment h = cbbAlign->currentIndex() == 1 ? Qt::AlignHCenter
            : cbbAlign->currentIndex() == 2                   ? Qt::AlignRight
                                                              : Qt::AlignLeft;
        const Qt::Alignment v = cbbVAlign->currentIndex() == 0 ? Qt::AlignTop
            : cbbVAlign->currentIndex() == 2                   ? Qt::AlignBottom
                                                               : Qt::AlignVCenter;
        o.align = h | v;
    });
    connect(cbbAlign, &QComboBox::currentIndexChanged, this, alignChange);
    connect(cbbVAlign, &QComboBox::currentIndexChanged, this, alignChange);
    connect(chkWrap, &QCheckBox::toggled, this,
        prop(QString(), [this](ReportObject& o) { o.wrap = chkWrap->isChecked(); }));
    connect(
        spnX, &QDoubleSpinBox::valueChanged, this, prop(QString(), [this](ReportObject& o) { o.x = spnX->value(); }));
    connect(
        spnY, &QDoubleSpinBox::valueChanged, this, prop(QString(), [this](ReportObject& o) { o.y = spnY->value(); }));
    connect(
        spnW, &QDoubleSpinBox::valueChanged, this, prop(QString(), [this](ReportObject& o) { o.w = spnW->value(); }));
    connect(
        spnH, &QDoubleSpinBox::valueChanged, this, prop(QString(), [this](ReportObject& o) { o.h = spnH->value(); }));
    // Each frame check box rebuilds the frame string from all four boxes, always in L, T, R, B
    // order.
    for (QCheckBox* c : chkFrame)
        connect(c, &QCheckBox::toggled, this, prop(QString(), [this](ReportObject& o) {
            o.frame.clear();
            for (int i = 0; i < 4; ++i)
                if (chkFrame[i]->isChecked())
                    o.frame += QLatin1Char("LTRB"[i]);
        }));
    connect(spnPen, &QDoubleSpinBox::valueChanged, this, prop(QString(), [this](ReportObject& o) {
        if (o.kind == ReportObject::Kind::Line || o.kind == ReportObject::Kind::Rect)
            o.lineWidth = spnPen->value();
        else
            o.frameWidth = spnPen->value();
    }));
    // Checking 填充 keeps an existing fill color or starts with a light default; unchecking stores
    // an invalid color, which painting treats as no fill.
    connect(chkFill, &QCheckBox::toggled, this, prop(QString(), [this](ReportObject& o) {
        o.fill = chkFill->isChecked() ? (o.fill.isValid() ? o.fill : QColor(0xee, 0xee, 0xee)) : QColor();
    }));
    connect(btnColor, &QPushButton::clicked, this, [this] { chooseColor(false); });
    connect(btnFill, &QPushButton::clicked, this, [this] { chooseColor(true); });
    connect(cbbFormat, &QComboBox::currentTextChanged, this,
        prop(QStringLiteral("format"), [this](ReportObject& o) { o.format = cbbFormat->currentText().trimmed(); }));
    connect(cbbBarcode, &QComboBox::currentIndexChanged, this,
        prop(QString(), [this](ReportObject& o) { o.barcode = cbbBarcode->currentData().toString(); }));
    connect(chkShowText, &QCheckBox::toggled, this,
        prop(QString(), [this](ReportObject& o) { o.showText = chkShowText->isChecked(); }));
    // addPicture replaces the picture of the selected picture object instead of adding a new one.
    connect(btnPicture, &QPushButton::clicked, this, [this] { addPicture(); });

    auto* fieldBox = new QGroupBox(QStringLiteral("数据字段与变量（双击插入）"), page);
    auto* fl = new QVBoxLayout(fieldBox);
    lstFields = new QListWidget(fieldBox);
    lstFields->setObjectName(QStringLiteral("lstFields"));
    lstFields->setAccessibleName(QStringLiteral("数据字段与变量"));
    fl->addWidget(lstFields);
    fillFieldList();
    // A double-click inserts the entry, bracketed, at the cursor of the selected text or barcode
    // object.
    connect(lstFields, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* it) { insertField(it->text()); });

    pl->addWidget(objBox);
    pl->addWidget(fieldBox, 1);
    return page;
}

QWidget* TfrmReportDesigner::buildBandTab()
{
    auto* page = new QWidget(this);
    auto* pl = new QVBoxLayout(page);
    lstBands = new QListWidget(page);
    lstBands->setObjectName(QStringLiteral("lstBands"));
    lstBands->setAccessibleName(QStringLiteral("数据带"));
    auto* lblList = new QLabel(QStringLiteral("数据带（按打印的次序）"), page);
    lblList->setBuddy(lstBands);
    pl->addWidget(lblList);
    pl->addWidget(lstBands, 1);
    // Picking a band in the list selects that band with no objects, unless loadProperties is the
    // one setting the row.
    connect(lstBands, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_loading && row >= 0)
            m_canvas->select(row, -1);
    });

    auto* buttons = new QHBoxLayout;
    auto* btnAddBand = new QToolButton(page);
    btnAddBand->setObjectName(QStringLiteral("btnAddBand"));
    btnAddBand->setText(QStringLiteral("添加数据带"));
    btnAddBand->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(btnAddBand);
    for (ReportBand::Type type : BandOrder()) {
        QAction* a = menu->addAction(BandTypeCaption(type), this, [this, type] { addBand(type); });
        a->setObjectName(QStringLiteral("actBand") + BandTypeName(type));
    }
    btnAddBand->setMenu(menu);
    auto button = [&](const char* name, const QString& text, auto slot) {
        auto* b = new QPushButton(text, page);
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    buttons->addWidget(btnAddBand);
    // Removing a band also removes all its objects, so it asks first; nothing happens while no
    // band is selected.
    button("btnDelBand", QStringLiteral("删除"), [this] {
        const int b = m_canvas->selectedBand();
        if (b >= 0
            && AskQuestion(QStringLiteral("删除数据带“%1”和其中的全部对象吗？")
                               .arg(BandTypeCaption(m_doc.reportTemplate().bands[b].type))))
            apply(m_doc.removeBand(b));
    });
    button("btnBandUp", QStringLiteral("上移"), [this] {
        int at = -1;
        // moveBand reports the band's new index in at, which is then selected so the moved band
        // stays selected.
        if (apply(m_doc.moveBand(m_canvas->selectedBand(), -1, &at)))
            m_canvas->select(at, -1);
    });
    button("btnBandDown", QStringLiteral("下移"), [this] {
        int at = -1;
        if (apply(m_doc.moveBand(m_canvas->selectedBand(), 1, &at)))
            m_canvas->select(at, -1);
    });
    pl->addLayout(buttons);

    auto* box = new QGroupBox(QStringLiteral("选中的数据带"), page);
    auto* f = new QFormLayout(box);
    auto row = [&](const QString& label, QWidget* w) {
        auto* l = new QLabel(label, box);
        l->setBuddy(w);
        w->setAccessibleName(label);
        f->addRow(l, w);
    };
    cbbBandType = new QComboBox(box);
    cbbBandType->setObjectName(QStringLiteral("cbbBandType"));
    for (ReportBand::Type type : BandOrder())
        cbbBandType->addItem(BandTypeCaption(type), int(type));
    row(QStringLiteral("类型"), cbbBandType);
    spnBandHeight = new QDoubleSpinBox(box);
    spnBandHeight->setObjectName(QStringLiteral("spnBandHeight"));
    spnBandHeight->setRange(0, 1000);
    spnBandHeight->setSingleStep(0.5);
    spnBandHeight->setSuffix(QStringLiteral(" mm"));
    spnBandHeight->setKeyboardTracking(false);
    row(QStringLiteral("高度"), spnBandHeight);
    cbbDataset = new QComboBox(box);
    cbbDataset->setObjectName(QStringLiteral("cbbDataset"));
    cbbDataset->setEditable(true);
    // Offers none, the master and the detail data set; the combo is editable so a band can name
    // any other data set the engine holds.
    QStringList sources{QString(), ReportEngine::kMaster, ReportEngine::kDetail};
    cbbDataset->addItems(sources);
    row(QStringLiteral("数据源"), cbbDataset);
    edtFillTo = new QLineEdit(box);
    edtFillTo->setObjectName(QStringLiteral("edtFillTo"));
    edtFillTo->setPlaceholderText(QStringLiteral("明细数据：至少印几行，如 [SumRow]"));
    row(QStringLiteral("填充行数"), edtFillTo);
    edtCondition = new QLineEdit(box);
    edtCondition->setObjectName(QStringLiteral("edtCondition"));
    edtCondition->setPlaceholderText(QStringLiteral("分组头：如 [从表.\"商品类别\"]"));
    row(QStringLiteral("分组条件"), edtCondition);
    pl->addWidget(box);

    // activated fires only for user choices, so loadProperties setting the index does not store a
    // type change.
    connect(cbbBandType, &QComboBox::activated, this, [this] {
        storeBand([this](ReportBand& b) { b.type = ReportBand::Type(cbbBandType->currentData().toInt()); });
    });
    connect(spnBandHeight, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (!m_loading)
            setBandHeight(v);
    });
    // The field list is refilled because fillFieldList also lists the fields of any data set a
    // band names.
    connect(cbbDataset, &QComboBox::currentTextChanged, this, [this] {
        if (m_loading)
            return;
        storeBand([this](ReportBand& b) { b.dataset = cbbDataset->currentText(); }, QStringLiteral("dataset"));
        fillFieldList();
    });
    // Storing only when the text is modified skips focus changes without edits; setText from
    // loadProperties clears the modified flag.
    connect(edtFillTo, &QLineEdit::editingFinished, this, [this] {
        if (!m_loading && edtFillTo->isModified())
            storeBand([this](ReportBand& b) { b.fillTo = edtFillTo->text(); });
    });
    connect(edtCondition, &QLineEdit::editingFinished, this, [this] {
        if (!m_loading && edtCondition->isModified())
            storeBand([this](ReportBand& b) { b.condition = edtCondition->text(); });
    });
    return page;
}

QWidget* TfrmReportDesigner::buildPageTab()
{
    auto* page = new QWidget(this);
    auto* f = new QFormLayout(page);
    auto row = [&](const QString& label, QWidget* w) {
        auto* l = new QLabel(label, page);
        l->setBuddy(w);
        w->setAccessibleName(label);
        f->addRow(l, w);
    };
    auto spin = [&](const char* name, double min, double max) {
        auto* s = new QDoubleSpinBox(page);
        s->setObjectName(QLatin1String(name));
        s->setRange(min, max);
        s->setDecimals(1);
        s->setSuffix(QStringLiteral(" mm"));
        s->setKeyboardTracking(false);
        return s;
    };
    edtName = new QLineEdit(page);
    edtName->setObjectName(QStringLiteral("edtName"));
    row(QStringLiteral("报表名称"), edtName);
    cbbPaper = new QComboBox(page);
    cbbPaper->setObjectName(QStringLiteral("cbbPaper"));
    for (const DesignerPaper& p : DesignerPapers())
        cbbPaper->addItem(p.name);
    // The last entry is custom; an index equal to DesignerPapers().size() always means custom in
    // this tab.
    cbbPaper->addItem(QStringLiteral("自定义"));
    row(QStringLiteral("纸张"), cbbPaper);
    cbbOrientation = new QComboBox(page);
    cbbOrientation->setObjectName(QStringLiteral("cbbOrientation"));
    cbbOrientation->addItems({QStringLiteral("纵向"), QStringLiteral("横向")});
    row(QStringLiteral("方向"), cbbOrientation);
    spnPageW = spin("spnPageW", 20, 2000);
    spnPageH = spin("spnPageH", 20, 2000);
    row(QStringLiteral("宽"), spnPageW);
    row(QStringLiteral("高"), spnPageH);
    const QString margins[4]
        = {QStringLiteral("左边距"), QStringLiteral("上边距"), QStringLiteral("右边距"), QStringLiteral("下边距")};
    const char* names[4] = {"spnMarginLeft", "spnMarginTop", "spnMarginRight", "spnMarginBottom"};
    for (int i = 0; i < 4; ++i) {
        spnMargin[i] = spin(names[i], 0, 200);
        row(margins[i], spnMargin[i]);
    }
    connect(edtName, &QLineEdit::editingFinished, this, [this] {
        if (!m_loading && edtName->isModified())
            apply(m_doc.rename(edtName->text()));
    });
    connect(cbbPaper, &QComboBox::activated, this, [this](int i) {
        // loadProperties would disable the size boxes again when the size still matches a paper,
        // so they are enabled after it.
        if (i >= DesignerPapers().size()) {
            loadProperties(); // custom: the sizes below become editable
            spnPageW->setEnabled(true);
            spnPageH->setEnabled(true);
            return;
        }
        const DesignerPaper& p = DesignerPapers()[i];
        const bool across = cbbOrientation->currentIndex() == 1;
        // With m_loading set, the two setValue calls do not each store a page; storePage then
        // stores the new size once. Landscape puts the longer side as width: 210 by 297 becomes
        // 297 by 210.
        m_loading = true;
        spnPageW->setValue(across ? std::max(p.width, p.height) : p.width);
        spnPageH->setValue(across ? std::min(p.width, p.height) : p.height);
        m_loading = false;
        storePage();
    });
    connect(cbbOrientation, &QComboBox::activated, this, [this](int i) {
        const double w = spnPageW->value(), h = spnPageH->value();
        // Swaps width and height only when the chosen orientation disagrees with the current size:
        // 210 by 297 with 横向 becomes 297 by 210, while choosing 纵向 for it changes nothing.
        if ((i == 1) != (w > h)) {
            m_loading = true;
            spnPageW->setValue(h);
            spnPageH->setValue(w);
            m_loading = false;
            storePage();
        }
    });
    for (QDoubleSpinBox* s : {spnPageW, spnPageH, spnMargin[0], spnMargin[1], spnMargin[2], spnMargin[3]})
        connect(s, &QDoubleSpinBox::valueChanged, this, [this] {
            if (!m_loading)
                storePage();
        });
    return page;
}

// Rebuilds the entries that can be inserted into text, from the engine given at construction;
// without it only the built-in names at the end are listed.
void TfrmReportDesigner::fillFieldList()
{
    lstFields->clear();
    // Only what the data of this template has: a field the sources lack
    // would make every print fail.
    if (m_data) {
        // The master and detail sets come first, then each other data set a band names, once each;
        // a source the engine lacks is skipped.
        QStringList sources{ReportEngine::kMaster, ReportEngine::kDetail};
        for (const ReportBand& b : m_doc.reportTemplate().bands)
            if (!b.dataset.isEmpty() && !sources.contains(b.dataset))
                sources << b.dataset;
        for (const QString& source : sources) {
            const ReportDataSet* ds = m_data->dataSet(source);
            if (!ds)
                continue;
            for (const QString& f : ds->fields())
                lstFields->addItem(QStringLiteral("%1.\"%2\"").arg(source, f));
        }
        for (const ReportEngine::Variable& v : m_data->variables())
            lstFields->addItem(v.name);
        // Totals of the detail rows' numbers, and the amount in words of each.
        if (const ReportDataSet* ds = m_data->dataSet(ReportEngine::kDetail)) {
            for (int f = 0; f < ds->fields().size(); ++f) {
                bool number = false;
                for (int r = 0; r < ds->rowCount() && !number; ++r) {
                    double d = 0;
                    number = IsNumeric(ds->value(r, f)) && ToNumber(ds->value(r, f), d);
                }
                if (!number)
                    continue;
                const QString sum = QStringLiteral("SUM(%1.\"%2\")").arg(ReportEngine::kDetail, ds->fields()[f]);
                lstFields->addItem(sum);
                lstFields->addItem(QStringLiteral("SmallToBig(%1)").arg(sum));
            }
        }
    }
    // These built-in names are listed whether or not there is data.
    for (const char* s : {"Page", "TotalPages", "Line", "Date", "Time"})
        lstFields->addItem(QString::fromUtf8(s));
}

QStringList TfrmReportDesigner::fieldEntries() const
{
    QStringList out;
    for (int i = 0; i < lstFields->count(); ++i)
        out << lstFields->item(i)->text();
    return out;
}

// Returns the first selected object, the one the property panel shows and edits, or null with no
// selection.
const ReportObject* TfrmReportDesigner::selected() const
{
    const auto& sel = m_canvas->selection();
    return sel.isEmpty() ? nullptr : m_doc.object(sel.first());
}

// Refills every property widget from the template and the canvas selection. m_loading is true
// throughout so the widgets' change signals do not write back into the template.
void TfrmReportDesigner::loadProperties()
{
    m_loading = true;
    const ReportTemplate& t = m_doc.reportTemplate();
    // Bands.
    lstBands->clear();
    for (const ReportBand& b : t.bands)
        lstBands->addItem(bandLabel(b));
    const int b = m_canvas->selectedBand();
    const bool haveBand = b >= 0 && b < t.bands.size();
    lstBands->setCurrentRow(haveBand ? b : -1);
    for (QWidget* w : std::initializer_list<QWidget*>{cbbBandType, spnBandHeight, cbbDataset, edtFillTo, edtCondition})
        w->setEnabled(haveBand);
    if (haveBand) {
        const ReportBand& band = t.bands[b];
        cbbBandType->setCurrentIndex(cbbBandType->findData(int(band.type)));
        spnBandHeight->setValue(band.height);
        cbbDataset->setCurrentText(band.dataset);
        edtFillTo->setText(band.fillTo);
        // Fill rows apply only to detail data bands and the group condition only to group headers,
        // so the other band types disable those boxes.
        edtFillTo->setEnabled(band.type == ReportBand::Type::DetailData);
        edtCondition->setText(band.condition);
        edtCondition->setEnabled(band.type == ReportBand::Type::GroupHeader);
    }

    // Page.
    edtName->setText(t.name);
    // The paper stays custom unless the size matches a listed paper in either orientation; with
    // several matches the last one wins.
    int paper = int(DesignerPapers().size());
    for (int i = 0; i < DesignerPapers().size(); ++i) {
        const DesignerPaper& p = DesignerPapers()[i];
        const QSizeF s(t.pageWidth, t.pageHeight);
        if (s == QSizeF(p.width, p.height) || s == QSizeF(p.height, p.width))
            paper = i;
    }
    cbbPaper->setCurrentIndex(paper);
    cbbOrientation->setCurrentIndex(t.pageWidth > t.pageHeight ? 1 : 0);
    spnPageW->setValue(t.pageWidth);
    spnPageH->setValue(t.pageHeight);
    const bool custom = paper == DesignerPapers().size();
    spnPageW->setEnabled(custom);
    spnPageH->setEnabled(custom);
    const double margins[4] = {t.marginLeft, t.marginTop, t.marginRight, t.marginBottom};
    for (int i = 0; i < 4; ++i)
        spnMargin[i]->setValue(margins[i]);

    // Object.
    const ReportObject* o = selected();
    m_objectBox->setEnabled(o != nullptr);
    if (o) {
        const auto k = o->kind;
        const bool text = k == ReportObject::Kind::Text || k == ReportObject::Kind::Columns;
        const int count = int(m_canvas->selection().size());
        lblObject->setText(count > 1 ? QStringLiteral("%1（共选中 %2 个，对齐以此为准）").arg(kindCaption(k)).arg(count)
                                     : kindCaption(k));
        // The text is set only when it differs, so refreshes while the operator types do not reset
        // the cursor in the text box.
        if (edtText->toPlainText() != o->text)
            edtText->setPlainText(o->text);
        edtText->setEnabled(k == ReportObject::Kind::Text || k == ReportObject::Kind::Barcode);
        cbbFont->setCurrentText(o->font.family);
        spnSize->setValue(o->font.size);
        chkBold->setChecked(o->font.bold);
        chkItalic->setChecked(o->font.italic);
        chkUnderline->setChecked(o->font.underline);
        for (QWidget* w : std::initializer_list<QWidget*>{cbbFont, spnSize, chkBold, chkItalic, chkUnderline, cbbAlign,
                 cbbVAlign, chkWrap, cbbFormat, chkFrame[0], chkFrame[1], chkFrame[2], chkFrame[3]})
            w->setEnabled(text || (k == ReportObject::Kind::Barcode && (w == cbbFont || w == spnSize)));
        // Centre is tested before right, and top before bottom; an alignment with neither flag
        // maps to left and to vertical centre.
        cbbAlign->setCurrentIndex((o->align & Qt::AlignHCenter) ? 1 : (o->align & Qt::AlignRight) ? 2 : 0);
        cbbVAlign->setCurrentIndex((o->align & Qt::AlignTop) ? 0 : (o->align & Qt::AlignBottom) ? 2 : 1);
        chkWrap->setChecked(o->wrap);
        spnX->setValue(o->x);
        spnY->setValue(o->y);
        spnW->setValue(o->w);
        spnH->setValue(o->h);
        for (int i = 0; i < 4; ++i)
            chkFrame[i]->setChecked(o->frame.contains(QLatin1Char("LTRB"[i])));
        const bool pen = k == ReportObject::Kind::Line || k == ReportObject::Kind::Rect;
        spnPen->setEnabled(pen || text);
        spnPen->setValue(pen ? o->lineWidth : o->frameWidth);
        setSwatch(btnColor, o->color);
        btnColor->setEnabled(k != ReportObject::Kind::Picture && k != ReportObject::Kind::Barcode);
        chkFill->setChecked(o->fill.isValid());
        chkFill->setEnabled(text || k == ReportObject::Kind::Rect);
        setSwatch(btnFill, o->fill);
        // The fill color button is usable only when filling is on and the kind allows a fill.
        btnFill->setEnabled(chkFill->isEnabled() && o->fill.isValid());
        if (cbbFormat->currentText() != o->format)
            cbbFormat->setCurrentText(o->format);
        // A barcode type the combo does not list shows as the first entry, auto.
        cbbBarcode->setCurrentIndex(std::max(0, cbbBarcode->findData(o->barcode)));
        cbbBarcode->setEnabled(k == ReportObject::Kind::Barcode);
        chkShowText->setChecked(o->showText);
        chkShowText->setEnabled(k == ReportObject::Kind::Barcode);
        btnPicture->setEnabled(k == ReportObject::Kind::Picture);
    } else {
        lblObject->setText(QStringLiteral("（未选择；Ctrl+点击可多选）"));
        edtText->clear();
    }
    actUndo->setEnabled(m_doc.canUndo());
    actRedo->setEnabled(m_doc.canRedo());
    m_loading = false;
}

// Common end of every document change: a refusal is shown as a warning, and in both cases
// afterChange runs so the widgets show what the template now holds. Returns whether the change was
// accepted.
bool TfrmReportDesigner::apply(const QString& refusal)
{
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        afterChange(); // the boxes show what the template still holds
        return false;
    }
    afterChange();
    return true;
}

void TfrmReportDesigner::afterChange()
{
    setWindowTitle(m_doc.isModified() ? m_title + QLatin1Char('*') : m_title);
    // relayout prunes the selection before loadProperties reads it.
    m_canvas->relayout();
    loadProperties();
}

// Applies a change to a copy of the first selected object only; with several selected, property
// edits reach just that one. The key merge:band:object keeps the named edits of different objects
// apart.
void TfrmReportDesigner::storeObject(const std::function<void(ReportObject&)>& change, const QString& merge)
{
    const ReportObject* o = selected();
    if (!o)
        return;
    const Ref r = m_canvas->selection().first();
    ReportObject next = *o;
    change(next);
    const QString key = merge.isEmpty() ? QString() : QStringLiteral("%1:%2:%3").arg(merge).arg(r.band).arg(r.object);
    const QString err = m_doc.changeObject(r, next, key);
    if (!err.isEmpty()) {
        apply(err);
        return;
    }
    // On success only the cheap updates run, with no loadProperties, so the widget being edited
    // keeps its state and focus; a refusal goes through apply, which reloads everything.
    setWindowTitle(m_title + QLatin1Char('*'));
    actUndo->setEnabled(true);
    actRedo->setEnabled(false);
    m_canvas->update();
}

// Does nothing without a valid selected band. changeBand reports where the band ends up in at,
// which is then selected so the same band stays selected.
void TfrmReportDesigner::storeBand(const std::function<void(ReportBand&)>& change, const QString& merge)
{
    const int b = m_canvas->selectedBand();
    if (b < 0 || b >= m_doc.reportTemplate().bands.size())
        return;
    ReportBand next = m_doc.reportTemplate().bands[b];
    change(next);
    int at = b;
    if (apply(m_doc.changeBand(b, next, &at, merge)))
        m_canvas->select(at, -1);
}

void TfrmReportDesigner::storePage()
{
    // Stores width, height and all four margins together from the page tab's spin boxes.
    apply(m_doc.changePage(spnPageW->value(), spnPageH->value(), spnMargin[0]->value(), spnMargin[1]->value(),
        spnMargin[2]->value(), spnMargin[3]->value()));
}

void TfrmReportDesigner::chooseColor(bool fill)
{
    const ReportObject* o = selected();
    if (!o)
        return;
    // The dialog starts from the current color, or white for a fill that is not set.
    QColorDialog dlg(fill ? (o->fill.isValid() ? o->fill : QColor(Qt::white)) : o->color, this);
    dlg.setObjectName(QStringLiteral("dlgColor"));
    dlg.setWindowTitle(fill ? QStringLiteral("填充色") : QStringLiteral("颜色"));
    if (Prompt::current().exec(&dlg) != QDialog::Accepted)
        return;
    const QColor c = dlg.selectedColor();
    if (!c.isValid())
        return;
    // loadProperties follows because storeObject does not refresh the swatches.
    storeObject([&](ReportObject& x) { (fill ? x.fill : x.color) = c; }, QString());
    loadProperties();
}

void TfrmReportDesigner::selectObject(int band, int object)
{
    m_canvas->select(band, object);
}

void TfrmReportDesigner::selectObjects(const QVector<Ref>& objects)
{
    // The band becomes that of the first object; an empty list keeps the current band with nothing
    // selected.
    m_canvas->setSelection(objects.isEmpty() ? m_canvas->selectedBand() : objects.first().band, objects);
}

QVector<ReportDesign::ObjectRef> TfrmReportDesigner::selectedObjects() const
{
    return m_canvas->selection();
}

void TfrmReportDesigner::setSelectedText(const QString& text)
{
    // Goes through edtText's textChanged signal, so the text is stored as if typed.
    edtText->setPlainText(text);
}

void TfrmReportDesigner::setBandHeight(double mm)
{
    storeBand([mm](ReportBand& b) { b.height = mm; }, QStringLiteral("height"));
}

void TfrmReportDesigner::insertField(const QString& expression)
{
    const ReportObject* o = selected();
    if (!o || (o->kind != ReportObject::Kind::Text && o->kind != ReportObject::Kind::Barcode)) {
        ShowWarning(QStringLiteral("请先选中一个文本或条码对象，再插入字段。"));
        return;
    }
    // Inserts [expression] at the cursor; the text box's textChanged stores it into the object.
    edtText->insertPlainText(QLatin1Char('[') + expression + QLatin1Char(']'));
    edtText->setFocus();
}

// The band new objects go into: the selected band, or band 0 when none is selected.
int TfrmReportDesigner::targetBand() const
{
    const int b = m_canvas->selectedBand();
    return b >= 0 && b < m_doc.reportTemplate().bands.size() ? b : 0;
}

void TfrmReportDesigner::addObject(ReportObject::Kind kind, double dx, double dy)
{
    const int b = targetBand();
    // room is the band's height, or the default value's height when the band does not exist; new
    // objects are sized to fit it.
    const double room = m_doc.reportTemplate().bands.value(b).height;
    ReportObject o;
    o.kind = kind;
    switch (kind) {
    case ReportObject::Kind::Line:
        o.w = dx;
        // A vertical line of 10 mm in a 6 mm band becomes 6 mm; in a band under 1 mm it becomes 1
        // mm.
        o.h = std::min(dy, std::max(1.0, room));
        break;
    case ReportObject::Kind::Rect:
        o.w = 40;
        // Rectangles take the band's height within 3 to 15 mm: a 20 mm band gives 15, an 8 mm band
        // gives 8.
        o.h = std::clamp(room, 3.0, 15.0);
        break;
    case ReportObject::Kind::Barcode:
        o.w = 50;
        // A new barcode gets the band's height within 5 to 15 mm, a sample value and an 8 pt font
        // for the digits.
        o.h = std::clamp(room, 5.0, 15.0);
        o.text = QStringLiteral("6901234567892");
        o.font.size = 8;
        break;
    default:
        o.text = QStringLiteral("新文本");
        o.w = 40;
        o.h = std::min(6.0, std::max(3.0, room));
        break;
    }
    int index = -1;
    if (!apply(m_doc.addObject(b, o, &index)))
        return;
    m_canvas->select(b, index);
    m_tabs->setCurrentIndex(0);
    // Text and barcode objects get the text box focused with all text selected, so typing replaces
    // the placeholder at once.
    if (kind == ReportObject::Kind::Text || kind == ReportObject::Kind::Barcode) {
        edtText->setFocus();
        edtText->selectAll();
    }
}

void TfrmReportDesigner::addText()
{
    addObject(ReportObject::Kind::Text);
}

void TfrmReportDesigner::addField()
{
    QListWidgetItem* it = lstFields->currentItem();
    if (!it) {
        ShowWarning(QStringLiteral("请先在右边的“数据字段与变量”中选中一个字段。"));
        m_tabs->setCurrentIndex(0);
        lstFields->setFocus();
        return;
    }
    // The entry is read before addObject, because adding refreshes the property widgets; the new
    // object then gets [expression] as its text in a second change.
    const QString expression = it->text();
    addObject(ReportObject::Kind::Text);
    storeObject([&](ReportObject& o) { o.text = QLatin1Char('[') + expression + QLatin1Char(']'); }, QString());
    loadProperties();
}

void TfrmReportDesigner::addPicture()
{
    const QString file = Prompt::current().openFileName(
        QStringLiteral("选择图片"), QFileInfo(m_path).absolutePath(), QStringLiteral("图片|*.png *.jpg *.jpeg *.svg"));
    if (file.isEmpty())
        return;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        ShowError(QStringLiteral("图片“%1”无法读取：%2").arg(QFileInfo(file).fileName(), f.errorString()));
        return;
    }
    const QByteArray data = f.readAll();
    // Only PNG, JPEG and SVG data is accepted; the bytes are stored in the template itself, not
    // the file's path.
    if (!IsReportPicture(data)) {
        ShowWarning(QStringLiteral("“%1”不是 PNG、JPEG 或 SVG 图片。").arg(QFileInfo(file).fileName()));
        return;
    }
    // Replacing the picture of the one selected, else a new one.
    const ReportObject* o = selected();
    if (o && o->kind == ReportObject::Kind::Picture) {
        storeObject([&](ReportObject& x) { x.picture = data; }, QString());
        return;
    }
    const int b = targetBand();
    ReportObject pic;
    pic.kind = ReportObject::Kind::Picture;
    pic.picture = data;
    // A new picture's height comes from the band, within 5 to 20 mm, and its width keeps the
    // image's proportions within 5 to 80 mm: a 400 by 100 image in a 10 mm band is 40 by 10 mm.
    // When QImage cannot decode the data, the width equals the height.
    pic.h = std::clamp(m_doc.reportTemplate().bands.value(b).height, 5.0, 20.0);
    QImage img;
    const QSizeF natural = img.loadFromData(data) && img.height() > 0 ? QSizeF(img.size()) : QSizeF(1, 1);
    pic.w = std::clamp(pic.h * natural.width() / natural.height(), 5.0, 80.0);
    int index = -1;
    if (apply(m_doc.addObject(b, pic, &index)))
        m_canvas->select(b, index);
}

void TfrmReportDesigner::deleteSelected()
{
    const QVector<Ref> sel = m_canvas->selection();
    if (sel.isEmpty())
        return;
    const int band = m_canvas->selectedBand();
    if (apply(m_doc.removeObjects(sel)))
        m_canvas->select(band, -1);
}

void TfrmReportDesigner::copySelected()
{
    QVector<ReportObject> objects;
    for (const Ref& r : m_canvas->selection())
        objects << *m_doc.object(r);
    if (objects.isEmpty())
        return;
    // The clipboard takes ownership of the mime data.
    auto* mime = new QMimeData;
    mime->setData(QLatin1String(kObjectMime), ReportObjectsToXml(objects));
    QApplication::clipboard()->setMimeData(mime);
}

void TfrmReportDesigner::paste()
{
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (!mime || !mime->hasFormat(QLatin1String(kObjectMime))) {
        ShowWarning(QStringLiteral("剪贴板里没有报表对象。"));
        return;
    }
    QVector<ReportObject> objects;
    try {
        objects = ReportObjectsFromXml(mime->data(QLatin1String(kObjectMime)));
    } catch (const LxError& e) {
        ShowWarning(e.message());
        return;
    }
    // A little below and right of the originals, so the copies show.
    const double step = std::max(2.0, m_canvas->grid());
    QVector<Ref> added;
    // The copies go into the target band, and the references the document reports for them become
    // the selection.
    if (apply(m_doc.paste(targetBand(), objects, step, step, &added)))
        selectObjects(added);
}

void TfrmReportDesigner::undo()
{
    // undo and redo return false when there is nothing to undo or redo, and then nothing is
    // refreshed.
    if (m_doc.undo())
        afterChange();
}

void TfrmReportDesigner::redo()
{
    if (m_doc.redo())
        afterChange();
}

void TfrmReportDesigner::alignSelected(ReportDesign::Align how)
{
    apply(m_doc.align(m_canvas->selection(), how));
}

void TfrmReportDesigner::sameSize(bool width, bool height)
{
    apply(m_doc.sameSize(m_canvas->selection(), width, height));
}

void TfrmReportDesigner::addBand(ReportBand::Type type)
{
    QString condition;
    if (type == ReportBand::Type::GroupHeader) {
        // A group header asks for its condition, starting from a template with an empty field
        // name; cancelling adds no band.
        condition = QStringLiteral("[从表.\"\"]");
        if (!Prompt::current().inputText(QStringLiteral("分组条件"),
                QStringLiteral("分组头在这个表达式的值变化时打印，如 [从表.\"商品类别\"]："), condition))
            return;
    }
    int at = -1;
    if (apply(m_doc.addBand(type, condition, &at))) {
        m_canvas->select(at, -1);
        // The field list is refilled so it matches the template's bands after the addition.
        fillFieldList();
    }
}

void TfrmReportDesigner::newTemplate()
{
    QVector<Ref> none;
    // The blank template keeps the current name; afterwards band 0 is selected with no objects.
    if (apply(m_doc.replace(BlankReportTemplate(m_doc.reportTemplate().name))))
        m_canvas->setSelection(0, none);
}

bool TfrmReportDesigner::save()
{
    try {
        m_doc.reportTemplate().save(m_path);
    } catch (const LxError& e) {
        ShowError(QStringLiteral("保存报表模板失败：") + e.message());
        return false;
    }
    // markSaved clears the modified state, so done no longer asks and the title loses its
    // asterisk.
    m_doc.markSaved();
    setWindowTitle(m_title);
    return true;
}

void TfrmReportDesigner::preview()
{
    if (!m_data) {
        ShowWarning(QStringLiteral("没有数据，无法预览；请从打印窗口打开设计器。"));
        return;
    }
    // Works on a copy of the caller's engine, so the caller's engine keeps its own template.
    ReportEngine engine = *m_data;
    engine.setTemplate(m_doc.reportTemplate(), m_path);
    try {
        // The wait cursor is restored on both the success and the error path of prepare.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        engine.prepare();
        QApplication::restoreOverrideCursor();
    } catch (const LxError& e) {
        QApplication::restoreOverrideCursor();
        ShowError(e.message());
        return;
    }
    TfrmPreview dlg(&engine, this);
    Prompt::current().exec(&dlg);
}

void TfrmReportDesigner::done(int r)
{
    // Every way of closing the dialog ends here. Yes saves, and a failed save keeps the dialog
    // open; Cancel keeps it open; No closes without saving.
    if (m_doc.isModified()) {
        switch (AskYesNoCancel(QStringLiteral("报表模板已修改，是否保存？"))) {
        case Prompt::Reply::Yes:
            if (!save())
                return;
            break;
        case Prompt::Reply::No:
            break;
        case Prompt::Reply::Cancel:
            return;
        }
    }
    QDialog::done(r);
}
