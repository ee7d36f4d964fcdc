#pragma once
#include <QString>

// Width of a text in the units list columns are measured in: one for a
// Latin letter or digit, two for a Chinese (wide) character, as the old
// double-byte code pages counted them.
int TextWidthUnits(const QString& text);
