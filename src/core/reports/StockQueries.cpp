/*
 * Builds the stock view's report queries. base() selects every product column plus the product's
 * stock worth. where() appends one condition and its bound values, and each public function
 * supplies that condition. Search first maps a field caption to its column through kFields, then
 * binds the typed text.
 */
#include "StockQueries.h"

#include "common/LxError.h"
#include "masterdata/MasterData.h"
#include "masterdata/Products.h"

#include <array>

namespace stockview {
namespace {

// A product with no StockLedger row gets a NULL SpValue from the subquery.
QString base()
{
    // The stock's worth is the product's last stock ledger row.
    return QStringLiteral("SELECT p.*, (SELECT ValueAfter FROM StockLedger l WHERE l.SpCode=p.SpCode ORDER BY Seq "
                          "DESC LIMIT 1) AS SpValue FROM ")
        + Products::kTable + QStringLiteral(" p");
}

// Each entry pairs the caption shown in the field combo with the column it searches; SearchFields
// lists the captions in this order.
const std::array<md::SearchField, 4> kFields = {{
    {"商品编码", "SpCode"},
    {"商品名称", "SpName"},
    {"规格型号", "SpKg"},
    {"计量单位", "SpDw"},
}};

ReportQuery where(const QString& condition, const QVariantMap& binds = {})
{
    return {base() + QStringLiteral(" WHERE ") + condition, binds};
}

} // namespace

ReportQuery All()
{
    return {base(), {}};
}

ReportQuery OfClass(const QString& className)
{
    return where(QStringLiteral("SpClass = :cls"), {{QStringLiteral(":cls"), className}});
}

ReportQuery ZeroStock()
{
    // Counts are kept rounded to four decimals; a residue below that is zero.
    return where(QStringLiteral("ROUND(SpCount,4) = 0"));
}

ReportQuery BelowLow()
{
    // A NULL limit means none is set, so such products are left out here, as in AboveHigh.
    return where(QStringLiteral("SpLow IS NOT NULL AND ROUND(SpCount,4) < ROUND(SpLow,4)"));
}

ReportQuery AboveHigh()
{
    return where(QStringLiteral("SpHi IS NOT NULL AND ROUND(SpCount,4) > ROUND(SpHi,4)"));
}

ReportQuery Stopped()
{
    return where(QStringLiteral("SpState = :state"), {{QStringLiteral(":state"), Products::kStopped}});
}

ReportQuery Started()
{
    return where(QStringLiteral("SpState = :state"), {{QStringLiteral(":state"), Products::kInUse}});
}

QStringList SearchFields()
{
    QStringList captions;
    for (const md::SearchField& f : kFields)
        captions << QString::fromUtf8(f.caption);
    return captions;
}

ReportQuery Search(const QString& fieldCaption, const QString& text, bool exact)
{
    // Only a column name from kFields is spliced into the SQL; the typed text is bound in both
    // branches below.
    const QString column = md::columnFor(kFields, fieldCaption);
    if (column.isEmpty())
        throw LxError(QStringLiteral("无效的查询字段：") + fieldCaption);
    const QString key = text.trimmed();
    if (key.isEmpty())
        return All();
    if (exact)
        return where(column + QStringLiteral(" = :key"), {{QStringLiteral(":key"), key}});
    // md::containsPattern builds the LIKE pattern, which is read with a backslash as its escape
    // character.
    return where(
        column + QStringLiteral(" LIKE :key ESCAPE '\\'"), {{QStringLiteral(":key"), md::containsPattern(key)}});
}

} // namespace stockview
