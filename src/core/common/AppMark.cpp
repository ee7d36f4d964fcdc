/*
 * Draws a rounded, gradient-filled square with one centred white character, either onto a QPainter
 * or as SVG text. Both paths use the same helpers, so the painted and the SVG mark match: the
 * square is inset by half a pixel, the corners have a radius of 0.22 × size, the font is 0.6 ×
 * size and the outline is 1.5 wide from 32 pixels up. They also use the same colours: lighter(125)
 * at the top, darker(110) at the bottom and darker(140) for the outline. The SVG version turns the
 * character into path outlines whose baseline sits where the painter's centred text would fall.
 */
#include "AppMark.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {
QRectF markRect(int size)
{
    // The half-pixel inset puts a one-pixel outline on pixel centres; for size 32 the square runs
    // from 0.5 to 31.5.
    return QRectF(0.5, 0.5, size - 1.0, size - 1.0);
}

QFont markFont(int size)
{
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    // For size 32 this gives int(19.2) = 19 pixels.
    f.setPixelSize(int(size * 0.6));
    f.setBold(true);
    return f;
}

qreal penWidth(int size)
{
    return size >= 32 ? 1.5 : 1.0;
}

QString svgColor(const QColor& c)
{
    return c.name(QColor::HexRgb);
}

QString svgNumber(qreal v)
{
    // Two decimals keep the SVG short; the rect and every path coordinate share this precision.
    return QString::number(v, 'f', 2);
}

// The outlines of `path` as SVG path data.
QString svgPathData(const QPainterPath& path)
{
    QString d;
    // Qt stores a cubic curve as one CurveToElement (first control point) followed by two
    // CurveToDataElements (second control point and end point), so "C" is written once and the
    // next two points follow it, separated by spaces.
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QString xy = svgNumber(e.x) + QLatin1Char(' ') + svgNumber(e.y);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            d += QStringLiteral("M") + xy;
            break;
        case QPainterPath::LineToElement:
            d += QStringLiteral("L") + xy;
            break;
        case QPainterPath::CurveToElement:
            d += QStringLiteral("C") + xy;
            break;
        case QPainterPath::CurveToDataElement:
            d += QLatin1Char(' ') + xy;
            break;
        }
    }
    return d;
}
} // namespace

void PaintGlyphMark(QPainter& p, int size, const QString& glyph, const QColor& color)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r = markRect(size);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, color.lighter(125));
    g.setColorAt(1, color.darker(110));
    QPainterPath path;
    // The SVG rect uses the same radius for rx and ry.
    path.addRoundedRect(r, size * 0.22, size * 0.22);
    p.fillPath(path, g);
    p.setPen(QPen(color.darker(140), penWidth(size)));
    p.drawPath(path);
    p.setFont(markFont(size));
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, glyph);
}

QByteArray GlyphMarkSvg(const QString& glyph, const QColor& color, int size)
{
    const QRectF r = markRect(size);
    // Placed as the painter's centred text is: the advance and the line
    // height centred in the square.
    const QFont font = markFont(size);
    const QFontMetricsF fm(font);
    // The x value is the centre minus half the advance. For y, a line box of height fm.height() is
    // centred in the square, then the ascent is added to move from its top down to the baseline.
    const QPointF baseline(
        r.center().x() - fm.horizontalAdvance(glyph) / 2, r.center().y() - fm.height() / 2 + fm.ascent());
    // Font outlines are drawn with the non-zero rule, whatever the path says.
    QPainterPath text;
    text.addText(baseline, font, glyph);
    // %1 appears four times and is filled by the first arg; the second arg call fills %2 to %9 in
    // order. The rect fill names the gradient with the lighter colour as the fallback paint.
    const QString svg
        = QStringLiteral(
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" viewBox=\"0 0 %1 %1\">\n"
            "  <defs>\n"
            "    <linearGradient id=\"face\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">\n"
            "      <stop offset=\"0\" stop-color=\"%2\"/>\n"
            "      <stop offset=\"1\" stop-color=\"%3\"/>\n"
            "    </linearGradient>\n"
            "  </defs>\n"
            "  <rect x=\"%4\" y=\"%4\" width=\"%5\" height=\"%5\" rx=\"%6\" ry=\"%6\" fill=\"url(#face) %2\""
            " stroke=\"%7\" stroke-width=\"%8\"/>\n"
            "  <path fill=\"#ffffff\" fill-rule=\"nonzero\" d=\"%9\"/>\n"
            "</svg>\n")
              .arg(size)
              .arg(svgColor(color.lighter(125)), svgColor(color.darker(110)), svgNumber(r.x()), svgNumber(r.width()),
                  svgNumber(size * 0.22), svgColor(color.darker(140)), svgNumber(penWidth(size)), svgPathData(text));
    return svg.toUtf8();
}
