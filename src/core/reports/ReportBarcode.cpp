#include "ReportBarcode.h"

#include "ReportRender.h"
#include "common/LxError.h"

#include <QFontMetricsF>
#include <QImage>

#include <memory>
#include <zint.h>

bool IsValidEan13(const QString& code)
{
    if (code.size() != 13)
        return false;
    int sum = 0;
    for (int i = 0; i < 13; ++i) {
        if (!code[i].isDigit() || code[i].unicode() > '9')
            return false;
        if (i < 12)
            sum += (code[i].unicode() - '0') * (i % 2 ? 3 : 1);
    }
    return (10 - sum % 10) % 10 == code[12].unicode() - '0';
}

QString BarcodeSymbology(const QString& type, const QString& value)
{
    if (type == QLatin1String("auto"))
        return IsValidEan13(value) ? QStringLiteral("ean13") : QStringLiteral("code128");
    return type;
}

namespace {
using Symbol = std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)>;

// Encodes into zint's vector form; `barHeight` in modules, 0 for zint's own.
Symbol encode(const QString& symbology, const QByteArray& data, bool showText, float barHeight)
{
    Symbol s(ZBarcode_Create(), &ZBarcode_Delete);
    if (!s)
        throw LxError(QStringLiteral("条码无法生成：内存不足"));
    s->symbology = symbology == QLatin1String("ean13") ? BARCODE_EANX : BARCODE_CODE128;
    s->input_mode = UNICODE_MODE;
    s->show_hrt = showText ? 1 : 0;
    // Scanners need the white margin either side of the bars.
    s->output_options |= BARCODE_QUIET_ZONES;
    if (barHeight > 0)
        s->height = barHeight;
    int rc = ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()));
    if (rc < ZINT_ERROR)
        rc = ZBarcode_Buffer_Vector(s.get(), 0);
    if (rc >= ZINT_ERROR || !s->vector)
        throw LxError(
            QStringLiteral("条码“%1”无法生成（%2）：%3")
                .arg(QString::fromUtf8(data),
                    symbology == QLatin1String("ean13") ? QStringLiteral("EAN-13") : QStringLiteral("Code 128"),
                    QString::fromUtf8(s->errtxt)));
    return s;
}
} // namespace

QVector<DrawItem> BarcodeItems(
    const QString& type, const QString& value, const QRectF& box, bool showText, const ReportFont& font)
{
    QVector<DrawItem> items;
    if (value.isEmpty() || box.isEmpty())
        return items;
    const QString symbology = BarcodeSymbology(type, value);
    const QByteArray data = value.toUtf8();
    Symbol s = encode(symbology, data, showText, 0);
    // Bars as tall as the box allows at the width it sets: the symbol is
    // encoded again with the bar height that gives it the box's proportions.
    // zint's vector units are two to a module at its scale of 1.
    const double perModule = 2.0 * s->scale;
    const double vw = s->vector->width, vh = s->vector->height;
    const double wanted = vw * box.height() / box.width();
    const double barHeight = s->height + (wanted - vh) / perModule;
    if (std::abs(wanted - vh) > perModule && barHeight >= 5)
        s = encode(symbology, data, showText, float(barHeight));
    const zint_vector* v = s->vector;
    const double scale = std::min(box.width() / v->width, box.height() / v->height);
    const QPointF origin(box.center().x() - v->width * scale / 2, box.center().y() - v->height * scale / 2);
    auto mm = [&](double x, double y) { return origin + QPointF(x * scale, y * scale); };
    for (const zint_vector_rect* r = v->rectangles; r; r = r->next) {
        DrawItem bar;
        bar.kind = DrawItem::Kind::Rect;
        bar.rect = QRectF(mm(r->x, r->y), QSizeF(r->width * scale, r->height * scale));
        bar.fill = Qt::black;
        bar.color = Qt::transparent; // no outline: a bar is exactly its width
        bar.lineWidth = 0;
        items << bar;
    }
    // The digits stand on zint's baseline, measured in the font they print in.
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(qRound(1200 / 0.0254));
    device.setDotsPerMeterY(qRound(1200 / 0.0254));
    const double mmPerPx = 25.4 / device.logicalDpiY();
    for (const zint_vector_string* t = v->strings; t; t = t->next) {
        DrawItem text;
        text.kind = DrawItem::Kind::Text;
        text.text = QString::fromUtf8(reinterpret_cast<const char*>(t->text), t->length);
        text.font = font;
        text.font.size = t->fsize * scale * 72 / 25.4;
        const QFontMetricsF m(ReportQFont(text.font, text.font.size), &device);
        const double ascent = m.ascent() * mmPerPx, descent = m.descent() * mmPerPx;
        // The renderer keeps 0.8 mm clear on either side of a text.
        const double widthMm = (t->width > 0 ? t->width : t->fsize * t->length * 0.6) * scale + 1.6;
        const QPointF anchor = mm(t->x, t->y);
        const double left = t->halign == 1 ? anchor.x() - 0.8
            : t->halign == 2               ? anchor.x() - widthMm + 0.8
                                           : anchor.x() - widthMm / 2;
        text.rect = QRectF(left, anchor.y() - ascent, widthMm, ascent + descent);
        text.align = (t->halign == 1          ? Qt::AlignLeft
                             : t->halign == 2 ? Qt::AlignRight
                                              : Qt::AlignHCenter)
            | Qt::AlignTop;
        text.number = true; // shrinks rather than losing a digit
        items << text;
    }
    return items;
}
