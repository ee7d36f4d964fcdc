/*
 * Backs the master-data rules with guarded database access and shared checks. Each statement
 * passes requireConnection before sql::run. Deletions count the rows they affect. removeChecked
 * wraps a refusal question and its DELETE in one Transaction. The look-ups decide bill references,
 * search columns and LIKE patterns. MasterDataEvents is one shared instance whose notify both
 * emits changed and announces the books' change.
 */
#include "MasterData.h"

#include "common/Common.h"
#include "common/LxError.h"
#include "db/BooksChanged.h"
#include "db/Sql.h"
#include "db/Tdm.h"

#include <QSqlError>

namespace md {

static void requireConnection()
{
    // A missing data module and a closed connection both end in the same LxError instead of a
    // query that cannot run.
    if (!dm() || !dm()->isConnected())
        throw LxError(QStringLiteral("没有打开账套。"));
}

QSqlQuery run(const QString& text, const QVariantMap& binds)
{
    requireConnection();
    return sql::run(text, binds);
}

QSqlQuery run(const BoundQuery& q)
{
    return run(q.sql, q.binds);
}

void removeRow(const QString& sql, const QVariantMap& binds)
{
    // A count below one means the WHERE matched nothing, so that case becomes an error instead of
    // a silent success.
    if (run(sql, binds).numRowsAffected() < 1)
        throw LxError(QStringLiteral("该记录已不存在。"));
}

bool haveValue(const QString& table, const QString& column, const QString& value)
{
    requireConnection();
    return dm()->HaveValue(table, column, value);
}

bool exists(const QString& sql, const QVariantMap& binds)
{
    QSqlQuery q = run(sql, binds);
    return q.next();
}

CheckResult checkTexts(std::span<const TextField> fields, const QVariantMap& values)
{
    for (const TextField& f : fields) {
        // The value is looked up by the field's control name; a control absent from values reads
        // as an empty string.
        const QString why = TextRefusal(
            QString::fromUtf8(f.caption), values.value(QLatin1String(f.control)).toString(), f.width, f.lines);
        if (!why.isEmpty())
            return InputFailure{why, QLatin1String(f.control), false, true};
    }
    return std::nullopt;
}

void require(const CheckResult& check)
{
    if (check)
        throw LxError(check->message);
}

void removeChecked(const std::function<QString()>& refusal, const QString& sql, const QVariantMap& binds)
{
    requireConnection();
    // The guard is opened before refusal runs, so the question and the DELETE see the same state;
    // commit is reached only when neither throws.
    Transaction change;
    const QString why = refusal();
    if (!why.isEmpty())
        throw LxError(why);
    removeRow(sql, binds);
    change.commit();
}

bool namedOnBills(const QList<BillColumn>& uses, const QString& value)
{
    for (const BillColumn& u : uses) {
        // Table and column come from the bill-kind catalogue.
        const QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2=:v LIMIT 1")
                                .arg(QLatin1String(u.table), QLatin1String(u.column));
        // Stops at the first bill column holding the value; LIMIT 1 keeps each probe to a single
        // row.
        if (exists(sql, {{QStringLiteral(":v"), value}}))
            return true;
    }
    return false;
}

QString columnFor(std::span<const SearchField> fields, const QString& caption)
{
    const QString c = caption.trimmed();
    for (const SearchField& f : fields)
        if (QString::fromUtf8(f.caption) == c)
            return QLatin1String(f.column);
    return {};
}

QString containsPattern(const QString& key)
{
    // The key is trimmed and escaped, then wrapped in % on both sides, so a key of abc becomes
    // %abc% and matches it anywhere in the column.
    return QLatin1Char('%') + LikeEscape(key.trimmed()) + QLatin1Char('%');
}

} // namespace md

void MasterDataEvents::notify(const QString& table)
{
    emit changed(table);
    BooksChanged::announce();
}

MasterDataEvents& MasterDataEvents::instance()
{
    // A function-local static, built on first use and shared by every caller.
    static MasterDataEvents events;
    return events;
}
