#pragma once
#include <QColor>
#include <QString>
#include <QStringList>
#include <QVector>

// The template of a printed report: the page and its bands, each band a strip
// of fixed height holding text, line and rectangle objects. Sizes are in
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
    enum class Kind { Text, Line, Rect, Columns };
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
        PageFooter
    };
    Type type = Type::DetailData;
    double height = 6;
    QString dataset; // the source the band is bound to ("主表", "从表")
    QString fillTo; // DetailData: expression giving the least number of rows
    // Text with [expressions] naming the place where the band prints: each
    // printing of the band becomes an entry of the preview's outline.
    QString outline;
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
QString BandTypeCaption(ReportBand::Type type); // for the designer: "页眉" etc.
// Bands in the order they print; templates are kept in this order.
const QVector<ReportBand::Type>& BandOrder();
