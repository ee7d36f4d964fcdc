#pragma once
#include "ReportData.h"
#include "ReportExpr.h"
#include "ReportTemplate.h"
#include "money/Money.h"

#include <QHash>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QVector>
#include <functional>
#include <optional>

// Smallest size a number shrinks to before it is narrowed instead: below it
// digits on a bill can no longer be read reliably.
inline constexpr double kReportMinNumberPt = 6;

// One thing to paint on a prepared page; geometry in millimetres from the
// page's top left corner.
struct DrawItem {
    enum class Kind { Text, Line, Rect, Picture };
    Kind kind = Kind::Text;
    QRectF rect; // Line: from rect.topLeft() to rect.bottomRight()
    // Picture: the stored file itself (PNG, JPEG or SVG), drawn to fill the
    // rectangle with its proportions kept.
    QByteArray picture;
    QString text;
    ReportFont font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    // A number loses no digit, and a bill number, date or code of a list no
    // character: such a text shrinks to fit instead of being cut.
    bool number = false;
    QString frame;
    double frameWidth = 0.2;
    double lineWidth = 0.2;
    QColor fill;
    QColor color = Qt::black;
    bool operator==(const DrawItem&) const = default;
};

// A named place on a page (a band with an outline text): the preview's
// outline lists it under its page.
struct ReportAnchor {
    QString text;
    double y = 0; // millimetres from the top of the page
    bool operator==(const ReportAnchor&) const = default;
};

struct ReportPage {
    QVector<DrawItem> items;
    QVector<ReportAnchor> anchors;
    bool operator==(const ReportPage&) const = default;
};

// An entry of a report's outline: a named place and the page it is on.
struct ReportOutlineEntry {
    QString text;
    int page = 0; // from 0
    double y = 0;
};

// The paper a report is laid out on when the operator chose one: size as
// it lies (a landscape sheet wider than high) and margins, in millimetres.
struct ReportPaper {
    QSizeF size;
    QMarginsF margins;
    bool operator==(const ReportPaper&) const = default;
};

// Fills a template with data: binds the named data sources, holds the
// report variables and the program's functions, breaks the bands into pages
// and produces what each page shows.
class ReportEngine {
public:
    struct Variable {
        QString category;
        QString name;
        QString expression; // evaluated when a template refers to it
    };
    // Where a band lands on a page; `row` is the detail row for DetailData
    // (rows past the data are fill-up rows), -1 otherwise.
    struct Placement {
        ReportBand::Type band;
        int row;
        double y;
        int index = -1; // the band's place in the template (group bands repeat)
    };
    using UserFunction = std::function<bool(const QString& upperName, const QVariantList& args, QVariant& result)>;

    static inline const QString kMaster = QStringLiteral("主表");
    static inline const QString kDetail = QStringLiteral("从表");

    void loadTemplate(const QString& path);
    void setTemplate(const ReportTemplate& t, const QString& sourceName = QString());
    const ReportTemplate& reportTemplate() const { return m_template; }
    QString templateSource() const { return m_source; }

    // A master source shows only the current row of its set.
    void setDataSet(const QString& name, const ReportDataSet& data, bool currentRowOnly);
    const ReportDataSet* dataSet(const QString& name) const;

    void clearVariables();
    // Category names may carry a leading blank, as callers traditionally mark
    // them; it is not part of the name.
    void addCategory(const QString& name);
    void addVariable(const QString& name, const QString& expression);
    const QVector<Variable>& variables() const { return m_variables; }
    QStringList categories() const { return m_categories; }

    // Declares a function of the program, e.g.
    // "function SmallToBig(dSmall: real): string;". Calls go to the handler.
    void addFunction(const QString& declaration);
    void setOnUserFunction(UserFunction handler) { m_userFunction = std::move(handler); }

    // Lays the report out on `paper` instead of the template's own (nullopt:
    // the template's). The bands keep their heights; objects widen or narrow
    // with the width between the margins. Takes effect on the next prepare().
    void setPaper(const std::optional<ReportPaper>& paper);
    const std::optional<ReportPaper>& paper() const { return m_paper; }

    // Pages made before (a saved prepared report): shown, searched, printed
    // and exported as they are. `rows` are the report's rows, for the export
    // to Excel. There is no template behind them to prepare again.
    void setPreparedPages(const QString& name, const QSizeF& pageSize, const QVector<ReportPage>& pages,
        const ReportDataSet& rows, const QString& sourceName = QString());
    bool isStandalone() const { return m_standalone; }

    // Checks the template against data, variables and functions and breaks it
    // into pages. Throws LxError naming the template and the problem.
    void prepare();
    bool isPrepared() const { return m_prepared; }
    int pageCount() const { return int(m_plan.size()); }
    // The page as it prints: a portrait list turns to landscape when its
    // columns need the width (known once prepared).
    QSizeF pageSize() const { return {m_print.pageWidth, m_print.pageHeight}; }
    QMarginsF pageMargins() const
    {
        return {m_print.marginLeft, m_print.marginTop, m_print.marginRight, m_print.marginBottom};
    }
    const QVector<Placement>& pagePlan(int index) const { return m_plan[index]; }
    // What page `index` (from 0) shows; computed on first use.
    const ReportPage& page(int index);
    // The named places of every page, in page order (all pages are made when
    // the template names any).
    QVector<ReportOutlineEntry> outline();
    // What the report is called: the template's name, else its file's.
    QString reportName() const;
    // The rows the report prints (its detail data); null when it has none.
    const ReportDataSet* rows() const;

    // The value of a variable or any expression, as the template would see it
    // outside the bands (for checks and tools).
    QVariant evaluate(const QString& expression);

private:
    friend class EngineContext;
    struct Source {
        ReportDataSet data;
        bool currentRowOnly = false;
    };
    struct CompiledObject {
        QVector<TextSegment> segments;
    };
    // A cell column of a <columns> object.
    struct Column {
        int field = -1;
        QString caption;
        double x = 0, w = 0;
        bool numeric = true; // every value a number: aligned right
        bool decimal = false; // holds fractions: summed unless the data says otherwise
        bool summed = false; // the total band shows its sum
        bool key = false; // a bill number, date or code: never cut
        bool masked = false; // the data's own mask replaces the object's format
        QString mask;
        Money sum;
    };
    // The columns of every <columns> object spanning the same width: the
    // caption, row and total bands line up. `fontScale` shrinks their text
    // where the columns need it to fit.
    struct ColumnLayout {
        QVector<Column> columns;
        double fontScale = 1;
    };

    void compile();
    ReportPage buildPage(int index);
    void emitBand(ReportPage& page, const ReportBand& band, double top);
    // Where groups start: for each row (and one past the last), the first
    // group level whose condition changes there; the number of levels where
    // none does.
    QVector<int> groupStarts(int rows);
    // Encodes every bar code the plan prints, so that a value that cannot be
    // one fails the report before anything prints.
    void checkBarcodes();
    void applyPaper();
    // The printed text; `number` tells whether it shows a number (an amount
    // alone, or any number under the object's display mask).
    QString objectText(const ReportObject& o, const CompiledObject& c, bool* number = nullptr);
    // Lays out the <columns> objects over the detail data; turns a portrait
    // page to landscape where the columns need the width.
    void layoutColumns();
    QString cellText(const Column& c, const QVariant& v, const ReportObject& o) const;
    QString sumText(const Column& c, const ReportObject& o) const;
    [[noreturn]] void fail(const QString& what) const;

    ReportTemplate m_template;
    ReportTemplate m_print; // the template as it prints: turned where a list needs the width
    QString m_source;
    QHash<QString, Source> m_sources;
    QVector<Variable> m_variables;
    QStringList m_categories;
    QHash<QString, ExprPtr> m_varExpr; // upper-cased name -> compiled
    QHash<QString, int> m_functions; // upper-cased name -> argument count
    UserFunction m_userFunction;

    bool m_prepared = false;
    QHash<const ReportObject*, CompiledObject> m_compiled;
    QHash<const ReportBand*, CompiledObject> m_compiledOutline;
    std::optional<ReportPaper> m_paper;
    bool m_standalone = false;
    QVector<ColumnLayout> m_layouts;
    QVector<ExprPtr> m_groupConditions; // per group level, outermost first
    QHash<const ReportObject*, int> m_columns; // <columns> object -> its layout
    QHash<const ExprNode*, QVariant> m_aggregates;
    QVector<QVector<Placement>> m_plan;
    QVector<std::optional<ReportPage>> m_pages;
    QString m_detailName = kDetail;

    // Evaluation state.
    int m_pageNo = 0;
    int m_line = 0; // 1-based row number inside the detail band
    int m_detailRow = -1; // row of the detail set being printed
    int m_depth = 0;
};
