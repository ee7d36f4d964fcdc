/*
 * Qt Test suite that drives the bill list windows against a test database and checks what they
 * show and store. Each test builds an Env with one employee, one customer U1 and one product P1
 * holding stock 10. It stores bills through the core (InsertBill, post) or raw SQL, opens a list
 * window, then clicks its buttons, list items or shortcut keys. It compares the listed codes, the
 * messages recorded by ScriptedPrompt, and stock and balances read back with SQL. Answers to
 * prompts and entry dialogs are queued on ScriptedPrompt before the click that raises them.
 * Windows learn of changes made elsewhere only when deliverAnnouncements flushes posted events.
 */
#include "BookDump.h"
#include "ScriptedPrompt.h"
#include "TestEnv.h"
#include "app/TfrmMain.h"
#include "app/TfrmUI.h"
#include "bills/BillListWindows.h"
#include "bills/MoneyBillWindows.h"
#include "bills/BillStore.h"
#include "bills/Posting.h"
#include "bills/WarehouseBillWindows.h"
#include "common/DBGridEh.h"
#include "common/LxDataSet.h"
#include "db/Tdm.h"
#include "db/Transaction.h"
#include "masterdata/ProductWindows.h"
#include "reports/StockViewWindows.h"
#include "settings/RunTime.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>
#include <memory>
#include <optional>

namespace {

// The seven kinds that search, postAndUnpost and refusals each turn into one data row per entry,
// so a kind added here is tested by all three.
const TBillType kListKinds[] = {btCKJH, btCKTH, btSXCH, btSXTH, btSPRK, btSPCK, btKCPD};

// Per-test fixture: sets the runtime user, turns IfZeroStock off and seeds the rows that
// storeDraft and the raw INSERTs refer to (handler 张伟, unit U1, item P1).
struct Env : TestEnv {
    Env()
    {
        rt().CurUserCode = QStringLiteral("admin");
        rt().CurUserName = QStringLiteral("超级管理员");
        // Tests that depend on stock clamping set this themselves; stocktakingGainAndLoss switches
        // it to 1 partway through.
        rt().IfZeroStock = 0;
        exec("INSERT INTO ZlEmployee(EmpCode,EmpName,EmpSex,EmpState) VALUES('E01','张伟','男性','在职')");
        exec("INSERT INTO ZlCustom(CusCode,CusName,CusType,CusState,YsMoney,YfMoney) "
             "VALUES('U1','恒通商贸','客户','启用',0,0)");
        exec("INSERT INTO ZlSpInfo(SpCode,SpName,SpDw,SpPrice,SpOutPrice,SpCount,SpState) "
             "VALUES('P1','中性笔','支',2,3,10,'启用')");
    }
    // P1's stock as a double; the constructor starts it at 10, the baseline every stock check is
    // written against.
    double stock() const { return scalar("SELECT SpCount FROM ZlSpInfo WHERE SpCode='P1'").toDouble(); }
    // Takes a BillKind's balanceColumn, which is null for kinds that touch no customer balance;
    // null gives 0, matching the expected value in postAndUnpost. The column name goes into the
    // SQL text because a column cannot be a bound parameter.
    double balance(const char* column) const
    {
        return column
            ? scalar(QStringLiteral("SELECT %1 FROM ZlCustom WHERE CusCode='U1'").arg(QLatin1String(column))).toDouble()
            : 0;
    }
};

// The window is owned by the caller and never shown; the tests that use it only need its grid and
// buttons.
std::unique_ptr<TfrmBillList> makeList(TBillType kind)
{
    return std::make_unique<TfrmBillList>(kind);
}

// A draft stored through the core: lines of P1 with the given quantities
// (trade lines priced 2.5), dated today.
QString storeDraft(TBillType kind, const QStringList& quantities, int serial = 1)
{
    // The code comes from the kind's prefix, today's date and serial, so a test that stores
    // several drafts of one kind passes serials 1, 2, 3… to get distinct codes.
    const BillKind& k = BillKindOf(kind);
    Bill b;
    b.kind = kind;
    b.header.code = FormatBillCode(QString::fromLatin1(k.prefix), QDate::currentDate(), serial);
    b.header.date = QDate::currentDate();
    b.header.man = QStringLiteral("张伟");
    // Only trade kinds carry unit U1 and a line price; other kinds store quantities alone, which
    // is why only trade kinds can move a customer balance.
    if (k.isTrade()) {
        b.header.unitCode = QStringLiteral("U1");
        b.header.unitName = QStringLiteral("恒通商贸");
    }
    int sh = 0;
    for (const QString& q : quantities) {
        BillLine l;
        l.sh = ++sh;
        l.item = QStringLiteral("P1");
        l.itemName = QStringLiteral("中性笔");
        l.quantity = q;
        if (k.isTrade())
            l.price = QStringLiteral("2.5");
        b.lines << l;
    }
    const BillResult r = InsertBill(BooksContext::current(), b);
    // qFatal stops the whole run: QVERIFY cannot be used here because it returns from a function
    // that must return void, and this helper returns a QString.
    if (!r.ok())
        qFatal("draft not stored: %s", qPrintable(r.message));
    return b.header.code;
}

// Moves the grid cursor to the row whose BillCode equals code; false when the code is not listed,
// so callers wrap it in QVERIFY.
bool select(TfrmBillList& list, const QString& code)
{
    return list.DBGridMain->Locate(QStringLiteral("BillCode"), code);
}

// Collects every listed BillCode, sorted so comparisons ignore the grid's own sort order; the
// expected lists are written sorted too.
QStringList listed(TfrmBillList& list)
{
    LxDataSet* ds = list.DBGridMain->dataSet();
    // Fetches all rows first so rowCount also counts rows not yet fetched.
    ds->fetchAll();
    QStringList codes;
    const int c = ds->fieldIndex(QStringLiteral("BillCode"));
    for (int r = 0; r < ds->rowCount(); ++r)
        codes << ds->rawValue(r, c).toString();
    codes.sort();
    return codes;
}

// First item whose text matches exactly, or nullptr when none does.
QListWidgetItem* itemOf(QListWidget* list, const QString& text)
{
    const auto found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

// Imitates a mouse click. Setting the current item alone does not emit itemClicked, so the signal
// is emitted by hand for the window's handler.
void click(QListWidget* list, const QString& text)
{
    QListWidgetItem* it = itemOf(list, text);
    list->setCurrentItem(it);
    emit list->itemClicked(it);
}

// The kind's table name. It serves both as the table in raw INSERTs and as the prefix of data-row
// names, hence the Latin-1 conversion at the call sites.
QString kindName(TBillType kind)
{
    return QString::fromLatin1(BillKindOf(kind).table);
}

// An income draft of one line (fee "利息") dated `day`.
QString storeIncome(const QString& code, const QDate& day, const QString& amount)
{
    // Unlike storeDraft, the caller picks the code and date, so a bill can be dated outside the
    // period the list opens on; the only line is a fee with an amount and no quantity or price.
    Bill b;
    b.kind = btSRDJ;
    b.header.code = code;
    b.header.date = day;
    b.header.man = QStringLiteral("张伟");
    BillLine l;
    l.sh = 1;
    l.item = QStringLiteral("利息");
    l.amount = amount;
    b.lines << l;
    if (!InsertBill(BooksContext::current(), b).ok())
        qFatal("income not stored");
    return code;
}

// Footer text of the field's column as formatted by the grid, e.g. "55.00" once rt().MoneySet is
// "0.00".
QString footer(TfrmBillList& list, const char* field)
{
    return list.DBGridMain->footerText(list.DBGridMain->dataSet()->fieldIndex(QLatin1String(field)));
}

// What the windows were told of the books' changes, delivered as the event
// loop would after the action.
void deliverAnnouncements()
{
    // Flushes events posted to every receiver. Until this runs, windows told of a change have not
    // re-read: openWindowsFollowChangesMadeElsewhere sees zero reads before the call and one
    // after.
    QCoreApplication::sendPostedEvents();
}

} // namespace

// Each private slot is one test; for a slot foo with a foo_data slot, Qt Test runs foo once per
// row added there, fetching the columns with QFETCH.
class TestBillLists : public QObject {
    Q_OBJECT
private slots:
    // Each row: the date the search starts from, clicks prefixed y: (year list, YearRange) or m:
    // (month list, MonthRange) applied in order, and the expected ISO begin and end dates.
    void ranges_data()
    {
        QTest::addColumn<QString>("shownFrom");
        QTest::addColumn<QStringList>("clicks"); // y:year item, m:month item
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        // From 2026, 去年 gives 2025 as a whole year, and 上半年 then narrows it to January 1 through
        // June 30.
        QTest::newRow("last year, first half") << "2026-12-01" << QStringList{"y:去年", "m:上半年"} << "2025-01-01"
                                               << "2025-06-30";
        // Stepping the year after choosing a half gives the whole of 2026 again, so a year step
        // resets the months rather than keeping the half year.
        QTest::newRow("then the next year")
            << "2026-12-01" << QStringList{"y:去年", "m:上半年", "y:下一年"} << "2026-01-01"
            << "2026-12-31";
        // Two steps back from 2026 land on 2024 as a whole year.
        QTest::newRow("walking back") << "2026-12-01" << QStringList{"y:上一年", "y:上一年"} << "2024-01-01"
                                      << "2024-12-31";
        // The range starts in 2020, yet 前年 gives 2024: this item counts from today (2026), not
        // from the year shown.
        QTest::newRow("year before last") << "2020-05-01" << QStringList{"y:前年"} << "2024-01-01"
                                          << "2024-12-31";
        // A month item keeps the shown year; 2012 is a leap year, so February ends on the 29th.
        QTest::newRow("February of a leap year") << "2012-07-01" << QStringList{"m:2月份"} << "2012-02-01"
                                                 << "2012-02-29";
        // 2011 is not a leap year, so February ends on the 28th.
        QTest::newRow("February of 2011") << "2011-07-01" << QStringList{"m:2月份"} << "2011-02-01"
                                          << "2011-02-28";
        QTest::newRow("second half") << "2011-07-01" << QStringList{"m:下半年"} << "2011-07-01"
                                     << "2011-12-31";
        // The range starts in January, yet the month item keeps year 2011 and ends November on its
        // 30th.
        QTest::newRow("thirty days") << "2011-01-01" << QStringList{"m:11月份"} << "2011-11-01"
                                     << "2011-11-30";
    }
    void ranges()
    {
        QFETCH(QString, shownFrom);
        QFETCH(QStringList, clicks);
        QFETCH(QString, from);
        QFETCH(QString, to);
        // Fixed so the year items resolve the same way whatever the clock says.
        const QDate today(2026, 12, 13);
        TSearchObj s = TSearchObj::Default(QDate::fromString(shownFrom, Qt::ISODate));
        // Each click starts from the previous result, so the clicks compose in order.
        for (const QString& c : clicks)
            s = c.startsWith(QLatin1String("y:")) ? YearRange(s, c.mid(2), today) : MonthRange(s, c.mid(2));
        // Begin and end are kept as ISO date strings, so they are compared as text.
        QCOMPARE(s.FBeginDate, from);
        QCOMPARE(s.FEndDate, to);
    }

    // Bills of each kind: A this month (draft, 张伟), B the last day of this
    // month with a time of day (posted, 李四), C and D last year (March draft,
    // August posted).
    void search_data()
    {
        // Per kind, the action selects the path: empty means none; posted and drafts press the
        // state buttons; lastyear-* picks 去年 and then the first half or the posted button; exact:
        // and part: search the handler field for the text after the colon.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("expected");
        for (TBillType k : kListKinds) {
            const QByteArray n = kindName(k).toLatin1();
            QTest::newRow(n + " opens on this month") << int(k) << "" << QStringList{"A", "B"};
            QTest::newRow(n + " posted") << int(k) << "posted" << QStringList{"B"};
            QTest::newRow(n + " drafts") << int(k) << "drafts" << QStringList{"A"};
            QTest::newRow(n + " last year first half") << int(k) << "lastyear-h1" << QStringList{"C"};
            QTest::newRow(n + " last year posted") << int(k) << "lastyear-posted" << QStringList{"D"};
            QTest::newRow(n + " handler exact") << int(k) << "exact:张伟" << QStringList{"A"};
            // With exact matching, 伟 alone is not a whole handler name, so nothing is found.
            QTest::newRow(n + " handler part, exact") << int(k) << "exact:伟" << QStringList{};
            QTest::newRow(n + " handler part") << int(k) << "part:四" << QStringList{"B"};
            // The quote and comment marks are searched for as plain text: no bill matches and, as
            // search asserts, no message is shown.
            QTest::newRow(n + " quote in the text") << int(k) << "part:' OR 1=1 --" << QStringList{};
            // An empty search text leaves the month range in force, so A and B remain.
            QTest::newRow(n + " empty text keeps the range") << int(k) << "part:" << QStringList{"A", "B"};
        }
    }
    void search()
    {
        QFETCH(int, kind);
        QFETCH(QString, action);
        QFETCH(QStringList, expected);
        Env env;
        ScriptedPrompt prompt;
        const BillKind& k = BillKindOf(TBillType(kind));
        const QDate today = QDate::currentDate();
        // Last day of this month: the 1st plus a month minus a day, e.g. 2026-12-13 → 2026-12-01 →
        // 2027-01-01 → 2026-12-31.
        const QDate last = QDate(today.year(), today.month(), 1).addMonths(1).addDays(-1);
        // Each kind names its handler column differently (k.manColumn), so the statement text is
        // built per kind while the values stay bound.
        const QString ins = QStringLiteral("INSERT INTO %1(BillCode,dDate,%2,IsSH) VALUES(?,?,?,?)")
                                .arg(kindName(TBillType(kind)), QLatin1String(k.manColumn));
        env.exec(ins, {"A", QDate(today.year(), today.month(), 1).toString(Qt::ISODate), "张伟", 0});
        // B sits at 23:59:59 on the month's last day. A range end compared as a bare date at
        // midnight would leave it out, yet it is expected in the month's view.
        env.exec(ins, {"B", last.toString(Qt::ISODate) + " 23:59:59", "李四", 1});
        // C (March, draft) and D (August, posted) are last year's: the first half catches only C,
        // and last year's posted bills only D.
        env.exec(ins, {"C", QString::number(today.year() - 1) + "-03-15", "张伟", 0});
        env.exec(ins, {"D", QString::number(today.year() - 1) + "-08-01", "王五", 1});
        auto list = makeList(TBillType(kind));
        if (action == "posted")
            list->btnShed->click();
        else if (action == "drafts")
            list->btnNotSh->click();
        else if (action.startsWith("lastyear")) {
            click(list->lsbYear, QStringLiteral("去年"));
            if (action.endsWith("h1"))
                click(list->lsbMonth, QStringLiteral("上半年"));
            else
                list->btnShed->click();
        } else if (!action.isEmpty()) {
            list->cbbField->showPopup();
            list->cbbField->hidePopup();
            list->cbbField->setCurrentIndex(list->cbbField->findText(QStringLiteral("经手人")));
            list->edtKey->setText(action.section(':', 1));
            // The box is ticked for exact: rows and cleared for part: rows; ticked, 张伟 finds A and
            // 伟 finds nothing.
            list->cbxLike->setChecked(action.startsWith("exact"));
            list->btnSearch->click();
        }
        QCOMPARE(listed(*list), expected);
        // No message of any kind may appear; on failure the recorded texts are joined into the
        // report.
        QVERIFY2(prompt.shown.isEmpty(), qPrintable(prompt.texts().join('|')));
    }

    // Posting and un-posting from the list move stock and balance by the
    // kind's signs, and the list shows the state read back.
    void postAndUnpost_data()
    {
        QTest::addColumn<int>("kind");
        for (TBillType k : kListKinds)
            QTest::newRow(kindName(k).toLatin1()) << int(k);
    }
    void postAndUnpost()
    {
        QFETCH(int, kind);
        Env env;
        ScriptedPrompt prompt;
        const BillKind& k = BillKindOf(TBillType(kind));
        // Quantities 3 and 1 move stock by 4 times the kind's sign, and a trade bill's total of 4
        // × 2.5 = 10 moves the balance.
        const QString code = storeDraft(TBillType(kind), {"3", "1"});
        auto list = makeList(TBillType(kind));
        QVERIFY(select(*list, code));
        list->btnSh->click();
        QCOMPARE(prompt.lastText(), QStringLiteral("单据审核成功。"));
        // e.g. a stockSign of +1 gives 14, and −1 gives 6.
        QCOMPARE(env.stock(), 10 + 4 * k.stockSign);
        // Kinds without a balance column expect 0, the same value balance(nullptr) returns.
        QCOMPARE(env.balance(k.balanceColumn), k.balanceColumn ? 10.0 * k.balanceSign : 0.0);
        // The state is read from this bill's own row after the post has re-read the list.
        QVERIFY(select(*list, code));
        QCOMPARE(list->DBGridMain->value("SHState").toString(), QStringLiteral("已审核"));
        list->btnNoSh->click();
        QCOMPARE(prompt.lastText(), QStringLiteral("单据去审成功。"));
        // Un-posting returns stock to exactly 10 and the balance to 0.
        QCOMPARE(env.stock(), 10.0);
        QCOMPARE(env.balance(k.balanceColumn), 0.0);
        QCOMPARE(list->DBGridMain->value("SHState").toString(), QStringLiteral("未审核"));
        QVERIFY(prompt.problems.isEmpty());
    }

    // Each refusal leaves the books exactly as they were and says why.
    void refusals_data()
    {
        // Every message comes from the kind's text table except busy, whose text is the same for
        // all kinds; only trade kinds have a settling money kind, so only they get a settled row.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");
        for (TBillType kt : kListKinds) {
            const BillKind& k = BillKindOf(kt);
            const QByteArray n = kindName(kt).toLatin1();
            QTest::newRow(n + " edit posted") << int(kt) << "edit posted" << QString::fromUtf8(k.texts.editPosted);
            QTest::newRow(n + " delete posted")
                << int(kt) << "delete posted" << QString::fromUtf8(k.texts.deletePosted);
            QTest::newRow(n + " post posted") << int(kt) << "post posted" << QString::fromUtf8(k.texts.alreadyPosted);
            QTest::newRow(n + " unpost draft") << int(kt) << "unpost draft" << QString::fromUtf8(k.texts.alreadyDraft);
            // The grid still shows a draft that was posted meanwhile.
            QTest::newRow(n + " post, stale row")
                << int(kt) << "post stale" << QString::fromUtf8(k.texts.alreadyPosted);
            QTest::newRow(n + " delete, stale row")
                << int(kt) << "delete stale" << QString::fromUtf8(k.texts.deletePosted);
            QTest::newRow(n + " busy") << int(kt) << "busy" << QStringLiteral("系统正在忙...请稍后再试。");
            if (k.isTrade())
                QTest::newRow(n + " settled") << int(kt) << "settled" << QString::fromUtf8(k.texts.unpostSettled);
        }
    }
    // Sets up a bill in the state each refusal needs, snapshots the books, triggers the action,
    // and then checks the message, the unchanged books and that no dialog opened.
    void refusals()
    {
        QFETCH(int, kind);
        QFETCH(QString, action);
        QFETCH(QString, message);
        Env env;
        ScriptedPrompt prompt;
        const BillKind& k = BillKindOf(TBillType(kind));
        const QString code = storeDraft(TBillType(kind), {"2"});
        // The edit/delete/post "posted" rows and settled post the bill before the list opens; the
        // stale rows post it after the list has read it as a draft.
        const bool postedFirst = action.endsWith("posted") || action == "settled";
        if (postedFirst)
            QVERIFY(post(BooksContext::current(), TBillType(kind), code).ok());
        // Inserts money bill M1 of the settling kind, whose line points at this bill through
        // BusBillCode, so un-posting this bill must be refused as settled.
        if (action == "settled") {
            const BillKind& money = BillKindOf(k.settledBy);
            env.exec(QStringLiteral("INSERT INTO %1(BillCode,dDate,UnitCode,IsSH) VALUES('M1','2026-12-01','U1',0)")
                         .arg(QLatin1String(money.table)));
            env.exec(QStringLiteral("INSERT INTO %1(BillCode,SH,BusBillCode) VALUES('M1',1,?)")
                         .arg(QLatin1String(money.lineTable)),
                {code});
        }
        auto list = makeList(TBillType(kind));
        QVERIFY(select(*list, code));
        if (action.endsWith("stale"))
            QVERIFY(post(BooksContext::current(), TBillType(kind), code).ok());
        // Snapshot of the whole books, compared after the action to show the refusal changed
        // nothing.
        const QString books = DumpBooks(env.db());
        std::optional<Transaction> other;
        // busy holds an open Transaction on the data module while the button is pressed; reset()
        // after the click releases it before the checks.
        if (action == "busy")
            other.emplace(env.data());
        if (action.startsWith("edit"))
            list->btnMod->click();
        else if (action.startsWith("delete")) {
            // Confirms the delete question, so the refusal comes from the bill's posted state
            // rather than from the user declining.
            prompt.yes();
            list->btnDel->click();
        } else if (action.startsWith("post") || action == "busy")
            list->btnSh->click();
        else
            list->btnNoSh->click();
        other.reset();
        QCOMPARE(prompt.lastText(), message);
        QCOMPARE(DumpBooks(env.db()), books);
        // No dialog may open: editing a posted bill is refused before its entry window would
        // appear.
        QVERIFY(prompt.dialogsRun.isEmpty());
        QVERIFY(select(*list, code));
        // For stale rows the list has re-read the bill and now shows it as posted.
        if (action.endsWith("stale"))
            QCOMPARE(list->DBGridMain->value("SHState").toString(), QStringLiteral("已审核"));
    }

    // Each kind's menu item and home-page button open its list, once.
    void menuAndHomePageOpenTheLists_data()
    {
        QTest::addColumn<QString>("menuItem");
        QTest::addColumn<QString>("homeButton");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::newRow("CKJH") << "mmCKJH"
                              << "btn8"
                              << "frmCKJH"
                              << "采购入库单管理";
        QTest::newRow("CKTH") << "mmCKTH"
                              << "btn9"
                              << "frmCKTH"
                              << "采购退货单管理";
        QTest::newRow("SXCH") << "mmSXCH"
                              << "btn10"
                              << "frmSXCH"
                              << "销售出库单管理";
        QTest::newRow("SXTH") << "mmSXTH"
                              << "btn11"
                              << "frmSXTH"
                              << "销售退货单管理";
        QTest::newRow("SPRK") << "mmRKDJ"
                              << "btn16"
                              << "frmSPRK"
                              << "其它入库单管理";
        QTest::newRow("SPCK") << "mmCKDJ"
                              << "btn17"
                              << "frmSPCK"
                              << "其它出库单管理";
        QTest::newRow("KCPD") << "mmKCPD"
                              << "btn18"
                              << "frmKCPD"
                              << "商品库存盘点单管理";
        QTest::newRow("SRDJ") << "mmSRDJ"
                              << "btn12"
                              << "frmSRDJ"
                              << "日常收入管理";
        QTest::newRow("ZCDJ") << "mmZCDJ"
                              << "btn13"
                              << "frmZCDJ"
                              << "日常支出管理";
        QTest::newRow("SXSK") << "mmSXSK"
                              << "btn14"
                              << "frmSXSK"
                              << "收款单据管理";
        QTest::newRow("CKFK") << "mmCKFK"
                              << "btn15"
                              << "frmJHFK"
                              << "采购付款单据管理";
    }
    // Opens the same kind first from the menu and then from the home page; exactly one list window
    // must exist afterwards, so the second opening reuses the first.
    void menuAndHomePageOpenTheLists()
    {
        QFETCH(QString, menuItem);
        QFETCH(QString, homeButton);
        QFETCH(QString, window);
        QFETCH(QString, caption);
        Env env;
        ScriptedPrompt prompt;
        TfrmMain main;
        main.show();
        main.menuItem(menuItem)->trigger();
        main.ShowHomePage()->button(homeButton)->click();
        // Only list windows parented to the main window are found.
        const QList<TfrmBillList*> lists = main.findChildren<TfrmBillList*>();
        QCOMPARE(lists.size(), 1);
        QCOMPARE(lists[0]->objectName(), window);
        QCOMPARE(lists[0]->windowTitle(), caption);
        QVERIFY(prompt.dialogsRun.isEmpty());
        QVERIFY2(prompt.shown.isEmpty(), qPrintable(prompt.texts().join('|')));
    }

    // Posting re-reads the list; the cursor stays on the posted bill however
    // the list is sorted and whatever was stored before it meanwhile, so a
    // second Ctrl+S is refused instead of posting the bill that took its row.
    void cursorStaysOnThePostedBill_data()
    {
        // Each row sorts by a column title with one or two header clicks, and may store a bill
        // between selecting and posting.
        QTest::addColumn<QString>("sortTitle");
        QTest::addColumn<int>("titleClicks"); // 1 ascending, 2 descending
        QTest::addColumn<bool>("storedMeanwhile");
        QTest::newRow("by state, ascending") << "审核状态" << 1 << false;
        QTest::newRow("by state, descending") << "审核状态" << 2 << false;
        QTest::newRow("by number, descending, a bill stored before it") << "单据编号" << 2 << true;
    }
    void cursorStaysOnThePostedBill()
    {
        QFETCH(QString, sortTitle);
        QFETCH(int, titleClicks);
        QFETCH(bool, storedMeanwhile);
        Env env;
        ScriptedPrompt prompt;
        // Three drafts with serials 1–3; the middle one is selected so it sits at neither end of
        // the list.
        storeDraft(btCKJH, {"1"}, 1);
        const QString middle = storeDraft(btCKJH, {"1"}, 2);
        storeDraft(btCKJH, {"1"}, 3);
        TfrmCKJH list;
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // Each call toggles the sort on that column: one call sorts ascending, two descending.
        for (int i = 0; i < titleClicks; ++i)
            list.DBGridMain->sortByColumn(list.DBGridMain->columnByTitle(sortTitle));
        QVERIFY(select(list, middle));
        if (storedMeanwhile)
            storeDraft(btCKJH, {"1"}, 4);
        list.DBGridMain->view()->setFocus();
        // Ctrl+S posts through the same route as btnSh (see shortcutsFollowTheirButtons).
        QTest::keyClick(list.DBGridMain->view(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(prompt.lastText(), QStringLiteral("单据审核成功。"));
        QCOMPARE(list.DBGridMain->value("BillCode").toString(), middle);
        // A second Ctrl+S must find the same, now posted, bill and be refused.
        QTest::keyClick(list.DBGridMain->view(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(prompt.lastText(), QString::fromUtf8(BillKindOf(btCKJH).texts.alreadyPosted));
        // The posted codes, concatenated, must equal middle alone: exactly one bill was posted.
        QCOMPARE(env.scalar("SELECT group_concat(BillCode) FROM CKJH WHERE IsSH<>0").toString(), middle);
        // One line of quantity 1 posted: 10 + 1 = 11.
        QCOMPARE(env.stock(), 11.0);
    }

    // A bill saved from the list with a date outside the period shown stays
    // listed beside the period's bills, footer included, through every
    // re-read, until the next search.
    void savedBillStaysInViewBesideThePeriod_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::newRow("new bill dated last year") << true;
        QTest::newRow("bill moved to last year") << false;
    }
    void savedBillStaysInViewBesideThePeriod()
    {
        QFETCH(bool, adding);
        Env env;
        // Adds 利息 to the fee table so the fee the lines use exists there.
        env.exec("INSERT INTO ZlFeeClass(FeeName) VALUES('利息')");
        // Two decimals, so the footer reads e.g. "55.00".
        rt().MoneySet = QStringLiteral("0.00");
        ScriptedPrompt prompt;
        const QDate today = QDate::currentDate();
        // Amounts 10 and 20 in this period; SR.OLD's 40 is dated a year back and stays outside the
        // period the list opens on.
        const QString kept = storeIncome(QStringLiteral("SR.A"), today, QStringLiteral("10"));
        const QString moved = storeIncome(QStringLiteral("SR.B"), today, QStringLiteral("20"));
        storeIncome(QStringLiteral("SR.OLD"), today.addYears(-1), QStringLiteral("40"));
        TfrmSRDJ list;
        list.show();
        QString saved;
        // Runs when the entry window opens: it redates the bill a year back and, when adding,
        // fills in a handler and one fee line of 25.
        prompt.dialog([&](QDialog* d) {
            auto* w = static_cast<TfrmFeeBillInput*>(d);
            w->dDate->setDate(today.addYears(-1));
            if (adding) {
                w->edtEmp->setText(QStringLiteral("张伟"));
                w->strGrid->setCurrentCell(0, TfrmFeeBillInput::colFee);
                w->FillSpToGrid(QStringLiteral("利息"), QString());
                w->setCell(1, TfrmFeeBillInput::colAmount, QStringLiteral("25"));
            }
            // Taken before saving, so it names the stored bill even after btnAdd shows a new
            // number.
            saved = w->edtCode->text().trimmed();
            prompt.no(); // saved as a draft, not posted
            w->btnSave->click();
            if (adding)
                w->btnAdd->click(); // a new number shows, nothing stored under it
            return 0;
        });
        if (adding) {
            list.btnAdd->click();
        } else {
            QVERIFY(select(list, moved));
            list.btnMod->click();
        }
        QVERIFY2(!prompt.pending(), qPrintable(prompt.texts().join('|')));
        // The stored date is in last year, outside the listed period.
        QCOMPARE(env.scalar("SELECT substr(dDate,1,4) FROM SRDJ WHERE BillCode=?", {saved}).toInt(), today.year() - 1);
        // When moving, saved equals moved, so removeDuplicates leaves two codes.
        QStringList expected{kept, moved, saved};
        expected.removeDuplicates();
        expected.sort();
        QCOMPARE(listed(list), expected);
        QCOMPARE(list.DBGridMain->value("BillCode").toString(), saved);
        // Adding: 10 + 20 + 25 = 55.00; moving: 10 + 20 = 30.00, with the moved bill still
        // counted. SR.OLD's 40 is never counted.
        QCOMPARE(footer(list, "BillMoney"), adding ? QStringLiteral("55.00") : QStringLiteral("30.00"));

        // Changes announced from elsewhere re-read the list: it stays.
        QVERIFY(select(list, kept));
        // Posted from outside the window; once the announcement is delivered the re-read keeps the
        // saved bill listed and the cursor on kept, now posted.
        QVERIFY(post(BooksContext::current(), btSRDJ, kept).ok());
        deliverAnnouncements();
        QCOMPARE(listed(list), expected);
        QCOMPARE(list.DBGridMain->value("SHState").toString(), QStringLiteral("已审核"));
        QCOMPARE(list.DBGridMain->value("BillCode").toString(), kept);

        // Refresh runs a fresh search, which drops the out-of-period bill: when adding the new
        // bill goes, and when moving, moved has left the period too.
        list.btnRefresh->click();
        const QStringList afterRefresh = adding ? QStringList{kept, moved} : QStringList{kept};
        QCOMPARE(listed(list), afterRefresh);
        QVERIFY(prompt.problems.isEmpty());
    }

    // A collection posted from its list reaches the open sales list, the
    // product list and the stock view: each reads once, after the action,
    // and stays on its row; the list that posted reads only once too.
    void openWindowsFollowChangesMadeElsewhere()
    {
        Env env;
        rt().MoneySet = QStringLiteral("0.00");
        ScriptedPrompt prompt;
        // Quantity 4 at 2.5 gives a bill total of 10.00.
        const QString first = storeDraft(btSXCH, {"4"}, 1); // 10.00
        const QString second = storeDraft(btSXCH, {"2"}, 2);
        // Posting the first shipment takes stock from 10 to 6, the value the stock view shows
        // below.
        QVERIFY(post(BooksContext::current(), btSXCH, first).ok());
        // A collection whose single line points at first (item and bill type) for 10, which covers
        // that shipment's total.
        Bill sk;
        sk.kind = btSXSK;
        sk.header.code = QStringLiteral("SK.1");
        sk.header.date = QDate::currentDate();
        sk.header.man = QStringLiteral("张伟");
        sk.header.unitCode = QStringLiteral("U1");
        sk.header.unitName = QStringLiteral("恒通商贸");
        BillLine line;
        line.sh = 1;
        line.item = first;
        line.billType = QStringLiteral("销售出货单");
        line.amount = QStringLiteral("10");
        sk.lines << line;
        QVERIFY(InsertBill(BooksContext::current(), sk).ok());

        TfrmSXCH shipments;
        shipments.show();
        // Two calls sort descending by number.
        shipments.DBGridMain->sortByColumn(shipments.DBGridMain->columnByTitle(QStringLiteral("单据编号")));
        shipments.DBGridMain->sortByColumn(shipments.DBGridMain->columnByTitle(QStringLiteral("单据编号")));
        QVERIFY(select(shipments, first));
        TfrmZlSp products;
        products.show();
        TfrmViewStock stock;
        stock.show();
        TfrmSXSK collections;
        collections.show();
        // Flushed before the spies start, so reads caused by opening the windows are not counted.
        deliverAnnouncements();
        QCOMPARE(stock.DBGrid->value("SpCount").toDouble(), 6.0);
        QSignalSpy shipmentReads(shipments.DBGridMain->dataSet(), &LxDataSet::opened);
        QSignalSpy productReads(products.DBGrid->dataSet(), &LxDataSet::opened);
        QSignalSpy collectionReads(collections.DBGridMain->dataSet(), &LxDataSet::opened);

        // A bill stored meanwhile moves the rows of the sorted list down.
        storeDraft(btSXCH, {"1"}, 3);
        // Posts the collection from its own list window.
        QVERIFY(select(collections, sk.header.code));
        collections.btnSh->click();
        QCOMPARE(prompt.lastText(), kindText(BillKindOf(btSXSK).texts.posted));
        // Nothing has re-read yet: the shipments list waits until posted events are delivered.
        QCOMPARE(shipmentReads.count(), 0);
        deliverAnnouncements();
        QCOMPARE(shipmentReads.count(), 1);
        // The list that posted reads exactly once as well, not once for its own action and again
        // for the announcement.
        QCOMPARE(collectionReads.count(), 1);
        // The bill stored meanwhile shifted the rows down, yet the cursor is still on first, and
        // its collected money shows in both the row and the footer.
        QCOMPARE(shipments.DBGridMain->value("BillCode").toString(), first);
        QCOMPARE(shipments.DBGridMain->value("GetedMoney").toDouble(), 10.0);
        QCOMPARE(footer(shipments, "GetedMoney"), QStringLiteral("10.00"));

        // Posting from the sales list moves the stock the other windows show.
        QVERIFY(select(shipments, second));
        // Posting second (quantity 2) takes stock from 6 to 4.
        shipments.btnSh->click();
        deliverAnnouncements();
        // Two announcements were delivered after the spy started (the collection and this
        // posting), one read each.
        QCOMPARE(productReads.count(), 2);
        QCOMPARE(products.DBGrid->value("SpCode").toString(), QStringLiteral("P1"));
        QCOMPARE(products.DBGrid->value("SpCount").toDouble(), 4.0);
        QCOMPARE(stock.DBGrid->value("SpCount").toDouble(), 4.0);
        // The stock view's footer for its single product shows the same 4.
        QCOMPARE(stock.DBGrid->footerText(stock.DBGrid->dataSet()->fieldIndex("SpCount")).toDouble(), 4.0);
        QVERIFY(prompt.problems.isEmpty());
    }

    // While the list's own action runs (its entry window is open), changes
    // announced by others wait; the list reads once when the action ends.
    void aListReadsAfterItsOwnActionEnds()
    {
        Env env;
        ScriptedPrompt prompt;
        const QString code = storeDraft(btSPCK, {"1"}, 1);
        const QString other = storeDraft(btSPCK, {"2"}, 2);
        TfrmSPCK list;
        list.show();
        QVERIFY(select(list, code));
        // Counts reads only from here on; opening the window is not counted.
        QSignalSpy reads(list.DBGridMain->dataSet(), &LxDataSet::opened);
        int readsInside = -1;
        bool postedInside = false;
        // Runs while the entry window opened by btnView is up: another posting is made and
        // announced, and the list must not read yet.
        prompt.dialog([&](QDialog*) {
            postedInside = post(BooksContext::current(), btSPCK, other).ok(); // another window posts meanwhile
            deliverAnnouncements();
            readsInside = reads.count();
            return 0;
        });
        list.btnView->click();
        QVERIFY(postedInside);
        QCOMPARE(readsInside, 0);
        // Exactly one read once the action ends, covering the deferred announcement.
        QCOMPARE(reads.count(), 1);
        deliverAnnouncements();
        // A later delivery causes no second read.
        QCOMPARE(reads.count(), 1);
        QCOMPARE(list.DBGridMain->value("BillCode").toString(), code);
        QVERIFY(select(list, other));
        QCOMPARE(list.DBGridMain->value("SHState").toString(), QStringLiteral("已审核"));
    }

    // The year and month lists answer the keyboard as a click: arrow keys,
    // Home/End and typed text choose an item and search at once.
    void periodListsFollowTheKeyboard()
    {
        // Three other stock-ins: January and December of last year, and January of this year.
        Env env;
        ScriptedPrompt prompt;
        const int year = QDate::currentDate().year();
        const QString ins = QStringLiteral("INSERT INTO SPRK(BillCode,dDate,RKMan,IsSH) VALUES(?,?,'张伟',0)");
        env.exec(ins, {"LAST-JAN", QStringLiteral("%1-01-20").arg(year - 1)});
        env.exec(ins, {"LAST-DEC", QStringLiteral("%1-12-20").arg(year - 1)});
        env.exec(ins, {"THIS-JAN", QStringLiteral("%1-01-20").arg(year)});
        TfrmSPRK list;
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.lsbYear->setFocus();
        QTest::keyClick(list.lsbYear, Qt::Key_Up); // 今年 -> 去年
        QCOMPARE(list.lsbYear->currentItem()->text(), QStringLiteral("去年"));
        // Choosing 去年 by keyboard searches at once and lists both of last year's bills.
        QCOMPARE(listed(list), (QStringList{"LAST-DEC", "LAST-JAN"}));
        list.lsbMonth->setFocus();
        // Home picks the first month item, January of the year chosen.
        QTest::keyClick(list.lsbMonth, Qt::Key_Home);
        QCOMPARE(list.FSearchObj.FBeginDate, QStringLiteral("%1-01-01").arg(year - 1));
        QCOMPARE(list.FSearchObj.FEndDate, QStringLiteral("%1-01-31").arg(year - 1));
        QCOMPARE(listed(list), QStringList{"LAST-JAN"});
        // A committed input-method string picks the matching year item and searches, like a click.
        QInputMethodEvent typed;
        typed.setCommitString(QStringLiteral("今"));
        QCoreApplication::sendEvent(list.lsbYear, &typed);
        QCOMPARE(list.lsbYear->currentItem()->text(), QStringLiteral("今年"));
        QCOMPARE(listed(list), QStringList{"THIS-JAN"});
        QVERIFY(prompt.shown.isEmpty());
    }

    // Posting or un-posting on an empty list: collections and payments warn,
    // the other kinds inform; each with its own text.
    void emptyListPostingTexts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("unposting");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::newRow("collection, post") << int(btSXSK) << false << "系统警告"
                                          << "当前没有收款单据。";
        QTest::newRow("collection, un-post") << int(btSXSK) << true << "系统警告"
                                             << "当前没有收款单据。";
        QTest::newRow("payment, post") << int(btCKFK) << false << "系统警告"
                                       << "当前没有付款单据。";
        QTest::newRow("payment, un-post") << int(btCKFK) << true << "系统警告"
                                          << "当前没有付款单据。";
        QTest::newRow("receipt, post") << int(btCKJH) << false << "友情提示"
                                       << "当前没有采购入库单据。";
        QTest::newRow("income, un-post") << int(btSRDJ) << true << "友情提示"
                                         << "当前没有收入单据记录。";
    }
    // Nothing is stored, so the list is empty and pressing the button shows exactly one message,
    // whose caption and text are checked.
    void emptyListPostingTexts()
    {
        QFETCH(int, kind);
        QFETCH(bool, unposting);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        Env env;
        ScriptedPrompt prompt;
        auto list = makeList(TBillType(kind));
        (unposting ? list->btnNoSh : list->btnSh)->click();
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.shown[0].caption, caption);
        QCOMPARE(prompt.shown[0].text, text);
    }

    // The two windows title the InputDate column differently, and each title is checked as the
    // window has it.
    void incomeAndExpenseInputColumnTitles()
    {
        Env env;
        TfrmSRDJ income;
        TfrmZCDJ expense;
        QCOMPARE(income.DBGridMain->columnTitle(income.DBGridMain->dataSet()->fieldIndex("InputDate")),
            QStringLiteral("入录时间"));
        QCOMPARE(expense.DBGridMain->columnTitle(expense.DBGridMain->dataSet()->fieldIndex("InputDate")),
            QStringLiteral("录入时间"));
    }

    // Deletes a two-line draft and checks its header and all its lines are gone while the other
    // draft's single line stays.
    void deleteDraftRemovesBillAndLines()
    {
        Env env;
        ScriptedPrompt prompt;
        const QString keep = storeDraft(btSPCK, {"1"}, 1);
        const QString gone = storeDraft(btSPCK, {"1", "2"}, 2);
        TfrmSPCK list;
        QVERIFY(select(list, gone));
        // Answers the delete question with yes; the texts then hold that question followed by the
        // success message.
        prompt.yes();
        list.btnDel->click();
        QCOMPARE(prompt.texts(),
            (QStringList{
                QStringLiteral("是否真的要删除当前选中的商品出库？"), QStringLiteral("已成功删除本张单据信息。")}));
        QCOMPARE(listed(list), QStringList{keep});
        // No line of the deleted bill is left in the lines table.
        QCOMPARE(env.scalar("SELECT count(*) FROM SPCK_2 WHERE BillCode=?", {gone}).toInt(), 0);
        QCOMPARE(env.scalar("SELECT count(*) FROM SPCK_2 WHERE BillCode=?", {keep}).toInt(), 1);
    }

    // A loss and a gain of the same product on one count.
    void stocktakingGainAndLoss()
    {
        Env env;
        ScriptedPrompt prompt;
        // Lines −3 and +2 net −1 when posted: 10 → 9.
        const QString code = storeDraft(btKCPD, {"-3", "2"});
        TfrmKCPD list;
        QVERIFY(select(list, code));
        list.btnSh->click();
        QCOMPARE(env.stock(), 9.0);
        // Un-posting restores exactly 10.
        list.btnNoSh->click();
        QCOMPARE(env.stock(), 10.0);
        rt().IfZeroStock = 1;
        // The bill is a draft again after un-posting, so its first line can be changed in place to
        // −12 before posting again with clamping on.
        env.exec("UPDATE KCPD_2 SET SpQty=-12 WHERE SH=1");
        list.btnSh->click();
        QCOMPARE(env.stock(), 2.0); // 10-12 clamps to 0, then +2
    }

    // Shortcuts act only while their button is enabled (rights switch buttons off).
    void shortcutsFollowTheirButtons()
    {
        // Disables btnSh by hand, as a rights check would, and checks Ctrl+S then leaves the bill
        // unposted.
        Env env;
        ScriptedPrompt prompt;
        const QString code = storeDraft(btCKJH, {"1"});
        TfrmCKJH list;
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QVERIFY(select(list, code));
        list.DBGridMain->view()->setFocus();
        list.btnSh->setEnabled(false);
        QTest::keyClick(list.DBGridMain->view(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(env.scalar("SELECT IsSH FROM CKJH").toInt(), 0);
        list.btnSh->setEnabled(true);
        QTest::keyClick(list.DBGridMain->view(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(env.scalar("SELECT IsSH FROM CKJH").toInt(), 1);
        // The N16 action carries Ctrl+O as its shortcut.
        QCOMPARE(list.findChild<QAction*>("N16")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    }

    // The other stock-in takes a typed number while new; once stored the
    // number is fixed, and a number of another shape does not disturb the
    // next proposed one.
    void typedStockInCode()
    {
        // A typed code is stored as given, and the next proposed code still follows the RK.
        // pattern.
        Env env;
        ScriptedPrompt prompt;
        TfrmSPRK list;
        prompt.dialog([](QDialog* d) {
            auto* w = static_cast<TfrmWarehouseBillInput*>(d);
            // QVERIFY returns from the function it sits in, and the callback must return an int,
            // so the check runs inside a void lambda.
            [&] { QVERIFY(!w->edtCode->isReadOnly()); }();
            w->edtCode->setText(QStringLiteral("RK-手工-7"));
            w->edtEmp->setText(QStringLiteral("张伟"));
            w->edtNote->setText(QStringLiteral("样品入库"));
            w->strGrid->setCurrentCell(0, TfrmWarehouseBillInput::colCode);
            w->FillSpToGrid(QStringLiteral("P1"), QString());
            w->setCell(1, TfrmWarehouseBillInput::colQty, QStringLiteral("4"));
            w->btnSave->click();
            return 0;
        });
        // Answers the question raised on save with no, as the draft save in
        // savedBillStaysInViewBesideThePeriod does.
        prompt.no();
        list.btnAdd->click();
        QCOMPARE(
            env.scalar("SELECT RKNote FROM SPRK WHERE BillCode='RK-手工-7'").toString(), QStringLiteral("样品入库"));
        QCOMPARE(env.scalar("SELECT SpQty FROM SPRK_2 WHERE BillCode='RK-手工-7'").toDouble(), 4.0);
        QCOMPARE(list.DBGridMain->value("BillCode").toString(), QStringLiteral("RK-手工-7"));
        // The next proposed code is still serial 1 for today: the typed code of another shape did
        // not move the sequence.
        QCOMPARE(env.data().GetBillCode("SPRK", "BillCode", "RK."), FormatBillCode("RK.", QDate::currentDate(), 1));

        bool readOnly = false;
        // Reopening the stored bill must show its code read-only.
        prompt.dialog([&](QDialog* d) {
            readOnly = static_cast<TfrmWarehouseBillInput*>(d)->edtCode->isReadOnly();
            return 0;
        });
        list.btnMod->click();
        QVERIFY(readOnly);
        QVERIFY2(prompt.problems.isEmpty(), qPrintable(prompt.problems.join('|')));
    }
};

// Creates the application object and runs every slot; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestBillLists)
#include "test_bill_lists.moc"
