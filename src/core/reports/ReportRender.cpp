#include "ReportRender.h"

#include "common/LxError.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSvgRenderer>

#include <algorithm>

namespace {

QString fontKey(const ReportFont& f, double scale)
{
    return QStringLiteral("%1|%2|%3%4%5|%6")
        .arg(f.family)
        .arg(f.size)
        .arg(int(f.bold))
        .arg(int(f.italic))
        .arg(int(f.underline))
        .arg(scale);
}

class FontCache {
public:
    FontCache(QPaintDevice* device, double pxPerMm) : m_scale(device ? pxPerMm * 25.4 / device->logicalDpiY() : 1.0) { }
    const QFont& font(const ReportFont& f)
    {
        const QString key = fontKey(f, m_scale);
        auto it = m_fonts.find(key);
        if (it != m_fonts.end())
            return *it;
        return *m_fonts.insert(key, ReportQFont(f, f.size * m_scale));
    }

private:
    double m_scale;
    QHash<QString, QFont> m_fonts;
};

// CJK fonts draw a radical (U+2E80-U+2FDF) and the ideograph it looks like
// with one glyph. The PDF writer names each glyph by the lowest code point
// that maps to it, so "长" and "角" would come out of the PDF as radicals and
// a search for the bill's text would miss them. This map names the ideograph.
const QHash<uint, uint>& radicalToIdeograph()
{
    static const QHash<uint, uint> map = [] {
        QHash<uint, uint> m;
        const QRawFont raw = QRawFont::fromFont(QFont(QStringLiteral("Noto Sans CJK SC")));
        if (!raw.isValid())
            return m;
        QString ideographs;
        for (uint u = 0x4E00; u <= 0x9FFF; ++u)
            ideographs += QChar(char16_t(u));
        QString radicals;
        for (uint u = 0x2E80; u <= 0x2FDF; ++u)
            radicals += QChar(char16_t(u));
        const QList<quint32> ig = raw.glyphIndexesForString(ideographs);
        const QList<quint32> rg = raw.glyphIndexesForString(radicals);
        QHash<quint32, uint> byGlyph;
        for (int i = 0; i < ig.size(); ++i)
            if (ig[i] && !byGlyph.contains(ig[i]))
                byGlyph.insert(ig[i], 0x4E00 + uint(i));
        for (int i = 0; i < rg.size(); ++i)
            if (rg[i] && byGlyph.contains(rg[i]))
                m.insert(0x2E80 + uint(i), byGlyph.value(rg[i]));
        return m;
    }();
    return map;
}

// Rewrites radical code points in the PDF's ToUnicode maps. The hex codes
// keep their length, so every object offset in the file stays valid.
void fixToUnicode(QByteArray& pdf)
{
    const QHash<uint, uint>& map = radicalToIdeograph();
    if (map.isEmpty())
        return;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype begin = pdf.indexOf("begincmap", pos);
        if (begin < 0)
            break;
        const qsizetype end = pdf.indexOf("endcmap", begin);
        if (end < 0)
            break;
        for (qsizetype i = begin; i + 5 < end; ++i) {
            if (pdf[i] != '<' || pdf[i + 5] != '>')
                continue;
            bool ok = false;
            const uint code = pdf.mid(i + 1, 4).toUInt(&ok, 16);
            if (!ok)
                continue;
            const auto it = map.constFind(code);
            if (it == map.constEnd())
                continue;
            const QByteArray hex = QByteArray::number(*it, 16).toUpper().rightJustified(4, '0');
            pdf.replace(i + 1, 4, hex);
        }
        pos = end;
    }
}

} // namespace

// A regular file is written beside the target and renamed over it once
// every byte is written and synced, so a full disk leaves no truncated file
// behind.
void WriteReportFile(const QString& path, const QByteArray& bytes, const QString& what)
{
    const QString shown = QDir::toNativeSeparators(path);
    auto fail = [&](const QString& why) { return LxError(QStringLiteral("%1“%2”无法写入：%3").arg(what, shown, why)); };
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        if (info.isDir())
            throw fail(QStringLiteral("这是一个目录。"));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            throw fail(out.errorString());
        for (qsizetype done = 0; done < bytes.size();) {
            const qint64 n = out.write(bytes.constData() + done, bytes.size() - done);
            if (n <= 0)
                throw fail(out.errorString());
            done += n;
        }
        return;
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw fail(out.errorString());
    if (out.write(bytes) != bytes.size()) {
        const QString why = out.errorString();
        out.cancelWriting();
        throw fail(why);
    }
    if (!out.commit())
        throw fail(out.errorString());
}

namespace {

// A number never loses a digit: when it does not fit, it gets a smaller font
// and, below the readable minimum, is narrowed sideways. Text wraps where the
// object allows it and is cut with "…" otherwise.
void drawText(QPainter& p, FontCache& fonts, const DrawItem& it, const QRectF& inner)
{
    int flags = int(it.align);
    QString text = it.text;
    if (it.wrap) {
        p.setFont(fonts.font(it.font));
        p.setPen(it.color);
        // Lines that do not fit the height stay inside the object.
        p.save();
        p.setClipRect(inner.adjusted(-1, 0, 1, 0), Qt::IntersectClip);
        p.drawText(inner, flags | Qt::TextWordWrap, text);
        p.restore();
        return;
    }
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    ReportFont rf = it.font;
    const QFont* f = &fonts.font(rf);
    double advance = QFontMetricsF(*f, p.device()).horizontalAdvance(text);
    const double room = inner.width();
    double squeeze = 1;
    if (advance > room + 0.5 && room > 0) {
        if (it.number) {
            const double floor = std::min(rf.size, kReportMinNumberPt);
            // Glyph advances do not scale exactly with the size; a few steps settle it.
            for (int i = 0; i < 4 && advance > room && rf.size > floor; ++i) {
                rf.size = std::max(floor, rf.size * room / advance * 0.99);
                f = &fonts.font(rf);
                advance = QFontMetricsF(*f, p.device()).horizontalAdvance(text);
            }
            if (advance > room)
                squeeze = room / advance;
        } else {
            text = QFontMetricsF(*f, p.device()).elidedText(text, Qt::ElideRight, room);
        }
    }
    p.setFont(*f);
    p.setPen(it.color);
    if (squeeze >= 1) {
        p.drawText(inner, flags, text);
        return;
    }
    p.save();
    p.translate(inner.left(), 0);
    p.scale(squeeze, 1);
    p.drawText(QRectF(0, inner.top(), room / squeeze, inner.height()), flags, text);
    p.restore();
}

} // namespace

QFont ReportQFont(const ReportFont& f, double pointSize)
{
    QFont q;
    QStringList families{f.family};
    for (const QString& fb : ReportFontFallbacks())
        if (!families.contains(fb))
            families << fb;
    q.setFamilies(families);
    q.setPointSizeF(std::max(0.5, pointSize));
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    // The same glyph advances at every resolution keep preview and paper alike.
    q.setHintingPreference(QFont::PreferNoHinting);
    // Shaping substitutes digits after Latin letters with glyphs that carry
    // no text in the PDF (a bill number would not be searchable).
    q.setStyleStrategy(QFont::PreferNoShaping);
    return q;
}

namespace {
// Texts are measured on a printer's resolution, where pixels are small
// enough that rounding does not show.
constexpr int kMeterDpi = 1200;

const QImage& meterDevice()
{
    static const QImage device = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        const int dpm = qRound(kMeterDpi / 0.0254);
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        return img;
    }();
    return device;
}
} // namespace

ReportTextMeter::ReportTextMeter(const ReportFont& f)
    : m_font(ReportQFont(f, f.size)), m_mmPerPx(25.4 / meterDevice().logicalDpiX())
{
}

double ReportTextMeter::width(const QString& text) const
{
    return QFontMetricsF(m_font, &meterDevice()).horizontalAdvance(text) * m_mmPerPx;
}

double ReportTextMeter::quickWidth(const QString& text)
{
    // A character outside the basic plane is two halves that measure apart.
    if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSurrogate(); }))
        return width(text);
    double w = 0;
    for (const QChar c : text) {
        auto it = m_chars.constFind(c.unicode());
        if (it == m_chars.constEnd())
            it = m_chars.insert(c.unicode(), QFontMetricsF(m_font, &meterDevice()).horizontalAdvance(c) * m_mmPerPx);
        w += *it;
    }
    return w;
}

QPageLayout ReportPageLayout(const QSizeF& mm)
{
    const QMarginsF none(0, 0, 0, 0);
    const QPageSize::PageSizeId upright = QPageSize::id(mm, QPageSize::Millimeter, QPageSize::FuzzyMatch);
    if (upright != QPageSize::Custom)
        return QPageLayout(QPageSize(upright), QPageLayout::Portrait, none, QPageLayout::Millimeter);
    const QPageSize::PageSizeId turned = QPageSize::id(mm.transposed(), QPageSize::Millimeter, QPageSize::FuzzyMatch);
    if (turned != QPageSize::Custom)
        return QPageLayout(QPageSize(turned), QPageLayout::Landscape, none, QPageLayout::Millimeter);
    // A continuous form is wider than long and feeds that way: the paper keeps
    // the report's width and height as they are, without turning.
    return QPageLayout(QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch), QPageLayout::Portrait,
        none, QPageLayout::Millimeter);
}

QStringList ReportFontFallbacks()
{
    return {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC"),
        QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Microsoft YaHei"), QStringLiteral("SimSun")};
}

namespace {
bool IsSvg(const QByteArray& data)
{
    const QByteArray head = data.left(512).trimmed();
    return head.startsWith("<svg") || ((head.startsWith("<?xml") || head.startsWith("<!--")) && head.contains("<svg"));
}

// Fits a picture of `size` into `box` keeping its proportions, centred.
QRectF FitPicture(const QSizeF& size, const QRectF& box)
{
    if (size.isEmpty())
        return box;
    const QSizeF fitted = size.scaled(box.size(), Qt::KeepAspectRatio);
    return QRectF(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
}

void DrawPicture(QPainter& p, const QByteArray& data, const QRectF& box)
{
    if (IsSvg(data)) {
        QSvgRenderer svg(data);
        if (svg.isValid())
            svg.render(&p, FitPicture(svg.defaultSize(), box));
        return;
    }
    QImage img;
    if (img.loadFromData(data))
        p.drawImage(FitPicture(img.size(), box), img);
}
} // namespace

bool IsReportPicture(const QByteArray& data)
{
    if (data.isEmpty())
        return false;
    if (IsSvg(data))
        return QSvgRenderer(data).isValid();
    QImage img;
    return img.loadFromData(data);
}

void PaintReportPage(QPainter& p, const ReportPage& page, double px, QPointF origin)
{
    const bool paged = dynamic_cast<QPagedPaintDevice*>(p.device()) != nullptr;
    // On screen a hairline must still show; on paper the width is exact.
    auto penWidth = [&](double mm) { return paged ? mm * px : std::max(1.0, mm * px); };
    FontCache fonts(p.device(), px);
    auto toDev = [&](const QRectF& r) {
        return QRectF(origin.x() + r.x() * px, origin.y() + r.y() * px, r.width() * px, r.height() * px);
    };
    p.save();
    p.setRenderHint(QPainter::Antialiasing, !paged);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (const DrawItem& it : page.items) {
        const QRectF r = toDev(it.rect);
        switch (it.kind) {
        case DrawItem::Kind::Line: {
            QPen pen(it.color, penWidth(it.lineWidth));
            pen.setCapStyle(Qt::FlatCap);
            p.setPen(pen);
            p.drawLine(r.topLeft(), r.bottomRight());
            break;
        }
        case DrawItem::Kind::Rect:
            p.setPen(QPen(it.color, penWidth(it.lineWidth)));
            if (it.fill.isValid())
                p.setBrush(it.fill);
            else
                p.setBrush(Qt::NoBrush);
            p.drawRect(r);
            break;
        case DrawItem::Kind::Picture:
            DrawPicture(p, it.picture, r);
            break;
        case DrawItem::Kind::Text: {
            if (it.fill.isValid())
                p.fillRect(r, it.fill);
            if (!it.text.isEmpty())
                drawText(p, fonts, it, r.adjusted(0.8 * px, 0, -0.8 * px, 0));
            if (!it.frame.isEmpty()) {
                QPen pen(Qt::black, penWidth(it.frameWidth));
                pen.setCapStyle(Qt::SquareCap);
                p.setPen(pen);
                if (it.frame.contains(QLatin1Char('L')))
                    p.drawLine(r.topLeft(), r.bottomLeft());
                if (it.frame.contains(QLatin1Char('T')))
                    p.drawLine(r.topLeft(), r.topRight());
                if (it.frame.contains(QLatin1Char('R')))
                    p.drawLine(r.topRight(), r.bottomRight());
                if (it.frame.contains(QLatin1Char('B')))
                    p.drawLine(r.bottomLeft(), r.bottomRight());
            }
            break;
        }
        }
    }
    p.restore();
}

QImage RenderReportPage(ReportEngine& engine, int index, double px)
{
    const QSizeF mm = engine.pageSize();
    QImage img(qMax(1, qRound(mm.width() * px)), qMax(1, qRound(mm.height() * px)), QImage::Format_RGB32);
    img.setDotsPerMeterX(qRound(px * 1000));
    img.setDotsPerMeterY(qRound(px * 1000));
    img.fill(Qt::white);
    QPainter p(&img);
    PaintReportPage(p, engine.page(index), px);
    return img;
}

void PaintReportOnDevice(ReportEngine& engine, QPagedPaintDevice& device, int from, int to)
{
    if (!engine.isPrepared())
        engine.prepare();
    from = std::max(0, from);
    to = std::min(engine.pageCount() - 1, to);
    QPainter p;
    if (!p.begin(&device))
        throw LxError(QStringLiteral("无法开始输出（打印机或文件不可用）"));
    const double px = device.logicalDpiX() / 25.4;
    const QRectF paper = device.pageLayout().fullRectPixels(device.logicalDpiX());
    const QSizeF pageMm = engine.pageSize();
    const double fit = std::min({1.0, paper.width() / (pageMm.width() * px), paper.height() / (pageMm.height() * px)});
    for (int i = from; i <= to; ++i) {
        if (i > from && !device.newPage()) {
            p.end();
            throw LxError(QStringLiteral("无法开始新的一页"));
        }
        p.save();
        if (fit < 0.999)
            p.scale(fit, fit);
        // The device's own margins are outside our coordinates; undo them so
        // the template's margins are measured from the paper's edge.
        const QRectF paintRect = device.pageLayout().paintRectPixels(device.logicalDpiX());
        PaintReportPage(p, engine.page(i), px, QPointF(-paintRect.x(), -paintRect.y()));
        p.restore();
    }
    if (!p.end())
        throw LxError(QStringLiteral("输出没有完成"));
}

QStringList ReportPngFileNames(const QString& path, int pages)
{
    if (pages <= 1)
        return {path};
    const QFileInfo info(path);
    const bool png = info.suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0;
    const QString stem = png ? info.completeBaseName() : info.fileName();
    const QString suffix = png ? QLatin1Char('.') + info.suffix() : QStringLiteral(".png");
    QStringList names;
    for (int i = 1; i <= pages; ++i)
        names << info.dir().filePath(QStringLiteral("%1_%2%3").arg(stem).arg(i).arg(suffix));
    return names;
}

QStringList ExportReportPng(ReportEngine& engine, const QString& path, int dpi)
{
    if (!engine.isPrepared())
        engine.prepare();
    const QStringList names = ReportPngFileNames(path, engine.pageCount());
    for (int i = 0; i < names.size(); ++i) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!RenderReportPage(engine, i, dpi / 25.4).save(&buffer, "PNG"))
            throw LxError(QStringLiteral("第 %1 页无法转成PNG图片").arg(i + 1));
        WriteReportFile(names[i], bytes, QStringLiteral("图片文件"));
    }
    return names;
}

void ExportReportPdf(ReportEngine& engine, const QString& path, const QString& title)
{
    if (!engine.isPrepared())
        engine.prepare();
    // Made in memory first: the file is written only once it is complete.
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(600);
        writer.setCreator(QStringLiteral("岚序进销存精简版"));
        writer.setTitle(title.isEmpty() ? engine.reportTemplate().name : title);
        writer.setPageLayout(ReportPageLayout(engine.pageSize()));
        try {
            PaintReportOnDevice(engine, writer, 0, engine.pageCount() - 1);
        } catch (const LxError& e) {
            throw LxError(QStringLiteral("PDF文件“%1”无法写入：%2").arg(QFileInfo(path).fileName(), e.message()));
        }
    }
    fixToUnicode(pdf);
    WriteReportFile(path, pdf, QStringLiteral("PDF文件"));
}
