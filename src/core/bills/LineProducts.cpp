/*
 * Reads one product row for a goods bill line, taking the price from the column that the bill kind
 * names, or a literal 0 when the kind has none, and returns nullopt when no row matches the
 * trimmed code.
 */
#include "LineProducts.h"

#include "db/Sql.h"
#include "masterdata/Products.h"

std::optional<LineProduct> FindLineProduct(const BillKind& kind, const QString& code)
{
    // The price column comes from the catalogue, never from input.
    const QString price = kind.priceColumn ? QString::fromLatin1(kind.priceColumn) : QStringLiteral("0");
    QSqlQuery q = sql::run(
        QStringLiteral("SELECT SpCode,SpName,SpKg,SpDw,%1,SpCount,SpState FROM ZlSpInfo WHERE SpCode=:code").arg(price),
        {{QStringLiteral(":code"), code.trimmed()}});
    if (!q.next())
        return std::nullopt;
    LineProduct p;
    p.code = q.value(0).toString().trimmed();
    p.name = q.value(1).toString().trimmed();
    p.model = q.value(2).toString().trimmed();
    p.unit = q.value(3).toString().trimmed();
    bool ok = false;
    p.price = Money::fromVariant(q.value(4), &ok);
    p.stock = q.value(5).toDouble();
    // A product counts as in use only when its trimmed state text equals Products::kInUse exactly.
    p.inUse = q.value(6).toString().trimmed() == Products::kInUse;
    return p;
}
