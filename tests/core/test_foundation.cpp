/*
 * Checks the foundation under the books: the template's tables, columns and admin function
 * catalogue; constraints that make codes compare without case and lines go with their bill; the
 * bill-number proposal GetBillCode; HaveValue lookups; ConnToDB with its refusals; transactions,
 * compaction, settings files and text helpers. Most tests build their own TestEnv, so each starts
 * from a fresh copy. The connection tests first set rt().AppPath and rt().CurAccountSet, from
 * which ConnToDB finds its file. Failures arrive as LxError, and several tests compare its
 * message.
 */
#include "TestEnv.h"
#include "accounts/AccountFiles.h"
#include "common/Common.h"
#include "common/LxError.h"
#include "db/Tdm.h"
#include "settings/RunTime.h"

#include <QDate>
#include <QFile>
#include <QSettings>
#include <QSqlQuery>
#include <QtTest>

namespace {
// Today as yyyyMMdd, the day stamp GetBillCode puts into a new number, so the expected numbers
// match the day the tests run.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
}

QStringList columnsOf(const QSqlDatabase& db, const QString& table)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    q.addBindValue(table);
    q.exec();
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}
} // namespace

class TestFoundation : public QObject {
    Q_OBJECT
private slots:
    void schemaHasEveryTableAndColumn()
    {
        TestEnv env;
        // Shared column lists with %1 to %3 placeholders standing for the fields whose names
        // differ between kinds.
        const QString trade
            = QStringLiteral("BillCode dDate %1 UnitCode TheUnit UnitAddr UnitPhone UnitMan DBillCode BillMoney "
                             "GetedMoney NotGetMoney %2 IsSH IsOver IsPrint OperMan InputDate LastDate");
        const QString wh = QStringLiteral("BillCode dDate %1 %2 %3 IsSH IsPrint OperMan InputDate LastDate");
        const QString goods = QStringLiteral("BillCode SH SpCode SpName SpKg SpDw SpQty SpPrice SpMoney SpNote");
        const QString stock = QStringLiteral("BillCode SH SpCode SpName SpKg SpDw SpQty SpNote");
        const QString settle = QStringLiteral("BillCode SH BusBillCode BillType BillMoney GetedMoney ThisGet GetNote");
        const QString fee = QStringLiteral("BillCode dDate %1 BillMoney %2 %3 IsSH IsPrint OperMan InputDate LastDate");
        const QString feeLines = QStringLiteral("BillCode SH FeeName FeeMoney FeeNote");
        const QList<QPair<QString, QString>> expected = {
            {"ZlEmployee",
                "EmpCode EmpName EmpSex EmpPhone EmpAddr EmpInDate EmpNote EmpState OperMan InputDate LastModDate"},
            {"ZlCustom",
                "CusCode CusName CusMan CusAddr CusPhone CusEmail CusUrl CusFax CusNote CusBank CusAccNo CusTaxNo "
                "CusType CusState InputDate LastModDate OperMan YsMoney YfMoney CusPrice"},
            {"ZlSpClass", "ClsName OperMan InputDate LastModDate"},
            {"ZlSpInfo",
                "SpCode SpName SpKg SpClass SpDw SpPrice SpOutPrice SpNote SpCount InputDate LastModDate OperMan "
                "SpState SpCosPrice SpLow SpHi"},
            {"ZlFeeClass", "ID FeeName OperMan InputDate"},
            {"ZlCompany",
                "CompanyName CompanyMan CompanyAddr CompanyPhone CompanyFax CompanyYB CompanyEMail CompanyURL "
                "CompanyNote"},
            {"ZlUserInfo", "UserCode UserName UserPassWord UserNote UseState UserWenTi UserDaan"},
            {"ZlFunModule", "MainKey UpKey ModuleEnName ModuleChName IfForm"},
            {"ZlUserModule", "UserCode MainKey UpKey ModuleEnName ModuleChName IfForm CanPop"},
            {"CKJH", trade.arg("JhMan", "JhNote")},
            {"CKTH", trade.arg("ThMan", "ThNote")},
            {"SXCH", trade.arg("SXMan", "SxNote")},
            {"SXTH", trade.arg("SXMan", "SxNote")},
            {"CKJH_2", goods},
            {"CKTH_2", goods},
            {"SXCH_2", goods},
            {"SXTH_2", goods},
            {"SPRK", wh.arg("RKMan", "RKNote", "RKRemark")},
            {"SPCK", wh.arg("CKMan", "CKNote", "CKRemark")},
            {"KCPD", wh.arg("PDMan", "PDNote", "PDRemark")},
            {"SPRK_2", stock},
            {"SPCK_2", stock},
            {"KCPD_2", stock},
            {"SXSK", "BillCode dDate SKMan UnitCode TheUnit SKNote GetedMoney SKMoney OperMan IsSH InputDate LastDate"},
            {"JHFK", "BillCode dDate FKMan UnitCode TheUnit FKNote GetedMoney FKMoney OperMan IsSH InputDate LastDate"},
            {"SXSK_2", settle},
            {"JHFK_2", settle},
            {"SRDJ", fee.arg("SRMan", "SRNote", "SRRemark")},
            {"ZCDJ", fee.arg("ZCMan", "ZCNote", "ZCRemark")},
            {"SRDJ_2", feeLines},
            {"ZCDJ_2", feeLines},
        };
        // QCOMPARE on the lists checks both the names and their order.
        for (const auto& [table, cols] : expected)
            QCOMPARE(columnsOf(env.db(), table), cols.split(QLatin1Char(' ')));
    }

    void templateHoldsAdminAndCatalogue()
    {
        TestEnv env;
        // ADMIN and admin find the same user row, since codes compare without letter case.
        QCOMPARE(env.scalar("SELECT UserName FROM ZlUserInfo WHERE UserCode='ADMIN'").toString(),
            QStringLiteral("超级管理员"));
        QCOMPARE(env.scalar("SELECT UseState FROM ZlUserInfo WHERE UserCode='admin'").toInt(), 1);
        // Every catalogue row is granted to admin, and no row precedes its parent.
        QCOMPARE(env.scalar("SELECT count(*) FROM ZlFunModule").toInt(),
            env.scalar("SELECT count(*) FROM ZlUserModule WHERE UserCode='admin' AND CanPop=1").toInt());
        // A child row fails unless a parent with its UpKey has a smaller rowid; top-level rows
        // carry UpKey 0.
        QCOMPARE(env.scalar("SELECT count(*) FROM ZlFunModule c WHERE UpKey<>0 AND NOT EXISTS "
                            "(SELECT 1 FROM ZlFunModule p WHERE p.MainKey=c.UpKey AND p.rowid<c.rowid)")
                     .toInt(),
            0);
        for (const char* name :
            {"mmEmp", "mmCustom", "mmSpInfo", "mmSpClass", "mmFeeClass", "mmCKJH", "mmCKTH", "mmSXCH", "mmSXTH",
                "mmRKDJ", "mmCKDJ", "mmKCPD", "mmSXSK", "mmCKFK", "mmSRDJ", "mmZCDJ", "mmOperMan"}) {
            // Counts the non-form children of each named form row; each must have at least six.
            const int children
                = env.scalar("SELECT count(*) FROM ZlFunModule c JOIN ZlFunModule p ON c.UpKey=p.MainKey "
                             "WHERE p.ModuleEnName=? AND p.IfForm=1 AND c.IfForm=0",
                         {QString::fromLatin1(name)})
                      .toInt();
            QVERIFY2(children >= 6, name);
        }
    }

    void codesCompareWithoutCaseAndLinesGoWithTheirBill()
    {
        TestEnv env;
        env.exec("INSERT INTO ZlEmployee(EmpCode,EmpName) VALUES('ab01','甲')");
        // A code stored in lower case is found by its upper-case form.
        QVERIFY(env.data().HaveValue("ZlEmployee", "EmpCode", "AB01"));
        QSqlQuery dup(env.db());
        // The same code differing only in case is refused as a duplicate.
        QVERIFY(!dup.exec("INSERT INTO ZlEmployee(EmpCode,EmpName) VALUES('AB01','乙')"));

        env.exec("INSERT INTO CKJH(BillCode,dDate) VALUES('JH.20110315-00001','2011-03-15')");
        env.exec("INSERT INTO CKJH_2(BillCode,SH,SpCode,SpQty) "
                 "VALUES('JH.20110315-00001',1,'A',2),('JH.20110315-00001',2,'B',3)");
        // Deleting the header removes both of its lines with it.
        env.exec("DELETE FROM CKJH WHERE BillCode='JH.20110315-00001'");
        QCOMPARE(env.scalar("SELECT count(*) FROM CKJH_2").toInt(), 0);
        // A line cannot exist without its bill.
        QSqlQuery orphan(env.db());
        QVERIFY(!orphan.exec("INSERT INTO CKJH_2(BillCode,SH) VALUES('JH.20110315-00009',1)"));
    }

    void billNumbers_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("expected");
        const QString t = today();
        // Each row gives the codes already stored, the header passed, and the number expected
        // back.
        QTest::newRow("empty table") << QStringList{} << "JH."
                                     << "JH." + t + "-00001";
        QTest::newRow("earlier days ignored") << QStringList{"JH.20110314-00007"} << "JH."
                                              << "JH." + t + "-00001";
        // The next serial is one past the highest of the day, so the gap at 00002 stays unused.
        QTest::newRow("gap not reused") << QStringList{"JH." + t + "-00001", "JH." + t + "-00003"} << "JH."
                                        << "JH." + t + "-00004";
        QTest::newRow("header trimmed") << QStringList{"JH." + t + "-00002"} << "  JH. "
                                        << "JH." + t + "-00003";
        QTest::newRow("other kinds ignored") << QStringList{"TH." + t + "-00005"} << "JH."
                                             << "JH." + t + "-00001";
        // A blank header yields an empty number.
        QTest::newRow("blank header") << QStringList{} << "   "
                                      << "";
        // Codes typed by hand (other stock-in) in another shape never decide the next number.
        QTest::newRow("hand-typed codes ignored") << QStringList{"JH." + t + "-00002", "JH." + t + "-12a45",
            "JH." + t + "-9", "JH." + t + "-00007x", "JH." + t + "-000009", "JH." + t + "_00009"}
                                                  << "JH."
                                                  << "JH." + t + "-00003";
        // The books compare numbers without letter case: a hand-typed lower-case
        // number is taken, so the next proposal passes it.
        QTest::newRow("letter case ignored") << QStringList{"JH." + t + "-00002", "jh." + t + "-00008"} << "JH."
                                             << "JH." + t + "-00009";
        // 99999 is the last serial five digits allow; the "day exhausted" row below shows that a
        // stored 99999 is refused.
        QTest::newRow("last of the day") << QStringList{"JH." + t + "-99998"} << "JH."
                                         << "JH." + t + "-99999";
    }
    void billNumbers()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, header);
        QFETCH(QString, expected);
        TestEnv env;
        for (const QString& code : stored)
            env.exec("INSERT INTO CKJH(BillCode) VALUES(?)", {code});
        // Preset so a result that is never written shows up. The table name is padded to show it
        // is trimmed.
        QString result = QStringLiteral("stale");
        env.data().GetBillCode(QStringLiteral(" CKJH "), QStringLiteral("BillCode"), result, header);
        QCOMPARE(result, expected);
    }

    void billNumbersRefuseWhatTheyCannotNumber_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::newRow("day exhausted") << "CKJH"
                                       << "BillCode"
                                       << "JH." + today() + "-99999";
        // Table and column texts that are not plain names must throw, and the check below confirms
        // CKJH still exists.
        QTest::newRow("unknown table") << "CKJH; DROP TABLE CKJH"
                                       << "BillCode"
                                       << "";
        QTest::newRow("unknown column") << "CKJH"
                                        << "BillCode) FROM CKJH --"
                                        << "";
    }
    void billNumbersRefuseWhatTheyCannotNumber()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        TestEnv env;
        if (!stored.isEmpty())
            env.exec("INSERT INTO CKJH(BillCode) VALUES(?)", {stored});
        QVERIFY_THROWS_EXCEPTION(LxError, env.data().GetBillCode(table, column, QStringLiteral("JH.")));
        QCOMPARE(env.scalar("SELECT count(*) FROM sqlite_master WHERE name='CKJH'").toInt(), 1);
    }

    void haveValueMatchesQuotesLiterally()
    {
        TestEnv env;
        // Bound as a value, so the quote and percent sign are stored as written.
        env.exec("INSERT INTO ZlSpClass(ClsName) VALUES(?)", {QStringLiteral("O'Brien 50%")});
        // Matches the whole trimmed value without case; a prefix or an injected OR clause finds
        // nothing.
        QVERIFY(env.data().HaveValue("ZlSpClass", "ClsName", "  o'brien 50% "));
        QVERIFY(!env.data().HaveValue("ZlSpClass", "ClsName", "O'Brien"));
        QVERIFY(!env.data().HaveValue("ZlSpClass", "ClsName", "x' OR '1'='1"));
        // An unknown table throws rather than answering false.
        QVERIFY_THROWS_EXCEPTION(LxError, env.data().HaveValue("NoSuchTable", "ClsName", "x"));
    }

    void connectionFollowsThePathRule()
    {
        TestEnv env(TestEnv::Data::Template, false);
        // Blanks around the set name and a folder given without a trailing separator.
        rt().AppPath = env.home().chopped(1);
        rt().CurAccountSet = QStringLiteral("  默认账套 ");
        env.data().ConnToDB();
        QVERIFY(env.data().isConnected());
        // The trimmed set name and restored separator resolve to the same file as setPath().
        QCOMPARE(env.data().dbFilePath(), env.setPath());
        QCOMPARE(env.scalar("PRAGMA foreign_keys").toInt(), 1);
        // Every connection opens with foreign keys on and synchronous at 2, which SQLite calls
        // FULL.
        QCOMPARE(env.scalar("PRAGMA synchronous").toInt(), 2);

        rt().CurAccountSet = QStringLiteral("没有这个账套");
        try {
            env.data().ConnToDB();
            QFAIL("a missing set must not open");
        } catch (const LxError& e) {
            QVERIFY(e.message().startsWith(QStringLiteral("账套文件不存在，不能启动应用程序！请您与软件开发商联系 ")));
            QVERIFY(e.message().endsWith(QStringLiteral("。")));
        }
        QFile junk(env.setPath(QStringLiteral("坏账套")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // Text long enough to be read as a file header, yet not a database.
        const QByteArray text("this is not a database, just some text that is long enough to have a header");
        junk.write(text);
        junk.close();
        rt().CurAccountSet = QStringLiteral("坏账套");
        try {
            env.data().ConnToDB();
            QFAIL("a damaged set must not open");
        } catch (const LxError& e) {
            QCOMPARE(e.message(), QStringLiteral("连接系统数据库发生错误，不能启动应用程序，请您重新启动！"));
        }
        QVERIFY(!env.data().isConnected());
        // The unchanged size shows the damaged file was neither rewritten nor initialised.
        QCOMPARE(QFileInfo(junk.fileName()).size(), qint64(text.size())); // left as it was

        // Books that lack a column are named at the start, not by the
        // engine's words at some later save.
        const QString damaged = env.setPath(QStringLiteral("缺列账套"));
        // The copy loses SpNote from SXCH_2 through its own named connection, which is removed
        // before ConnToDB opens the copy.
        QVERIFY(QFile::copy(env.setPath(), damaged));
        {
            QSqlDatabase db = OpenDatabaseFile(damaged, QStringLiteral("damage"));
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("ALTER TABLE SXCH_2 DROP COLUMN SpNote")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("damage"));
        rt().CurAccountSet = QStringLiteral("缺列账套");
        try {
            env.data().ConnToDB();
            QFAIL("books without a column the program writes must not open");
        } catch (const LxError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("数据表 SXCH_2 缺少列 SpNote")), qPrintable(e.message()));
        }
        QVERIFY(!env.data().isConnected());
    }

    // Read-only books are named at the start instead of failing at the first
    // save; the books check still reads them.
    void readOnlyBooksAreRefusedAtTheStart()
    {
        TestEnv env(TestEnv::Data::Template, false);
        rt().AppPath = env.home();
        rt().CurAccountSet = QStringLiteral("默认账套");
        // Read-only for everyone; a user who can write it anyway skips the test.
        QVERIFY(QFile::setPermissions(env.setPath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        if (QFileInfo(env.setPath()).isWritable())
            QSKIP("this user writes read-only files (root): permissions cannot be tried here");
        try {
            env.data().ConnToDB();
            QFAIL("read-only books must not open for bookkeeping");
        } catch (const LxError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("是只读的")), qPrintable(e.message()));
        }
        // Passing true opens the read-only books anyway, and writes through that connection still
        // fail.
        env.data().ConnToDB(true);
        QVERIFY(env.data().isConnected());
        QVERIFY(!QSqlQuery(env.data().db()).exec(QStringLiteral("DELETE FROM ZlUserInfo")));
    }

    void transactionsAreNeverNested()
    {
        TestEnv env;
        QVERIFY(!env.data().inTransaction());
        // A second BeginTrans returns false instead of nesting; the rollback undoes the insert
        // made inside the open transaction.
        QVERIFY(env.data().BeginTrans());
        QVERIFY(env.data().inTransaction());
        QVERIFY(!env.data().BeginTrans());
        env.exec("INSERT INTO ZlSpClass(ClsName) VALUES('临时')");
        env.data().RollbackTrans();
        QVERIFY(!env.data().inTransaction());
        QCOMPARE(env.scalar("SELECT count(*) FROM ZlSpClass").toInt(), 0);
    }

    void compressKeepsContentAndConnection()
    {
        TestEnv env(TestEnv::Data::Demo);
        const int products = env.scalar("SELECT count(*) FROM ZlSpInfo").toInt();
        QVERIFY(products > 0);
        // Deletes one class's products first so compaction runs on changed books; the remaining
        // count must survive it.
        env.exec("DELETE FROM ZlSpInfo WHERE SpClass='办公设备'");
        const int left = env.scalar("SELECT count(*) FROM ZlSpInfo").toInt();

        // A missing file returns false, and the open connection stays up.
        QVERIFY(!env.data().CompressDB(env.home() + "data/missing.MDB"));
        QVERIFY(env.data().isConnected());

        QString error;
        // Compacting the open set's own file succeeds with no error text, reconnects, and turns
        // foreign keys back on.
        QVERIFY(env.data().CompressDB(env.setPath(), &error));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(env.data().isConnected());
        QCOMPARE(env.scalar("SELECT count(*) FROM ZlSpInfo").toInt(), left);
        QCOMPARE(env.scalar("PRAGMA foreign_keys").toInt(), 1);

        // A file that is not a database fails, and the connection still comes back.
        QFile junk(env.home() + "data/junk.MDB");
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        // A non-database file fails with an error text, and the connection still comes back.
        QVERIFY(!env.data().CompressDB(junk.fileName(), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(env.data().isConnected());
    }

    void settingsFirstRunWritesTheDefaults()
    {
        TestEnv env;
        // The first run writes SysSet.ini at sysSetPath with exactly these fourteen keys and
        // values.
        QSettings ini(rt().sysSetPath(), QSettings::IniFormat);
        const QList<QPair<QString, QString>> expected = {{"FloatSet/PriceSet", "0.00"}, {"FloatSet/CountSet", "0."},
            {"FloatSet/MoneySet", "0.00"}, {"SysSet/UpdataCnt", "0"}, {"SysSet/SelectPrice", "1"},
            {"SysSet/MultiDB", QString::number(kMultiDBSingle)}, {"SysSet/OutIfTip", "0"}, {"SysSet/IfZeroStock", "0"},
            {"SysSet/NoOutStock", "0"}, {"SysSet/StartWarning", "0"}, {"SysSet/IfLogin", "0"},
            {"SysSet/AutoBackup", "0"}, {"SysSet/HelpTip", "0"}, {"SysSet/LastLoginUser", "admin"}};
        QCOMPARE(ini.allKeys().size(), expected.size());
        for (const auto& [key, value] : expected)
            QCOMPARE(ini.value(key).toString(), value);
        QCOMPARE(rt().CountSet, QStringLiteral("0."));
        QCOMPARE(rt().CompanyName, QString()); // the template has no company row
    }

    void settingsReadMissingAndBadValuesAsDefaults()
    {
        TestEnv env(TestEnv::Data::Demo, false);
        QFile f(env.home() + "SysSet.ini");
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Only MoneySet is set under FloatSet, OutIfTip holds a non-number, and the remaining keys
        // are absent.
        f.write("[FloatSet]\nMoneySet=0.000\n[SysSet]\nOutIfTip=yes\nIfZeroStock=1\nLastLoginUser=zhang\n");
        f.close();
        QCOMPARE(ReadAccountSetMode(env.home()), kMultiDBSingle);
        env.data().DataModuleCreate();
        // A missing CountSet reads as 0.00, and the non-numeric OutIfTip reads as 0.
        QCOMPARE(rt().CountSet, QStringLiteral("0.00"));
        QCOMPARE(rt().MoneySet, QStringLiteral("0.000"));
        QCOMPARE(rt().OutIfTip, 0);
        QCOMPARE(rt().IfZeroStock, 1);
        QCOMPARE(rt().MultiDB, kMultiDBSingle);
        QCOMPARE(rt().LastLoginUser, QStringLiteral("zhang"));
        QCOMPARE(rt().CompanyName, QStringLiteral("杭州岚序文具商行"));
        // Reading fills in no missing keys, so the file keeps its five lines.
        QVERIFY(!QSettings(f.fileName(), QSettings::IniFormat).contains("SysSet/UpdataCnt")); // not rewritten
    }

    void accountSetModeNeverCreatesTheFile()
    {
        QTemporaryDir dir;
        // With no file, single mode is reported and no file is created.
        QCOMPARE(ReadAccountSetMode(dir.path()), kMultiDBSingle);
        QVERIFY(!QFile::exists(dir.filePath("SysSet.ini")));
        QFile f(dir.filePath("SysSet.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Other]\nMultiDB=888\n");
        f.close();
        // MultiDB outside the SysSet section is ignored.
        QCOMPARE(ReadAccountSetMode(dir.path()), kMultiDBSingle);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[SysSet]\nMultiDB=888\n");
        f.close();
        // MultiDB=888 in SysSet gives multi mode, and a folder given with a trailing separator
        // works too.
        QCOMPARE(ReadAccountSetMode(dir.path() + "/"), kMultiDBMulti);
    }

    void textHelpers()
    {
        // With a WHERE, returns the text before it in upper case; without one, returns the input
        // unchanged.
        QCOMPARE(CutBeforeWhere("select * from CKJH where IsSH=1"), QStringLiteral("SELECT * FROM CKJH "));
        QCOMPARE(CutBeforeWhere("select * from CKJH"), QStringLiteral("select * from CKJH"));
        // Splits at the separator; when it is missing, both sides are empty.
        QCOMPARE(TextBefore("KH001)杭州明德中学", ')'), QStringLiteral("KH001"));
        QCOMPARE(TextAfter("KH001)杭州明德中学", ')'), QStringLiteral("杭州明德中学"));
        QCOMPARE(TextBefore("no separator", ')'), QString());
        QCOMPARE(TextAfter("no separator", ')'), QString());
        // Surrounding blanks and slash-separated parts are accepted; 30 February is not.
        QVERIFY(IsValidDate(" 2011-03-15 "));
        QVERIFY(IsValidDate("2011/3/5"));
        QVERIFY(!IsValidDate("2011-02-30"));
        QVERIFY(!IsValidDate("abc"));
        // 2012 is a leap year, so February ends on the 29th.
        QCOMPARE(LastDayOfMonth(QDate(2012, 2, 10)), QDate(2012, 2, 29));
        // Doubles each single quote and wraps the text in single quotes.
        QCOMPARE(QuotedStr("O'Brien"), QStringLiteral("'O''Brien'"));
    }
};

QTEST_GUILESS_MAIN(TestFoundation)
#include "test_foundation.moc"
