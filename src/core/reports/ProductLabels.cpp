/*
 * Builds the rows a product label template prints. For each code, in the order given, it looks up
 * the product by its trimmed code in ZlSpInfo and skips codes with no match. Each found row is
 * appended `copies` times, so a `copies` of zero or less gives no rows.
 */
#include "ProductLabels.h"

#include "masterdata/MasterData.h"
#include "money/Money.h"

#include <QSqlQuery>

ReportDataSet ProductLabelData(const QStringList& codes, int copies)
{
    ReportDataSet data({QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("规格型号"),
        QStringLiteral("单位"), QStringLiteral("售价")});
    for (const QString& code : codes) {
        QSqlQuery q
            = md::run(QStringLiteral("SELECT SpCode,SpName,SpKg,SpDw,SpOutPrice FROM ZlSpInfo WHERE SpCode=:code"),
                {{QStringLiteral(":code"), code.trimmed()}});
        if (!q.next())
            continue;
        const QVector<QVariant> row{q.value(0).toString().trimmed(), q.value(1).toString(), q.value(2).toString(),
            q.value(3).toString(), Money::fromVariant(q.value(4)).toDouble()};
        for (int i = 0; i < copies; ++i)
            data.appendRow(row);
    }
    return data;
}
