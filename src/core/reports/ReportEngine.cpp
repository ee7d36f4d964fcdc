#include "ReportEngine.h"

#include "common/LxError.h"
#include "money/Money.h"

#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>

namespace {
// A total is exact or the report fails with the reason; it never carries on
// with a wrong figure.
void addTo(Money& sum, double value)
{
    try {
        sum += Money::fromDouble(value);
    } catch (const MoneyRangeError& e) {
        throw LxError(QStringLiteral("报表合计无法计算：") + e.message());
    }
}

constexpr double kEps = 1e-6;

bool isBuiltinName(const QString& upper)
{
    static const QStringList names = {QStringLiteral("PAGE"), QStringLiteral("PAGE#"),
                                      QStringLiteral("TOTALPAGES"), QStringLiteral("TOTALPAGES#"),
                                      QStringLiteral("LINE"), QStringLiteral("LINE#"),
                                      QStringLiteral("DATE"), QStringLiteral("TIME")};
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

// Rough printed width in character cells: a CJK character is about twice as
// wide as a digit. Column layout only needs proportions.
double textCells(const QString& s)
{
    double w = 0;
    for (const QChar c : s)
        w += c.unicode() >= 0x2E80 ? 2.0 : 1.1;
    return w;
}
} // namespace

class EngineContext : public ExprContext {
public:
    explicit EngineContext(ReportEngine& e)
        : m_e(e)
    {
    }

    QVariant field(const QString& source, const QString& name) override
    {
        auto it = m_e.m_sources.constFind(source);
        if (it == m_e.m_sources.constEnd())
            return QVariant();
        const ReportDataSet& ds = it->data;
        int row = ds.currentRow();
        if (source == m_e.m_detailName && m_e.m_detailRow >= 0)
            row = m_e.m_detailRow;
        return ds.value(row, ds.fieldIndex(name));
    }

    QVariant name(const QString& n) override
    {
        const QString upper = n.toUpper();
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
        if (upper == QLatin1String("COUNT") && !key)
            return rows;
        const int savedRow = m_e.m_detailRow;
        Money sum;
        double mn = 0, mx = 0;
        int n = 0;
        for (int r = 0; r < rows; ++r) {
            m_e.m_detailRow = r;
            double d = 0;
            const QVariant v = Evaluate(args[0], *this);
            if (!ToNumber(v, d))
                continue;
            addTo(sum, d);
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
        m_e.m_aggregates.insert(key, result);
        return result;
    }

    ReportEngine& m_e;
};

void ReportEngine::fail(const QString& what) const
{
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
    m_source = sourceName;
    m_prepared = false;
    m_compiled.clear();
    m_columns.clear();
    m_pages.clear();
    m_plan.clear();
}

void ReportEngine::setDataSet(const QString& name, const ReportDataSet& data, bool currentRowOnly)
{
    if (currentRowOnly) {
        // A master source hands over the row the operator is on, nothing else.
        ReportDataSet one(data.fields());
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
    m_categories << name.trimmed();
}

void ReportEngine::addVariable(const QString& name, const QString& expression)
{
    const QString category = m_categories.isEmpty() ? QString() : m_categories.last();
    for (Variable& v : m_variables) {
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
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*function\s+([A-Za-z_][A-Za-z0-9_]*)\s*(?:\(([^)]*)\))?)"),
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
    m_functions.insert(m.captured(1).toUpper(), count);
}

void ReportEngine::compile()
{
    m_varExpr.clear();
    for (const Variable& v : m_variables) {
        try {
            m_varExpr.insert(v.name.toUpper(), ParseExpression(v.expression));
        } catch (const LxError& e) {
            fail(QStringLiteral("变量“%1”的值无法计算（%2）").arg(v.name, e.message()));
        }
    }
    const ReportBand* detail = m_template.band(ReportBand::Type::DetailData);
    m_detailName = detail && !detail->dataset.isEmpty() ? detail->dataset : kDetail;
    if (detail && !m_sources.contains(m_detailName))
        fail(QStringLiteral("明细数据带绑定的数据源“%1”不存在").arg(m_detailName));

    EngineContext ctx(*this);
    m_compiled.clear();
    for (const ReportBand& b : m_template.bands) {
        if (!b.dataset.isEmpty() && !m_sources.contains(b.dataset))
            fail(QStringLiteral("数据带 %1 绑定的数据源“%2”不存在").arg(BandTypeName(b.type), b.dataset));
        for (const ReportObject& o : b.objects) {
            if (o.kind != ReportObject::Kind::Text)
                continue;
            CompiledObject c;
            try {
                c.segments = ParseTemplateText(o.text);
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
            m_compiled.insert(&o, c);
        }
    }
}

QVariant ReportEngine::evaluate(const QString& expression)
{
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

void ReportEngine::prepare()
{
    m_prepared = false;
    m_aggregates.clear();
    m_columns.clear();
    compile();

    const ReportTemplate& t = m_template;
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
            rows = std::max(rows, std::min(int(d), 100000));
        }
    }

    const double top = t.marginTop;
    const double limit = t.pageHeight - t.marginBottom - (footer ? footer->height : 0);
    m_plan.clear();
    double y = top;
    double freshY = top;
    auto place = [&](const ReportBand* b, int row) {
        m_plan.last().push_back(Placement{b->type, row, y});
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
        auto after = [&](int r) { return r + 1 < rows ? pageBreakH : footerH; };
        int onPage = 0;
        auto breakPage = [&] {
            if (pageBreak && onPage > 0)
                place(pageBreak, -1);
            newPage(false);
            if (dheader)
                place(dheader, -1);
            freshY = y;
            onPage = 0;
        };
        if (dheader) {
            if (!fits(dheader->height + (rows > 0 ? detail->height + after(0) : 0)))
                newPage(false);
            place(dheader, -1);
        }
        for (int r = 0; r < rows; ++r) {
            // The first row stays with the detail header placed for it.
            if (!fits(detail->height + after(r)) && (onPage > 0 || !dheader))
                breakPage();
            place(detail, r);
            ++onPage;
        }
    }
    if (dfooter) {
        if (!fits(dfooter->height))
            newPage(false);
        place(dfooter, -1);
    }
    if (footer)
        for (auto& p : m_plan)
            p.push_back(Placement{footer->type, -1, limit});

    m_pages.clear();
    m_pages.resize(m_plan.size());
    m_prepared = true;
}

const ReportPage& ReportEngine::page(int index)
{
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
        const ReportBand* b = m_template.band(p.band);
        m_detailRow = p.band == ReportBand::Type::DetailData ? p.row : -1;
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
        if (IsNumeric(v) && ToNumber(v, d)) {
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

const QVector<ReportEngine::Column>& ReportEngine::columnsFor(const ReportObject& o)
{
    auto it = m_columns.find(&o);
    if (it != m_columns.end())
        return *it;
    QVector<Column> cols;
    const ReportDataSet& ds = m_sources.value(m_detailName).data;
    const int sample = std::min(ds.rowCount(), 200);
    double total = 0;
    QVector<double> weights;
    for (int f = 0; f < ds.fields().size(); ++f) {
        const QString name = ds.fields()[f];
        bool skip = false;
        for (const QString& e : o.exclude)
            skip = skip || e.compare(name, Qt::CaseInsensitive) == 0;
        if (skip)
            continue;
        Column c{f, name, 0, 0, true, false};
        double cells = textCells(name);
        bool any = false;
        for (int r = 0; r < sample; ++r) {
            const QVariant& v = ds.value(r, f);
            if (v.isNull())
                continue;
            any = true;
            if (!IsNumeric(v))
                c.numeric = false;
            if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
                c.decimal = true;
            const QString text = (c.decimal && !o.format.isEmpty()) ? FormatNumber(o.format, v.toDouble())
                                                                     : ValueText(v);
            cells = std::max(cells, textCells(text));
        }
        if (!any)
            c.numeric = false;
        cells = std::clamp(cells, 4.0, 40.0);
        weights << cells;
        total += cells;
        cols << c;
    }
    double x = o.x;
    for (int i = 0; i < cols.size(); ++i) {
        cols[i].x = x;
        cols[i].w = total > 0 ? o.w * weights[i] / total : 0;
        x += cols[i].w;
    }
    return *m_columns.insert(&o, cols);
}

void ReportEngine::emitBand(ReportPage& page, const ReportBand& band, double top)
{
    const double left = m_template.marginLeft;
    for (const ReportObject& o : band.objects) {
        DrawItem it;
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
        case ReportObject::Kind::Columns: {
            const ReportDataSet& ds = m_sources.value(m_detailName).data;
            const QVector<Column>& cols = columnsFor(o);
            EngineContext ctx(*this);
            for (int i = 0; i < cols.size(); ++i) {
                const Column& c = cols[i];
                DrawItem cell = it;
                cell.kind = DrawItem::Kind::Text;
                cell.rect = QRectF(left + c.x, top + o.y, c.w, o.h);
                cell.align = (o.align & Qt::AlignVertical_Mask);
                if (o.part == QLatin1String("caption")) {
                    cell.text = c.caption;
                    cell.align |= Qt::AlignHCenter;
                } else if (o.part == QLatin1String("sum")) {
                    cell.align |= c.numeric ? Qt::AlignRight : Qt::AlignLeft;
                    if (c.numeric && c.decimal) {
                        cell.number = true;
                        Money sum;
                        for (int r = 0; r < ds.rowCount(); ++r)
                            if (double d = 0; ToNumber(ds.value(r, c.field), d))
                                addTo(sum, d);
                        cell.text = o.format.isEmpty() ? sum.toString() : FormatNumber(o.format, sum.toDouble());
                    } else if (i == 0) {
                        cell.text = QStringLiteral("合计");
                        cell.align = (o.align & Qt::AlignVertical_Mask) | Qt::AlignHCenter;
                    }
                } else {
                    const QVariant& v = ds.value(m_detailRow, c.field);
                    cell.align |= c.numeric ? Qt::AlignRight : Qt::AlignLeft;
                    cell.number = c.numeric && IsNumeric(v);
                    cell.text = (c.decimal && !o.format.isEmpty() && IsNumeric(v)) ? FormatNumber(o.format, v.toDouble())
                                                                                  : ValueText(v);
                }
                page.items.push_back(cell);
            }
            break;
        }
        }
    }
}
