/*
 * Tests how the program picks its home folder and fills it: ChooseProgramHome settles on a --home
 * option, a data folder beside the executable, or a per-user folder seeded from the package's
 * share folder, and PrepareProgramHome copies the seed in on first start and leaves the user's
 * files alone on later starts. Installation builds a throwaway installed tree under a
 * QTemporaryDir, and write makes parent folders as needed. Each test calls ChooseProgramHome
 * before PrepareProgramHome on such a tree. The tests cover repeated starts that keep user edits,
 * demo books built from the empty template, permissions narrowed to the owner, and a failure that
 * names the blocking path.
 */
#include "TestEnv.h"
#include "accounts/AccountFiles.h"
#include "common/FileSync.h"
#include "bills/BooksCheck.h"
#include "settings/CommandLine.h"
#include "settings/ProgramHome.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Makes any missing parent folders first, so fixtures can name nested paths directly; a failed
// open is recorded with the path as the message.
void write(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(content);
}

// Returns the text <missing> rather than an empty array when the file can't be opened, so a
// comparison shows an absent file apart from an empty one.
QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// An installed program: usr/bin without data, usr/share/lanxu with what the
// package ships.
struct Installation {
    // Removed with its contents when the Installation is destroyed, so each test starts from a
    // fresh tree.
    QTemporaryDir root;
    QString bin() const { return root.filePath("usr/bin"); }
    QString share() const { return root.filePath("usr/share/lanxu"); }
    // Passed as the per-user data base; the home chosen under it is userBase()/lanxu, which
    // failureIsReported depends on.
    QString userBase() const { return root.filePath("home/.local/share"); }
    // bin is made empty, with no data folder beside it, so ChooseProgramHome treats the tree as
    // installed and seeds from share.
    Installation()
    {
        QDir().mkpath(bin());
        write(share() + "/data/默认账套.MDB", "demo books");
        write(share() + "/data/lxSale.MDB", "template");
        write(share() + "/Reports/销售出货.fr3", "template v1");
        write(share() + "/SysSet.ini", "[SysSet]\nMultiDB=168\n");
        write(share() + "/Help.html", "help");
    }
};
} // namespace

class TestProgramHome : public QObject {
    Q_OBJECT
private slots:
    // Each row lists folders made under the temporary root next to bin; expected picks which of
    // three paths the home must be, and seed whether share/lanxu must be reported as the source to
    // copy from.
    void choosesTheHome_data()
    {
        QTest::addColumn<QString>("homeOption");
        QTest::addColumn<QStringList>("programHas"); // folders made beside the executable
        QTest::addColumn<QString>("expected"); // "program", "option" or "user"
        QTest::addColumn<QString>("seed"); // "share", "program" or ""
        // A data folder inside bin marks a build stage: the home is bin itself and nothing is
        // seeded, even when a share folder also exists.
        QTest::newRow("build stage") << "" << QStringList{"bin/data"} << "program"
                                     << "";
        QTest::newRow("stage beats an installation beside it")
            << "" << QStringList{"bin/data", "share/lanxu"} << "program"
            << "";
        // Only share/lanxu exists, so the home goes to user/lanxu/ and share/lanxu becomes the
        // seed.
        QTest::newRow("installed program") << "" << QStringList{"share/lanxu"} << "user"
                                           << "share";
        // With neither data nor share the user home is still chosen, but seedFrom stays empty.
        QTest::newRow("bare executable") << "" << QStringList{} << "user"
                                         << "";
        // An explicit option wins over both a share folder and a stage, and brings no seed.
        QTest::newRow("--home wins") << "books" << QStringList{"share/lanxu"} << "option"
                                     << "";
        QTest::newRow("--home wins over a stage") << "books" << QStringList{"bin/data"} << "option"
                                                  << "";
    }
    void choosesTheHome()
    {
        QFETCH(QString, homeOption);
        QFETCH(QStringList, programHas);
        QFETCH(QString, expected);
        QFETCH(QString, seed);
        QTemporaryDir root;
        QDir().mkpath(root.filePath("bin"));
        for (const QString& d : programHas)
            QDir().mkpath(root.filePath(d));
        const QString option = homeOption.isEmpty() ? QString() : root.filePath(homeOption);
        // Only bin and the user base are passed, yet the seed is expected at root/share/lanxu, so
        // it is found from bin's parent folder.
        const ProgramHome home = ChooseProgramHome(option, root.filePath("bin"), root.filePath("user"));
        // Each expected path ends in a slash because the home comes back with a trailing
        // separator, e.g. root/user/lanxu/ in the installed case.
        const QString want = expected == "program" ? root.filePath("bin/")
            : expected == "option"                 ? root.filePath("books/")
                                                   : root.filePath("user/lanxu/");
        QCOMPARE(home.path, want);
        QCOMPARE(home.seedFrom, seed == "share" ? root.filePath("share/lanxu") : QString());
    }

    // The command line and the environment reach the same choice.
    void readsHomeOptionAndUserDataFolder()
    {
        QTemporaryDir dir;
        // Both --home value and --home=value are read, and options around it are skipped; a --home
        // with nothing after it yields an empty string.
        QCOMPARE(HomeOption({"lanxu", "-platform", "offscreen", "--home", dir.path()}), dir.path());
        QCOMPARE(HomeOption({"lanxu", "--home=" + dir.path(), "--set", "x"}), dir.path());
        QCOMPARE(HomeOption({"lanxu", "--home"}), QString());
        // The test program's folder has no data: it counts as installed.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
        // This overload takes only the arguments; with XDG_DATA_HOME pointing at dir, the home
        // comes out as dir/lanxu/.
        QCOMPARE(ChooseProgramHome(QStringList{"lanxu"}).path, dir.filePath("lanxu/"));
        // Cleared so later tests see the default user data folder again.
        qunsetenv("XDG_DATA_HOME");
    }

    void firstStartFillsTheHomeAndLaterStartsKeepTheUsersFiles()
    {
        Installation inst;
        const ProgramHome home = ChooseProgramHome(QString(), inst.bin(), inst.userBase());
        QString why;
        // First start on an empty user home: the seed is copied in, and the four working folders
        // exist, GridDB and Backup included, though share ships neither.
        QVERIFY2(PrepareProgramHome(home, &why), qPrintable(why));
        const QDir h(home.path);
        for (const char* sub : {"data", "Reports", "GridDB", "Backup"})
            QVERIFY2(QFileInfo(h.filePath(sub)).isDir(), sub);
        QCOMPARE(read(h.filePath("data/默认账套.MDB")), QByteArray("demo books"));
        QCOMPARE(read(h.filePath("Reports/销售出货.fr3")), QByteArray("template v1"));
        QCOMPARE(read(h.filePath("SysSet.ini")), QByteArray("[SysSet]\nMultiDB=168\n"));
        // The copied template must come out writable, since the program changes the books in
        // place.
        QVERIFY(QFileInfo(h.filePath("data/lxSale.MDB")).isWritable());
        // No data.part folder may be left behind after a successful start.
        QVERIFY(!QFileInfo::exists(h.filePath("data.part")));

        // The user works; then a newer package arrives.
        write(h.filePath("data/默认账套.MDB"), "the user's books");
        write(h.filePath("Reports/销售出货.fr3"), "edited by the user");
        write(h.filePath("SysSet.ini"), "[SysSet]\nMultiDB=888\n");
        // A file the user removed from data must not be brought back from the seed by a later
        // start.
        QVERIFY(QFile::remove(h.filePath("data/lxSale.MDB")));
        // The package changes after the first start: two files get newer contents and one report
        // template is new.
        write(inst.share() + "/data/默认账套.MDB", "newer demo books");
        write(inst.share() + "/Reports/销售出货.fr3", "template v2");
        write(inst.share() + "/Reports/库存报表.fr3", "new template");

        // Second start: files the user edited in data, Reports and SysSet.ini keep the user's
        // contents, while a report that is new in the package is added.
        QVERIFY2(PrepareProgramHome(home, &why), qPrintable(why));
        QCOMPARE(read(h.filePath("data/默认账套.MDB")), QByteArray("the user's books"));
        QCOMPARE(read(h.filePath("Reports/销售出货.fr3")), QByteArray("edited by the user"));
        QCOMPARE(read(h.filePath("SysSet.ini")), QByteArray("[SysSet]\nMultiDB=888\n"));
        QCOMPARE(read(h.filePath("Reports/库存报表.fr3")), QByteArray("new template"));
        // What the user removed from the books stays removed.
        QVERIFY(!QFileInfo::exists(h.filePath("data/lxSale.MDB")));
    }

    // An installation ships the empty template only: the first start makes
    // the demo books, dated over the weeks up to that day, and a later start
    // leaves them as the user keeps them.
    void firstStartMakesTheDemoBooksOfThatDay()
    {
        Installation inst;
        // The package here ships only the real empty template from TestEnv, so the demo books must
        // be generated on first start, not copied.
        QVERIFY(QFile::remove(inst.share() + "/data/默认账套.MDB"));
        QVERIFY(QFile::remove(inst.share() + "/data/lxSale.MDB"));
        QVERIFY(QFile::copy(TestEnv::templateFile(), inst.share() + "/data/lxSale.MDB"));
        const ProgramHome home = ChooseProgramHome(QString(), inst.bin(), inst.userBase());
        QString why;
        QVERIFY2(PrepareProgramHome(home, &why), qPrintable(why));
        const QString books = QDir(home.path).filePath("data/默认账套.MDB");
        const QDate today = QDate::currentDate();
        {
            // A named connection of its own; db has to leave scope before removeDatabase below, or
            // Qt still holds the connection.
            QSqlDatabase db = OpenDatabaseFile(books, "first_start");
            const auto dateOf = [&](const char* table, const QDate& day, const char* prefix) {
                QSqlQuery q(db);
                q.prepare(QStringLiteral("SELECT dDate FROM %1 WHERE BillCode=:c").arg(table));
                q.bindValue(":c", QString::fromLatin1(prefix) + day.toString("yyyyMMdd") + "-00001");
                return q.exec() && q.next() ? q.value(0).toString().left(10) : QString("<none>");
            };
            QCOMPARE(dateOf("SXTH", today, "ST."), today.toString("yyyy-MM-dd"));
            // A purchase bill 26 days before today shows that the generated history reaches back
            // weeks before the first start.
            QCOMPARE(dateOf("CKJH", today.addDays(-26), "JH."), today.addDays(-26).toString("yyyy-MM-dd"));
            // The generated books must pass CheckBooks with no disagreements listed.
            const BooksCheckResult r = CheckBooks(db, 0);
            QVERIFY2(r.ok(), qPrintable(r.disagreements.join('\n')));
            db.close();
        }
        QSqlDatabase::removeDatabase("first_start");

        // Byte snapshot of the made books; the second start must leave the file identical rather
        // than make it again.
        const QByteArray made = read(books);
        QVERIFY2(PrepareProgramHome(home, &why), qPrintable(why));
        QCOMPARE(read(books), made);
    }

    // Earlier versions left the books readable by every local user; a start
    // makes the home the owner's alone, and what the program makes from then
    // on is born so. A program file in the home stays runnable.
    void theHomeIsTheOwnersAlone()
    {
        Installation inst;
        const ProgramHome home = ChooseProgramHome(QString(), inst.bin(), inst.userBase());
        QString why;
        QVERIFY2(PrepareProgramHome(home, &why), qPrintable(why));
        const QDir h(home.path);
        // A later backup and a script with execute bits are added, to check how files the seed
        // never held are treated.
        write(h.filePath("Backup/2026-12-01 18_00_00.MDB"), "backup");
        write(h.filePath("tool.sh"), "#!/bin/sh\n");
        const auto everyone = QFileDevice::ReadOther | QFileDevice::ReadGroup;
        const auto owner
            = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
        const auto ownerDir = owner | QFileDevice::ExeOwner | QFileDevice::ExeUser;
        const auto exec = QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        // Widens the home and its working folders to group and others, so the next start has
        // something to narrow.
        for (const char* d : {"", "data", "Backup", "Reports", "GridDB"})
            QVERIFY(QFile::setPermissions(
                h.filePath(d), ownerDir | everyone | QFileDevice::ExeGroup | QFileDevice::ExeOther));
        for (const char* f :
            {"data/默认账套.MDB", "Backup/2026-12-01 18_00_00.MDB", "SysSet.ini", "Reports/销售出货.fr3"})
            QVERIFY(QFile::setPermissions(h.filePath(f), owner | everyone));
        QVERIFY(QFile::setPermissions(h.filePath("tool.sh"), owner | everyone | exec));

        // After this start the folders must keep only owner read, write and search, and the files
        // only owner read and write.
        QVERIFY2(PrepareProgramHome(home, &why), qPrintable(why));
        for (const char* d : {"", "data", "Backup", "Reports", "GridDB"})
            QCOMPARE(QFileInfo(h.filePath(d)).permissions(), ownerDir);
        for (const char* f :
            {"data/默认账套.MDB", "Backup/2026-12-01 18_00_00.MDB", "SysSet.ini", "Reports/销售出货.fr3"})
            QCOMPARE(QFileInfo(h.filePath(f)).permissions(), owner);
        // tool.sh keeps every bit it had, group and other read included, so a file with an execute
        // bit is left as it is.
        QCOMPARE(QFileInfo(h.filePath("tool.sh")).permissions(), owner | everyone | exec);

        // From here on the process creates owner-only files and folders, as the new file and
        // subfolder below show.
        KeepNewFilesPrivate();
        write(h.filePath("Backup/new.MDB"), "new");
        QVERIFY(QDir().mkpath(h.filePath("Backup/sub")));
        QCOMPARE(QFileInfo(h.filePath("Backup/new.MDB")).permissions(), owner);
        QCOMPARE(QFileInfo(h.filePath("Backup/sub")).permissions(), ownerDir);
    }

    void failureIsReported()
    {
        Installation inst;
        // Something that is not a folder stands where the home should be.
        write(inst.userBase() + "/lanxu", "a file");
        // A plain file now sits at userBase/lanxu, where the home should be, so the home can't be
        // made; the reason must name that path with native separators.
        const ProgramHome home = ChooseProgramHome(QString(), inst.bin(), inst.userBase());
        QString why;
        QVERIFY(!PrepareProgramHome(home, &why));
        QVERIFY2(why.contains(QDir::toNativeSeparators(inst.userBase() + "/lanxu")), qPrintable(why));
    }
};

QTEST_GUILESS_MAIN(TestProgramHome)
#include "test_programhome.moc"
