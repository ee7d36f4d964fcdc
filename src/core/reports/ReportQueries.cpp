/*
 * Builds the report centre's SQL as text composed from fixed column names and the bill-kind
 * catalogue, while every operator value travels only as a named bind. A Where collects conditions
 * and their binds, addPeriod, addText and addPosted append to it, and each query joins a select
 * list, a FROM clause and Where::text(). The statement and stock-movement queries build one union
 * arm per catalogue kind, give each arm's Where its own numeric suffix, and merge all arms' binds
 * into one map. The public field lists must keep the order of the values each query aliases.
 */
#include "ReportQueries.h"

#include "common/LxError.h"

namespace {

// The catalogue's table and column names are spliced into the SQL text as they are, not bound.
QString col(const char* name)
{
    return QString::fromLatin1(name);
}

// One arm of a statement: its WHERE conditions and what they bind. Every
// arm binds its own names (suffix), so an arm never depends on how the
// driver treats a name used twice.
struct Where {
    QStringList parts;
    QVariantMap binds;
    QString suffix;

    // The sql carries a %1 that receives the parameter name: with suffix "2", add("UnitCode = %1",
    // "unit", "C01") appends "UnitCode = :unit2" and binds ":unit2" to "C01". Reusing a name
    // within one arm overwrites its earlier bind.
    void add(const QString& sql, const QString& name, const QVariant& value)
    {
        const QString param = QLatin1Char(':') + name + suffix;
        parts << QString(sql).arg(param);
        binds.insert(param, value);
    }
    // For conditions that carry no operator value; nothing is bound.
    void addFixed(const QString& sql) { parts << sql; }
    // The text to put after the FROM clause.
    QString text() const
    {
        return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
    }
};

// The binds come from PeriodBinds with the arm's own suffix, so the names in the text match the
// keys; %1 fills both bounds, e.g. suffix "0" gives "dDate >= :from0 AND dDate < :dayAfterTo0".
void addPeriod(Where& w, const QString& dateColumn, const ReportFilter& f)
{
    const QVariantMap b = PeriodBinds(f, w.suffix);
    w.parts << QStringLiteral("%1 >= :from%2 AND %1 < :dayAfterTo%2").arg(dateColumn, w.suffix);
    w.binds.insert(b);
}

// PostedFilter::All adds no condition at all.
void addPosted(Where& w, const QString& column, PostedFilter posted)
{
    if (posted == PostedFilter::Posted)
        w.addFixed(column + QStringLiteral(" = 1"));
    else if (posted == PostedFilter::Drafts)
        w.addFixed(column + QStringLiteral(" = 0"));
}

// A blank or whitespace-only value filters nothing; otherwise the trimmed value is compared by
// equality, so " C01 " must equal "C01" exactly.
void addText(Where& w, const QString& column, const QString& name, const QString& value)
{
    if (!value.trimmed().isEmpty())
        w.add(column + QStringLiteral(" = %1"), name, value.trimmed());
}

// %1 takes the posted-flag column; any value other than 1, NULL included, falls to the ELSE word.
const QString kStateWord = QStringLiteral("CASE WHEN %1 = 1 THEN '已审核' ELSE '未审核' END");

// A fixed text of the catalogue as an SQL literal; the catalogue's texts
// never hold a quote, and this keeps it so.
QString literal(const QString& text)
{
    if (text.contains(QLatin1Char('\'')))
        throw LxError(QStringLiteral("bad catalogue text"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// Statement and money-count queries accept only settlement kinds; any other kind throws before any
// SQL is built.
const BillKind& moneyKind(BillKindId kind)
{
    const BillKind& k = BillKindOf(kind);
    if (!k.isSettlement())
        throw LxError(QStringLiteral("not a collection or payment kind"));
    return k;
}

} // namespace

// "C01)Acme" gives "C01"; a text starting with ")" gives an empty code.
QString UnitCodeOfText(const QString& text)
{
    const QString t = text.trimmed();
    const int close = t.indexOf(QLatin1Char(')'));
    return close < 0 ? t : t.left(close).trimmed();
}

QString PeriodText(const QDate& from, const QDate& to)
{
    return from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 至 ")
        + to.toString(QStringLiteral("yyyy-MM-dd"));
}

// Matching ignores case, so "billcode" is a key as well.
bool IsReportKeyField(const QString& field)
{
    static const QStringList keys = {QStringLiteral("BillCode"), QStringLiteral("dDate"), QStringLiteral("UnitCode"),
        QStringLiteral("DBillCode"), QStringLiteral("SpCode"), QStringLiteral("BusBillCode"),
        QStringLiteral("单据编号"), QStringLiteral("业务日期"), QStringLiteral("往来单位简码"),
        QStringLiteral("订单号"), QStringLiteral("商品编码"), QStringLiteral("客户简码"), QStringLiteral("日期"),
        QStringLiteral("月份"), QStringLiteral("年份")};
    return keys.contains(field, Qt::CaseInsensitive);
}

// The upper bound is the day after `to` and compared with "<", so a `to` on a month's last day
// binds the next month's first day, and rows stamped at any hour of that last day still match.
QVariantMap PeriodBinds(const ReportFilter& f, const QString& suffix)
{
    return {{QStringLiteral(":from") + suffix, f.from.toString(QStringLiteral("yyyy-MM-dd"))},
        {QStringLiteral(":dayAfterTo") + suffix, f.to.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))}};
}

// Names are bare here; BillDetailQuery decides whether each one is read from the header or the
// line table. The handler column differs per kind and comes from the catalogue.
QStringList BillDetailFields(BillKindId kind)
{
    const BillKind& k = BillKindOf(kind);
    const QString man = col(k.manColumn);
    switch (k.shape) {
    case LineShape::Trade:
        return {"BillCode", "dDate", "UnitCode", "TheUnit", man, "DBillCode", "IsSH", "SpCode", "SpName", "SpKg",
            "SpDw", "SpQty", "SpPrice", "SpMoney", "SpNote", "SH"};
    case LineShape::Warehouse:
        return {"BillCode", "dDate", man, "IsSH", "SpCode", "SpName", "SpKg", "SpDw", "SpQty", "SpNote", "SH"};
    case LineShape::Fee:
        return {"BillCode", "dDate", man, "FeeName", "FeeMoney", "FeeNote", "SH"};
    case LineShape::Settlement:
        return {"BillCode", "dDate", "UnitCode", "TheUnit", man, "IsSH", "BusBillCode", "BillType", "ThisGet",
            "GetNote", "SH"};
    }
    return {};
}

ReportQuery BillDetailQuery(BillKindId kind, const ReportFilter& f)
{
    const BillKind& k = BillKindOf(kind);
    // Fields named here are read from the header table a; every other field, SH included, is read
    // from the line table b.
    const QStringList header = {"BillCode", "dDate", "UnitCode", "TheUnit", "DBillCode", col(k.manColumn)};
    QStringList select;
    for (const QString& field : BillDetailFields(kind)) {
        // The flag is shown as a state word but keeps the alias IsSH, so BillDetailFields still
        // names the result column.
        if (field == QLatin1String("IsSH"))
            select << kStateWord.arg(QStringLiteral("a.IsSH")) + QStringLiteral(" AS IsSH");
        else
            select << (header.contains(field) ? QStringLiteral("a.") : QStringLiteral("b.")) + field;
    }
    // This single-arm Where keeps an empty suffix, so the parameters are plain :from, :unit and so
    // on.
    Where w;
    addPeriod(w, QStringLiteral("a.dDate"), f);
    // For a kind without a unit, f.unitCode is ignored.
    if (k.hasUnit())
        addText(w, QStringLiteral("a.UnitCode"), QStringLiteral("unit"), f.unitCode);
    addText(w, QStringLiteral("a.") + col(k.manColumn), QStringLiteral("man"), f.man);
    if (k.isGoods()) {
        addText(w, QStringLiteral("b.SpCode"), QStringLiteral("spCode"), f.spCode);
        addText(w, QStringLiteral("b.SpName"), QStringLiteral("spName"), f.spName);
        addText(w, QStringLiteral("b.SpKg"), QStringLiteral("spKg"), f.spKg);
    }
    // Fee kinds take the fee-name filter and never the posted filter; every other shape takes the
    // posted filter.
    if (k.shape == LineShape::Fee)
        addText(w, QStringLiteral("b.FeeName"), QStringLiteral("fee"), f.feeName);
    else
        addPosted(w, QStringLiteral("a.IsSH"), f.posted);
    ReportQuery q;
    q.sql = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + col(k.table)
        + QStringLiteral(" a INNER JOIN ") + col(k.lineTable) + QStringLiteral(" b ON a.BillCode = b.BillCode")
        + w.text();
    q.binds = w.binds;
    return q;
}

QStringList MoneyBillCountFields(BillKindId kind)
{
    const BillKind& k = moneyKind(kind);
    return {"BillCode", "dDate", col(k.manColumn), "UnitCode", "TheUnit", "GetedMoney", "OperMan", col(k.noteColumn)};
}

ReportQuery MoneyBillCountQuery(BillKindId kind, const ReportFilter& f)
{
    // Reads one table without an alias; f.posted and the product fields are never consulted.
    const BillKind& k = moneyKind(kind);
    Where w;
    addPeriod(w, QStringLiteral("dDate"), f);
    addText(w, col(k.manColumn), QStringLiteral("man"), f.man);
    addText(w, QStringLiteral("UnitCode"), QStringLiteral("unit"), f.unitCode);
    ReportQuery q;
    q.sql = QStringLiteral("SELECT ") + MoneyBillCountFields(kind).join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
        + col(k.table) + w.text();
    q.binds = w.binds;
    return q;
}

QStringList StatementFields(BillKindId moneyKindType)
{
    // Only btSXSK gets the received/receivable captions; any other settlement kind gets the
    // paid/payable ones.
    const bool receivable = moneyKind(moneyKindType).type == btSXSK;
    return {QStringLiteral("单据编号"), QStringLiteral("业务日期"), QStringLiteral("经手人"),
        QStringLiteral("单据类型"), QStringLiteral("往来单位简码"), QStringLiteral("往来单位"),
        QStringLiteral("订单号"), QStringLiteral("单据金额"),
        receivable ? QStringLiteral("已收金额") : QStringLiteral("已付金额"),
        receivable ? QStringLiteral("应收余额") : QStringLiteral("应付余额"), QStringLiteral("结算状态"),
        QStringLiteral("操作员"), QStringLiteral("备注")};
}

ReportQuery StatementQuery(BillKindId moneyKindType, const ReportFilter& f)
{
    const BillKind& money = moneyKind(moneyKindType);
    const QStringList names = StatementFields(moneyKindType);
    // The open part as the books compare it: amounts are REAL, so a settled
    // bill may differ from its amount in the last binary digits.
    const QString open = QStringLiteral("ROUND(BillMoney - GetedMoney, 4)");
    QStringList arms;
    ReportQuery q;
    // Counts arms so that each one gets a distinct suffix: 0, 1, 2 and so on.
    int n = 0;
    for (const BillKind* k : SettledKinds(money)) {
        // A kind with a negative settleSign has its amount, settled part and open part negated, so
        // that column sums subtract it: a return of 100 with 40 settled shows -100, -40 and -60.
        const bool negate = k->settleSign < 0;
        const QString sign = negate ? QStringLiteral("0 - ") : QString();
        const QStringList values = {
            QStringLiteral("BillCode"),
            QStringLiteral("dDate"),
            col(k->manColumn),
            literal(kindText(k->businessText)),
            QStringLiteral("UnitCode"),
            QStringLiteral("TheUnit"),
            QStringLiteral("DBillCode"),
            sign + QStringLiteral("BillMoney"),
            sign + QStringLiteral("GetedMoney"),
            negate ? QStringLiteral("0 - ") + open : open,
            QStringLiteral("CASE WHEN %1 = 0 THEN '已结算' ELSE '未结算' END").arg(open),
            QStringLiteral("OperMan"),
            col(k->noteColumn),
        };
        QStringList select;
        // AS pairs values with names by position, so both lists must stay the same length and in
        // the same order.
        for (int i = 0; i < values.size(); ++i)
            select << values[i] + QStringLiteral(" AS ") + names[i];
        Where w;
        // Distinct suffixes keep the merged binds from colliding: arm 0 binds :from0 and arm 1
        // binds :from1.
        w.suffix = QString::number(n++);
        // Only posted bills whose rounded open part is not zero enter the statement.
        w.addFixed(QStringLiteral("IsSH = 1"));
        w.addFixed(open + QStringLiteral(" <> 0"));
        addPeriod(w, QStringLiteral("dDate"), f);
        addText(w, QStringLiteral("UnitCode"), QStringLiteral("unit"), f.unitCode);
        addText(w, col(k->manColumn), QStringLiteral("man"), f.man);
        arms << QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + col(k->table)
                + w.text();
        // Keys differ per arm, so merging never overwrites an earlier arm's value.
        q.binds.insert(w.binds);
    }
    // When SettledKinds yields no kinds, sql stays empty.
    q.sql = arms.join(QStringLiteral(" UNION ALL "));
    return q;
}

QString MovementText(BillKindId kind)
{
    const BillKind& k = BillKindOf(kind);
    // A kind without its own movement text falls back to its business text.
    return kindText(k.movementText ? k.movementText : k.businessText);
}

QStringList StockMovementFields()
{
    return {QStringLiteral("单据编号"), QStringLiteral("业务日期"), QStringLiteral("单据类型"),
        QStringLiteral("审核状态"), QStringLiteral("库存变动"), QStringLiteral("商品编码"), QStringLiteral("商品名称"),
        QStringLiteral("规格型号"), QStringLiteral("序号")};
}

ReportQuery StockMovementQuery(const ReportFilter& f)
{
    // Every goods kind in the order of the books: receipts, purchase returns,
    // shipments, sales returns, other stock-in and stock-out, stocktaking.
    const QStringList names = StockMovementFields();
    QStringList arms;
    ReportQuery q;
    int n = 0;
    // Arms follow the catalogue's order; kinds that are not goods contribute no arm.
    for (const BillKind& k : BillKinds()) {
        if (!k.isGoods())
            continue;
        const QStringList values = {
            QStringLiteral("a.BillCode"),
            QStringLiteral("a.dDate"),
            literal(MovementText(k.type)),
            kStateWord.arg(QStringLiteral("a.IsSH")),
            k.stockSign < 0 ? QStringLiteral("0 - b.SpQty") : QStringLiteral("b.SpQty"),
            QStringLiteral("b.SpCode"),
            QStringLiteral("b.SpName"),
            QStringLiteral("b.SpKg"),
            QStringLiteral("b.SH"),
        };
        QStringList select;
        for (int i = 0; i < values.size(); ++i)
            select << values[i] + QStringLiteral(" AS ") + names[i];
        Where w;
        w.suffix = QString::number(n++);
        addPeriod(w, QStringLiteral("a.dDate"), f);
        addText(w, QStringLiteral("b.SpCode"), QStringLiteral("spCode"), f.spCode);
        addText(w, QStringLiteral("b.SpName"), QStringLiteral("spName"), f.spName);
        addText(w, QStringLiteral("b.SpKg"), QStringLiteral("spKg"), f.spKg);
        // Unlike the statement, there is no unit or handler filter here, but the posted filter
        // applies.
        addPosted(w, QStringLiteral("a.IsSH"), f.posted);
        arms << QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + col(k.table)
                + QStringLiteral(" a INNER JOIN ") + col(k.lineTable) + QStringLiteral(" b ON a.BillCode = b.BillCode")
                + w.text();
        q.binds.insert(w.binds);
    }
    q.sql = arms.join(QStringLiteral(" UNION ALL "));
    return q;
}
