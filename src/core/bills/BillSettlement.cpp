#include "bills/BillSettlement.h"

#include "common/Common.h"
#include "common/LxError.h"
#include "db/Sql.h"

bool NamedBySettlement(TBillType settling, const QString& code)
{
    const BillKind& k = BillKindOf(settling);
    if (!k.isSettlement())
        throw LxError(QStringLiteral("%1 不是收付款单据。").arg(kindText(k.table)));
    return sql::exists(QStringLiteral("SELECT 1 FROM %1 WHERE BusBillCode=:code LIMIT 1").arg(QuotedIdent(kindText(k.lineTable))),
                       {{QStringLiteral(":code"), code.trimmed()}});
}
