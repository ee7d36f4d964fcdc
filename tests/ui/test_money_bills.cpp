/*
 * Drives the collection list, the shipment list and the bill picker against a fresh test database,
 * with ScriptedPrompt standing in for message boxes and modal dialogs. Env seeds two customers and
 * one product. posted() stores and posts one-line trade bills, and collection() stores, without
 * posting, a collection that settles a named bill. Each test builds its Env first, then the
 * prompt, then the windows. It reads results back through the grids, the recorded prompt texts and
 * direct SQL.
 */
#include "BillFixtures.h"
#include "ScriptedPrompt.h"
#include "Screenshots.h"
#include "TestEnv.h"
#include "bills/BillListWindows.h"
#include "bills/BillStore.h"
#include "bills/Posting.h"
#include "bills/TfrmSelectBill.h"
#include "common/DBGridEh.h"
#include "common/LxDataSet.h"
#include "settings/RunTime.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

// Customer code used for every bill unless a test passes another; it is bound into the seed insert
// through the placeholder.
const QString kCustomer = QStringLiteral("KH01");

struct Env : TestEnv {
    Env()
    {
        // The runtime settings are global, so each Env sets the acting operator and the zero-stock
        // flag before any bill or window is made.
        rt().CurUserCode = QStringLiteral("admin");
        rt().CurUserName = QStringLiteral("超级管理员");
        rt().IfZeroStock = 0;
        // Both customers start with zero receivable and payable, so any YsMoney read later comes
        // only from the bills posted in the test; KH02 exists to own a shipment the picker must
        // leave out.
        exec("INSERT INTO ZlCustom(CusCode,CusName,CusType,CusState,YsMoney,YfMoney) "
             "VALUES(?,'恒通商贸','客户','启用',0,0),"
             "('KH02','远东百货','客户','启用',0,0)",
            {kCustomer});
        // One product, P001, with a stock count of 100; every bill made by posted() moves one unit
        // of it.
        exec("INSERT INTO ZlSpInfo(SpCode,SpName,SpKg,SpDw,SpPrice,SpOutPrice,SpCount,SpState) "
             "VALUES('P001','晨光中性笔','0.5mm','支',12.5,18,100,'启用')");
        // Templates go in after the master data; the print step of the collection test goes
        // through them.
        BillFixtures::installTemplates(*this);
    }
    // A posted trade bill of one line.
    // A stored collection of the customer settling `bus` by `amount`, dated today.
    QString collection(const QString& bus, const QString& amount) const
    {
        Bill b;
        b.kind = btSXSK;
        // Fixed code SK.1; the test finds the row in the list by the returned code.
        b.header.code = QStringLiteral("SK.1");
        b.header.date = QDate::currentDate();
        b.header.man = QStringLiteral("张伟");
        b.header.unitCode = kCustomer;
        b.header.unitName = QStringLiteral("恒通商贸");
        BillLine l;
        // The line names the settled bill's code as its item, and its bill type text marks it as a
        // shipment; the amount is a decimal string such as 60.5.
        l.sh = 1;
        l.item = bus;
        l.billType = QStringLiteral("销售出货单");
        l.amount = amount;
        b.lines << l;
        // Only stored, not posted: posting is left to the window under test, and a failed insert
        // ends the run through qFatal.
        if (!InsertBill(BooksContext::current(), b).ok())
            qFatal("collection not stored");
        return b.header.code;
    }
    QString posted(TBillType kind, int serial, const QString& unit, const QString& price) const
    {
        Bill b;
        b.kind = kind;
        // Code is the kind's prefix, then the date and a five-digit serial, e.g. serial 3 gives
        // the prefix followed by 20261201-00003, so distinct serials keep codes apart within one
        // Env.
        b.header.code = QString::fromLatin1(BillKindOf(kind).prefix)
            + QStringLiteral("20261201-%1").arg(serial, 5, 10, QLatin1Char('0'));
        b.header.date = QDate(2026, 12, 1);
        b.header.man = QStringLiteral("张伟");
        b.header.unitCode = unit;
        b.header.unitName = QStringLiteral("恒通商贸");
        BillLine l;
        l.sh = 1;
        l.item = QStringLiteral("P001");
        l.itemName = QStringLiteral("晨光中性笔");
        // Quantity 1 makes the bill's value equal the price string, e.g. price 100 gives a bill of
        // 100.
        l.quantity = QStringLiteral("1");
        l.price = price;
        b.lines << l;
        // Both insert and post must succeed; the short-circuit skips posting when the insert
        // fails, and either failure ends the run.
        if (!InsertBill(BooksContext::current(), b).ok() || !post(BooksContext::current(), kind, b.header.code).ok())
            qFatal("bill not posted");
        return b.header.code;
    }
};

} // namespace

class TestMoneyBills : public QObject {
    Q_OBJECT
private slots:
    // Posting a collection from its list settles the shipment and lowers
    // the receivable; the shipment then cannot be un-posted from its list.
    void collectionListPostsAndBlocksTheShipment()
    {
        Env env;
        // A shipment of 100, then a collection of 60.5 against it, so 39.5 should stay owed once
        // the collection is posted.
        const QString ship = env.posted(btSXCH, 1, kCustomer, "100");
        const QString code = env.collection(ship, "60.5");
        ScriptedPrompt prompt;
        TfrmSXSK list;
        list.show();
        QVERIFY(list.DBGridMain->Locate(QStringLiteral("BillCode"), code));
        // Before posting, the list already shows the collection's own amount.
        QCOMPARE(list.DBGridMain->value(QStringLiteral("GetedMoney")).toDouble(), 60.5);
        list.btnSh->click();
        // Posting is confirmed by the kind's posted-message text.
        QCOMPARE(prompt.lastText(), kindText(BillKindOf(btSXSK).texts.posted));
        QCOMPARE(env.scalar("SELECT GetedMoney FROM SXCH").toDouble(), 60.5);
        // The receivable is the posted 100 less the collected 60.5, i.e. 39.5.
        QCOMPARE(env.scalar("SELECT YsMoney FROM ZlCustom WHERE CusCode=?", {kCustomer}).toDouble(), 39.5);
        maybeGrab(&list, "money-sxsk");
        // The report dialog is answered with 0, which is QDialog::Rejected, so it closes at once;
        // any other dialog gets -1.
        prompt.dialog([](QDialog* report) { return report->objectName() == "frmReport" ? 0 : -1; });
        list.btnPrint->click(); // through the collection template
        QVERIFY(prompt.dialogsRun.contains("frmReport"));
        // Printing raised no new message, so the last text is still the posting one.
        QCOMPARE(prompt.lastText(), kindText(BillKindOf(btSXSK).texts.posted));

        TfrmSXCH shipments;
        shipments.show();
        QVERIFY(shipments.DBGridMain->Locate(QStringLiteral("BillCode"), ship));
        // Un-posting the settled shipment must be refused with the message about existing
        // collections, and its IsSH stays 1.
        shipments.btnNoSh->click();
        QCOMPARE(prompt.lastText(), QStringLiteral("单据去审失败，已有收款记录，不能去审。"));
        QCOMPARE(env.scalar("SELECT IsSH FROM SXCH").toInt(), 1);
        QVERIFY(prompt.problems.isEmpty());
    }

    // The pick lists the customer's open shipments and returns (returns
    // negated) and hands back the row chosen by Enter; an empty list says so
    // and keeps the dialog open until it is closed.
    void pickerListsAndPicksByKeyboard()
    {
        Env env;
        const QString ship = env.posted(btSXCH, 1, kCustomer, "100");
        // KH01 gets a shipment of 100 and a return of 20; KH02's shipment of 50 must not be
        // listed.
        const QString ret = env.posted(btSXTH, 2, kCustomer, "20");
        env.posted(btSXCH, 3, QStringLiteral("KH02"), "50");
        // 30 already collected leaves 70 open on the shipment.
        env.exec("UPDATE SXCH SET GetedMoney=30 WHERE BillCode=?", {ship});

        // A long name and remark: the open amount and the remark still show.
        env.exec(QStringLiteral("UPDATE SXCH SET TheUnit=?, %1=? WHERE BillCode=?")
                     .arg(QLatin1String(BillKindOf(btSXCH).noteColumn)),
            {QStringLiteral("恒通商贸有限责任公司华东区第二分公司营业部"), QString(40, QChar(0x6CE8)), ship});

        ScriptedPrompt prompt;
        QStringList listed;
        QStringList inView;
        // Runs when the picker is opened modally; a dialog of any other class is rejected
        // untouched.
        prompt.dialog([&](QDialog* d) {
            auto* dlg = qobject_cast<TfrmSelectBill*>(d);
            if (!dlg)
                return int(QDialog::Rejected);
            dlg->show();
            QHeaderView* h = dlg->DBGrid->view()->horizontalHeader();
            for (const char* title : {"未结金额", "备注"}) {
                const int c = dlg->DBGrid->columnByTitle(QString::fromUtf8(title));
                // A column counts as in view only when its whole header section lies in the
                // viewport: the left edge is not negative and the right edge is within the
                // viewport width.
                const int left = h->sectionViewportPosition(c);
                if (left >= 0 && left + h->sectionSize(c) <= dlg->DBGrid->view()->viewport()->width())
                    inView << QString::fromUtf8(title);
            }
            maybeGrab(dlg, "money-selectbill");
            LxDataSet* ds = dlg->DBGrid->dataSet();
            // Visits every row by moving the current row, recording code and open amount, e.g.
            // shipment 100 − 30 gives 70 and the return of 20 shows as -20.
            for (int r = 0; r < ds->rowCount(); ++r) {
                dlg->DBGrid->setCurrentRow(r);
                listed << dlg->DBGrid->value(QStringLiteral("单据编号")).toString() + QLatin1Char(' ')
                        + QString::number(dlg->DBGrid->value(QStringLiteral("未结金额")).toDouble());
            }
            // Enter on the return's row must accept the dialog; the handler passes the dialog's
            // own result back.
            dlg->DBGrid->Locate(QStringLiteral("单据编号"), ret);
            QTest::keyClick(dlg->DBGrid->view(), Qt::Key_Return);
            return dlg->result();
        });
        TfrmSelectBill pick;
        pick.FType = QStringLiteral("out");
        pick.FCode = kCustomer;
        pick.ShowModal();
        QCOMPARE(pick.windowTitle(), QStringLiteral("单据选择"));
        QCOMPARE(inView, QStringList({"未结金额", "备注"}));
        QCOMPARE(listed.size(), 2);
        // On failure QVERIFY2 prints the joined list; the order of rows is not checked.
        QVERIFY2(listed.join('|').contains(ship + QStringLiteral(" 70")), qPrintable(listed.join('|')));
        QVERIFY2(listed.join('|').contains(ret + QStringLiteral(" -20")), qPrintable(listed.join('|')));
        QCOMPARE(pick.GetBillCode(), ret);

        // Nothing open on the purchase side of this customer.
        prompt.dialog([&](QDialog* d) {
            auto* dlg = static_cast<TfrmSelectBill*>(d);
            // Select on an empty grid must not accept; if it did, Accepted is returned and the
            // empty-code check below fails.
            dlg->btnSelect->click();
            if (!dlg->isVisible() && dlg->result() == QDialog::Accepted)
                return int(QDialog::Accepted);
            dlg->btnClose->click();
            return dlg->result();
        });
        TfrmSelectBill none;
        none.FType = QStringLiteral("IN");
        none.FCode = kCustomer;
        none.ShowModal();
        // The empty list shows its notice under the friendly caption, and no bill code is handed
        // back.
        QCOMPARE(prompt.lastText(), QStringLiteral("当前没有业务单据信息。"));
        QCOMPARE(prompt.shown.last().caption, QStringLiteral("友情提示"));
        QCOMPARE(none.GetBillCode(), QString());
        QVERIFY(prompt.problems.isEmpty());
    }
};

QTEST_MAIN(TestMoneyBills)
#include "test_money_bills.moc"
