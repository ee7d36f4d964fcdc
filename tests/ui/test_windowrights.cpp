/*
 * Checks how MenuPop and ModuleIfTrue turn the current user's ZlUserModule rows into enabled or
 * disabled menu actions and widgets. Each case sets rt().CurUserCode, inserts rows with kIns,
 * builds a small menu bar or widget tree with named objects and compares isEnabled afterwards.
 * Menu items are matched to rows by object name at the top two levels; controls are matched under
 * their parent module's MainKey. A missing row leaves an object's design state alone, and a rights
 * table that cannot be read disables what rights govern and raises an error prompt.
 */
#include "ScriptedPrompt.h"
#include "TestEnv.h"
#include "security/WindowRights.h"
#include "settings/RunTime.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// The parameters are user, MainKey, UpKey, stored name, IfForm and CanPop.
const QString kIns
    = QStringLiteral("INSERT INTO ZlUserModule(UserCode,MainKey,UpKey,ModuleEnName,IfForm,CanPop) VALUES(?,?,?,?,?,?)");
}

class TestWindowRights : public QObject {
    Q_OBJECT
private slots:
    void menuPop_data()
    {
        QTest::addColumn<QVariantList>("rows"); // pairs: stored name, CanPop
        QTest::addColumn<bool>("enabled");
        QTest::newRow("granted") << QVariantList{"mmCKJH", 1} << true;
        QTest::newRow("refused") << QVariantList{"mmCKJH", 0} << false;
        // The cases pin down menu matching: it ignores letter case, keeps leading blanks, and
        // treats CanPop 2 as a refusal.
        QTest::newRow("capitals match") << QVariantList{"MMCKJH", 0} << false;
        QTest::newRow("blanks are not trimmed") << QVariantList{" mmCKJH", 0} << true;
        QTest::newRow("CanPop 2 refuses a menu item") << QVariantList{"mmCKJH", 2} << false;
        QTest::newRow("later row wins: on") << QVariantList{"mmCKJH", 0, "mmckjh", 1} << true;
        QTest::newRow("later row wins: off") << QVariantList{"mmCKJH", 1, "mmCKJH", 0} << false;
    }
    void menuPop()
    {
        QFETCH(QVariantList, rows);
        QFETCH(bool, enabled);
        TestEnv env;
        ScriptedPrompt prompt;
        rt().CurUserCode = QStringLiteral("clerk");
        for (int i = 0; i < rows.size(); i += 2)
            env.exec(kIns, {"clerk", 900 - i, 0, rows[i], 1, rows[i + 1]});

        QMenuBar bar;
        QMenu* group = bar.addMenu(QStringLiteral("【进销管理】"));
        QAction* item = group->addAction(QStringLiteral("采购入库单管理"));
        item->setObjectName(QStringLiteral("mmCKJH"));
        QMenu* sub = group->addMenu(QStringLiteral("更多"));
        QAction* deep = sub->addAction(QStringLiteral("deep"));
        deep->setObjectName(QStringLiteral("mmCKJH"));
        QAction* other = group->addAction(QStringLiteral("other"));
        other->setObjectName(QStringLiteral("mmOther"));

        MenuPop(&bar);
        QCOMPARE(item->isEnabled(), enabled);
        // The action sits in a submenu of a menu, so it is not governed even though its name
        // matches.
        QVERIFY(deep->isEnabled()); // third level is never touched
        QVERIFY(other->isEnabled()); // no row: unchanged
        QVERIFY(prompt.shown.isEmpty());
    }

    void moduleIfTrue_data()
    {
        QTest::addColumn<QVariantList>("rows"); // pairs: stored child name, CanPop
        QTest::addColumn<QString>("parent");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("granted") << QVariantList{"btnAdd", 1} << "mmCKJH" << true;
        QTest::newRow("refused") << QVariantList{"btnAdd", 0} << "mmCKJH" << false;
        // Control matching is the opposite of menu matching: letter case matters and blanks around
        // the stored name are trimmed.
        QTest::newRow("small letters do not match") << QVariantList{"btnadd", 0} << "mmCKJH" << true;
        QTest::newRow("blanks trimmed") << QVariantList{"  btnAdd ", 0} << "mmCKJH" << false;
        QTest::newRow("CanPop 2 enables a control") << QVariantList{"btnAdd", 2} << "mmCKJH" << true;
        QTest::newRow("later row wins") << QVariantList{"btnAdd", 1, "btnAdd", 0} << "mmCKJH" << false;
        QTest::newRow("other module's rows") << QVariantList{"btnAdd", 0} << "mmCKTH" << true;
        // A name that trims to empty must not apply to a widget that has no object name.
        QTest::newRow("blank row governs no unnamed widget") << QVariantList{" ", 0} << "mmCKJH" << true;
    }
    void moduleIfTrue()
    {
        QFETCH(QVariantList, rows);
        QFETCH(QString, parent);
        QFETCH(bool, enabled);
        TestEnv env;
        ScriptedPrompt prompt;
        rt().CurUserCode = QStringLiteral("clerk");
        // Two module rows, mmCKJH at 500 and mmCKTH at 600, with btnDel refused only under 600;
        // the case rows below hang under 500.
        env.exec(kIns, {"clerk", 500, 0, "mmCKJH", 1, 1});
        env.exec(kIns, {"clerk", 600, 0, "mmCKTH", 1, 1});
        env.exec(kIns, {"clerk", 610, 600, "btnDel", 0, 0});
        for (int i = 0; i < rows.size(); i += 2)
            env.exec(kIns, {"clerk", 501 + i, 500, rows[i], 0, rows[i + 1]});

        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* add = new QToolButton(&window);
        add->setObjectName(QStringLiteral("btnAdd"));
        auto* del = new QPushButton(&window);
        del->setObjectName(QStringLiteral("btnDel"));
        auto* unnamed = new QPushButton(&window);
        layout->addWidget(add);
        layout->addWidget(del);
        layout->addWidget(unnamed);

        ModuleIfTrue(parent, &window);
        QCOMPARE(add->isEnabled(), enabled);
        // btnDel goes off only when its own module, mmCKTH, is the parent passed in.
        QCOMPARE(del->isEnabled(), parent != QLatin1String("mmCKTH"));
        QVERIFY(unnamed->isEnabled());
        QVERIFY(prompt.shown.isEmpty());
    }

    // A user with no rows at all changes nothing, so a button disabled by design stays disabled.
    void operatorWithoutRowsKeepsEverything()
    {
        TestEnv env;
        ScriptedPrompt prompt;
        rt().CurUserCode = QStringLiteral("newcomer");
        QMenuBar bar;
        QAction* item = bar.addMenu(QStringLiteral("g"))->addAction(QStringLiteral("x"));
        item->setObjectName(QStringLiteral("mmCKJH"));
        QWidget window;
        auto* add = new QPushButton(&window);
        add->setObjectName(QStringLiteral("btnAdd"));
        add->setEnabled(false); // design state is kept, whatever it is
        MenuPop(&bar);
        ModuleIfTrue(QStringLiteral("mmCKJH"), &window);
        QVERIFY(item->isEnabled());
        QVERIFY(!add->isEnabled());
    }

    // Rights that cannot be read (the file briefly locked by the other
    // counter) deny: the list's governed buttons and the governed menu items
    // go off, with the error shown; what rights never govern stays.
    void unreadableRightsDeny()
    {
        TestEnv env;
        ScriptedPrompt prompt;
        rt().CurUserCode = QStringLiteral("clerk");
        // Renaming the table makes every rights query fail.
        env.exec(QStringLiteral("ALTER TABLE ZlUserModule RENAME TO Gone"));
        QWidget window;
        QList<QPushButton*> governed;
        for (const char* name : {"btnAdd", "btnMod", "btnDel", "btnExcel", "btnSh", "btnNoSh"}) {
            governed << new QPushButton(&window);
            governed.last()->setObjectName(QLatin1String(name));
        }
        auto* close = new QPushButton(&window);
        close->setObjectName(QStringLiteral("btnExit"));
        ModuleIfTrue(QStringLiteral("mmCKJH"), &window);
        for (QPushButton* b : governed)
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        QVERIFY(close->isEnabled());
        // The control check shows one error prompt, and the menu check below adds a second.
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.shown[0].caption, kCaptionError);

        QMenuBar bar;
        QMenu* group = bar.addMenu(QStringLiteral("【进销管理】"));
        QAction* item = group->addAction(QStringLiteral("采购入库单管理"));
        item->setObjectName(QStringLiteral("mmCKJH"));
        QAction* leave = group->addAction(QStringLiteral("退出系统"));
        leave->setObjectName(QStringLiteral("mmOut"));
        QAction* profit = group->addAction(QStringLiteral("毛利分析"));
        profit->setObjectName(QStringLiteral("mmGrossProfit"));
        MenuPop(&bar);
        QVERIFY(!item->isEnabled());
        QVERIFY(!profit->isEnabled());
        // Leaving the program stays enabled even when rights cannot be read.
        QVERIFY(leave->isEnabled());
        QCOMPARE(prompt.shown.size(), 2);
    }
};

QTEST_MAIN(TestWindowRights)
#include "test_windowrights.moc"
