/*
 * Builds icons by painting the app-mark glyph into transparent square pixmaps at five sizes, from
 * which Qt picks the nearest. AppIcon paints its icon once and keeps it in a function-local
 * static. ThemeIcon prefers the desktop theme's icon.
 */
#include "LxIcons.h"

#include "common/AppMark.h"

#include <QPainter>
#include <QPixmap>

namespace {
QPixmap glyphPixmap(const QString& glyph, const QColor& color, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    PaintGlyphMark(p, size, glyph, color);
    return pm;
}
} // namespace

QIcon GlyphIcon(const QString& glyph, const QColor& color)
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64})
        icon.addPixmap(glyphPixmap(glyph, color, size));
    return icon;
}

QIcon AppIcon()
{
    static const QIcon icon = GlyphIcon(kAppMarkGlyph, kAppMarkColor);
    return icon;
}

QIcon ThemeIcon(const QString& themeName, const QString& glyph, const QColor& color)
{
    if (QIcon::hasThemeIcon(themeName))
        return QIcon::fromTheme(themeName);
    return GlyphIcon(glyph, color);
}
