/*
 * Tests the maintenance functions: the settings dialog, table initialisation, backup, restore and
 * rebuild, both from their menu commands and called directly. initTestCase builds one large
 * account set once; bigEnv gives a test its own writable copy of it, and openList holds a partly
 * read list open over that copy so that each test shows the operation copes with unread rows.
 * ScriptedPrompt answers the yes/no questions and file dialogs in queue order and records every
 * message. Results are checked in the files themselves through countIn, which opens its own named
 * connection, and through backups, which lists the Backup folder.
 */
#include "ScriptedPrompt.h"
#include "TestEnv.h"
#include "accounts/AccountFiles.h"
#include "accounts/DataGenerator.h"
#include "accounts/Maintenance.h"
#include "app/TfrmMain.h"
#include "common/LxDataSet.h"
#include "common/SaveFolder.h"
#include "db/Tdm.h"
#include "maintenance/MaintenanceCommands.h"
#include "maintenance/TfrmInitSys.h"
#include "maintenance/TfrmSysSet.h"
#include "settings/RunTime.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Opens the settings INI at the path rt() gives and reads one key as text; an empty string comes
// back if the key is missing.
QString iniValue(const QString& key)
{
    return QSettings(rt().sysSetPath(), QSettings::IniFormat).value(key).toString();
}

// Lists only files, without subfolders, in the Backup folder under the test's home; each entry is
// a file name, not a full path.
QStringList backups(const TestEnv& env)
{
    return QDir(env.home() + QStringLiteral("Backup")).entryList(QDir::Files);
}

// Counts in another database file through a separate connection named "peek", returning the first
// column of the first row, or -1 when the query fails or yields no row.
qint64 countIn(const QString& path, const QString& sql)
{
    qint64 n = -1;
    {
        // The inner block ends the life of db and q before removeDatabase is called; Qt warns when
        // a connection is removed while a handle to it still exists.
        QSqlDatabase db = OpenDatabaseFile(path, QStringLiteral("peek"));
        QSqlQuery q(db);
        if (q.exec(sql) && q.next())
            n = q.value(0).toLongLong();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return n;
}
} // namespace

class TestMaintenanceWindows : public QObject {
    Q_OBJECT

    QTemporaryDir files;
    // Path of the large account set that initTestCase fills once; each test that needs it works on
    // its own copy.
    QString bigSet; // about 100,000 bill lines
    // Line count that the generator reports for the big set.
    qint64 bigLines = 0;

    // A program folder whose open set is a copy of the big set.
    std::unique_ptr<TestEnv> bigEnv()
    {
        // A TestEnv on template data; its set file is replaced below before the data module is
        // created.
        auto env = std::make_unique<TestEnv>(TestEnv::Data::Template, false);
        QFile::remove(env->setPath());
        // Without the big set the tests that use it have nothing to measure, so the whole run
        // stops.
        if (!QFile::copy(bigSet, env->setPath()))
            qFatal("cannot copy the big set");
        // QFile::copy carries over the source's permissions, so the copy is made writable for its
        // owner before it is opened.
        QFile(env->setPath()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Created only once the set file is in place, so the data module opens the big copy.
        env->data().DataModuleCreate();
        return env;
    }

    // A list over every sales line, read only as far as its first page.
    static std::unique_ptr<LxDataSet> openList()
    {
        auto ds = std::make_unique<LxDataSet>();
        // Every sales line of the big set is far more than one page, so after Open the list still
        // has rows left to fetch.
        ds->setBase(QStringLiteral("SELECT * FROM SXCH_2"));
        if (!ds->Open())
            qFatal("list does not open");
        return ds;
    }

private slots:
    void initTestCase()
    {
        // Lives in the fixture's temporary folder, which the QTemporaryDir member removes when the
        // test object goes away.
        bigSet = files.filePath(QStringLiteral("big.MDB"));
        QVERIFY(QFile::copy(TestEnv::templateFile(), bigSet));
        QFile(bigSet).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        {
            QSqlDatabase db = OpenDatabaseFile(bigSet, QStringLiteral("gen"));
            // Asked for: 300 products, 60 units, 20000 bills and 100000 lines, ending on the given
            // last day.
            DataVolume v;
            v.products = 300;
            v.units = 60;
            v.bills = 20000;
            v.lines = 100000;
            v.lastDay = QDate(2026, 6, 30);
            // The generator works through its own connection "gen", which is closed and removed in
            // the same way as countIn's.
            bigLines = GenerateAccountData(db, v).lines;
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("gen"));
        // The check allows for the generator returning fewer lines than were asked for, down to
        // 95000.
        QVERIFY(bigLines > 95000);
    }

    void settingsSaveOnlyThePageShowing()
    {
        TestEnv env;
        // An empty company table makes the company page start with a blank name.
        env.exec(QStringLiteral("DELETE FROM ZlCompany"));
        ScriptedPrompt prompt;
        TfrmSysSet dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("系统设置"));
        QCOMPARE(dlg.MainPage->tabText(dlg.MainPage->currentIndex()), QStringLiteral("企业信息设置"));
        QVERIFY(!dlg.btnWarning->isHidden());

        // Saving with no name is refused with a warning caption.
        dlg.btnSave->click();
        QCOMPARE(prompt.lastText(), QStringLiteral("企业名称不能为空，这里将作为所有报表的标题信息打印。"));
        QCOMPARE(prompt.shown.last().caption, kCaptionWarning);

        // The name is typed with spaces around it; the save that follows is accepted.
        dlg.edtName->setText(QStringLiteral(" 岚序商行 "));
        QTest::keyClicks(dlg.edtPhone, QStringLiteral("010-1234"));
        dlg.btnSave->click();
        // The company page's success text ends with a full stop and the decimals page's does not;
        // each is compared exactly.
        QCOMPARE(prompt.lastText(), QStringLiteral("保存成功。"));
        dlg.edtName->setText(QStringLiteral("岚序二店"));
        dlg.btnSave->click();
        // Saving a second time updates the single company row instead of adding a second.
        QCOMPARE(env.scalar(QStringLiteral("SELECT count(*) FROM ZlCompany")).toInt(), 1);
        // The phone entered on the first save is still there after a save that only changed the
        // name.
        QCOMPARE(
            env.scalar(QStringLiteral("SELECT CompanyName FROM ZlCompany")).toString(), QStringLiteral("岚序二店"));
        QCOMPARE(
            env.scalar(QStringLiteral("SELECT CompanyPhone FROM ZlCompany")).toString(), QStringLiteral("010-1234"));

        // Decimals: 0 for prices writes "0."; a long stored mask shows 8.
        QSettings(rt().sysSetPath(), QSettings::IniFormat)
            .setValue(QStringLiteral("FloatSet/MoneySet"), QStringLiteral("0.0000000000"));
        dlg.MainPage->setCurrentWidget(dlg.tbFloat);
        // The stored money mask has ten decimals; the combo shows 8, so 8 is the most it offers.
        QCOMPARE(dlg.cbbMoney->currentText(), QStringLiteral("8"));
        // The index stands for the number of decimals: index 0 gives the mask "0." and index 4
        // gives "0.0000".
        dlg.cbbPrice->setCurrentIndex(0);
        dlg.cbbCnt->setCurrentIndex(4);
        dlg.btnSave->click();
        QCOMPARE(prompt.lastText(), QStringLiteral("保存成功"));
        QCOMPARE(iniValue(QStringLiteral("FloatSet/PriceSet")), QStringLiteral("0."));
        QCOMPARE(iniValue(QStringLiteral("FloatSet/CountSet")), QStringLiteral("0.0000"));
        // The money mask is rewritten with the 8 decimals the combo was showing, cutting down the
        // ten that were stored.
        QCOMPARE(iniValue(QStringLiteral("FloatSet/MoneySet")), QStringLiteral("0.00000000"));

        // Switches: an edit left unsaved is dropped when the page comes back.
        dlg.MainPage->setCurrentWidget(dlg.tbSysSet);
        // Checked but not saved; leaving the page and coming back reloads it from the settings
        // file.
        dlg.btnAutoBackup->setChecked(true);
        dlg.MainPage->setCurrentWidget(dlg.tbCompany);
        QCOMPARE(dlg.edtName->text(), QStringLiteral("岚序二店"));
        dlg.MainPage->setCurrentWidget(dlg.tbSysSet);
        QVERIFY(!dlg.btnAutoBackup->isChecked());
        dlg.btnAutoBackup->setChecked(true);
        dlg.btnZero->setChecked(true);
        dlg.btnSave->click();
        // Switches are stored as "1" and "0"; OutIfTip was never touched, so it is written as 0.
        QCOMPARE(iniValue(QStringLiteral("SysSet/AutoBackup")), QStringLiteral("1"));
        QCOMPARE(iniValue(QStringLiteral("SysSet/IfZeroStock")), QStringLiteral("1"));
        QCOMPARE(iniValue(QStringLiteral("SysSet/OutIfTip")), QStringLiteral("0"));
        // No unexpected dialog was raised at any point.
        QVERIFY(prompt.problems.isEmpty());
    }

    void settingsNotWrittenAreNotReportedSaved()
    {
        TestEnv env;
        // A folder put where the settings file belongs makes the write fail.
        QFile::remove(rt().sysSetPath());
        QVERIFY(QDir().mkpath(rt().sysSetPath()));
        ScriptedPrompt prompt;
        TfrmSysSet dlg;
        dlg.MainPage->setCurrentWidget(dlg.tbSysSet);
        dlg.btnOutTip->setChecked(true);
        dlg.btnSave->click();
        // The failure is reported with its error text rather than as saved; only the fixed prefix
        // is compared.
        QVERIFY2(prompt.lastText().startsWith(QStringLiteral("保存失败，错误信息：")), qPrintable(prompt.lastText()));
        QCOMPARE(prompt.shown.last().caption, kCaptionError);
    }

    // Company data that cannot be read is never replaced by the blank boxes
    // of a dialog that shows nothing: the dialog does not open, and its
    // company page does not save.
    void unreadCompanyIsNotOverwritten()
    {
        TestEnv env;
        env.exec("DELETE FROM ZlCompany");
        env.exec("INSERT INTO ZlCompany(CompanyName) VALUES('岚序文具')");
        // Renaming a column the dialog reads makes its company query fail while the row and its
        // name stay intact.
        env.exec("ALTER TABLE ZlCompany RENAME COLUMN CompanyMan TO Boss");
        ScriptedPrompt prompt;
        TfrmSysSet dlg;
        // The failed read is kept and reported when the dialog is built.
        QVERIFY(!dlg.companyRead());
        QVERIFY2(prompt.lastText().startsWith(QStringLiteral("读取企业信息失败")), qPrintable(prompt.lastText()));
        dlg.edtName->setText(QStringLiteral("别的名字"));
        // With the read failed, saving the company page is refused with a warning and the stored
        // name stays as it was.
        dlg.btnSave->click();
        QCOMPARE(prompt.shown.last().caption, kCaptionWarning);
        QCOMPARE(env.scalar("SELECT CompanyName FROM ZlCompany").toString(), QStringLiteral("岚序文具"));
    }

    void initializationBacksUpThenEmptiesTheTicked()
    {
        TestEnv env(TestEnv::Data::Demo);
        ScriptedPrompt prompt;
        TfrmInitSys dlg;
        // Sixteen table groups are offered; row 7 is the sales-out group, each row showing a code
        // and a description.
        QCOMPARE(dlg.lstView->rowCount(), 16);
        QCOMPARE(dlg.lstView->item(7, 0)->text(), QStringLiteral("SXCH"));
        QCOMPARE(dlg.lstView->item(7, 1)->text(), QStringLiteral("清空销售出库表"));

        // The first click is answered no to the confirmation, so it ends without change.
        prompt.no();
        dlg.btnYes->click();
        // The second click is answered yes but no row is ticked, so the dialog refuses it.
        prompt.yes();
        dlg.btnYes->click();
        QCOMPARE(prompt.lastText(), QStringLiteral("至少要选中列表中的一个项目。"));
        // Neither refused click leaves a backup.
        QVERIFY(backups(env).isEmpty());

        dlg.RadioButton1->click();
        dlg.RadioButton2->click();
        // Only the sales-out row is ticked.
        dlg.lstView->item(7, 0)->setCheckState(Qt::Checked);
        prompt.yes();
        dlg.btnYes->click();
        // The status column marks only the rows that were emptied; the untouched row next to it
        // stays blank.
        QCOMPARE(dlg.lstView->item(7, 2)->text(), QStringLiteral("已清除"));
        QCOMPARE(dlg.lstView->item(6, 2)->text(), QString());
        QCOMPARE(env.scalar(QStringLiteral("SELECT count(*) FROM SXCH_2")).toInt(), 0);
        // Purchase lines remain, so only the ticked group was emptied.
        QVERIFY(env.scalar(QStringLiteral("SELECT count(*) FROM CKJH_2")).toInt() > 0);
        const QStringList copies = backups(env);
        QCOMPARE(copies.size(), 1);
        // The one backup still holds sales lines, which shows it was taken before the tables were
        // emptied.
        QVERIFY(countIn(env.home() + QStringLiteral("Backup/") + copies.first(),
                    QStringLiteral("SELECT count(*) FROM SXCH_2"))
            > 0);

        // No safety copy, nothing deleted (the copy is refused while a
        // change is still open).
        QVERIFY(env.data().BeginTrans());
        // A transaction is open during this attempt, so the safety copy cannot be made.
        dlg.lstView->item(0, 0)->setCheckState(Qt::Checked);
        prompt.yes();
        dlg.btnYes->click();
        env.data().RollbackTrans();
        // The refusal shows as an error, and the employees of the ticked first row are still
        // there.
        QCOMPARE(prompt.shown.last().caption, kCaptionError);
        QVERIFY(env.scalar(QStringLiteral("SELECT count(*) FROM ZlEmployee")).toInt() > 0);
        QVERIFY(prompt.problems.isEmpty());
    }

    // From the menu: the open pages close first, then the tables empty.
    void initializationFromTheMenuClosesThePages()
    {
        TestEnv env(TestEnv::Data::Demo);
        rt().CurUserCode = QStringLiteral("admin");
        rt().HelpTip = 1;
        ScriptedPrompt prompt;
        TfrmMain main;
        main.show();
        main.ShowHomePage();
        main.menuItem(QStringLiteral("mmEmp"))->trigger();
        // The home page and the employee page.
        QCOMPARE(main.moduleWindows().size(), 2);
        QStringList statuses;
        // The callback runs inside the initialisation dialog's modal loop: it ticks the first row,
        // confirms, then reads every row's status before the dialog ends.
        prompt.dialog([&](QDialog* d) {
            auto* dlg = qobject_cast<TfrmInitSys*>(d);
            dlg->lstView->item(0, 0)->setCheckState(Qt::Checked);
            dlg->btnYes->click();
            for (int row = 0; row < dlg->lstView->rowCount(); ++row)
                statuses << dlg->lstView->item(row, 2)->text();
            return 0;
        });
        // Queued for the confirmation that the dialog's yes button asks.
        prompt.yes();
        main.menuItem(QStringLiteral("mmClean"))->trigger();
        QCOMPARE(statuses.first(), QStringLiteral("已清除"));
        // Sixteen rows in all: the one emptied plus fifteen left blank.
        QCOMPARE(statuses.count(QString()), 15);
        QCOMPARE(main.moduleWindows().size(), 1); // the home page stays
        QCOMPARE(env.scalar(QStringLiteral("SELECT count(*) FROM ZlEmployee")).toInt(), 0);
        // The safety backup is made on this path too.
        QCOMPARE(backups(env).size(), 1);
        // Any unexpected dialogs are joined into the failure message.
        QVERIFY2(prompt.problems.isEmpty(), qPrintable(prompt.problems.join(QLatin1Char('|'))));
    }

    // A big set with a list open (rows unread): the backup is a whole copy.
    void backupWhileAListIsOpen()
    {
        auto env = bigEnv();
        auto list = openList();
        // Precondition: the list has unread rows when the backup starts.
        QVERIFY(list->canFetchMore());
        ScriptedPrompt prompt;
        const QString named = env->home() + QStringLiteral("Backup/周末");
        // The chosen name has no extension.
        prompt.file(named);
        mmBackupClick();
        // ".mdb" is added to a name that does not contain it.
        const QString target = named + QStringLiteral(".mdb");
        QCOMPARE(
            prompt.lastText(), QStringLiteral("已成功备份当前账套。\n备份文件：") + QDir::toNativeSeparators(target));
        // Sales plus purchase lines in the backup equal those in the open set, so the copy is
        // whole despite the unread list.
        QCOMPARE(countIn(target, QStringLiteral("SELECT (SELECT count(*) FROM SXCH_2)+(SELECT count(*) FROM CKJH_2)")),
            env->scalar(QStringLiteral("SELECT (SELECT count(*) FROM SXCH_2)+(SELECT count(*) FROM CKJH_2)"))
                .toLongLong());

        // The same name again is refused; the first copy stays.
        const QByteArray first = FileHash(target);
        prompt.file(target);
        mmBackupClick();
        QCOMPARE(prompt.lastText(), QStringLiteral("数据备份失败，可能指定目录下已存在相同文件名的数据文件。"));
        QCOMPARE(FileHash(target), first);

        // A name holding ".mdb" anywhere is used as typed; cancelling shows nothing.
        prompt.file(env->home() + QStringLiteral("Backup/a.mdb.old"));
        mmBackupClick();
        QVERIFY(QFileInfo::exists(env->home() + QStringLiteral("Backup/a.mdb.old")));
        const int shown = int(prompt.shown.size());
        // An empty file name stands for a cancelled dialog: no message is added.
        prompt.file(QString());
        mmBackupClick();
        QCOMPARE(int(prompt.shown.size()), shown);
        // The data module is still connected after all the backups.
        QVERIFY(env->data().isConnected());
        QVERIFY(prompt.problems.isEmpty());
    }

    // A copy made by hand is offered among the operator's own files under the
    // set's name and the day; the restore dialog starts where the program's
    // own copies lie and lists them under both of their names.
    void backupProposesANameAndRestoreFindsEveryCopy()
    {
        QTemporaryDir user;
        // Points the documents folder at a temporary one and returns its path, so the proposed
        // name can be predicted.
        const QString documents = UseDocumentsFolder(user.path());
        // Clears any remembered save folder so the proposal starts from the documents folder.
        ForgetSaveFolder();
        TestEnv env;
        const QString set = QStringLiteral("分店");
        // A second set named 分店 made from the open set's file, then opened in its place.
        QVERIFY(QFile::copy(env.setPath(), env.setPath(set)));
        env.data().Disconnect();
        rt().CurAccountSet = set;
        env.data().DataModuleCreate();
        // Multi-set mode is set only after reopening, since opening the set reads the settings
        // file.
        rt().MultiDB = kMultiDBMulti; // opening the set reads the settings file
        ScriptedPrompt prompt;

        prompt.file(QString());
        mmBackupClick();
        // The backup dialog proposes the documents folder, the set's name, a space, today's date
        // and ".MDB".
        QCOMPARE(prompt.fileDialogs.last().dir,
            documents + QStringLiteral("/分店 ") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
                + QStringLiteral(".MDB"));

        // The program's own copies, named in each mode.
        const QString backup = env.home() + QStringLiteral("Backup");
        // Multi-set mode names the safety copy after the set, followed by a space and the date.
        const QString multiCopy = QFileInfo(TakeSafetyBackup(env.data(), backup)).fileName();
        rt().MultiDB = kMultiDBSingle;
        const QString singleCopy = QFileInfo(TakeSafetyBackup(env.data(), backup)).fileName();
        rt().MultiDB = kMultiDBMulti;
        QVERIFY2(multiCopy.startsWith(QStringLiteral("分店 2")), qPrintable(multiCopy));
        // Single-set mode starts the name with the date alone.
        QVERIFY2(singleCopy.startsWith(QStringLiteral("2")), qPrintable(singleCopy));

        prompt.file(QString());
        mmRestClick();
        const ScriptedPrompt::FileDialog asked = prompt.fileDialogs.last();
        // The restore dialog opens in the program's Backup folder.
        QCOMPARE(QDir::cleanPath(asked.dir), QDir::cleanPath(backup));
        // Matched case by case, as a desktop's dialog may.
        const QStringList patterns = asked.filter.section(QLatin1Char('|'), 1).split(QLatin1Char(';'));
        // Matching is case sensitive here, so the patterns must cover both ".MDB" and ".mdb"
        // spellings.
        const QStringList offered = QDir(asked.dir).entryList(patterns, QDir::Files | QDir::CaseSensitive);
        QVERIFY2(offered.contains(multiCopy) && offered.contains(singleCopy), qPrintable(offered.join('|')));

        // Restoring from the multi-mode copy succeeds.
        prompt.file(QDir(backup).filePath(multiCopy));
        mmRestClick();
        QVERIFY2(prompt.lastText().startsWith(QStringLiteral("数据恢复成功")), qPrintable(prompt.lastText()));
        QVERIFY2(prompt.problems.isEmpty(), qPrintable(prompt.problems.join('|')));
    }

    void restoreFromTheMenu()
    {
        TestEnv env;
        // A marker employee that exists only in the set being replaced.
        env.exec(QStringLiteral("INSERT INTO ZlEmployee(EmpCode,EmpName) VALUES('ORIG','原账套')"));
        // A list left open while the restore runs.
        auto list = std::make_unique<LxDataSet>();
        list->setBase(QStringLiteral("SELECT * FROM ZlFunModule"));
        QVERIFY(list->Open());
        ScriptedPrompt prompt;

        // Not a set: refused, the file and the books untouched.
        const QString junk = files.filePath(QStringLiteral("junk.mdb"));
        {
            QFile f(junk);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // 8192 bytes of 'x' that no database can read.
            f.write(QByteArray(8192, 'x'));
        }
        const QByteArray junkHash = FileHash(junk);
        prompt.file(junk);
        mmRestClick();
        QVERIFY2(prompt.lastText().startsWith(QStringLiteral("数据恢复失败")), qPrintable(prompt.lastText()));
        // The refused restore leaves the chosen file unchanged and the marker still in the books.
        QCOMPARE(FileHash(junk), junkHash);
        QCOMPARE(env.scalar(QStringLiteral("SELECT count(*) FROM ZlEmployee WHERE EmpCode='ORIG'")).toInt(), 1);

        // A file that does not exist is refused with its own message.
        prompt.file(files.filePath(QStringLiteral("gone.mdb")));
        mmRestClick();
        QCOMPARE(prompt.lastText(), QStringLiteral("源文件不存在。"));

        // From the menu: the books are replaced and the program ends at
        // once, without the leaving question or another backup.
        rt().CurUserCode = QStringLiteral("admin");
        // OutIfTip 0 and AutoBackup 1 would ask before leaving and back up on the way out; the
        // checks below show restore skips both.
        rt().OutIfTip = 0;
        rt().AutoBackup = 1;
        rt().HelpTip = 1;
        TfrmMain main;
        main.show();
        // The restore item is enabled for the administrator.
        QVERIFY(main.menuItem(QStringLiteral("mmRest"))->isEnabled());
        prompt.file(bigSet);
        main.menuItem(QStringLiteral("mmRest"))->trigger();
        // Exactly one backup exists: the copy of the books made before the restore.
        QCOMPARE(backups(env).size(), 1);
        // The message names that backup by its full path with native separators.
        QCOMPARE(prompt.lastText(),
            QStringLiteral("数据恢复成功，请重新启动本软件。\n恢复前的账套已备份为：")
                + QDir::toNativeSeparators(env.home() + QStringLiteral("Backup/") + backups(env).first()));
        QVERIFY(!main.isVisible());
        // The marker is gone and the sales lines match the big set, so the set file was replaced
        // by it.
        QCOMPARE(countIn(env.setPath(), QStringLiteral("SELECT count(*) FROM ZlEmployee WHERE EmpCode='ORIG'")), 0);
        QCOMPARE(countIn(env.setPath(), QStringLiteral("SELECT count(*) FROM SXCH_2")),
            countIn(bigSet, QStringLiteral("SELECT count(*) FROM SXCH_2")));
        // Still one backup, so closing after the restore made no backup of its own.
        QCOMPARE(backups(env).size(), 1);
        QVERIFY2(prompt.problems.isEmpty(), qPrintable(prompt.problems.join("|")));
    }

    void repairOrBackupInstead()
    {
        auto env = bigEnv();
        auto list = openList();
        ScriptedPrompt prompt;
        // Answering no to the rebuild question leads to a backup to the chosen file instead.
        prompt.no().file(env->home() + QStringLiteral("Backup/before"));
        mmReBuildDataClick();
        QCOMPARE(prompt.lastText(),
            QStringLiteral("已成功备份当前账套。\n备份文件：")
                + QDir::toNativeSeparators(env->home() + QStringLiteral("Backup/before.mdb")));
        QVERIFY(QFileInfo::exists(env->home() + QStringLiteral("Backup/before.mdb")));

        // Answered yes, the set is compacted while the list is still open.
        prompt.yes();
        mmReBuildDataClick();
        // The program carries on with the compacted set, and says so.
        QCOMPARE(prompt.lastText(), QStringLiteral("系统维护成功，账套已整理完毕，可以继续使用本软件。"));
        QVERIFY(env->data().isConnected());
        // Compacting keeps every sales line: the count equals that of the backup made just before.
        QCOMPARE(env->scalar(QStringLiteral("SELECT count(*) FROM SXCH_2")).toLongLong(),
            countIn(env->home() + QStringLiteral("Backup/before.mdb"), QStringLiteral("SELECT count(*) FROM SXCH_2")));
        QVERIFY(prompt.problems.isEmpty());
    }
};

QTEST_MAIN(TestMaintenanceWindows)
#include "test_maintenance_windows.moc"
