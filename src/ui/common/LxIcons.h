#pragma once
#include <QColor>
#include <QIcon>
#include <QString>

// The program's own pictures, drawn at run time so that they look the same
// on every desktop and need no image files.

// The program icon: a blue rounded square with "岚".
QIcon AppIcon();
// A rounded square in `color` with one white character, for tool buttons
// and the home page.
QIcon GlyphIcon(const QString& glyph, const QColor& color);
// The desktop theme's icon `themeName` when the theme has it, otherwise a
// glyph icon.
QIcon ThemeIcon(const QString& themeName, const QString& glyph, const QColor& color);
