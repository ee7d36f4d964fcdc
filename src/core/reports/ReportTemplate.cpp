/*
 * Reads report templates from XML into ReportTemplate values, checks them, and writes them back.
 * ReportTemplate::load opens a file and passes its bytes to fromXml, which runs the private
 * Reader. The Reader walks the root, a page element and any number of band elements, and turns
 * each child of a band into a ReportObject. It then sorts the bands into BandOrder and rejects
 * repeated types and bad group bands. The kBands and kObjects tables map enum values to the names
 * used in the file and fix the print order. toXml writes the same shape and leaves out attributes
 * that hold the reader's defaults, so save followed by load yields the same template.
 */
#include "ReportTemplate.h"

#include "common/LxError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>

namespace {

// Pairs a band type with its element name in the file and its caption for the designer. The order
// of kBands is the print order that BandOrder returns, which differs from the order of the enum:
// here the group bands stand around DetailData.
struct BandName {
    ReportBand::Type type;
    const char* name;
    const char* caption;
};
const BandName kBands[] = {
    {ReportBand::Type::ReportTitle, "ReportTitle", "报表标题"},
    {ReportBand::Type::PageHeader, "PageHeader", "页眉"},
    {ReportBand::Type::MasterData, "MasterData", "主表数据"},
    {ReportBand::Type::DetailHeader, "DetailHeader", "明细表头"},
    {ReportBand::Type::GroupHeader, "GroupHeader", "分组头"},
    {ReportBand::Type::DetailData, "DetailData", "明细数据"},
    {ReportBand::Type::GroupFooter, "GroupFooter", "分组尾"},
    {ReportBand::Type::DetailPageFooter, "DetailPageFooter", "明细页小计"},
    {ReportBand::Type::DetailFooter, "DetailFooter", "明细汇总"},
    {ReportBand::Type::ReportSummary, "ReportSummary", "报表尾"},
    {ReportBand::Type::PageFooter, "PageFooter", "页脚"},
};

struct ObjectName {
    ReportObject::Kind kind;
    const char* element;
};
// Holds one entry for each of the six object kinds, so the lookups in readObject and toXml find
// every kind; the element name is the tag that stands for the kind in the file.
const ObjectName kObjects[] = {
    {ReportObject::Kind::Text, "text"},
    {ReportObject::Kind::Line, "line"},
    {ReportObject::Kind::Rect, "rect"},
    {ReportObject::Kind::Columns, "columns"},
    {ReportObject::Kind::Picture, "picture"},
    {ReportObject::Kind::Barcode, "barcode"},
};

// These are the kinds whose element body is their text (for Barcode, the value to encode), as
// opposed to a Picture's base64 body or an empty Line or Rect.
bool hasText(ReportObject::Kind k)
{
    return k == ReportObject::Kind::Text || k == ReportObject::Kind::Columns || k == ReportObject::Kind::Barcode;
}

// Writes alignment in the form parseAlign reads: the horizontal word first, and the vertical word
// only when it is not middle. AlignLeft|AlignVCenter gives "left", which toXml then leaves out;
// AlignRight|AlignBottom gives "right bottom".
QString alignText(Qt::Alignment a)
{
    QString h = (a & Qt::AlignHCenter) ? QStringLiteral("center")
        : (a & Qt::AlignRight)         ? QStringLiteral("right")
                                       : QStringLiteral("left");
    QString v = (a & Qt::AlignTop) ? QStringLiteral("top")
        : (a & Qt::AlignBottom)    ? QStringLiteral("bottom")
                                   : QStringLiteral("middle");
    return v == QLatin1String("middle") ? h : h + QLatin1Char(' ') + v;
}

// Word order does not matter and unknown words are passed over. A missing horizontal word means
// left and a missing vertical word means middle, so an empty attribute yields
// AlignLeft|AlignVCenter, the ReportObject default.
Qt::Alignment parseAlign(const QString& s)
{
    Qt::Alignment a;
    const QStringList parts = s.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    a |= parts.contains(QLatin1String("center")) ? Qt::AlignHCenter
        : parts.contains(QLatin1String("right")) ? Qt::AlignRight
                                                 : Qt::AlignLeft;
    a |= parts.contains(QLatin1String("top"))     ? Qt::AlignTop
        : parts.contains(QLatin1String("bottom")) ? Qt::AlignBottom
                                                  : Qt::AlignVCenter;
    return a;
}

// Eight significant digits keep millimetre values readable without float noise: 0.2 prints as
// "0.2", and 12345.6789 prints as "12345.679".
QString num(double v)
{
    return QString::number(v, 'g', 8);
}

// Parses one template from bytes in a single pass. Every error goes through fail, which throws, so
// a caller gets either a complete checked template or an LxError.
class Reader {
public:
    Reader(const QByteArray& xml, const QString& source) : m_xml(xml), m_source(source) { }

    ReportTemplate read()
    {
        ReportTemplate t;
        if (!m_xml.readNextStartElement() || m_xml.name() != QLatin1String("report"))
            fail(QStringLiteral("不是报表模板（缺少 <report> 根元素）"));
        t.name = m_xml.attributes().value(QLatin1String("name")).toString();
        bool havePage = false;
        // Direct children of report are read in file order. Each readPage or readBand leaves the
        // stream at that element's end, so the next pass sees the following sibling. A second page
        // element overwrites what the first one set.
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("page")) {
                readPage(t);
                havePage = true;
            } else if (m_xml.name() == QLatin1String("band")) {
                t.bands.push_back(readBand());
            } else {
                fail(QStringLiteral("未知元素 <%1>").arg(m_xml.name().toString()));
            }
        }
        if (m_xml.hasError())
            fail(m_xml.errorString());
        // Whatever follows the report is not part of it; a file with more is
        // damaged or two files run together, and printing half of it would
        // hide that.
        while (!m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            if (token == QXmlStreamReader::Comment || token == QXmlStreamReader::EndDocument
                || token == QXmlStreamReader::ProcessingInstruction
                || (token == QXmlStreamReader::Characters && m_xml.isWhitespace()))
                continue;
            // A premature-end error here is taken as the end of input rather than as extra
            // content, because the report element has already closed.
            if (token == QXmlStreamReader::Invalid && m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                break;
            fail(QStringLiteral("</report> 之后还有内容"));
        }
        if (!havePage)
            fail(QStringLiteral("缺少 <page> 元素"));
        if (t.bands.isEmpty())
            fail(QStringLiteral("模板中没有任何数据带，打印出来将是空白页"));
        // The stable sort puts bands in print order while keeping bands of the same type in file
        // order, and that order decides how group levels nest.
        std::stable_sort(t.bands.begin(), t.bands.end(), [](const ReportBand& a, const ReportBand& b) {
            return BandOrder().indexOf(a.type) < BandOrder().indexOf(b.type);
        });
        // After sorting, bands of one type stand next to each other, so comparing neighbours finds
        // every repeated type. Two PageHeader bands anywhere in the file fail here; two
        // GroupHeader bands do not.
        for (int i = 1; i < t.bands.size(); ++i)
            if (t.bands[i].type == t.bands[i - 1].type && !BandMayRepeat(t.bands[i].type))
                fail(QStringLiteral("数据带 %1 出现了两次").arg(BandTypeName(t.bands[i].type)));
        const QString groups = CheckGroupBands(t);
        if (!groups.isEmpty())
            fail(groups);
        return t;
    }

private:
    // The message names the source and the line the stream has reached, which is where the
    // offending element or attribute sits.
    [[noreturn]] void fail(const QString& what)
    {
        throw LxError(
            QStringLiteral("报表模板“%1”有误（第 %2 行）：%3").arg(m_source).arg(m_xml.lineNumber()).arg(what));
    }

    // An absent or empty attribute gives `def` with no range check. A present value must parse
    // whole as a number and lie in [min, max], so "12mm", or a band height of 3000, stops the load
    // rather than being clamped.
    double number(const char* name, double def, double min = -1e9, double max = 1e9)
    {
        const auto v = m_xml.attributes().value(QLatin1String(name));
        if (v.isEmpty())
            return def;
        bool ok = false;
        const double d = v.toString().toDouble(&ok);
        if (!ok || d < min || d > max)
            fail(QStringLiteral("属性 %1=\"%2\" 不是有效的数值").arg(QLatin1String(name), v.toString()));
        return d;
    }
    QString text(const char* name, const QString& def = QString())
    {
        const auto attrs = m_xml.attributes();
        return attrs.hasAttribute(QLatin1String(name)) ? attrs.value(QLatin1String(name)).toString() : def;
    }
    // Only "1" and "true" (in any case) mean true; any other non-empty value, such as "yes", means
    // false.
    bool flag(const char* name, bool def = false)
    {
        const QString v = text(name);
        if (v.isEmpty())
            return def;
        return v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }
    QColor color(const char* name, const QColor& def)
    {
        const QString v = text(name);
        if (v.isEmpty())
            return def;
        // Takes whatever QColor::fromString takes, such as "#ff0000" or "red"; anything else stops
        // the load.
        QColor c = QColor::fromString(v);
        if (!c.isValid())
            fail(QStringLiteral("属性 %1=\"%2\" 不是有效的颜色").arg(QLatin1String(name), v));
        return c;
    }

    // A size name sets both sides first, so explicit width and height override it. Landscape swaps
    // only when the page is taller than wide, so a page already given wide is not turned back; A4
    // landscape ends as 297 x 210.
    void readPage(ReportTemplate& t)
    {
        const QString size = text("size");
        if (size.compare(QLatin1String("A4"), Qt::CaseInsensitive) == 0) {
            t.pageWidth = 210;
            t.pageHeight = 297;
        } else if (size.compare(QLatin1String("A5"), Qt::CaseInsensitive) == 0) {
            t.pageWidth = 148;
            t.pageHeight = 210;
        }
        t.pageWidth = number("width", t.pageWidth, 20, 2000);
        t.pageHeight = number("height", t.pageHeight, 20, 2000);
        if (text("orientation") == QLatin1String("landscape") && t.pageWidth < t.pageHeight)
            std::swap(t.pageWidth, t.pageHeight);
        t.marginLeft = number("left", 10, 0, 200);
        t.marginTop = number("top", 10, 0, 200);
        t.marginRight = number("right", 10, 0, 200);
        t.marginBottom = number("bottom", 10, 0, 200);
        // At least 10 mm of printable width and height must remain. On 210 mm paper, left and
        // right margins of 100 each leave 10 and pass, while 101 each fail.
        if (t.contentWidth() < 10 || t.pageHeight - t.marginTop - t.marginBottom < 10)
            fail(QStringLiteral("页边距太大，纸张上没有可打印的区域"));
        // Any children of the page element are skipped unread.
        m_xml.skipCurrentElement();
    }

    // Band types match kBands names exactly, case included. Each child element of the band becomes
    // one object, up to the band's end tag.
    ReportBand readBand()
    {
        ReportBand b;
        const QString type = text("type");
        bool known = false;
        for (const BandName& n : kBands) {
            if (type == QLatin1String(n.name)) {
                b.type = n.type;
                known = true;
            }
        }
        if (!known)
            fail(QStringLiteral("未知的数据带类型“%1”").arg(type));
        b.height = number("height", 6, 0, 2000);
        b.dataset = text("dataset");
        b.fillTo = text("fillTo");
        b.condition = text("condition");
        while (m_xml.readNextStartElement())
            b.objects.push_back(readObject());
        return b;
    }

    // Every attribute is read for every kind, though toXml writes each only for the kinds it
    // applies to. Lines default to zero width and height, so a line must state at least one of
    // them; other kinds default to 20 x 5 mm.
    ReportObject readObject()
    {
        ReportObject o;
        const auto n = m_xml.name();
        const auto known = std::find_if(std::begin(kObjects), std::end(kObjects),
            [&](const ObjectName& k) { return n == QLatin1String(k.element); });
        if (known == std::end(kObjects))
            fail(QStringLiteral("未知的报表对象 <%1>").arg(n.toString()));
        o.kind = known->kind;
        o.x = number("x", 0);
        o.y = number("y", 0);
        o.w = number("w", o.kind == ReportObject::Kind::Line ? 0 : 20);
        o.h = number("h", o.kind == ReportObject::Kind::Line ? 0 : 5);
        o.font.family = text("font", o.font.family);
        o.font.size = number("size", o.font.size, 1, 200);
        o.font.bold = flag("bold");
        o.font.italic = flag("italic");
        o.font.underline = flag("underline");
        o.align = parseAlign(text("align"));
        o.wrap = flag("wrap");
        o.frame = text("frame").toUpper();
        o.frameWidth = number("frameWidth", 0.2, 0, 10);
        o.format = text("format");
        o.fill = color("fill", QColor());
        o.color = color("color", Qt::black);
        o.part = text("part", QStringLiteral("value"));
        o.exclude = text("exclude").split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (QString& e : o.exclude)
            e = e.trimmed();
        if (o.kind == ReportObject::Kind::Line || o.kind == ReportObject::Kind::Rect)
            o.lineWidth = number("pen", 0.2, 0, 10);
        // The barcode type is lower-cased before the check, so "EAN13" is accepted and stored as
        // "ean13".
        if (o.kind == ReportObject::Kind::Barcode) {
            o.barcode = text("type", QStringLiteral("auto")).toLower();
            if (o.barcode != QLatin1String("auto") && o.barcode != QLatin1String("ean13")
                && o.barcode != QLatin1String("code128"))
                fail(QStringLiteral("未知的条码类型“%1”（可用 auto、ean13、code128）").arg(o.barcode));
            o.showText = flag("showText", true);
        }
        if (!o.hasValidSize())
            fail(QStringLiteral("对象 <%1> 的大小 %2 × %3 mm 不对：宽和高都必须大于 0")
                     .arg(n.toString(), num(o.w), num(o.h)));
        // IncludeChildElements keeps the text inside any nested elements and drops their tags, so
        // markup inside a text object does not stop the load.
        if (hasText(o.kind)) {
            o.text = m_xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (o.kind == ReportObject::Kind::Picture) {
            // With AbortOnBase64DecodingErrors a malformed body decodes to empty, so bad picture
            // data and missing picture data end in the same error.
            const QByteArray data = QByteArray::fromBase64(m_xml.readElementText().toLatin1(),
                QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
            if (data.isEmpty())
                fail(QStringLiteral("图片的内容不是有效的 base64 数据"));
            o.picture = data;
        } else {
            m_xml.skipCurrentElement();
        }
        return o;
    }

    QXmlStreamReader m_xml;
    QString m_source;
};

} // namespace

// A line counts by its length: w = 0 with h = 30 is a valid 30 mm vertical line, and a negative w
// is allowed. Every other kind needs both sides above 1e-6 mm.
bool ReportObject::hasValidSize() const
{
    if (kind == Kind::Line)
        return std::hypot(w, h) > 1e-6;
    return w > 1e-6 && h > 1e-6;
}

bool BandMayRepeat(ReportBand::Type type)
{
    return type == ReportBand::Type::GroupHeader || type == ReportBand::Type::GroupFooter;
}

// Only counts footers and headers; it does not pair them by position. Two headers with one footer
// pass, while one header with two footers fails, as does any header whose condition is blank after
// trimming.
QString CheckGroupBands(const ReportTemplate& t)
{
    int headers = 0, footers = 0;
    for (const ReportBand& b : t.bands) {
        if (b.type == ReportBand::Type::GroupHeader) {
            ++headers;
            if (b.condition.trimmed().isEmpty())
                return QStringLiteral("分组头数据带缺少分组条件（condition）");
        } else if (b.type == ReportBand::Type::GroupFooter) {
            ++footers;
        }
    }
    if (footers > headers)
        return QStringLiteral("分组尾数据带比分组头多：每个分组尾结束一个分组头开始的分组");
    return QString();
}

// Built once, on first use, from the order of kBands.
const QVector<ReportBand::Type>& BandOrder()
{
    static const QVector<ReportBand::Type> order = [] {
        QVector<ReportBand::Type> v;
        for (const BandName& n : kBands)
            v << n.type;
        return v;
    }();
    return order;
}

// Gives the name as written in the file, or an empty string for a type not in kBands.
QString BandTypeName(ReportBand::Type type)
{
    for (const BandName& n : kBands)
        if (n.type == type)
            return QLatin1String(n.name);
    return QString();
}

QString BandTypeCaption(ReportBand::Type type)
{
    for (const BandName& n : kBands)
        if (n.type == type)
            return QString::fromUtf8(n.caption);
    return QString();
}

// Returns the first band of the type, which for group types is only the outermost level. The
// pointer stays valid until bands is changed.
const ReportBand* ReportTemplate::band(ReportBand::Type type) const
{
    for (const ReportBand& b : bands)
        if (b.type == type)
            return &b;
    return nullptr;
}

ReportBand* ReportTemplate::band(ReportBand::Type type)
{
    for (ReportBand& b : bands)
        if (b.type == type)
            return &b;
    return nullptr;
}

// A missing file is reported by its file name only; an unreadable one by its full path and the
// system's reason.
ReportTemplate ReportTemplate::load(const QString& path)
{
    QFile f(path);
    if (!f.exists())
        throw LxError(QStringLiteral("报表模板“%1”不存在").arg(QFileInfo(path).fileName()));
    if (!f.open(QIODevice::ReadOnly))
        throw LxError(QStringLiteral("报表模板“%1”无法读取：%2").arg(path, f.errorString()));
    return fromXml(f.readAll(), path);
}

ReportTemplate ReportTemplate::fromXml(const QByteArray& xml, const QString& sourceName)
{
    Reader r(xml, sourceName);
    return r.read();
}

// Always writes page width and height and never a size name or orientation, so a landscape
// template saves with its sides already turned. Attributes equal to the reader's defaults are left
// out; pen and frameWidth are compared against 0.2, the same default that number() uses.
QByteArray ReportTemplate::toXml() const
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("report"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    if (!name.isEmpty())
        w.writeAttribute(QStringLiteral("name"), name);
    // Attributes written after writeEmptyElement belong to that empty page element.
    w.writeEmptyElement(QStringLiteral("page"));
    w.writeAttribute(QStringLiteral("width"), num(pageWidth));
    w.writeAttribute(QStringLiteral("height"), num(pageHeight));
    w.writeAttribute(QStringLiteral("left"), num(marginLeft));
    w.writeAttribute(QStringLiteral("top"), num(marginTop));
    w.writeAttribute(QStringLiteral("right"), num(marginRight));
    w.writeAttribute(QStringLiteral("bottom"), num(marginBottom));
    const ReportFont defFont;
    for (const ReportBand& b : bands) {
        w.writeStartElement(QStringLiteral("band"));
        w.writeAttribute(QStringLiteral("type"), BandTypeName(b.type));
        w.writeAttribute(QStringLiteral("height"), num(b.height));
        if (!b.dataset.isEmpty())
            w.writeAttribute(QStringLiteral("dataset"), b.dataset);
        if (!b.fillTo.isEmpty())
            w.writeAttribute(QStringLiteral("fillTo"), b.fillTo);
        if (!b.condition.isEmpty())
            w.writeAttribute(QStringLiteral("condition"), b.condition);
        for (const ReportObject& o : b.objects) {
            // kObjects holds every kind, so k always points into the table.
            const auto k = std::find_if(
                std::begin(kObjects), std::end(kObjects), [&](const ObjectName& n) { return n.kind == o.kind; });
            w.writeStartElement(QLatin1String(k->element));
            w.writeAttribute(QStringLiteral("x"), num(o.x));
            w.writeAttribute(QStringLiteral("y"), num(o.y));
            w.writeAttribute(QStringLiteral("w"), num(o.w));
            w.writeAttribute(QStringLiteral("h"), num(o.h));
            if (o.kind == ReportObject::Kind::Line || o.kind == ReportObject::Kind::Rect) {
                if (o.lineWidth != 0.2)
                    w.writeAttribute(QStringLiteral("pen"), num(o.lineWidth));
            } else if (o.kind == ReportObject::Kind::Picture) {
            } else {
                if (o.kind == ReportObject::Kind::Barcode) {
                    w.writeAttribute(QStringLiteral("type"), o.barcode);
                    if (!o.showText)
                        w.writeAttribute(QStringLiteral("showText"), QStringLiteral("0"));
                }
                if (o.font.family != defFont.family)
                    w.writeAttribute(QStringLiteral("font"), o.font.family);
                if (o.font.size != defFont.size)
                    w.writeAttribute(QStringLiteral("size"), num(o.font.size));
                if (o.font.bold)
                    w.writeAttribute(QStringLiteral("bold"), QStringLiteral("1"));
                if (o.font.italic)
                    w.writeAttribute(QStringLiteral("italic"), QStringLiteral("1"));
                if (o.font.underline)
                    w.writeAttribute(QStringLiteral("underline"), QStringLiteral("1"));
                const QString a = alignText(o.align);
                if (a != QLatin1String("left"))
                    w.writeAttribute(QStringLiteral("align"), a);
                if (o.wrap)
                    w.writeAttribute(QStringLiteral("wrap"), QStringLiteral("1"));
                if (!o.frame.isEmpty())
                    w.writeAttribute(QStringLiteral("frame"), o.frame);
                if (o.frameWidth != 0.2)
                    w.writeAttribute(QStringLiteral("frameWidth"), num(o.frameWidth));
                if (!o.format.isEmpty())
                    w.writeAttribute(QStringLiteral("format"), o.format);
                // Columns always writes part, even when it is "value", the reader's default.
                if (o.kind == ReportObject::Kind::Columns) {
                    w.writeAttribute(QStringLiteral("part"), o.part);
                    if (!o.exclude.isEmpty())
                        w.writeAttribute(QStringLiteral("exclude"), o.exclude.join(QLatin1Char(',')));
                }
            }
            // name() gives the #rrggbb form, which color() reads back.
            if (o.fill.isValid())
                w.writeAttribute(QStringLiteral("fill"), o.fill.name());
            if (o.color != QColor(Qt::black))
                w.writeAttribute(QStringLiteral("color"), o.color.name());
            if (hasText(o.kind))
                w.writeCharacters(o.text);
            else if (o.kind == ReportObject::Kind::Picture)
                w.writeCharacters(QString::fromLatin1(o.picture.toBase64()));
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed save
// leaves any earlier template as it was.
void ReportTemplate::save(const QString& path) const
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw LxError(QStringLiteral("报表模板“%1”无法写入：%2").arg(path, f.errorString()));
    f.write(toXml());
    if (!f.commit())
        throw LxError(QStringLiteral("报表模板“%1”无法写入：%2").arg(path, f.errorString()));
}
