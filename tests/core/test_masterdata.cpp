/*
 * Tests the master-data modules: employees, trading units, product classes, products and fee
 * items. Each module is driven through CheckInput, which reports its first refused check as
 * "message@control"; through Insert, Update, Load and Delete; through DeleteRefusal; and through
 * PickQuery or PickSearch, whose bound queries run via md::run. Env logs in an operator whose
 * padded name must be stored trimmed as OperMan, and ShopEnv adds the two product classes the
 * product helpers name. The last sections show that the write and delete calls repeat the editor
 * checks themselves: they throw LxError, leave the table unchanged and close their transaction.
 */
#include "TestEnv.h"
#include "common/LxError.h"
#include "db/Tdm.h"
#include "masterdata/Employees.h"
#include "masterdata/FeeItems.h"
#include "masterdata/Products.h"
#include "masterdata/TradingUnits.h"
#include "money/Money.h"
#include "settings/RunTime.h"

#include <QSqlRecord>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A fresh account set with an operator logged in.
struct Env : TestEnv {
    // The padded name checks trimming: stored rows must show OperMan without the surrounding
    // spaces.
    Env() { rt().CurUserName = QStringLiteral("  店长 "); }
};

// The same with the product classes the products below name.
struct ShopEnv : Env {
    ShopEnv()
    {
        // product() names the first of these classes by default, and product writes refuse a class
        // that is not stored, so ShopEnv is needed before any product is inserted.
        SpClasses::Insert(QStringLiteral("文具"));
        SpClasses::Insert(QStringLiteral("纸品"));
    }
};

// What a check refused: "" when it passed, else "message@control".
QString outcome(const CheckResult& r)
{
    // CheckResult tests true when a check refused and is dereferenced for the message and the
    // control that gets focus. A blank employee code, for example, gives "工号不能为空。@edtCode".
    return r ? r->message + QLatin1Char('@') + r->control : QString();
}

// An employee that passes every check unless the caller changes a field; sex and entry date are
// fixed, and the entry date is read back after a Load.
EmployeeInput employee(
    const QString& code, const QString& name = QStringLiteral("张三"), const QString& state = Employees::kEmployed)
{
    EmployeeInput e;
    e.code = code;
    e.name = name;
    e.sex = QStringLiteral("男性");
    e.state = state;
    e.inDate = QDate(2020, 5, 1);
    return e;
}

// The name is derived from the code, so unit("K1") is named "单位K1".
CustomInput unit(
    const QString& code, const QString& state = TradingUnits::kInUse, const QString& type = TradingUnits::kCustomer)
{
    CustomInput c;
    c.code = code;
    c.name = QStringLiteral("单位") + code;
    c.type = type;
    c.state = state;
    return c;
}

// Prices are given as text, the way an editor passes them. The purchase price "12.5" and the sale
// price "18" are what the pick tests read back.
ProductInput product(
    const QString& code, const QString& cls = QStringLiteral("文具"), const QString& state = Products::kInUse)
{
    ProductInput p;
    p.code = code;
    p.name = QStringLiteral("商品") + code;
    p.kg = QStringLiteral("A4");
    p.cls = cls;
    p.dw = QStringLiteral("包");
    p.price = QStringLiteral("12.5");
    p.outPrice = QStringLiteral("18");
    p.state = state;
    return p;
}

// One bill header, and optionally one line, naming a master record.
void billNaming(TestEnv& env, const QString& table, const QString& column, const QString& value)
{
    // Inserts one header whose BillCode is "B-" plus the table, with the master record named in
    // the given column. For ("SXCH","SXMan","王五") the header is B-SXCH with SXMan set to 王五, and
    // the delete checks look for exactly this reference.
    env.exec(QStringLiteral("INSERT INTO %1(BillCode,%2) VALUES(?,?)").arg(table, column),
        {QStringLiteral("B-") + table, value});
}
void lineNaming(TestEnv& env, const QString& lineTable, const QString& spCode)
{
    // The header table is the line table minus its two-character suffix, so "SXCH_2" gives "SXCH".
    // The header is inserted first, then a line with SH 1 under the same code that names the
    // product.
    const QString header = lineTable.left(lineTable.size() - 2);
    env.exec(QStringLiteral("INSERT INTO %1(BillCode) VALUES('L-1')").arg(header));
    env.exec(QStringLiteral("INSERT INTO %1(BillCode,SH,SpCode) VALUES('L-1',1,?)").arg(lineTable), {spCode});
}

// Every row and column of a table, to show a refused write changed nothing.
QString dump(const QString& table)
{
    QStringList out;
    // Rows are ordered by the first column so that two dumps compare equal only when the data is
    // equal, not because of storage order. Values are joined with '|' and rows with newlines.
    QSqlQuery q = md::run(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table));
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i).toString();
        out << row.join(QLatin1Char('|'));
    }
    return out.join(QLatin1Char('\n'));
}

// Writes one record of a kind through the core with `field` set to `value`:
// a new one (E9, K9, P9) or a change of the stored one (E1, K1, P1).
void writeWith(const QString& kind, bool adding, const QString& field, const QString& value)
{
    // For the three record kinds a pointer picks the one field to overwrite, and any unmatched
    // field name falls through to the memo or bank field. Classes and fee items are written from
    // the value alone. adding inserts a new code, while otherwise the stored record is updated.
    if (kind == QLatin1String("ZlEmployee")) {
        EmployeeInput e = employee(adding ? QStringLiteral("E9") : QStringLiteral("E1"));
        QString* slot = field == "code" ? &e.code
            : field == "name"           ? &e.name
            : field == "sex"            ? &e.sex
            : field == "state"          ? &e.state
                                        : &e.note;
        *slot = value;
        adding ? Employees::Insert(e) : Employees::Update(e);
    } else if (kind == QLatin1String("ZlCustom")) {
        CustomInput c = unit(adding ? QStringLiteral("K9") : QStringLiteral("K1"));
        QString* slot = field == "code" ? &c.code
            : field == "name"           ? &c.name
            : field == "type"           ? &c.type
            : field == "state"          ? &c.state
                                        : &c.bank;
        *slot = value;
        adding ? TradingUnits::Insert(c) : TradingUnits::Update(c);
    } else if (kind == QLatin1String("ZlSpInfo")) {
        ProductInput p = product(adding ? QStringLiteral("P9") : QStringLiteral("P1"));
        QString* slot = field == "code" ? &p.code
            : field == "name"           ? &p.name
            : field == "cls"            ? &p.cls
            : field == "state"          ? &p.state
            : field == "price"          ? &p.price
                                        : &p.note;
        *slot = value;
        adding ? Products::Insert(p) : Products::Update(p);
    } else if (kind == QLatin1String("ZlSpClass")) {
        SpClasses::Insert(value);
    } else {
        FeeItems::Insert(value);
    }
}

// Collects one column of every row the bound query returns; the pick tests compare these codes in
// order.
QStringList rows(const BoundQuery& bq, int column = 0)
{
    QStringList out;
    QSqlQuery q = md::run(bq);
    while (q.next())
        out << q.value(column).toString();
    return out;
}

} // namespace

class TestMasterData : public QObject {
    Q_OBJECT
private slots:
    // ---- employees -------------------------------------------------------

    void employeeCheckOrder_data()
    {
        // Each row fills only the fields up to the one meant to fail, so the expected message
        // shows the order of the checks: code, name, sex, state, duplicate code, then memo length.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("expected");
        const QString s = QStringLiteral("男性"), st = QStringLiteral("在职");
        QTest::newRow("blank code first") << "  "
                                          << ""
                                          << ""
                                          << ""
                                          << "" << true << "工号不能为空。@edtCode";
        QTest::newRow("blank name") << "E9"
                                    << " "
                                    << ""
                                    << ""
                                    << "" << true << "姓名不能为空。@edtName";
        QTest::newRow("no sex") << "E9"
                                << "李四"
                                << ""
                                << ""
                                << "" << true << "请选择性别。@cbbSex";
        QTest::newRow("no state") << "E9"
                                  << "李四" << s << ""
                                  << "" << true << "请选择职员状态。@cbbState";
        // A padded lower-case "e1" still collides with the stored E1, so the duplicate check trims
        // the code and ignores case.
        QTest::newRow("code taken, any case") << " e1 "
                                              << "李四" << s << st << "" << true << "系统已存在相同的工号。@edtCode";
        // With adding false, the record's own code is not reported as taken.
        QTest::newRow("code taken but editing") << "E1"
                                                << "李四" << s << st << "" << false << "";
        QTest::newRow("memo too long") << "E9"
                                       << "李四" << s << st << QString(51, QChar(u'备')) << true
                                       << "备注不能超过50个字符。@mmNote";
        // Fifty characters is the limit for both name and memo, and the memo row above fails at
        // 51.
        QTest::newRow("fifty is fine") << "E9" << QString(50, QChar(u'名')) << s << st << QString(50, QChar('x'))
                                       << true << "";
    }
    void employeeCheckOrder()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, sex);
        QFETCH(QString, state);
        QFETCH(QString, note);
        QFETCH(bool, adding);
        QFETCH(QString, expected);
        Env env;
        // E1 is stored first so that the duplicate rows have a code to collide with.
        Employees::Insert(employee(QStringLiteral("E1")));
        EmployeeInput e = employee(code, name, state);
        e.sex = sex;
        e.note = note;
        QCOMPARE(outcome(Employees::CheckInput(e, adding)), expected);
    }

    void employeeInsertAndUpdateStampAndTrim()
    {
        Env env;
        QSignalSpy changed(&MasterDataEvents::instance(), &MasterDataEvents::changed);
        EmployeeInput e = employee(QStringLiteral(" E1 "), QStringLiteral(" O'Brien 100% "));
        e.addr = QStringLiteral("  \"西湖\" ");
        // Insert trims the code, name and address and stores quotes and percent signs as plain
        // text. It also signals MasterDataEvents::changed once.
        Employees::Insert(e);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(
            env.scalar("SELECT EmpName||'|'||EmpAddr||'|'||EmpInDate||'|'||OperMan FROM ZlEmployee WHERE EmpCode='E1'")
                .toString(),
            QStringLiteral("O'Brien 100%|\"西湖\"|2020-05-01|店长"));
        // On insert both stamps are equal and 19 characters long, a date with a time to the
        // second.
        QCOMPARE(env.scalar("SELECT InputDate=LastModDate AND length(InputDate)=19 FROM ZlEmployee").toInt(), 1);

        // Both stamps are set back so that the update can be seen keeping InputDate while moving
        // LastModDate forward.
        env.exec("UPDATE ZlEmployee SET InputDate='2001-01-01 08:00:00', LastModDate='2001-01-01 08:00:00'");
        e.state = Employees::kLeft;
        e.phone = QStringLiteral(" 123 ");
        Employees::Update(e);
        QCOMPARE(env.scalar("SELECT EmpState||'|'||EmpPhone||'|'||InputDate FROM ZlEmployee").toString(),
            QStringLiteral("离职|123|2001-01-01 08:00:00"));
        // The stamps are text starting with the year, so a string comparison against "2001" is
        // enough to show LastModDate moved past the back-dated value.
        QVERIFY(env.scalar("SELECT LastModDate FROM ZlEmployee").toString() > QStringLiteral("2001"));
        // Loading by the lower-case "e1" finds E1, so the lookup ignores case.
        const auto loaded = Employees::Load(QStringLiteral("e1"));
        QVERIFY(loaded);
        QCOMPARE(loaded->inDate, QDate(2020, 5, 1));
        QCOMPARE(loaded->name, QStringLiteral("O'Brien 100%"));

        Employees::Delete(QStringLiteral("E1"));
        QVERIFY(!Employees::Load(QStringLiteral("E1")));
        // Updating or deleting a row that no longer exists throws instead of reporting success.
        QVERIFY_THROWS_EXCEPTION(LxError, Employees::Update(e)); // the row is gone: no silent success
        QVERIFY_THROWS_EXCEPTION(LxError, Employees::Delete(QStringLiteral("E1")));
    }

    void employeeDeleteRules_data()
    {
        // Refusals come in a fixed order: an employee still in service is refused first, even when
        // a bill names them. A departed employee is refused only when a purchase, sale, return,
        // payment or collection header names them; stock-in and income bills do not count.
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("expected");
        const QString used = QStringLiteral("该人事资料已经开始使用，不能删除，如不使用请修改为离职状态。");
        QTest::newRow("employed, no bills") << "在职"
                                            << ""
                                            << ""
                                            << "该职员在职中。。。不允许删除, 请作离职后再执行删除。";
        QTest::newRow("employed beats bills") << "在职"
                                              << "CKJH"
                                              << "JhMan"
                                              << "该职员在职中。。。不允许删除, 请作离职后再执行删除。";
        QTest::newRow("left, free") << "离职"
                                    << ""
                                    << ""
                                    << "";
        QTest::newRow("purchase receipt") << "离职"
                                          << "CKJH"
                                          << "JhMan" << used;
        QTest::newRow("purchase return") << "离职"
                                         << "CKTH"
                                         << "ThMan" << used;
        QTest::newRow("sale") << "离职"
                              << "SXCH"
                              << "SXMan" << used;
        QTest::newRow("sales return") << "离职"
                                      << "SXTH"
                                      << "SXMan" << used;
        QTest::newRow("payment") << "离职"
                                 << "JHFK"
                                 << "FKMan" << used;
        QTest::newRow("collection") << "离职"
                                    << "SXSK"
                                    << "SKMan" << used;
        QTest::newRow("stock-in does not count") << "离职"
                                                 << "SPRK"
                                                 << "RKMan"
                                                 << "";
        QTest::newRow("income does not count") << "离职"
                                               << "SRDJ"
                                               << "SRMan"
                                               << "";
    }
    void employeeDeleteRules()
    {
        QFETCH(QString, state);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, expected);
        Env env;
        Employees::Insert(employee(QStringLiteral("E1"), QStringLiteral("王五"), state));
        // The bill refers to the employee by name, not by code.
        if (!table.isEmpty())
            billNaming(env, table, column, QStringLiteral("王五"));
        QCOMPARE(Employees::DeleteRefusal(QStringLiteral("E1")), expected);
    }

    // Two employees share a name. Once a sale names that name, both are refused, because usage is
    // matched on the name alone.
    void employeeUsageGoesByName()
    {
        Env env;
        Employees::Insert(employee(QStringLiteral("E1"), QStringLiteral("王五"), Employees::kLeft));
        Employees::Insert(employee(QStringLiteral("E2"), QStringLiteral("王五"), Employees::kLeft));
        QCOMPARE(Employees::DeleteRefusal(QStringLiteral("E2")), QString());
        billNaming(env, QStringLiteral("SXCH"), QStringLiteral("SXMan"), QStringLiteral("王五"));
        QVERIFY(!Employees::DeleteRefusal(QStringLiteral("E1")).isEmpty());
        QVERIFY(!Employees::DeleteRefusal(QStringLiteral("E2")).isEmpty());
    }

    void employeePickOffersOnlyStaffInService()
    {
        Env env;
        Employees::Insert(employee(QStringLiteral("E1"), QStringLiteral("O'Brien")));
        Employees::Insert(employee(QStringLiteral("E2"), QStringLiteral("O'Neil"), Employees::kLeft));
        Employees::Insert(employee(QStringLiteral("E3"), QStringLiteral("百分之100%")));
        Employees::Insert(employee(QStringLiteral("E4"), QStringLiteral("百分之1000")));
        // Only the three employees in service are offered; E2 has left.
        QCOMPARE(rows(Employees::PickQuery()), QStringList({"E1", "E3", "E4"}));
        // The search text is trimmed before matching, and the apostrophe is matched as text.
        QCOMPARE(rows(Employees::PickQuery(QStringLiteral("姓名"), QStringLiteral(" O' "))), QStringList({"E1"}));
        // A percent sign is looked for, not a wildcard.
        QCOMPARE(rows(Employees::PickQuery(QStringLiteral("姓名"), QStringLiteral("0%"))), QStringList({"E3"}));
        // A caption not on the list searches nothing: all rows in service.
        QCOMPARE(rows(Employees::PickQuery(QStringLiteral("EmpState"), QStringLiteral("离"))).size(), 3);
    }

    // ---- trading units ---------------------------------------------------

    void unitCheckOrder_data()
    {
        // The rows show the check order for units: code, name, state, duplicate code, then the
        // bank length limit of 255.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("bank");
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("expected");
        QTest::newRow("code") << " "
                              << ""
                              << ""
                              << "" << true << "往来单位编码不能为空。@edtCode";
        QTest::newRow("name") << "K9"
                              << ""
                              << ""
                              << "" << true << "往来单位名称不能为空。@edtName";
        QTest::newRow("state") << "K9"
                               << "甲"
                               << ""
                               << "" << true << "使用状态不能为空。@cbbState";
        // A padded lower-case code still collides with the stored K1.
        QTest::newRow("taken") << "k1 "
                               << "甲"
                               << "启用"
                               << "" << true << "系统已存在相同的往来单位名称，重新录入。@edtCode";
        QTest::newRow("taken, editing") << "K1"
                                        << "甲"
                                        << "停用"
                                        << "" << false << "";
        QTest::newRow("bank 255 ok") << "K9"
                                     << "甲"
                                     << "启用" << QString(255, QChar('b')) << true << "";
        QTest::newRow("bank 256") << "K9"
                                  << "甲"
                                  << "启用" << QString(256, QChar('b')) << true << "开户行不能超过255个字符。@edtBank";
    }
    void unitCheckOrder()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, state);
        QFETCH(QString, bank);
        QFETCH(bool, adding);
        QFETCH(QString, expected);
        Env env;
        // K1 is stored first so that the duplicate rows have a code to collide with.
        TradingUnits::Insert(unit(QStringLiteral("K1")));
        CustomInput c = unit(code, state);
        c.name = name;
        c.bank = bank;
        QCOMPARE(outcome(TradingUnits::CheckInput(c, adding)), expected);
    }

    void unitBalancesStartAtZeroAndSurviveEdits()
    {
        Env env;
        CustomInput c = unit(QStringLiteral(" K1 "), TradingUnits::kStopped, TradingUnits::kSupplier);
        c.note = QStringLiteral(" 备注 ");
        TradingUnits::Insert(c);
        // A new unit starts with both balances at zero and stores the code, type, memo and
        // operator as given, trimmed.
        QCOMPARE(env.scalar("SELECT YsMoney||'|'||YfMoney||'|'||CusType||'|'||CusNote||'|'||OperMan FROM ZlCustom")
                     .toString(),
            QStringLiteral("0.0|0.0|供应商|备注|店长"));
        // A stopped unit answers true here.
        QVERIFY(TradingUnits::NeedsStopQuestion(c));
        // The balances and creation stamp are set directly, to show that Update keeps them while
        // changing phone and type.
        env.exec("UPDATE ZlCustom SET YsMoney=12.5, YfMoney=3, InputDate='2001-01-01 00:00:00'");
        c.phone = QStringLiteral("555");
        c.type = TradingUnits::kOther;
        TradingUnits::Update(c);
        QCOMPARE(env.scalar("SELECT YsMoney||'|'||YfMoney||'|'||CusType||'|'||CusPhone||'|'||InputDate FROM ZlCustom")
                     .toString(),
            QStringLiteral("12.5|3.0|其它|555|2001-01-01 00:00:00"));
        // A case-insensitive Load returns the updated type.
        QCOMPARE(TradingUnits::Load(QStringLiteral("k1"))->type, TradingUnits::kOther);
    }

    void unitDeleteRules_data()
    {
        // A nonzero balance on either side, in either sign, is refused before the state is looked
        // at. A difference of 0.00001 counts as settled. An in-use unit is refused next, then any
        // unit named by one of the six bill header tables.
        QTest::addColumn<QString>("state");
        QTest::addColumn<double>("ys");
        QTest::addColumn<double>("yf");
        QTest::addColumn<QString>("billTable");
        QTest::addColumn<QString>("expected");
        const QString owing = QStringLiteral("该往来单位尚未结清货款，不能执行删除。");
        const QString inUse = QStringLiteral("该往来单位正在使用中，不能删除，请停用后再执行删除。");
        const QString used = QStringLiteral("该往来单位已经开始使用，不能删除，如不使用请修改为停用状态。");
        QTest::newRow("receivable 0.01, stopped") << "停用" << 0.01 << 0.0 << "" << owing;
        QTest::newRow("payable -5, stopped") << "停用" << 0.0 << -5.0 << "" << owing;
        QTest::newRow("balance checked before state") << "启用" << 1.0 << 0.0 << "" << owing;
        QTest::newRow("in use, no bills") << "启用" << 0.0 << 0.0 << "" << inUse;
        QTest::newRow("stopped, no bills") << "停用" << 0.0 << 0.0 << ""
                                           << "";
        QTest::newRow("tiny float residue is zero") << "停用" << 0.00001 << 0.0 << ""
                                                    << "";
        for (const char* t : {"CKJH", "CKTH", "SXCH", "SXTH", "JHFK", "SXSK"})
            QTest::newRow(t) << "停用" << 0.0 << 0.0 << t << used;
    }
    void unitDeleteRules()
    {
        QFETCH(QString, state);
        QFETCH(double, ys);
        QFETCH(double, yf);
        QFETCH(QString, billTable);
        QFETCH(QString, expected);
        Env env;
        TradingUnits::Insert(unit(QStringLiteral("K1"), state));
        // Balances are set after the insert because Insert always starts them at zero.
        env.exec("UPDATE ZlCustom SET YsMoney=?, YfMoney=?", {ys, yf});
        if (!billTable.isEmpty())
            billNaming(env, billTable, QStringLiteral("UnitCode"), QStringLiteral("k1"));
        QCOMPARE(TradingUnits::DeleteRefusal(QStringLiteral("K1")), expected);
    }

    void unitPickByTypeAndSearch()
    {
        Env env;
        TradingUnits::Insert(unit(QStringLiteral("K1")));
        TradingUnits::Insert(unit(QStringLiteral("G1"), TradingUnits::kInUse, TradingUnits::kSupplier));
        TradingUnits::Insert(unit(QStringLiteral("Q1"), TradingUnits::kInUse, TradingUnits::kOther));
        TradingUnits::Insert(unit(QStringLiteral("G2"), TradingUnits::kStopped, TradingUnits::kSupplier));
        // The caption picks the unit type. The all-units caption and an empty caption both return
        // every unit in use, and the stopped G2 is never offered.
        QCOMPARE(rows(TradingUnits::PickQuery(QStringLiteral("所有往来单位"))), QStringList({"K1", "G1", "Q1"}));
        QCOMPARE(rows(TradingUnits::PickQuery(QString())).size(), 3);
        QCOMPARE(rows(TradingUnits::PickQuery(QStringLiteral("客户信息"))), QStringList({"K1"}));
        QCOMPARE(rows(TradingUnits::PickQuery(QStringLiteral("供应商信息"))), QStringList({"G1"}));
        QCOMPARE(rows(TradingUnits::PickQuery(QStringLiteral("其它信息"))), QStringList({"Q1"}));
        // Searching the short-code column for "g" finds only G1, since G2 is stopped.
        QCOMPARE(
            rows(TradingUnits::PickSearch(QStringLiteral("往来单位简码"), QStringLiteral("g"))), QStringList({"G1"}));
    }

    // ---- product classes and products -----------------------------------

    void classRules()
    {
        // Classes are checked for blank, duplicate, reserved root name and a 50-character limit.
        // Inserts store the trimmed name with the operator. Delete is refused while any product,
        // even a stopped one, names the class.
        Env env;
        QCOMPARE(
            outcome(SpClasses::CheckInput(QStringLiteral("  "), true)), QStringLiteral("类别名称不能为空。@edtCode"));
        SpClasses::Insert(QStringLiteral(" 文具 "));
        SpClasses::Insert(QStringLiteral("纸品"));
        // Names returns the stored, trimmed class names in this order.
        QCOMPARE(SpClasses::Names(), QStringList({"文具", "纸品"}));
        QCOMPARE(outcome(SpClasses::CheckInput(QStringLiteral("文具"), true)),
            QStringLiteral("系统已存在相同的商品类别名称。@edtCode"));
        QCOMPARE(outcome(SpClasses::CheckInput(QStringLiteral(" 所有类别 "), true)),
            QStringLiteral("“所有类别”是根类别的名称，请输入其它类别名称。@edtCode"));
        QCOMPARE(outcome(SpClasses::CheckInput(QString(51, QChar('c')), true)),
            QStringLiteral("商品类别名称不能超过50个字符。@edtCode"));
        QCOMPARE(env.scalar("SELECT OperMan FROM ZlSpClass WHERE ClsName='文具'").toString(), QStringLiteral("店长"));

        Products::Insert(product(QStringLiteral("P1"), QStringLiteral("文具"), Products::kStopped));
        QCOMPARE(SpClasses::DeleteRefusal(QStringLiteral("文具")),
            QStringLiteral("该商品类别已经在商品资料中引用，不能删除，请删除该类别下相关的商品资料再删除该类别。"));
        QCOMPARE(SpClasses::DeleteRefusal(QStringLiteral("纸品")), QString());
        // Delete trims the given name, so " 纸品 " removes 纸品.
        SpClasses::Delete(QStringLiteral(" 纸品 "));
        QCOMPARE(SpClasses::Names(), QStringList({"文具"}));
    }

    void productCheckOrder_data()
    {
        // Each row overwrites one field of an otherwise valid P2 and expects the first refusal in
        // the check order: code, name, model, class, state, both prices, duplicate code, then
        // remark length.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("expected");
        QTest::newRow("code") << "code"
                              << " " << true << "商品编码不能为空。@edtCode";
        QTest::newRow("name") << "name"
                              << "" << true << "商品名称不能为空。@edtName";
        QTest::newRow("model") << "kg"
                               << " " << true << "规格型号不能为空。@edtKg";
        QTest::newRow("class") << "cls"
                               << "" << true << "该商品所属类别不能为空，请检查是否添加了商品分类信息。@cbbCls";
        QTest::newRow("state") << "state"
                               << "" << true << "使用状态不能为空。@cbbState";
        QTest::newRow("bad price") << "price"
                                   << "1.2.3" << true << "预设进价不是有效的金额，请重新输入。@edtPrices";
        // Three hundred nines are refused as not a valid amount rather than stored.
        QTest::newRow("huge price") << "outPrice" << QString(300, QChar('9')) << true
                                    << "预设售价不是有效的金额，请重新输入。@edtOutPrice";
        // The duplicate check ignores case, so "p1" collides with P1.
        QTest::newRow("taken")
            << "code"
            << "p1" << true
            << "注：商品编码(条码)具有唯一性，不能重复。系统已存在了相同的商品资料编码(条码)，重新录入。@edtCode";
        QTest::newRow("taken, editing") << "code"
                                        << "P1" << false << "";
        QTest::newRow("remark 256") << "note" << QString(256, QChar('n')) << true
                                    << "备注不能超过255个字符。@edtRemark";
    }
    void productCheckOrder()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, adding);
        QFETCH(QString, expected);
        ShopEnv env;
        // P1 is stored so that the duplicate rows have a code to hit, and P2 is the record under
        // test.
        Products::Insert(product(QStringLiteral("P1")));
        ProductInput p = product(QStringLiteral("P2"));
        // The same field-pointer choice as in writeWith, with the model and sale price added; an
        // unmatched field falls through to note.
        QString* slot = field == "code" ? &p.code
            : field == "name"           ? &p.name
            : field == "kg"             ? &p.kg
            : field == "cls"            ? &p.cls
            : field == "state"          ? &p.state
            : field == "price"          ? &p.price
            : field == "outPrice"       ? &p.outPrice
                                        : &p.note;
        *slot = value;
        QCOMPARE(outcome(Products::CheckInput(p, adding)), expected);
    }

    void productBlankPricesAreZeroAndStockStartsAtZero()
    {
        ShopEnv env;
        ProductInput p = product(QStringLiteral(" P1 "));
        p.price = QStringLiteral("  ");
        p.outPrice.clear();
        // CheckInput passes and writes "0" back into the blank price fields of the input it is
        // given.
        QVERIFY(!Products::CheckInput(p, true));
        QCOMPARE(p.price, QStringLiteral("0"));
        QCOMPARE(p.outPrice, QStringLiteral("0"));
        Products::Insert(p);
        // Prices and stock come back as 0.0, and the code is stored trimmed.
        QCOMPARE(env.scalar("SELECT SpPrice||'|'||SpOutPrice||'|'||SpCount||'|'||SpCode FROM ZlSpInfo").toString(),
            QStringLiteral("0.0|0.0|0.0|P1"));

        // Stock and the creation stamp are set directly, to show that Update keeps both.
        env.exec("UPDATE ZlSpInfo SET SpCount=7.5, InputDate='2001-01-01 00:00:00'");
        p.price = QStringLiteral("3.14159");
        p.state = Products::kStopped;
        QVERIFY(Products::NeedsStopQuestion(p));
        Products::Update(p);
        // The purchase price is stored rounded to four decimals, so 3.14159 becomes 3.1416; stock
        // and InputDate are unchanged.
        QCOMPARE(env.scalar("SELECT SpPrice||'|'||SpCount||'|'||InputDate||'|'||SpState FROM ZlSpInfo").toString(),
            QStringLiteral("3.1416|7.5|2001-01-01 00:00:00|停用"));
        QCOMPARE(Products::Load(QStringLiteral("P1"))->price, QStringLiteral("3.1416"));

        p.price = QStringLiteral("abc"); // never stored as zero behind the operator's back
        QVERIFY_THROWS_EXCEPTION(LxError, Products::Update(p));
    }

    void productDeleteRules_data()
    {
        // Stock other than zero, in either sign, is refused first, then a product in use. After
        // that, any line in the seven line tables that names the product refuses the delete,
        // stock-in, stock-out and inventory lines included.
        QTest::addColumn<double>("count");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("lineTable");
        QTest::addColumn<QString>("expected");
        const QString used = QStringLiteral("该商品已经开始使用，不能删除，如不使用请修改为停用状态。");
        QTest::newRow("stock 0.5") << 0.5 << "停用"
                                   << ""
                                   << "该商品已发生库存数量，不能执行删除。";
        QTest::newRow("negative stock") << -1.0 << "停用"
                                        << ""
                                        << "该商品已发生库存数量，不能执行删除。";
        QTest::newRow("in use") << 0.0 << "启用"
                                << ""
                                << "商品已启用，请停用后再删除。";
        QTest::newRow("free") << 0.0 << "停用"
                              << ""
                              << "";
        for (const char* t : {"CKJH_2", "CKTH_2", "SXCH_2", "SXTH_2", "SPRK_2", "SPCK_2", "KCPD_2"})
            QTest::newRow(t) << 0.0 << "停用" << t << used;
    }
    void productDeleteRules()
    {
        QFETCH(double, count);
        QFETCH(QString, state);
        QFETCH(QString, lineTable);
        QFETCH(QString, expected);
        ShopEnv env;
        Products::Insert(product(QStringLiteral("P1"), QStringLiteral("文具"), state));
        // Stock is set directly because products start at zero.
        env.exec("UPDATE ZlSpInfo SET SpCount=?", {count});
        if (!lineTable.isEmpty())
            lineNaming(env, lineTable, QStringLiteral("P1"));
        QCOMPARE(Products::DeleteRefusal(QStringLiteral("P1")), expected);
    }

    void productPickColumnsByBillType_data()
    {
        // The bill type is trimmed and read without regard to case, so " jh " acts as JH. Purchase
        // and purchase return show the purchase price 12.5, sale and sales return the sale price
        // 18, and stock-in shows no price column.
        QTest::addColumn<QString>("billType");
        QTest::addColumn<QString>("priceColumn");
        QTest::addColumn<QString>("price");
        QTest::newRow("purchase") << " jh "
                                  << "预设进价"
                                  << "12.5";
        QTest::newRow("purchase return") << "TH"
                                         << "预设进价"
                                         << "12.5";
        QTest::newRow("sale") << "SX"
                              << "预设售价"
                              << "18";
        QTest::newRow("sales return") << "ST"
                                      << "预设售价"
                                      << "18";
        QTest::newRow("stock-in") << "RK"
                                  << ""
                                  << "";
    }
    void productPickColumnsByBillType()
    {
        QFETCH(QString, billType);
        QFETCH(QString, priceColumn);
        QFETCH(QString, price);
        ShopEnv env;
        Products::Insert(product(QStringLiteral("P1")));
        QSqlQuery q = md::run(Products::PickQuery(billType));
        QVERIFY(q.next());
        const QStringList cols = Products::PickColumns(billType);
        // The query's columns match PickColumns name for name and in order, so a grid can label
        // them from that list.
        QCOMPARE(q.record().count(), cols.size());
        for (int i = 0; i < cols.size(); ++i)
            QCOMPARE(q.record().fieldName(i), cols[i]);
        // A price column is present exactly when the row expects one.
        QCOMPARE(cols.contains(QStringLiteral("预设进价")) || cols.contains(QStringLiteral("预设售价")),
            !priceColumn.isEmpty());
        if (!priceColumn.isEmpty())
            QCOMPARE(Money::fromVariant(q.value(priceColumn)).toString(), price);
    }

    void productPickByClassAndSearch()
    {
        ShopEnv env;
        Products::Insert(product(QStringLiteral("P1"), QStringLiteral("文具")));
        Products::Insert(product(QStringLiteral("P2"), QStringLiteral("纸品")));
        Products::Insert(product(QStringLiteral("P3"), QStringLiteral("文具"), Products::kStopped));
        ProductInput odd = product(QStringLiteral("P4"), QStringLiteral("纸品"));
        odd.name = QStringLiteral("50%_特价");
        Products::Insert(odd);
        // The root class offers every product in use, whatever its class; the stopped P3 is left
        // out.
        QCOMPARE(rows(Products::PickQuery("JH", SpClasses::kRoot)), QStringList({"P1", "P2", "P4"}));
        // The class name is trimmed before filtering.
        QCOMPARE(rows(Products::PickQuery("JH", QStringLiteral(" 文具 "))), QStringList({"P1"}));
        QCOMPARE(
            rows(Products::PickSearch("SX", QStringLiteral("商品名称"), QStringLiteral("%_"))), QStringList({"P4"}));
        // The search ignores the class and never offers stopped products.
        QCOMPARE(rows(Products::PickSearch("SX", QStringLiteral("商品编码"), QStringLiteral("P"))),
            QStringList({"P1", "P2", "P4"}));
    }

    void noOutStock_data()
    {
        // rt() is shared across the test, so the setting is turned off again after the comparison.
        QTest::addColumn<int>("setting");
        QTest::addColumn<QString>("billType");
        QTest::addColumn<double>("stock");
        QTest::addColumn<bool>("refused");
        // Only outgoing bills are refused, sale and purchase return (type read without case), and
        // only when stock is zero or below. Purchases and sales returns pass, as does any bill
        // with the setting off.
        QTest::newRow("sale, no stock") << 1 << "SX" << 0.0 << true;
        QTest::newRow("purchase return, negative") << 1 << "th" << -2.0 << true;
        QTest::newRow("sale with stock") << 1 << "SX" << 0.5 << false;
        QTest::newRow("purchase") << 1 << "JH" << 0.0 << false;
        QTest::newRow("sales return") << 1 << "ST" << 0.0 << false;
        QTest::newRow("setting off") << 0 << "SX" << 0.0 << false;
    }
    void noOutStock()
    {
        QFETCH(int, setting);
        QFETCH(QString, billType);
        QFETCH(double, stock);
        QFETCH(bool, refused);
        rt().NoOutStock = setting;
        QCOMPARE(Products::PickRefusal(billType, stock),
            refused ? QStringLiteral("当前商品没有库存，不允许出货。") : QString());
        rt().NoOutStock = 0;
    }

    // ---- the core refuses what an editor refuses -------------------------

    void writesRunTheEditorsChecks_data()
    {
        // table picks the record kind passed to writeWith, and field the one value to change.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("expected"); // "" : stored
        // A 10,000-character value tests the length limits well beyond their edge.
        const QString huge(10000, QChar(u'长'));
        // A string with an embedded control character between two ideographs.
        const QString ctl = QStringLiteral("张\x01三");
        // The rows show control characters refused in names, codes and memos, while a memo may
        // keep newlines and tabs. An ideographic space alone counts as blank. "1e400" is refused
        // as a price, and a product whose stored class no longer exists cannot be edited.
        QTest::newRow("employee: 10,000-character name") << "ZlEmployee"
                                                         << "name" << huge << true << "姓名不能超过50个字符。";
        QTest::newRow("employee: blank code") << "ZlEmployee"
                                              << "code"
                                              << "   " << true << "工号不能为空。";
        QTest::newRow("employee: ideographic-space code") << "ZlEmployee"
                                                          << "code"
                                                          << "\u3000" << true << "工号不能为空。";
        QTest::newRow("employee: code taken") << "ZlEmployee"
                                              << "code"
                                              << " e1 " << true << "系统已存在相同的工号。";
        QTest::newRow("employee: unknown sex") << "ZlEmployee"
                                               << "sex"
                                               << "男" << true << "请选择性别。";
        QTest::newRow("employee: unknown state") << "ZlEmployee"
                                                 << "state"
                                                 << "休假" << false << "请选择职员状态。";
        QTest::newRow("employee: control character") << "ZlEmployee"
                                                     << "name" << ctl << false << "姓名不能包含控制字符。";
        QTest::newRow("employee: tab in a code") << "ZlEmployee"
                                                 << "code"
                                                 << "E\t9" << true << "工号不能包含控制字符。";
        QTest::newRow("employee: escape in the memo") << "ZlEmployee"
                                                      << "note"
                                                      << "a\x1b" << false << "备注不能包含控制字符。";
        QTest::newRow("employee: memo keeps its lines") << "ZlEmployee"
                                                        << "note"
                                                        << "一\n二\t三" << false << "";
        QTest::newRow("unit: blank code") << "ZlCustom"
                                          << "code"
                                          << " \t " << true << "往来单位编码不能为空。";
        QTest::newRow("unit: unknown type") << "ZlCustom"
                                            << "type"
                                            << "朋友" << false << "请选择单位类型。";
        QTest::newRow("unit: unknown state") << "ZlCustom"
                                             << "state"
                                             << "冻结" << true << "使用状态不能为空。";
        QTest::newRow("unit: 10,000-character bank") << "ZlCustom"
                                                     << "bank" << huge << false << "开户行不能超过255个字符。";
        QTest::newRow("unit: control character") << "ZlCustom"
                                                 << "name" << ctl << true << "单位名称不能包含控制字符。";
        QTest::newRow("product: unknown class") << "ZlSpInfo"
                                                << "cls"
                                                << "家电" << true << "所选商品类别不存在，请重新选择。";
        QTest::newRow("product: class gone") << "ZlSpInfo"
                                             << "cls"
                                             << "旧类" << false << "所选商品类别不存在，请重新选择。";
        QTest::newRow("product: unknown state") << "ZlSpInfo"
                                                << "state"
                                                << "在用" << false << "使用状态不能为空。";
        QTest::newRow("product: blank code") << "ZlSpInfo"
                                             << "code"
                                             << "  " << true << "商品编码不能为空。";
        QTest::newRow("product: 10,000-character name") << "ZlSpInfo"
                                                        << "name" << huge << true << "商品名称不能超过50个字符。";
        QTest::newRow("product: control character") << "ZlSpInfo"
                                                    << "note"
                                                    << "\x7f" << false << "备注不能包含控制字符。";
        QTest::newRow("product: price not a number") << "ZlSpInfo"
                                                     << "price"
                                                     << "1e400" << true << "预设进价不是有效的金额，请重新输入。";
        QTest::newRow("class: blank") << "ZlSpClass"
                                      << ""
                                      << "   " << true << "类别名称不能为空。";
        QTest::newRow("class: the root's name")
            << "ZlSpClass"
            << ""
            << "所有类别" << true << "“所有类别”是根类别的名称，请输入其它类别名称。";
        QTest::newRow("class: taken") << "ZlSpClass"
                                      << ""
                                      << " 文具 " << true << "系统已存在相同的商品类别名称。";
        QTest::newRow("class: control character") << "ZlSpClass"
                                                  << ""
                                                  << "纸\x02" << true << "商品类别名称不能包含控制字符。";
        QTest::newRow("fee: 10,000 characters") << "ZlFeeClass"
                                                << "" << huge << true << "费用名称不能超过255个字符。";
        QTest::newRow("fee: control character") << "ZlFeeClass"
                                                << ""
                                                << "房\x1f租" << true << "费用名称不能包含控制字符。";
    }
    // One record of each kind is seeded, the table dumped, then the write is tried. A refusal must
    // carry the expected text and leave the dump unchanged. The one row expected to pass is the
    // employee memo edit, so the else branch reads E1's memo.
    void writesRunTheEditorsChecks()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, adding);
        QFETCH(QString, expected);
        ShopEnv env;
        Employees::Insert(employee(QStringLiteral("E1")));
        TradingUnits::Insert(unit(QStringLiteral("K1")));
        Products::Insert(product(QStringLiteral("P1")));
        FeeItems::Insert(QStringLiteral("房租"));
        // A product whose class was removed behind the program's back.
        env.exec("UPDATE ZlSpInfo SET SpClass='旧类'");
        const QString before = dump(table);
        QString refused;
        try {
            // LxError is caught to take its message; a write that succeeds leaves refused empty.
            writeWith(table, adding, field, value);
        } catch (const LxError& e) {
            refused = e.message();
        }
        QCOMPARE(refused, expected);
        if (!expected.isEmpty())
            QCOMPARE(dump(table), before);
        else
            QCOMPARE(Employees::Load(QStringLiteral("E1"))->note, value);
    }

    void deleteAsksTheRulesInItsTransaction_data()
    {
        // setup holds SQL statements separated by ';' that put the record into a state its delete
        // refuses; an empty setup leaves the seeded records as they are.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("expected");
        QTest::newRow("employee in service") << "ZlEmployee"
                                             << ""
                                             << "该职员在职中。。。不允许删除, 请作离职后再执行删除。";
        QTest::newRow("employee named on a sale")
            << "ZlEmployee"
            << "UPDATE ZlEmployee SET EmpState='离职'; INSERT INTO SXCH(BillCode,SXMan) VALUES('S1','张三')"
            << "该人事资料已经开始使用，不能删除，如不使用请修改为离职状态。";
        QTest::newRow("unit owing") << "ZlCustom"
                                    << "UPDATE ZlCustom SET YsMoney=1, CusState='停用'"
                                    << "该往来单位尚未结清货款，不能执行删除。";
        QTest::newRow("product in stock") << "ZlSpInfo"
                                          << "UPDATE ZlSpInfo SET SpCount=2, SpState='停用'"
                                          << "该商品已发生库存数量，不能执行删除。";
        QTest::newRow("class of a product")
            << "ZlSpClass"
            << ""
            << "该商品类别已经在商品资料中引用，不能删除，请删除该类别下相关的商品资料再删除该类别。";
        // With every employee removed, Delete finds no record and reports that instead of a rule.
        QTest::newRow("employee gone") << "ZlEmployee"
                                       << "DELETE FROM ZlEmployee"
                                       << "当前没有职员记录。";
    }
    void deleteAsksTheRulesInItsTransaction()
    {
        QFETCH(QString, table);
        QFETCH(QString, setup);
        QFETCH(QString, expected);
        // The ShopEnv classes include 文具, which P1 names, so the class row is refused.
        ShopEnv env;
        Employees::Insert(employee(QStringLiteral("E1")));
        TradingUnits::Insert(unit(QStringLiteral("K1")));
        Products::Insert(product(QStringLiteral("P1")));
        // Statements are split on ';' and trimmed, since exec runs one statement at a time.
        for (const QString& sql : setup.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            env.exec(sql.trimmed());
        const QString before = dump(table);
        QString refused;
        try {
            if (table == QLatin1String("ZlEmployee"))
                Employees::Delete(QStringLiteral("E1"));
            else if (table == QLatin1String("ZlCustom"))
                TradingUnits::Delete(QStringLiteral("K1"));
            else if (table == QLatin1String("ZlSpInfo"))
                Products::Delete(QStringLiteral("P1"));
            else
                SpClasses::Delete(QStringLiteral("文具"));
        } catch (const LxError& e) {
            refused = e.message();
        }
        QCOMPARE(refused, expected);
        // The table matches the dump taken before, so a refused delete changed nothing.
        QCOMPARE(dump(table), before);
        QVERIFY(!env.data().inTransaction()); // the refusal closed its transaction
        // The next change is not blocked by it.
        FeeItems::Insert(QStringLiteral("水电"));
    }

    // ---- fee items -------------------------------------------------------

    void feeItems()
    {
        // A fee item is stored trimmed, with the operator; a blank or duplicate name is refused.
        // Fee bill lines keep the name as text, so deleting the item leaves them, and deleting it
        // a second time throws.
        Env env;
        QCOMPARE(
            outcome(FeeItems::CheckInput(QStringLiteral(" "), true)), QStringLiteral("类别名称不能为空。@edtCode"));
        FeeItems::Insert(QStringLiteral(" 房租 "));
        QCOMPARE(outcome(FeeItems::CheckInput(QStringLiteral("房租"), true)),
            QStringLiteral("系统已存在相同的费用类别名称。@edtCode"));
        QCOMPARE(env.scalar("SELECT FeeName||'|'||OperMan FROM ZlFeeClass").toString(), QStringLiteral("房租|店长"));
        // Fee bills keep the name as text: deleting the item leaves them intact.
        env.exec("INSERT INTO ZCDJ(BillCode) VALUES('Z1')");
        env.exec("INSERT INTO ZCDJ_2(BillCode,SH,FeeName) VALUES('Z1',1,'房租')");
        FeeItems::Delete(QStringLiteral("房租"));
        // The deleted item is no longer offered.
        QCOMPARE(rows(FeeItems::PickQuery()), QStringList());
        QCOMPARE(env.scalar("SELECT FeeName FROM ZCDJ_2").toString(), QStringLiteral("房租"));
        QVERIFY_THROWS_EXCEPTION(LxError, FeeItems::Delete(QStringLiteral("房租")));
    }
};

// Runs the tests without a GUI application; the moc include follows because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestMasterData)
#include "test_masterdata.moc"
