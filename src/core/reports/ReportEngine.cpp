/*
 * Turns a report template and named data sets into laid-out pages. setTemplate, setDataSet and
 * setPaper store their inputs and mark the engine unprepared. prepare copies the template into
 * m_print, fits it to the paper, lays out column lists, compiles and checks every expression, and
 * then plans each page as a list of band placements with rows and y positions. page() builds each
 * page lazily from that plan, setting the page number, line and detail row on the engine before it
 * evaluates objects. EngineContext is how expressions read fields, variables, built-in names,
 * aggregates and user functions from that engine state.
 */
#include "ReportEngine.h"
#include "ReportBarcode.h"
#include "ReportRender.h"

#include "common/LxError.h"
#include "money/Money.h"

#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <cmath>

namespace {
// A total is exact or the report fails with the reason; it never carries on
// with a wrong figure.
void addTo(Money& sum, double value)
{
    try {
        // A stored amount has at most four decimals: its ten-thousandths are
        // a whole number but for the binary fraction's error, and need no
        // decimal text to round them. Anything else takes Money's own way.
        const double scaled = value * 10000;
        const double whole = std::nearbyint(scaled);
        // For example, 12.345 becomes 123450 ten-thousandths and is added exactly, while 1e9 (too
        // large) or 0.00001 (0.1 ten-thousandths, not whole) goes through Money::fromDouble.
        if (std::fabs(value) < 1e8 && std::fabs(scaled - whole) < 1e-3)
            sum += Money::fromRaw(int64_t(whole));
        else
            sum += Money::fromDouble(value);
    } catch (const MoneyRangeError& e) {
        // The range error becomes an LxError, so the report stops with a message that says a total
        // could not be computed.
        throw LxError(QStringLiteral("报表合计无法计算：") + e.message());
    }
}

constexpr double kEps = 1e-6;

bool isBuiltinName(const QString& upper)
{
    static const QStringList names
        = {QStringLiteral("PAGE"), QStringLiteral("PAGE#"), QStringLiteral("TOTALPAGES"), QStringLiteral("TOTALPAGES#"),
            QStringLiteral("LINE"), QStringLiteral("LINE#"), QStringLiteral("DATE"), QStringLiteral("TIME")};
    // Callers pass names already upper-cased, so built-in names match regardless of how the
    // template spells them.
    return names.contains(upper);
}

bool isAggregate(const QString& upper)
{
    return upper == QLatin1String("SUM") || upper == QLatin1String("AVG") || upper == QLatin1String("MIN")
        || upper == QLatin1String("MAX") || upper == QLatin1String("COUNT");
}

// The sum over the detail rows printed on the current page.
bool isPageAggregate(const QString& upper)
{
    return upper == QLatin1String("PAGESUM");
}

// A display mask for dates and times ("yyyy年mm月dd日", "hh:nn") rather than
// numbers ("#,##0.00").
bool isDateMask(const QString& mask)
{
    static const QRegularExpression re(QStringLiteral("[yYdDhHnN]"));
    // Any of these letters marks a date or time mask, while a number mask such as "#,##0.00" has
    // none; an empty mask is never a date mask.
    return !mask.isEmpty() && mask.contains(re);
}

bool isDateValue(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
        return true;
    if (v.typeId() != QMetaType::QString)
        return false;
    // A string counts as a date only in ISO form: four-digit year, month and day joined by
    // hyphens, optionally followed by a space or T and hh:mm with optional :ss.
    static const QRegularExpression re(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}([ T]\d{2}:\d{2}(:\d{2})?)?$)"));
    return re.match(v.toString()).hasMatch();
}

} // namespace

class EngineContext : public ExprContext {
public:
    explicit EngineContext(ReportEngine& e) : m_e(e) { }

    QVariant field(const QString& source, const QString& name) override
    {
        // An unknown source gives a null value here; checkField reports such a source when
        // expressions are checked.
        auto it = m_e.m_sources.constFind(source);
        if (it == m_e.m_sources.constEnd())
            return QVariant();
        const ReportDataSet& ds = it->data;
        int row = ds.currentRow();
        // Only the detail source follows the row being printed or aggregated. Other sources stay
        // on their current row, which is row 0 for a source set with currentRowOnly.
        if (source == m_e.m_detailName && m_e.m_detailRow >= 0)
            row = m_e.m_detailRow;
        return ds.value(row, ds.fieldIndex(name));
    }

    QVariant name(const QString& n) override
    {
        const QString upper = n.toUpper();
        // These are prefix matches, so PAGE# and TOTALPAGES# read the same numbers as PAGE and
        // TOTALPAGES, and LINE# the same as LINE.
        if (upper.startsWith(QLatin1String("PAGE")))
            return m_e.m_pageNo;
        if (upper.startsWith(QLatin1String("TOTALPAGES")))
            return m_e.pageCount();
        if (upper.startsWith(QLatin1String("LINE")))
            return m_e.m_line;
        if (upper == QLatin1String("DATE"))
            return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        if (upper == QLatin1String("TIME"))
            return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
        // A variable is evaluated each time it is used. m_depth stops nesting after 20 levels, so
        // a variable that refers to itself yields null instead of recursing forever.
        const ExprPtr e = m_e.m_varExpr.value(upper);
        if (!e || m_e.m_depth > 20)
            return QVariant();
        ++m_e.m_depth;
        const QVariant v = Evaluate(e, *this);
        --m_e.m_depth;
        return v;
    }

    QVariant call(const QString& upper, const QVector<ExprPtr>& args) override
    {
        if (isAggregate(upper))
            return aggregate(upper, args);
        if (isPageAggregate(upper))
            return pageSum(args[0]);
        // An unregistered function name, a missing host callback or a callback that returns false
        // all yield null.
        if (!m_e.m_functions.contains(upper) || !m_e.m_userFunction)
            return QVariant();
        QVariantList values;
        for (const ExprPtr& a : args)
            values << Evaluate(a, *this);
        QVariant result;
        if (!m_e.m_userFunction(upper, values, result))
            return QVariant();
        return result;
    }

    QString checkField(const QString& source, const QString& name) override
    {
        auto it = m_e.m_sources.constFind(source);
        if (it == m_e.m_sources.constEnd())
            return QStringLiteral("未知的数据源“%1”").arg(source);
        if (it->data.fieldIndex(name) < 0)
            return QStringLiteral("未知字段 %1.\"%2\"").arg(source, name);
        return QString();
    }

    QString checkName(const QString& n) override
    {
        const QString upper = n.toUpper();
        if (isBuiltinName(upper) || m_e.m_varExpr.contains(upper))
            return QString();
        return QStringLiteral("未知变量“%1”").arg(n);
    }

    QString checkCall(const QString& upper, int argCount) override
    {
        if (isAggregate(upper) || isPageAggregate(upper)) {
            if (argCount == 1 || (upper == QLatin1String("COUNT") && argCount == 0))
                return QString();
            return QStringLiteral("函数 %1 的参数个数不对").arg(upper);
        }
        auto it = m_e.m_functions.constFind(upper);
        if (it == m_e.m_functions.constEnd())
            return QStringLiteral("未知函数“%1”").arg(upper);
        if (*it != argCount)
            return QStringLiteral("函数 %1 需要 %2 个参数").arg(upper).arg(*it);
        return QString();
    }

private:
    // Sums the argument over the detail rows placed on the page being built, pointing m_detailRow
    // at each one and restoring it afterwards. Fill-up rows at or past the data count are skipped,
    // and outside a built page the result is null.
    QVariant pageSum(const ExprPtr& arg)
    {
        if (m_e.m_pageNo < 1 || m_e.m_pageNo > m_e.m_plan.size())
            return QVariant();
        auto it = m_e.m_sources.constFind(m_e.m_detailName);
        const int rows = it == m_e.m_sources.constEnd() ? 0 : it->data.rowCount();
        const int savedRow = m_e.m_detailRow;
        Money sum;
        for (const ReportEngine::Placement& p : m_e.m_plan[m_e.m_pageNo - 1]) {
            if (p.band != ReportBand::Type::DetailData || p.row >= rows)
                continue;
            m_e.m_detailRow = p.row;
            double d = 0;
            if (ToNumber(Evaluate(arg, *this), d))
                sum += Money::fromDouble(d);
        }
        m_e.m_detailRow = savedRow;
        return sum.toDouble();
    }

    QVariant aggregate(const QString& upper, const QVector<ExprPtr>& args)
    {
        // The argument node belongs to exactly one call, so it keys the cache.
        const ExprNode* key = args.isEmpty() ? nullptr : args[0].get();
        auto cached = m_e.m_aggregates.constFind(key);
        if (key && cached != m_e.m_aggregates.constEnd())
            return *cached;
        auto it = m_e.m_sources.constFind(m_e.m_detailName);
        const int rows = it == m_e.m_sources.constEnd() ? 0 : it->data.rowCount();
        // COUNT with no argument has no node to cache under and simply returns the detail row
        // count.
        if (upper == QLatin1String("COUNT") && !key)
            return rows;
        const int savedRow = m_e.m_detailRow;
        Money sum;
        double mn = 0, mx = 0;
        int n = 0;
        for (int r = 0; r < rows; ++r) {
            m_e.m_detailRow = r;
            double d = 0;
            // Each detail row is evaluated in turn. Values that are not numbers are left out of
            // every aggregate, including COUNT with an argument and AVG's divisor.
            const QVariant v = Evaluate(args[0], *this);
            if (!ToNumber(v, d))
                continue;
            addTo(sum, d);
            // The first counted value seeds both min and max, so a column of only negative values
            // does not report a maximum of 0.
            mn = n == 0 ? d : std::min(mn, d);
            mx = n == 0 ? d : std::max(mx, d);
            ++n;
        }
        m_e.m_detailRow = savedRow;
        QVariant result;
        if (upper == QLatin1String("SUM"))
            result = sum.toDouble();
        else if (upper == QLatin1String("COUNT"))
            result = n;
        else if (upper == QLatin1String("AVG"))
            result = n ? QVariant(sum.toDouble() / n) : QVariant();
        else if (upper == QLatin1String("MIN"))
            result = n ? QVariant(mn) : QVariant();
        else
            result = n ? QVariant(mx) : QVariant();
        // The result is cached until prepare clears the cache, so each total is computed once per
        // preparation and not once per page.
        m_e.m_aggregates.insert(key, result);
        return result;
    }

    ReportEngine& m_e;
};

void ReportEngine::fail(const QString& what) const
{
    // The error names the template by its file name when it came from a file, otherwise by the
    // template's own name.
    const QString name = m_source.isEmpty() ? m_template.name : QFileInfo(m_source).fileName();
    throw LxError(QStringLiteral("报表模板“%1”有误：%2").arg(name, what));
}

void ReportEngine::loadTemplate(const QString& path)
{
    setTemplate(ReportTemplate::load(path), path);
}

void ReportEngine::setTemplate(const ReportTemplate& t, const QString& sourceName)
{
    m_template = t;
    // m_print starts as a plain copy; prepare rebuilds it from m_template and then edits it for
    // the paper and the column layout.
    m_print = t;
    m_source = sourceName;
    m_prepared = false;
    m_standalone = false;
    m_compiled.clear();
    m_compiledOutline.clear();
    m_layouts.clear();
    m_columns.clear();
    m_pages.clear();
    m_plan.clear();
}

void ReportEngine::setDataSet(const QString& name, const ReportDataSet& data, bool currentRowOnly)
{
    if (currentRowOnly) {
        // A master source hands over the row the operator is on, nothing else.
        ReportDataSet one(data.fields());
        // A current row out of range hands over a set with the fields but no rows.
        if (data.currentRow() >= 0 && data.currentRow() < data.rowCount()) {
            QVector<QVariant> row;
            for (int f = 0; f < data.fields().size(); ++f)
                row << data.value(data.currentRow(), f);
            one.appendRow(row);
        }
        m_sources.insert(name, Source{one, true});
        m_prepared = false;
        return;
    }
    m_sources.insert(name, Source{data, currentRowOnly});
    m_prepared = false;
}

void ReportEngine::setPaper(const std::optional<ReportPaper>& paper)
{
    // Setting the same paper again keeps the prepared pages.
    if (paper == m_paper)
        return;
    m_paper = paper;
    m_prepared = false;
}

// Loads pages that were built elsewhere: the template has no bands, the rows become the detail
// source, and the plan gets one empty entry per page so its size matches the pages. m_standalone
// makes prepare refuse to rebuild them.
void ReportEngine::setPreparedPages(const QString& name, const QSizeF& pageSize, const QVector<ReportPage>& pages,
    const ReportDataSet& rows, const QString& sourceName)
{
    ReportTemplate t;
    t.name = name;
    t.pageWidth = pageSize.width();
    t.pageHeight = pageSize.height();
    setTemplate(t, sourceName);
    m_sources.clear();
    m_sources.insert(kDetail, Source{rows, false});
    m_detailName = kDetail;
    m_plan = QVector<QVector<Placement>>(pages.size());
    m_pages.clear();
    for (const ReportPage& p : pages)
        m_pages.push_back(p);
    m_standalone = true;
    m_prepared = true;
}

QString ReportEngine::reportName() const
{
    // An unnamed template falls back to the file's name without its extension.
    return m_template.name.isEmpty() ? QFileInfo(m_source).completeBaseName() : m_template.name;
}

const ReportDataSet* ReportEngine::rows() const
{
    // When neither template has a detail band, no rows are offered; loaded pages offer theirs
    // regardless.
    if (!m_standalone && !m_print.band(ReportBand::Type::DetailData) && !m_template.band(ReportBand::Type::DetailData))
        return nullptr;
    return dataSet(m_detailName);
}

QVector<ReportOutlineEntry> ReportEngine::outline()
{
    QVector<ReportOutlineEntry> out;
    if (!m_prepared)
        return out;
    // An outline is offered only when some band carries outline text, or for loaded pages, which
    // bring their own anchors.
    const bool named = m_standalone
        || std::any_of(m_print.bands.cbegin(), m_print.bands.cend(),
            [](const ReportBand& b) { return !b.outline.trimmed().isEmpty(); });
    if (!named)
        return out;
    for (int i = 0; i < pageCount(); ++i)
        for (const ReportAnchor& a : page(i).anchors)
            out.push_back(ReportOutlineEntry{a.text, i, a.y});
    return out;
}

const ReportDataSet* ReportEngine::dataSet(const QString& name) const
{
    auto it = m_sources.constFind(name);
    return it == m_sources.constEnd() ? nullptr : &it->data;
}

void ReportEngine::clearVariables()
{
    m_variables.clear();
    m_categories.clear();
    m_varExpr.clear();
    m_prepared = false;
}

void ReportEngine::addCategory(const QString& name)
{
    // Each variable falls under the category added most recently before it.
    m_categories << name.trimmed();
}

void ReportEngine::addVariable(const QString& name, const QString& expression)
{
    const QString category = m_categories.isEmpty() ? QString() : m_categories.last();
    for (Variable& v : m_variables) {
        // Names match without regard to case. A redefinition replaces the entry in place and drops
        // its parsed form, so evaluate sees the counts differ and parses again.
        if (v.name.compare(name, Qt::CaseInsensitive) == 0) {
            v = Variable{category, name, expression};
            m_varExpr.remove(name.toUpper());
            return;
        }
    }
    m_variables.push_back(Variable{category, name, expression});
    m_prepared = false;
}

void ReportEngine::addFunction(const QString& declaration)
{
    // Accepts "function NAME" with an optional parameter list. For example, "function Tax(a, b:
    // Double; c: Integer)" splits on ';' into two groups, and the names before each ':' give 2 + 1
    // = 3 parameters.
    static const QRegularExpression re(QStringLiteral(R"(^\s*function\s+([A-Za-z_][A-Za-z0-9_]*)\s*(?:\(([^)]*)\))?)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(declaration);
    if (!m.hasMatch())
        throw LxError(QStringLiteral("函数声明“%1”写法不对").arg(declaration));
    int count = 0;
    const QString params = m.captured(2).trimmed();
    if (!params.isEmpty()) {
        for (const QString& group : params.split(QLatin1Char(';'))) {
            const QString names = group.section(QLatin1Char(':'), 0, 0);
            count += int(names.split(QLatin1Char(','), Qt::SkipEmptyParts).size());
        }
    }
    // Stored upper-cased with its parameter count, which checkCall requires exactly; declaring the
    // same name again replaces the count.
    m_functions.insert(m.captured(1).toUpper(), count);
}

void ReportEngine::compile()
{
    m_varExpr.clear();
    for (const Variable& v : m_variables) {
        try {
            // Variable expressions are only parsed here; a parse error is reported with the
            // variable's name.
            m_varExpr.insert(v.name.toUpper(), ParseExpression(v.expression));
        } catch (const LxError& e) {
            fail(QStringLiteral("变量“%1”的值无法计算（%2）").arg(v.name, e.message()));
        }
    }
    const ReportBand* detail = m_print.band(ReportBand::Type::DetailData);
    // When the detail band names no dataset, its rows come from kDetail.
    m_detailName = detail && !detail->dataset.isEmpty() ? detail->dataset : kDetail;
    if (detail && !m_sources.contains(m_detailName))
        fail(QStringLiteral("明细数据带绑定的数据源“%1”不存在").arg(m_detailName));

    EngineContext ctx(*this);
    // Parses a text into literal and expression segments and checks each expression's sources,
    // fields, names and calls against the current sources, variables and functions; any failure
    // aborts through fail.
    auto compileText = [&](const QString& text) {
        CompiledObject c;
        try {
            c.segments = ParseTemplateText(text);
        } catch (const LxError& e) {
            fail(e.message());
        }
        for (const TextSegment& s : c.segments) {
            if (!s.expr)
                continue;
            const QString err = CheckExpression(s.expr, ctx);
            if (!err.isEmpty())
                fail(QStringLiteral("[%1]：%2").arg(s.source, err));
        }
        return c;
    };
    m_compiled.clear();
    m_compiledOutline.clear();
    for (const ReportBand& b : m_print.bands) {
        if (!b.dataset.isEmpty() && !m_sources.contains(b.dataset))
            fail(QStringLiteral("数据带 %1 绑定的数据源“%2”不存在").arg(BandTypeName(b.type), b.dataset));
        if (!b.outline.trimmed().isEmpty())
            m_compiledOutline.insert(&b, compileText(b.outline));
        for (const ReportObject& o : b.objects) {
            // Only text and barcode objects carry expressions; lines, rectangles, pictures and
            // column lists are not compiled.
            if (o.kind != ReportObject::Kind::Text && o.kind != ReportObject::Kind::Barcode)
                continue;
            m_compiled.insert(&o, compileText(o.text));
        }
    }

    m_groupConditions.clear();
    const QString groups = CheckGroupBands(m_print);
    if (!groups.isEmpty())
        fail(groups);
    for (const ReportBand& b : m_print.bands) {
        if (b.type != ReportBand::Type::GroupHeader)
            continue;
        QString cond = b.condition.trimmed();
        // A condition may be written in brackets, like an expression embedded in text; the
        // brackets are removed before parsing.
        if (cond.startsWith(QLatin1Char('[')) && cond.endsWith(QLatin1Char(']')))
            cond = cond.mid(1, cond.size() - 2);
        ExprPtr e;
        try {
            e = ParseExpression(cond);
        } catch (const LxError& err) {
            fail(QStringLiteral("分组条件“%1”：%2").arg(b.condition, err.message()));
        }
        const QString err = CheckExpression(e, ctx);
        if (!err.isEmpty())
            fail(QStringLiteral("分组条件“%1”：%2").arg(b.condition, err));
        // The conditions follow the group headers' band order, one per level, with the outermost
        // first.
        m_groupConditions << e;
    }
}

QVariant ReportEngine::evaluate(const QString& expression)
{
    // Variables added or removed since the last compile show up as a changed count and are parsed
    // again here; a parse error propagates as LxError.
    if (m_varExpr.size() != m_variables.size()) {
        m_varExpr.clear();
        for (const Variable& v : m_variables)
            m_varExpr.insert(v.name.toUpper(), ParseExpression(v.expression));
    }
    EngineContext ctx(*this);
    const ExprPtr e = ParseExpression(expression);
    const QString err = CheckExpression(e, ctx);
    if (!err.isEmpty())
        throw LxError(err);
    // Sums are cached by the address of their argument; this expression dies
    // here and the next one may be built at the same address.
    const auto aggregates = m_aggregates;
    const QVariant v = Evaluate(e, ctx);
    m_aggregates = aggregates;
    return v;
}

void ReportEngine::applyPaper()
{
    if (!m_paper)
        return;
    // The content width before the change is kept so that objects can stretch by the ratio of the
    // two content widths.
    const double before = m_print.contentWidth();
    m_print.pageWidth = m_paper->size.width();
    m_print.pageHeight = m_paper->size.height();
    m_print.marginLeft = m_paper->margins.left();
    m_print.marginTop = m_paper->margins.top();
    m_print.marginRight = m_paper->margins.right();
    m_print.marginBottom = m_paper->margins.bottom();
    if (m_print.contentWidth() < 10 || m_print.pageHeight - m_print.marginTop - m_print.marginBottom < 10)
        throw LxError(QStringLiteral("页边距太大，纸张上没有可打印的区域"));
    // The bands span the page between the margins, so their objects follow
    // the new width as a list's do when it turns to landscape.
    const double stretch = m_print.contentWidth() / before;
    if (std::abs(stretch - 1) < kEps)
        return;
    for (ReportBand& b : m_print.bands) {
        for (ReportObject& o : b.objects) {
            o.x *= stretch;
            o.w *= stretch;
        }
    }
}

void ReportEngine::prepare()
{
    if (m_standalone)
        throw LxError(QStringLiteral("打开的报表文件“%1”没有报表模板，不能重新生成").arg(reportName()));
    m_prepared = false;
    m_aggregates.clear();
    // Each preparation starts again from the unchanged template, so a paper turn or stretch is
    // never applied twice.
    m_print = m_template;
    // The printed copy is edited in place from here on (turned, laid out)
    // and its objects are referred to by address: it shares nothing.
    for (ReportBand& b : m_print.bands)
        b.objects.detach();
    // The paper comes first so the column layout measures against the final width; the layout
    // itself turns the page only when no paper was chosen.
    applyPaper();
    m_layouts.clear();
    m_columns.clear();
    layoutColumns();
    compile();

    const ReportTemplate& t = m_print;
    const ReportBand* title = t.band(ReportBand::Type::ReportTitle);
    const ReportBand* header = t.band(ReportBand::Type::PageHeader);
    const ReportBand* master = t.band(ReportBand::Type::MasterData);
    const ReportBand* dheader = t.band(ReportBand::Type::DetailHeader);
    const ReportBand* detail = t.band(ReportBand::Type::DetailData);
    const ReportBand* pageBreak = t.band(ReportBand::Type::DetailPageFooter);
    const ReportBand* dfooter = t.band(ReportBand::Type::DetailFooter);
    const ReportBand* footer = t.band(ReportBand::Type::PageFooter);

    int rows = 0;
    if (detail) {
        // compile has just set m_detailName for the detail band.
        rows = m_sources.value(m_detailName).data.rowCount();
        QString fill = detail->fillTo.trimmed();
        if (fill.startsWith(QLatin1Char('[')) && fill.endsWith(QLatin1Char(']')))
            fill = fill.mid(1, fill.size() - 2);
        if (!fill.isEmpty()) {
            QVariant v;
            try {
                v = evaluate(fill);
            } catch (const LxError& e) {
                fail(QStringLiteral("明细数据带的填充行数“%1”：%2").arg(detail->fillTo, e.message()));
            }
            double d = 0;
            if (!ToNumber(v, d))
                fail(QStringLiteral("明细数据带的填充行数“%1”不是数字").arg(detail->fillTo));
            // Fill-up only pads the detail to at least the given count, capped at 100000, and
            // never drops data rows; for example, 3 data rows with a fill-up of 10 give 10 rows,
            // the last 7 past the data.
            rows = std::max(rows, std::min(int(d), 100000));
        }
    }

    QVector<const ReportBand*> groupHeaders, groupFooters;
    for (const ReportBand& b : t.bands) {
        if (b.type == ReportBand::Type::GroupHeader)
            groupHeaders << &b;
        else if (b.type == ReportBand::Type::GroupFooter)
            groupFooters << &b;
    }
    const ReportBand* summary = t.band(ReportBand::Type::ReportSummary);

    const double top = t.marginTop;
    // limit is where the page footer starts; the footer is placed there on every page once
    // planning ends.
    const double limit = t.pageHeight - t.marginBottom - (footer ? footer->height : 0);
    m_plan.clear();
    double y = top;
    double freshY = top;
    auto place = [&](const ReportBand* b, int row) {
        // Each placement records the band's position in t.bands, so bands of the same type, such
        // as group levels, are told apart when pages are built.
        m_plan.last().push_back(Placement{b->type, row, y, int(b - t.bands.constData())});
        y += b->height;
    };
    auto newPage = [&](bool first) {
        m_plan.push_back({});
        y = top;
        if (first && title)
            place(title, -1);
        if (header)
            place(header, -1);
        freshY = y;
    };
    // A band that does not fit goes to the next page, unless the page has
    // nothing but its headers yet: then it prints anyway rather than forever
    // starting new pages.
    auto fits = [&](double h) { return y + h <= limit + kEps || std::abs(y - freshY) < kEps; };

    newPage(true);
    if (master) {
        if (!fits(master->height))
            newPage(false);
        place(master, -1);
    }
    if (detail) {
        // A page the rows continue from closes with its page subtotal; the
        // last row keeps the detail footer company, so neither a row nor the
        // footer stands alone on a sheet when the page can hold them together.
        const double pageBreakH = pageBreak ? pageBreak->height : 0;
        const double footerH = dfooter ? dfooter->height : 0;
        // Row r reserves room for the page subtotal when more rows follow, or for the detail
        // footer when it is the last row.
        auto after = [&](int r) { return r + 1 < rows ? pageBreakH : footerH; };
        int onPage = 0;
        auto breakPage = [&] {
            if (pageBreak && onPage > 0)
                place(pageBreak, -1);
            newPage(false);
            if (dheader)
                place(dheader, -1);
            // freshY moves past the repeated detail header too, so a page holding only headers
            // still accepts a row taller than its room.
            freshY = y;
            onPage = 0;
        };
        // A group's header stays with its first row, its footer with its last.
        const QVector<int> starts = groupStarts(rows);
        const int levels = int(groupHeaders.size());
        auto headersFrom = [&](int level) {
            double h = 0;
            for (int l = level; l < levels; ++l)
                h += groupHeaders[l]->height;
            return h;
        };
        auto footersFrom = [&](int level) {
            double h = 0;
            for (int l = level; l < groupFooters.size(); ++l)
                h += groupFooters[l]->height;
            return h;
        };
        // For example, with two levels, a new outer group at r (starts[r] = 0) and the next row
        // continuing (starts[r + 1] = 2) needs both headers, the row and no footers, plus the
        // subtotal room.
        auto rowNeeds
            = [&](int r) { return headersFrom(starts[r]) + detail->height + footersFrom(starts[r + 1]) + after(r); };
        if (dheader) {
            // The detail header asks for room for itself and the first row together, so it never
            // ends a page alone.
            if (!fits(dheader->height + (rows > 0 ? rowNeeds(0) : 0)))
                newPage(false);
            place(dheader, -1);
        }
        for (int r = 0; r < rows; ++r) {
            // The first row stays with the detail header placed for it.
            if (!fits(rowNeeds(r)) && (onPage > 0 || !dheader))
                breakPage();
            for (int l = starts[r]; l < levels; ++l)
                place(groupHeaders[l], r);
            place(detail, r);
            ++onPage;
            // Footers close from the innermost level outward, down to the level at which the next
            // row starts.
            for (int l = int(groupFooters.size()) - 1; l >= starts[r + 1]; --l)
                place(groupFooters[l], r);
        }
    }
    if (dfooter) {
        if (!fits(dfooter->height))
            newPage(false);
        place(dfooter, -1);
    }
    if (summary) {
        if (!fits(summary->height))
            newPage(false);
        place(summary, -1);
    }
    if (footer)
        for (auto& p : m_plan)
            p.push_back(Placement{footer->type, -1, limit});

    m_pages.clear();
    // Pages start empty and are built on first access through page().
    m_pages.resize(m_plan.size());
    // Barcodes are checked now, with each placement's page and row set, so a value the barcode
    // cannot encode fails prepare instead of showing up on a page.
    checkBarcodes();
    m_prepared = true;
}

QVector<int> ReportEngine::groupStarts(int rows)
{
    const int levels = int(m_groupConditions.size());
    // Every entry starts at levels, meaning no group begins there. For example, one level with
    // keys A, A, B over 3 rows gives starts [0, 1, 0, 0].
    QVector<int> starts(rows + 1, levels);
    if (levels == 0 || rows == 0)
        return starts;
    starts[0] = 0;
    starts[rows] = 0; // the end of the rows closes every group
    // Fill-up rows past the data belong to the last group.
    const int dataRows = std::min(rows, m_sources.value(m_detailName).data.rowCount());
    EngineContext ctx(*this);
    QStringList previous;
    for (int r = 0; r < dataRows; ++r) {
        m_detailRow = r;
        QStringList keys;
        for (const ExprPtr& e : m_groupConditions)
            keys << ValueText(Evaluate(e, ctx));
        if (r > 0) {
            int level = 0;
            // Finds the first level whose key differs from the previous row; every deeper level
            // restarts along with it.
            while (level < levels && keys[level] == previous[level])
                ++level;
            starts[r] = level;
        }
        previous = keys;
    }
    // Reset to -1 so that later field reads use the detail source's current row.
    m_detailRow = -1;
    return starts;
}

void ReportEngine::checkBarcodes()
{
    for (int i = 0; i < m_plan.size(); ++i) {
        m_pageNo = i + 1;
        for (const Placement& p : m_plan[i]) {
            const ReportBand& b = p.index >= 0 ? m_print.bands[p.index] : *m_print.band(p.band);
            for (const ReportObject& o : b.objects) {
                if (o.kind != ReportObject::Kind::Barcode)
                    continue;
                m_detailRow = p.band == ReportBand::Type::DetailData || p.band == ReportBand::Type::GroupHeader
                        || p.band == ReportBand::Type::GroupFooter
                    ? p.row
                    : -1;
                // LINE is the row number counted from 1; bands placed without a row get 0.
                m_line = p.row + 1;
                try {
                    BarcodeItems(o.barcode, objectText(o, m_compiled.value(&o)).trimmed(), QRectF(0, 0, o.w, o.h),
                        o.showText, o.font);
                } catch (const LxError& e) {
                    // The page state is reset before failing, so the engine is not left pointing
                    // at a page or row.
                    m_detailRow = -1;
                    m_line = 0;
                    fail(e.message());
                }
            }
        }
    }
    m_detailRow = -1;
    m_line = 0;
    m_pageNo = 0;
}

const ReportPage& ReportEngine::page(int index)
{
    // Valid only after prepare or setPreparedPages; each page is built once and then kept in
    // m_pages.
    Q_ASSERT(m_prepared && index >= 0 && index < m_pages.size());
    if (!m_pages[index])
        m_pages[index] = buildPage(index);
    return *m_pages[index];
}

ReportPage ReportEngine::buildPage(int index)
{
    ReportPage page;
    m_pageNo = index + 1;
    for (const Placement& p : m_plan[index]) {
        const ReportBand* b = p.index >= 0 ? &m_print.bands[p.index] : m_print.band(p.band);
        // A group's bands show the fields of the row they stand by.
        m_detailRow = p.band == ReportBand::Type::DetailData || p.band == ReportBand::Type::GroupHeader
                || p.band == ReportBand::Type::GroupFooter
            ? p.row
            : -1;
        m_line = p.row + 1;
        emitBand(page, *b, p.y);
    }
    m_detailRow = -1;
    m_line = 0;
    return page;
}

QString ReportEngine::objectText(const ReportObject& o, const CompiledObject& c, bool* number)
{
    EngineContext ctx(*this);
    QString out;
    int expressions = 0;
    bool numeric = false;
    bool words = false;
    for (const TextSegment& s : c.segments) {
        if (!s.expr) {
            out += s.literal;
            words = words || !s.literal.trimmed().isEmpty();
            continue;
        }
        ++expressions;
        const QVariant v = Evaluate(s.expr, ctx);
        double d = 0;
        // A date mask formats only date-like values; anything else goes on to number or plain
        // formatting.
        if (isDateMask(o.format) && isDateValue(v)) {
            out += CallBuiltin(QStringLiteral("FORMATDATETIME"), {o.format, v}).toString();
        } else if (IsNumeric(v) && ToNumber(v, d)) {
            numeric = true;
            out += o.format.isEmpty() ? ValueText(v) : FormatNumber(o.format, d);
        } else {
            out += ValueText(v);
        }
    }
    if (number)
        *number = numeric && (!o.format.isEmpty() || (expressions == 1 && !words));
    return out;
}

QString ReportEngine::cellText(const Column& c, const QVariant& v, const ReportObject& o) const
{
    if (!IsNumeric(v))
        return ValueText(v);
    // A mask from the window overrides the template's format, and an empty mask prints the value
    // as stored.
    if (c.masked)
        return c.mask.isEmpty() ? ValueText(v) : FormatNumber(c.mask, v.toDouble());
    // Otherwise the template's format applies only to columns holding fractions, so whole counts
    // and codes keep their plain text.
    return c.decimal && !o.format.isEmpty() ? FormatNumber(o.format, v.toDouble()) : ValueText(v);
}

QString ReportEngine::sumText(const Column& c, const ReportObject& o) const
{
    const QString mask = c.masked ? c.mask : o.format;
    // Totals follow the same mask rule as cells; with no mask at all they print as Money's own
    // text.
    return mask.isEmpty() ? c.sum.toString() : FormatNumber(mask, c.sum.toDouble());
}

namespace {
// Room a cell's text needs beyond its own width: the renderer's inset on
// both sides, and a little for the printer's resolution, to which a font's
// size is rounded (a few percent wider at worst on paper).
constexpr double kCellInset = 1.6;
constexpr double kTextSlack = 1.03;
constexpr double kSlackMm = 0.3;
// A name or a note wider than this is cut rather than widened further.
constexpr double kMaxTextColumnMm = 60;
// The smallest size a crowded list shrinks its text to.
constexpr double kMinListPt = 4;
} // namespace

// A list's columns share the width between them by what they must show:
// a key (bill number, date, code) shows its widest value whole, a number
// its widest value at the object's size, any column its caption; names and
// notes get what is left, cut with "…" where it is not enough. When that
// does not fit, the page turns to landscape, then numbers narrow (printing
// in a smaller size, never losing a digit), then all text gets smaller, in
// that order.
void ReportEngine::layoutColumns()
{
    const ReportBand* detailBand = m_print.band(ReportBand::Type::DetailData);
    const QString detailName = detailBand && !detailBand->dataset.isEmpty() ? detailBand->dataset : kDetail;
    // The detail source is found here independently, because compile, which sets m_detailName,
    // runs after the layout.
    const ReportDataSet& ds = m_sources.value(detailName).data;

    struct Need {
        double caption = 0; // at the object's size, inset included
        double value = 0;
    };
    struct Group {
        double x = 0, w = 0;
        QStringList exclude;
        QVector<ReportObject*> objects;
        const ReportObject* caption = nullptr;
        const ReportObject* value = nullptr;
        const ReportObject* sum = nullptr;
        QVector<Column> columns;
        QVector<Need> needs;
        double size = 9; // the value cells' size, which the numbers shrink from
    };
    QVector<Group> groups;
    for (ReportBand& b : m_print.bands) {
        for (ReportObject& o : b.objects) {
            if (o.kind != ReportObject::Kind::Columns)
                continue;
            QStringList exclude;
            for (const QString& e : o.exclude)
                exclude << e.trimmed().toLower();
            exclude.sort();
            // Column objects with the same x, width and exclusions (lower-cased and sorted) form
            // one table, so the caption, value and sum rows share its column widths.
            auto g = std::find_if(groups.begin(), groups.end(), [&](const Group& g) {
                return std::abs(g.x - o.x) < kEps && std::abs(g.w - o.w) < kEps && g.exclude == exclude;
            });
            if (g == groups.end()) {
                groups.push_back(Group{o.x, o.w, exclude, {}, nullptr, nullptr, nullptr, {}, {}, 9});
                g = groups.end() - 1;
            }
            g->objects << &o;
            if (o.part == QLatin1String("caption"))
                g->caption = &o;
            else if (o.part == QLatin1String("sum"))
                g->sum = &o;
            else
                g->value = &o;
        }
    }
    if (groups.isEmpty())
        return;

    for (Group& g : groups) {
        // A part that is missing borrows the value object's font, or the first object's when there
        // is no value part.
        const ReportObject* valueObj = g.value ? g.value : g.objects.first();
        const ReportObject* captionObj = g.caption ? g.caption : valueObj;
        const ReportObject* sumObj = g.sum ? g.sum : valueObj;
        g.size = std::max(1.0, valueObj->font.size);
        ReportTextMeter captionMeter(captionObj->font), valueMeter(valueObj->font), sumMeter(sumObj->font);
        for (int f = 0; f < ds.fields().size(); ++f) {
            const QString name = ds.fields()[f];
            if (g.exclude.contains(name.toLower()))
                continue;
            Column c;
            c.field = f;
            c.caption = name;
            c.key = ds.isKeyField(f);
            c.masked = ds.hasFieldFormat(f);
            c.mask = ds.fieldFormat(f);
            bool any = false;
            for (int r = 0; r < ds.rowCount(); ++r) {
                const QVariant& v = ds.value(r, f);
                if (v.isNull())
                    continue;
                any = true;
                // A single non-numeric value makes the whole column text. Nulls are skipped, and a
                // column with no non-null value counts as not numeric.
                if (!IsNumeric(v))
                    c.numeric = false;
                // Only double or float values mark a column as holding fractions, so integer
                // columns are never totalled.
                if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
                    c.decimal = true;
            }
            c.numeric = c.numeric && any;
            // A column is totalled only when it is numeric, holds fractions and the data set
            // allows it as a sum field.
            c.summed = c.numeric && c.decimal && ds.isSumField(f);
            if (c.summed)
                for (int r = 0; r < ds.rowCount(); ++r)
                    if (double d = 0; ToNumber(ds.value(r, f), d))
                        addTo(c.sum, d);
            // Every value of a key or a number counts, since neither may be
            // cut; a name or note is judged by its first rows.
            const int rows = c.key || c.numeric ? ds.rowCount() : std::min(ds.rowCount(), 200);
            double widest = 0;
            QString widestText;
            // Quantities and prices repeat: each number is formatted once.
            QSet<double> seen;
            for (int r = 0; r < rows; ++r) {
                const QVariant& v = ds.value(r, f);
                if (c.numeric) {
                    if (double d = 0; ToNumber(v, d) && !std::isnan(d)) {
                        if (seen.contains(d))
                            continue;
                        seen.insert(d);
                    }
                }
                const QString text = cellText(c, v, *valueObj);
                // quickWidth picks the text that looks widest, and only that one text is then
                // measured with width().
                if (const double w = valueMeter.quickWidth(text); w > widest) {
                    widest = w;
                    widestText = text;
                }
            }
            widest = std::max(widest, valueMeter.width(widestText));
            if (c.summed)
                widest = std::max(widest, sumMeter.width(sumText(c, *sumObj)));
            else if (g.columns.isEmpty())
                widest = std::max(widest, sumMeter.width(QStringLiteral("合计")));
            Need n;
            // For example, a caption 10 mm wide needs 10 × 1.03 + 0.3 + 1.6 = 12.2 mm.
            n.caption = captionMeter.width(name) * kTextSlack + kSlackMm + kCellInset;
            n.value = widest * kTextSlack + kSlackMm + kCellInset;
            g.columns << c;
            g.needs << n;
        }
    }

    // Widths at font scale k; numbers full or narrowed as far as their
    // smallest size allows.
    auto at = [](double need, double k) { return (need - kCellInset) * k + kCellInset; };
    struct Widths {
        double keys = 0, numbersFull = 0, numbersNarrow = 0, texts = 0;
    };
    auto widths = [&](const Group& g, double k) {
        Widths w;
        // Numbers may narrow down to kReportMinNumberPt, but never print larger than scale k.
        const double smallest = std::min(k, kReportMinNumberPt / g.size);
        for (int i = 0; i < g.columns.size(); ++i) {
            const Column& c = g.columns[i];
            const Need& n = g.needs[i];
            if (c.key) {
                w.keys += std::max(at(n.caption, k), at(n.value, k));
            } else if (c.numeric) {
                w.numbersFull += std::max(at(n.caption, k), at(n.value, k));
                w.numbersNarrow += std::max(at(n.caption, k), at(n.value, smallest));
            } else {
                // Names and notes count only their caption here; any width they want beyond it
                // comes later from the room left over.
                w.texts += at(n.caption, k);
            }
        }
        return w;
    };

    // Landscape first, where the columns do not fit at their full size.
    const bool portrait = m_print.pageWidth < m_print.pageHeight;
    const bool crowded = std::any_of(groups.cbegin(), groups.cend(), [&](const Group& g) {
        const Widths w = widths(g, 1);
        return w.keys + w.numbersFull + w.texts > g.w + kEps;
    });
    // Paper the operator chose is kept as chosen.
    if (portrait && crowded && !m_paper) {
        const double before = m_print.contentWidth();
        // Swapping width and height turns the page to landscape, and objects stretch by the
        // content-width ratio, as applyPaper does.
        std::swap(m_print.pageWidth, m_print.pageHeight);
        const double stretch = m_print.contentWidth() / before;
        for (ReportBand& b : m_print.bands) {
            for (ReportObject& o : b.objects) {
                o.x *= stretch;
                o.w *= stretch;
            }
        }
        for (Group& g : groups) {
            g.x *= stretch;
            g.w *= stretch;
        }
    }

    for (Group& g : groups) {
        const double room = g.w;
        auto fits = [&](double k, bool narrow) {
            const Widths w = widths(g, k);
            return w.keys + (narrow ? w.numbersNarrow : w.numbersFull) + w.texts <= room + kEps;
        };
        double k = 1;
        // First tries full-size text with the numbers narrowed, before shrinking all text.
        if (!fits(1, true)) {
            // The largest size at which it fits, to a hundredth of a point.
            double lo = std::min(1.0, kMinListPt / g.size), hi = 1;
            if (fits(lo, true)) {
                while ((hi - lo) * g.size > 0.01) {
                    const double mid = (lo + hi) / 2;
                    (fits(mid, true) ? lo : hi) = mid;
                }
            }
            k = lo;
        }
        const Widths total = widths(g, k);
        // How far the numbers get from their narrowest to their full width.
        const double numberRoom = room - total.keys - total.texts - total.numbersNarrow;
        const double spread = total.numbersFull - total.numbersNarrow;
        // t = 0 keeps the numbers at their narrowest and 1 at full size; for example, 4 mm of room
        // over a 10 mm spread gives t = 0.4.
        const double t = spread <= kEps ? 1 : std::clamp(numberRoom / spread, 0.0, 1.0);
        const double smallest = std::min(k, kReportMinNumberPt / g.size);
        QVector<double> w(g.columns.size());
        QVector<double> more(g.columns.size(), 0); // what a name or note would still like
        double used = 0, wanted = 0;
        for (int i = 0; i < g.columns.size(); ++i) {
            const Column& c = g.columns[i];
            const Need& n = g.needs[i];
            const double caption = at(n.caption, k);
            if (c.key) {
                w[i] = std::max(caption, at(n.value, k));
            } else if (c.numeric) {
                const double narrow = std::max(caption, at(n.value, smallest));
                w[i] = narrow + (std::max(caption, at(n.value, k)) - narrow) * t;
            } else {
                w[i] = caption;
                // A name or note may grow toward its widest value, but never past
                // kMaxTextColumnMm.
                more[i] = std::max(0.0, std::min(at(n.value, k), kMaxTextColumnMm) - caption);
                wanted += more[i];
            }
            used += w[i];
        }
        double left = room - used;
        if (left > 0 && wanted > 0) {
            // The leftover room is shared in proportion to each text column's wish, up to the
            // whole of each wish.
            const double share = std::min(1.0, left / wanted);
            for (int i = 0; i < w.size(); ++i)
                w[i] += more[i] * share;
            left -= wanted * share;
        }
        // The table spans its whole width; too wide even at the smallest
        // size, every column gives up its share.
        const double sum = room - left;
        // Any remaining slack or overflow is spread over every column in proportion: 180 mm of
        // columns in 160 mm of room each shrink by 160/180.
        if (sum > 0 && (left > kEps || left < -kEps)) {
            for (double& v : w)
                v *= room / sum;
        }
        double x = g.x;
        for (int i = 0; i < g.columns.size(); ++i) {
            g.columns[i].x = x;
            g.columns[i].w = w[i];
            x += w[i];
        }
        // All parts of the table share this layout; m_columns maps each of its objects to the
        // layout for emitBand.
        ColumnLayout layout{g.columns, k};
        m_layouts.push_back(layout);
        for (ReportObject* o : g.objects)
            m_columns.insert(o, int(m_layouts.size()) - 1);
    }
}

void ReportEngine::emitBand(ReportPage& page, const ReportBand& band, double top)
{
    const double left = m_print.marginLeft;
    // A band with outline text adds an anchor at its top, unless the evaluated text comes out
    // blank.
    if (const auto named = m_compiledOutline.constFind(&band); named != m_compiledOutline.constEnd()) {
        EngineContext ctx(*this);
        QString text;
        for (const TextSegment& s : named->segments)
            text += s.expr ? ValueText(Evaluate(s.expr, ctx)) : s.literal;
        text = text.simplified();
        if (!text.isEmpty())
            page.anchors.push_back(ReportAnchor{text, top});
    }
    for (const ReportObject& o : band.objects) {
        DrawItem it;
        // Object positions are relative to the left margin and to the top of the band.
        it.rect = QRectF(left + o.x, top + o.y, o.w, o.h);
        it.font = o.font;
        it.align = o.align;
        it.wrap = o.wrap;
        it.frame = o.frame;
        it.frameWidth = o.frameWidth;
        it.lineWidth = o.lineWidth;
        it.fill = o.fill;
        it.color = o.color;
        switch (o.kind) {
        case ReportObject::Kind::Line:
            it.kind = DrawItem::Kind::Line;
            page.items.push_back(it);
            break;
        case ReportObject::Kind::Rect:
            it.kind = DrawItem::Kind::Rect;
            page.items.push_back(it);
            break;
        case ReportObject::Kind::Text:
            it.kind = DrawItem::Kind::Text;
            it.text = objectText(o, m_compiled.value(&o), &it.number);
            page.items.push_back(it);
            break;
        case ReportObject::Kind::Picture:
            it.kind = DrawItem::Kind::Picture;
            it.picture = o.picture;
            page.items.push_back(it);
            break;
        case ReportObject::Kind::Barcode: {
            const QString value = objectText(o, m_compiled.value(&o)).trimmed();
            try {
                page.items << BarcodeItems(o.barcode, value, it.rect, o.showText, o.font);
            } catch (const LxError& e) {
                // Checked while preparing; a value that changed since (the
                // time) shows its problem where the bars would be.
                it.kind = DrawItem::Kind::Text;
                it.text = e.message();
                it.wrap = true;
                it.color = Qt::red;
                page.items.push_back(it);
            }
            break;
        }
        case ReportObject::Kind::Columns: {
            const auto laid = m_columns.constFind(&o);
            // A column object with no layout prints nothing.
            if (laid == m_columns.constEnd())
                break;
            const ReportDataSet& ds = m_sources.value(m_detailName).data;
            const ColumnLayout& layout = m_layouts[*laid];
            const QVector<Column>& cols = layout.columns;
            for (int i = 0; i < cols.size(); ++i) {
                const Column& c = cols[i];
                DrawItem cell = it;
                cell.kind = DrawItem::Kind::Text;
                cell.rect = QRectF(left + c.x, top + o.y, c.w, o.h);
                // Cells take the table's font scale from layoutColumns.
                cell.font.size = o.font.size * layout.fontScale;
                // Only the vertical alignment comes from the object; each cell chooses its
                // horizontal alignment below.
                cell.align = (o.align & Qt::AlignVertical_Mask);
                if (o.part == QLatin1String("caption")) {
                    // A title is not cut either (on a coarse screen it may
                    // need a hair more than on paper).
                    cell.text = c.caption;
                    cell.number = true;
                    cell.align |= Qt::AlignHCenter;
                } else if (o.part == QLatin1String("sum")) {
                    cell.align |= c.numeric ? Qt::AlignRight : Qt::AlignLeft;
                    if (c.summed) {
                        cell.number = true;
                        cell.text = sumText(c, o);
                    } else if (i == 0) {
                        cell.text = QStringLiteral("合计");
                        cell.align = (o.align & Qt::AlignVertical_Mask) | Qt::AlignHCenter;
                    }
                } else {
                    // Value cells read the row that buildPage set; a fill-up row past the data
                    // gets a null value.
                    const QVariant& v = ds.value(m_detailRow, c.field);
                    cell.align |= c.numeric ? Qt::AlignRight : Qt::AlignLeft;
                    cell.number = c.key || (c.numeric && IsNumeric(v));
                    cell.text = cellText(c, v, o);
                }
                page.items.push_back(cell);
            }
            break;
        }
        }
    }
}
