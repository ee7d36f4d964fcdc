#pragma once
#include "ReportEngine.h"

#include <QRectF>
#include <QString>
#include <QVector>

// Whether `code` is an EAN-13 number: thirteen digits whose last is the
// check digit of the first twelve.
bool IsValidEan13(const QString& code);

// The symbology a bar-code object of `type` ("auto", "ean13", "code128")
// uses for `value`: "auto" takes EAN-13 for a valid EAN-13 number and
// Code 128 for anything else.
QString BarcodeSymbology(const QString& type, const QString& value);

// The bars (and, with `showText`, the value under them) of `value` as page
// items filling `box` (millimetres), the symbol centred with its proportions
// kept. Encoding is zint's; nothing for an empty value. Throws LxError
// naming the value when it cannot be encoded (a letter in an EAN-13, a wrong
// check digit, a character Code 128 does not have).
QVector<DrawItem> BarcodeItems(
    const QString& type, const QString& value, const QRectF& box, bool showText, const ReportFont& font);
