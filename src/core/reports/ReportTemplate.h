#pragma once
#include <QColor>
#include <QString>
#include <QStringList>
#include <QVector>

// The template of a printed report: the page and its bands, each band a strip
// of fixed height holding text, line, rectangle, picture and bar-code objects. Sizes are in
// millimetres; an object's position is relative to the top left of its band.
// The file format is described in docs/report-templates.md.

struct ReportFont {
    QString family = QStringLiteral("Noto Sans CJK SC");
    double size = 9; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const ReportFont&) const = default;
};

struct ReportObject {
    enum class Kind { Text, Line, Rect, Columns, Picture, Barcode };
    Kind kind = Kind::Text;
    double x = 0, y = 0, w = 20, h = 5; // a line runs from (x,y) to (x+w,y+h)
    QString text; // Text: literal text with [expressions]
    ReportFont font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    QString frame; // sides drawn around a text: any of "LTRB"
    double frameWidth = 0.2;
    double lineWidth = 0.2; // Line and Rect
    QString format; // display mask for numbers, e.g. "#,##0.00"
    QColor fill; // background; invalid = none
    QColor color = Qt::black;
    // Columns: one cell per field of the detail data, spread over the width.
    // part: "caption", "value" or "sum"; exclude: fields left out.
    QString part;
    QStringList exclude;
    // Picture: the file itself (PNG, JPEG or SVG), kept inside the template.
    QByteArray picture;
    // Barcode: `text` gives the value; "auto" is EAN-13 for a valid EAN-13
    // number and Code 128 for anything else.
    QString barcode = QStringLiteral("auto"); // "auto", "ean13", "code128"
    bool showText = true; // the value printed under the bars

    // A line needs a length; everything else a width and a height, or it
    // vanishes from the page.
    bool hasValidSize() const;
};

struct ReportBand {
    // DetailPageFooter closes every page the detail rows continue from (page
    // subtotals, "续下页"); DetailFooter follows the last row only.
    enum class Type {
        ReportTitle,
        PageHeader,
        MasterData,
        DetailHeader,
        DetailData,
        DetailPageFooter,
        DetailFooter,
        PageFooter,
        // Around the detail rows: a header before the first row of every
        // group of rows sharing the value of `condition`, a footer after its
        // last. Several levels nest in the order the headers stand.
        GroupHeader,
        GroupFooter,
        ReportSummary // once, at the end of the report
    };
    Type type = Type::DetailData;
    double height = 6;
    QString dataset; // the source the band is bound to ("主表", "从表")
    QString fillTo; // DetailData: expression giving the least number of rows
    QString condition; // GroupHeader: the expression whose change starts a group
    QVector<ReportObject> objects;
};

struct ReportTemplate {
    QString name;
    double pageWidth = 210, pageHeight = 297;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    QVector<ReportBand> bands;

    double contentWidth() const { return pageWidth - marginLeft - marginRight; }
    const ReportBand* band(ReportBand::Type type) const;
    ReportBand* band(ReportBand::Type type);

    // Reading and writing the file; throw LxError naming the file and problem.
    static ReportTemplate load(const QString& path);
    static ReportTemplate fromXml(const QByteArray& xml, const QString& sourceName);
    QByteArray toXml() const;
    void save(const QString& path) const;
};

QString BandTypeName(ReportBand::Type type);
// Group bands may stand several times (one per level); every other type once.
bool BandMayRepeat(ReportBand::Type type);
QString BandTypeCaption(ReportBand::Type type); // for the designer: "页眉" etc.
// What is wrong with the group bands of `t` (a header without its
// condition, more footers than headers); empty when nothing.
QString CheckGroupBands(const ReportTemplate& t);
// Bands in the order they print; templates are kept in this order.
const QVector<ReportBand::Type>& BandOrder();
