#pragma once
#include <QByteArray>
#include <QColor>
#include <QString>

class QPainter;

// The program's pictures: a rounded square in a colour with one white
// character. The program's own mark is "岚" on blue; tool buttons and the
// home page use other characters and colours.
inline const QString kAppMarkGlyph = QStringLiteral("岚");
inline constexpr QColor kAppMarkColor = QColor(0x2B, 0x6C, 0xC4);

// Paints the mark into the square (0, 0, size, size) of `p`.
void PaintGlyphMark(QPainter& p, int size, const QString& glyph, const QColor& color);

// The same mark as an SVG document of `size` × `size`, the character drawn as
// outlines so that the picture needs no font where it is shown.
QByteArray GlyphMarkSvg(const QString& glyph, const QColor& color, int size);
