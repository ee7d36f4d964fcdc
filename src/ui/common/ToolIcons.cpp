/*
 * Draws the tool-bar pictures with QPainter instead of loading image files, and builds the styled
 * tool bar and its buttons. Every picture is drawn on a 24 by 24 grid of logical units. ToolIcon
 * scales that grid to the size asked for, renders it at 1x and 2x, and caches the icon by name and
 * size. MakeToolButton takes its picture from ToolIcon, and MakeToolBar's style sheet reaches
 * those buttons because they are children of the frame it names.
 */
#include "ToolIcons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QFrame>
#include <QPixmap>
#include <QToolButton>

namespace {

const QColor kBlue(0x2F, 0x6F, 0xB7);
const QColor kGreen(0x2E, 0x8B, 0x57);
const QColor kRed(0xC0, 0x39, 0x2B);
const QColor kOrange(0xE6, 0x8A, 0x00);
const QColor kGrey(0x5A, 0x67, 0x78);

// A page with its top right corner folded: the outline spans x 5 to 20 and y 2.5 to 21.5, and the
// two extra lines draw the fold from (15, 2.5) to (20, 7.5). Several pictures start from this page
// and paint a badge over its lower right.
void sheet(QPainter& p, const QColor& edge, const QColor& fill = Qt::white)
{
    QPainterPath page;
    page.moveTo(5, 2.5);
    page.lineTo(15, 2.5);
    page.lineTo(20, 7.5);
    page.lineTo(20, 21.5);
    page.lineTo(5, 21.5);
    page.closeSubpath();
    p.setPen(QPen(edge, 1.4));
    p.setBrush(fill);
    p.drawPath(page);
    p.drawLine(QPointF(15, 2.5), QPointF(15, 7.5));
    p.drawLine(QPointF(15, 7.5), QPointF(20, 7.5));
}

// A filled triangle pointing left with its tip at x 7, or right with its tip at x 17. With bar
// set, a stop bar stands just beyond the tip, so first and last get a bar while prior and next do
// not.
void arrow(QPainter& p, bool left, bool bar, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    QPolygonF tri;
    if (left)
        tri << QPointF(7, 12) << QPointF(17, 4.5) << QPointF(17, 19.5);
    else
        tri << QPointF(17, 12) << QPointF(7, 4.5) << QPointF(7, 19.5);
    p.drawPolygon(tri);
    if (bar)
        p.drawRoundedRect(left ? QRectF(3.5, 4.5, 3, 15) : QRectF(17.5, 4.5, 3, 15), 1, 1);
}

// Matches the name exactly, case included. A name not listed below falls through to the bare page,
// so a misspelt name still gives a picture rather than an empty button.
void draw(QPainter& p, const QString& name)
{
    p.setRenderHint(QPainter::Antialiasing);
    if (name == QLatin1String("add")) {
        sheet(p, kGrey);
        p.setPen(Qt::NoPen);
        p.setBrush(kGreen);
        p.drawEllipse(QPointF(16.5, 16.5), 6.5, 6.5);
        p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(16.5, 13), QPointF(16.5, 20));
        p.drawLine(QPointF(13, 16.5), QPointF(20, 16.5));
    } else if (name == QLatin1String("edit")) {
        sheet(p, kGrey);
        p.save();
        // Draws in a frame moved to (14, 13) and turned 45 degrees, so the pencil is laid out
        // upright and comes out slanted. save and restore keep the turn out of later drawing.
        p.translate(14, 13);
        p.rotate(45);
        p.setPen(QPen(QColor(0x8A, 0x5A, 0x00), 1));
        p.setBrush(kOrange);
        p.drawRect(QRectF(-2.5, -10, 5, 14));
        p.setBrush(QColor(0xF3, 0xD9, 0xA4));
        QPolygonF tip;
        tip << QPointF(-2.5, 4) << QPointF(2.5, 4) << QPointF(0, 9);
        p.drawPolygon(tip);
        p.restore();
    } else if (name == QLatin1String("delete")) {
        sheet(p, kGrey);
        p.setPen(Qt::NoPen);
        p.setBrush(kRed);
        p.drawEllipse(QPointF(16.5, 16.5), 6.5, 6.5);
        p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(14, 14), QPointF(19, 19));
        p.drawLine(QPointF(19, 14), QPointF(14, 19));
    } else if (name == QLatin1String("view") || name == QLatin1String("search")) {
        if (name == QLatin1String("view"))
            sheet(p, kGrey);
        p.setPen(QPen(kBlue, 2.4));
        p.setBrush(QColor(0xDD, 0xEA, 0xF8));
        p.drawEllipse(QPointF(11, 11), 5.5, 5.5);
        p.setPen(QPen(kGrey, 3.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(15.5, 15.5), QPointF(21, 21));
    } else if (name == QLatin1String("refresh")) {
        p.setPen(QPen(kGreen, 2.6, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Qt arc angles are in sixteenths of a degree, anticlockwise from three o'clock. The arc
        // starts at 100 degrees and sweeps 250, which leaves the upper right open where the arrow
        // head near the top sits.
        p.drawArc(QRectF(4, 4, 16, 16), 100 * 16, 250 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(kGreen);
        QPolygonF head;
        head << QPointF(12, 0.5) << QPointF(17.5, 4.5) << QPointF(12, 8.5);
        p.drawPolygon(head);
    } else if (name == QLatin1String("excel")) {
        p.setPen(QPen(QColor(0x1D, 0x6F, 0x42), 1.2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6.5, 3.5, 15, 17));
        p.setPen(QPen(QColor(0x9C, 0xC8, 0xAE), 1));
        for (int y = 8; y < 20; y += 4)
            p.drawLine(QPointF(7, y), QPointF(21, y));
        p.drawLine(QPointF(14, 4), QPointF(14, 20));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1D, 0x6F, 0x42));
        p.drawRoundedRect(QRectF(2, 7, 11, 11), 1.5, 1.5);
        p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 10), QPointF(10, 15));
        p.drawLine(QPointF(10, 10), QPointF(5, 15));
    } else if (name == QLatin1String("print")) {
        p.setPen(QPen(kGrey, 1.2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7, 2.5, 10, 7));
        p.setBrush(QColor(0x8D, 0x99, 0xA8));
        p.drawRoundedRect(QRectF(2.5, 9, 19, 9), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7, 14, 10, 7.5));
        p.setPen(QPen(kGrey, 1));
        p.drawLine(QPointF(9, 17), QPointF(15, 17));
        p.drawLine(QPointF(9, 19.5), QPointF(15, 19.5));
    } else if (name == QLatin1String("first")) {
        arrow(p, true, true, kBlue);
    } else if (name == QLatin1String("prior")) {
        arrow(p, true, false, kBlue);
    } else if (name == QLatin1String("next")) {
        arrow(p, false, false, kBlue);
    } else if (name == QLatin1String("last")) {
        arrow(p, false, true, kBlue);
    } else if (name == QLatin1String("exit")) {
        p.setPen(QPen(kGrey, 1.4));
        p.setBrush(QColor(0xE9, 0xEC, 0xF1));
        p.drawRect(QRectF(3.5, 2.5, 11, 19));
        p.setPen(QPen(kRed, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 12), QPointF(21, 12));
        p.drawLine(QPointF(17, 8), QPointF(21, 12));
        p.drawLine(QPointF(17, 16), QPointF(21, 12));
    } else if (name == QLatin1String("confirm")) {
        p.setPen(Qt::NoPen);
        p.setBrush(kGreen);
        p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
        p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF() << QPointF(7, 12.5) << QPointF(10.5, 16) << QPointF(17, 8.5));
    } else if (name == QLatin1String("cancel")) {
        p.setPen(Qt::NoPen);
        p.setBrush(kOrange);
        p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
        p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(7, 7, 10, 10), 30 * 16, 260 * 16);
        p.drawLine(QPointF(16.5, 6), QPointF(16.3, 9.8));
    } else {
        sheet(p, kGrey);
    }
}

} // namespace

QIcon ToolIcon(const QString& name, int size)
{
    // Function-local and kept for the program's life, keyed like add/16, so each name and size is
    // drawn only once.
    static QHash<QString, QIcon> cache;
    const QString key = name + QLatin1Char('/') + QString::number(size);
    auto it = cache.find(key);
    if (it != cache.end())
        return *it;
    QIcon icon;
    // For size 16 this draws a 16-pixel pixmap scaled by 16/24 and a 32-pixel one scaled by 32/24.
    // The second is marked with ratio 2, so on a high-density screen QIcon picks the sharper one.
    for (int scale : {1, 2}) {
        QPixmap pm(size * scale, size * scale);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.scale(size * scale / 24.0, size * scale / 24.0);
        draw(p, name);
        p.end();
        pm.setDevicePixelRatio(scale);
        icon.addPixmap(pm);
    }
    cache.insert(key, icon);
    return icon;
}

QFrame* MakeToolBar(QWidget* parent)
{
    auto* bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("ttBar"));
    // Every selector is scoped by #ttBar, so the style reaches only this frame and the tool
    // buttons inside it.
    bar->setStyleSheet(QStringLiteral(
        "#ttBar { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #FBFCFE, stop:1 #E9EEF5);"
        " border-bottom: 1px solid #C9D2DE; }"
        "#ttBar QToolButton { border: 1px solid transparent; border-radius: 3px; padding: 2px 1px; color: #1E2B3C; }"
        "#ttBar QToolButton:hover { background: #DCE8F7; border-color: #9DB9DE; }"
        "#ttBar QToolButton:pressed { background: #C7DAF2; }"
        "#ttBar QToolButton:disabled { color: #9AA4B1; }"));
    return bar;
}

QToolButton* MakeToolButton(
    QFrame* bar, const QString& name, const QString& caption, const QString& hint, const QString& icon)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(caption);
    // An empty hint leaves both tips unset rather than set to empty text.
    if (!hint.isEmpty()) {
        b->setToolTip(hint);
        b->setStatusTip(hint);
    }
    b->setIcon(ToolIcon(icon));
    b->setIconSize(QSize(24, 24));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    // Clicking the button leaves keyboard focus where it was, in the grid or in the field being
    // filled.
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumHeight(44);
    return b;
}
