// Account sets on a PostgreSQL server: the address, the layout the server
// gets, and moving a set there and back with nothing lost.
#include "BookDump.h"
#include "CounterMix.h"
#include "PgServer.h"
#include "RandomBooks.h"
#include "RightsFixtures.h"
#include "TestEnv.h"

#include "BillFixtures.h"

#include "accounts/AccountFiles.h"
#include "accounts/ServerCopy.h"
#include "bills/BillKinds.h"
#include "bills/BillStore.h"
#include "bills/BooksContext.h"
#include "bills/Posting.h"
#include "common/Common.h"
#include "common/LxError.h"
#include "db/BooksChanged.h"
#include "db/Dialect.h"
#include "db/ServerBooks.h"
#include "db/ListQuery.h"
#include "db/Migrations.h"
#include "db/RowSnapshot.h"
#include "db/Tdm.h"
#include "masterdata/MasterLists.h"
#include "reports/ReportQueries.h"
#include "reports/SalesSummaries.h"
#include "reports/StockQueries.h"
#include "security/Operators.h"
#include "security/Rights.h"
#include "settings/RunTime.h"

#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {
ServerAddress socketAddress(const PgServer& pg, const QString& database)
{
    ServerAddress a;
    a.host = pg.socketDir();
    a.port = pg.port();
    a.database = database;
    a.user = pg.superUser();
    return a;
}

// What postings move: stock, balances, settled parts and posted flags.
QStringList figures(const QSqlDatabase& db)
{
    QStringList out;
    auto read = [&](const QString& sql) {
        QSqlQuery q(db);
        if (!q.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < 3; ++i)
                cells << (q.value(i).typeId() == QMetaType::QString ? q.value(i).toString()
                                                                    : QString::number(q.value(i).toDouble(), 'f', 4));
            out << cells.join(QLatin1Char('|'));
        }
    };
    read(QStringLiteral("SELECT SpCode, SpCount, 0 FROM ZlSpInfo ORDER BY SpCode"));
    read(QStringLiteral("SELECT CusCode, YsMoney, YfMoney FROM ZlCustom ORDER BY CusCode"));
    for (const BillKind& k : BillKinds())
        read(QStringLiteral("SELECT BillCode, IsSH, %1 FROM %2 ORDER BY BillCode")
                 .arg(QLatin1String(k.isTrade() ? "GetedMoney" : "0"), QLatin1String(k.table)));
    return out;
}

QString cell(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("∅");
    if (v.typeId() == QMetaType::QString) {
        // Times the run itself stamped differ between the two runs.
        const QDateTime t = QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (t.isValid() && qAbs(t.secsTo(QDateTime::currentDateTime())) < 3600)
            return QStringLiteral("‹now›");
        return v.toString();
    }
    return QString::number(v.toDouble(), 'f', 4);
}

// Every list and report statement of the program as the open books answer
// it: rows (sorted, as a statement without order may give them in any),
// the exact column sums and the widest texts.
QStringList readsOfListsAndReports()
{
    QList<std::pair<QString, ReportQuery>> statements;
    ReportFilter period;
    period.from = QDate(2026, 10, 1);
    period.to = QDate(2026, 12, 31);
    period.posted = PostedFilter::All;
    for (const BillKind& k : BillKinds()) {
        statements.append({QStringLiteral("list ") + QLatin1String(k.table), {BillListSelect(k), {}}});
        statements.append({QStringLiteral("detail ") + QLatin1String(k.table), BillDetailQuery(k.type, period)});
        if (k.isSettlement()) {
            statements.append({QStringLiteral("count ") + QLatin1String(k.table), MoneyBillCountQuery(k.type, period)});
            statements.append({QStringLiteral("statement ") + QLatin1String(k.table), StatementQuery(k.type, period)});
        }
    }
    statements.append({QStringLiteral("movements"), StockMovementQuery(period)});
    for (SummaryKind kind : {SummaryKind::Day, SummaryKind::Month, SummaryKind::Year, SummaryKind::Customer})
        for (bool returns : {false, true})
            statements.append({QStringLiteral("summary %1 %2").arg(int(kind)).arg(returns),
                SalesSummaryQuery(kind, returns, period)});
    statements.append({QStringLiteral("stock"), stockview::All()});
    statements.append({QStringLiteral("zero stock"), stockview::ZeroStock()});
    statements.append({QStringLiteral("stopped"), stockview::Stopped()});
    for (const QString& field : stockview::SearchFields())
        statements.append({QStringLiteral("search ") + field, stockview::Search(field, QStringLiteral("p0"), false)});
    for (MasterList list : {MasterList::Employees, MasterList::TradingUnits, MasterList::ProductClasses,
             MasterList::Products, MasterList::FeeItems})
        statements.append({QStringLiteral("master %1").arg(int(list)), {MasterListQuery(list), {}}});

    // The report windows read their statement into a snapshot of the
    // connection and page through that: bound values and all.
    for (qsizetype i = 0, n = statements.size(); i < n; ++i)
        if (!statements[i].second.binds.isEmpty())
            statements.append({QStringLiteral("snapshot ") + statements[i].first, statements[i].second});

    QStringList out;
    for (const auto& [name, statement] : statements) {
        ListQuery q;
        RowSnapshot snapshot;
        if (name.startsWith(QLatin1String("snapshot "))) {
            QString error;
            if (!snapshot.take(statement.sql, statement.binds, &error)) {
                out << name + QStringLiteral(": ") + error;
                continue;
            }
            // Its own position column aside, which follows each engine's order.
            QStringList columns;
            for (const QString& f : snapshot.fields())
                columns << QuotedIdent(f);
            q.setSql(
                QStringLiteral("SELECT %1 FROM (%2) s").arg(columns.join(QLatin1Char(',')), snapshot.selectText()));
        } else
            q.setSql(statement.sql, statement.binds);
        if (!q.open() || !q.readAll()) {
            out << name + QStringLiteral(": ") + q.lastError();
            continue;
        }
        QStringList rows;
        for (int r = 0; r < q.rowsRead(); ++r) {
            QStringList cells;
            for (const QVariant& v : *q.row(r))
                cells << cell(v);
            rows << cells.join(QLatin1Char('|'));
        }
        rows.sort();
        QStringList numeric;
        QList<QPair<int, ListQuery::Measure>> widths;
        // Numbers are measured as each engine spells them ("1205.0" or
        // "1205.0000"); the grid shows them formatted either way.
        for (int c = 0; c < q.fields().count(); ++c) {
            bool isNumber = false;
            for (int r = 0; r < q.rowsRead() && !isNumber; ++r)
                isNumber = !q.row(r)->at(c).isNull() && q.row(r)->at(c).typeId() == QMetaType::Double;
            if (isNumber)
                numeric << q.fields().fieldName(c);
            else
                widths.append({c, ListQuery::Measure::TextWidth});
        }
        QString error;
        const QVariantList sums = q.aggregates(numeric, ListQuery::Aggregate::Sum, &error);
        QVariantList measured;
        q.measure(widths, measured, &error);
        QStringList sumCells, widthCells;
        for (const QVariant& v : sums)
            sumCells << cell(v);
        for (const QVariant& v : measured)
            widthCells << cell(v);
        out << QStringLiteral("%1: %2 rows\n%3\nsums %4\nwidths %5 %6")
                   .arg(name)
                   .arg(rows.size())
                   .arg(rows.join(QLatin1Char('\n')), sumCells.join(QLatin1Char('|')),
                       widthCells.join(QLatin1Char('|')), error);
    }
    return out;
}

QString scalar(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q.value(0).toString();
}
} // namespace

class TestServerBooks : public QObject {
    Q_OBJECT

    std::unique_ptr<PgServer> m_pg;

private slots:
    void initTestCase()
    {
        m_pg = std::make_unique<PgServer>();
        QVERIFY2(m_pg->error().isEmpty(), qPrintable(m_pg->error()));
    }

    void cleanupTestCase() { m_pg.reset(); }

    void addresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("parsed"); // url() of the result, or the start of the refusal
        QTest::newRow("full") << "postgresql://shop@db.lan:5433/books?sslmode=require"
                              << "postgresql://shop@db.lan:5433/books?sslmode=require";
        QTest::newRow("default port") << "postgres://shop@db.lan/books"
                                      << "postgresql://shop@db.lan:5432/books";
        QTest::newRow("socket folder") << "postgresql://shop@localhost/books?host=/run/postgresql"
                                       << "postgresql://shop@localhost:5432/books?host=/run/postgresql";
        QTest::newRow("password in it") << "postgresql://shop:secret@db.lan/books"
                                        << "服务器地址中不能写密码";
        QTest::newRow("bad sslmode") << "postgresql://shop@db.lan/books?sslmode=maybe"
                                     << "sslmode“maybe”无效";
        QTest::newRow("unknown option") << "postgresql://shop@db.lan/books?password=x"
                                        << "服务器地址中的参数";
        QTest::newRow("no database") << "postgresql://shop@db.lan/"
                                     << "服务器地址“";
        QTest::newRow("no user") << "postgresql://db.lan/books"
                                 << "服务器地址“";
        QTest::newRow("a file") << "/home/shop/books.MDB"
                                << "“/home/shop/books.MDB”不是数据库服务器的地址";
    }

    void addresses()
    {
        QFETCH(QString, url);
        QFETCH(QString, parsed);
        QString why;
        const std::optional<ServerAddress> a = ServerAddress::parse(url, &why);
        if (parsed.startsWith(QLatin1String("postgresql://"))) {
            QVERIFY2(a, qPrintable(why));
            QCOMPARE(a->url(), parsed);
            QCOMPARE(ServerAddress::parse(a->url(), &why), a); // what it writes, it reads
        } else {
            QVERIFY(!a);
            QVERIFY2(why.startsWith(parsed), qPrintable(why));
        }
    }

    // The demo books go to the server and come back to a new file exactly as
    // they were; the books check on the server agrees with the file's.
    void roundTrip()
    {
        QVERIFY(m_pg->createDatabase(QStringLiteral("roundtrip")));
        TestEnv env(TestEnv::Data::Demo, false);
        {
            // Values the copy writes for the server must come back as they
            // were: quotes, backslashes, tabs and line breaks, the text "\N"
            // beside a real Null, exact money.
            QSqlDatabase db = OpenDatabaseFile(env.setPath(), QStringLiteral("odd"));
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral(
                "INSERT INTO ZlSpInfo(SpCode,SpName,SpKg,SpDw,SpNote,SpClass,SpPrice,SpCount,SpState) VALUES('Q''1',"
                "'O''Brien \\ 100%_\n第二行','x'';DROP TABLE ZlSpInfo;--','\\N',"
                "'a'||char(9)||'b'||char(13)||char(10)||'\\t \\\\ \\x41',NULL,1234567.8912,0,'启用')")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("odd"));
        const ServerAddress server = socketAddress(*m_pg, QStringLiteral("roundtrip"));
        qint64 lastDone = -1, total = -1;
        const ServerCopyResult there = CopySetToServer(env.setPath(), server, 0, [&](qint64 done, qint64 all) {
            QVERIFY(done >= lastDone);
            lastDone = done;
            total = all;
        });
        QVERIFY(total > 0);
        QCOMPARE(lastDone, total);
        QVERIFY2(there.agree() && there.file.ok(), qPrintable(there.server.disagreements.join(QLatin1Char('\n'))));

        const QString back = env.home() + QStringLiteral("data/回来.MDB");
        const ServerCopyResult home = CopySetFromServer(server, back, 0);
        QVERIFY2(home.agree() && home.file.ok(), qPrintable(home.file.disagreements.join(QLatin1Char('\n'))));
        {
            QSqlDatabase a
                = FileDialect().fileConnection(QStringLiteral("a"), env.setPath(), Dialect::Access::ReadOnly);
            QSqlDatabase b = FileDialect().fileConnection(QStringLiteral("b"), back, Dialect::Access::ReadOnly);
            QVERIFY(a.open() && b.open());
            QCOMPARE(DumpBooks(b), DumpBooks(a));
            const auto indexes = [](const QSqlDatabase& d) {
                QStringList statements;
                for (const Dialect::IndexInfo& i : FileDialect().secondaryIndexes(d))
                    statements << i.createStatement;
                statements.sort();
                return statements;
            };
            QCOMPARE(indexes(b), indexes(a));
            // Operators come back in the order they were entered.
            QCOMPARE(scalar(b, QStringLiteral("SELECT group_concat(UserCode) FROM ZlUserInfo ORDER BY rowid")),
                scalar(a, QStringLiteral("SELECT group_concat(UserCode) FROM ZlUserInfo ORDER BY rowid")));
            a.close();
            b.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("a"));
        QSqlDatabase::removeDatabase(QStringLiteral("b"));

        // A copy never goes over existing books: neither a filled database
        // nor an existing file.
        const QByteArray before = FileHash(back);
        QVERIFY_THROWS_EXCEPTION(LxError, CopySetToServer(env.setPath(), server, 0));
        QVERIFY_THROWS_EXCEPTION(LxError, CopySetFromServer(server, back, 0));
        QCOMPARE(FileHash(back), before);
    }

    // A row the server refuses stops the copy with the table named, and
    // leaves the database as empty as it was: the next copy goes in.
    void refusedCopyLeavesTheServerEmpty_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("database");
        QTest::newRow("a line without its bill")
            << "INSERT INTO SXCH_2(BillCode,SH,SpCode,SpQty,SpPrice,SpMoney) VALUES('无此单',1,'X',1,1,1)"
            << "sxch_2"
            << "refused_line";
        QTest::newRow("a price that is no number") << "UPDATE ZlSpInfo SET SpPrice='一百'"
                                                   << "zlspinfo"
                                                   << "refused_price";
        // Refused by the program itself half way through the table's rows.
        QTest::newRow("an endless price")
            << "UPDATE ZlSpInfo SET SpPrice=9e999 WHERE SpCode=(SELECT MAX(SpCode) FROM ZlSpInfo)"
            << "zlspinfo"
            << "refused_endless";
    }

    void refusedCopyLeavesTheServerEmpty()
    {
        QFETCH(QString, fault);
        QFETCH(QString, table);
        QFETCH(QString, database);
        QVERIFY(m_pg->createDatabase(database));
        const ServerAddress server = socketAddress(*m_pg, database);
        TestEnv env(TestEnv::Data::Demo, false);
        const QString faulty = env.home() + QStringLiteral("data/faulty.MDB");
        QVERIFY(QFile::copy(env.setPath(), faulty));
        {
            QSqlDatabase db = OpenDatabaseFile(faulty, QStringLiteral("faulty"));
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("PRAGMA foreign_keys=OFF")));
            QVERIFY2(q.exec(fault), qPrintable(q.lastError().text()));
            q.clear();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("faulty"));
        try {
            CopySetToServer(faulty, server, 0);
            QFAIL("the copy went through");
        } catch (const LxError& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("复制账套失败")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(table, Qt::CaseInsensitive), qPrintable(e.message()));
        }
        QVERIFY(CopySetToServer(env.setPath(), server, 0).agree());
    }

    // On the server codes compare without letter case, money is exact, and
    // a new fee item after the copied ones takes the next number.
    void serverLayout()
    {
        QVERIFY(m_pg->createDatabase(QStringLiteral("layout")));
        TestEnv env(TestEnv::Data::Demo, false);
        const ServerAddress server = socketAddress(*m_pg, QStringLiteral("layout"));
        CopySetToServer(env.setPath(), server, 0);
        {
            QSqlDatabase db = OpenServerBooks(server, QStringLiteral("pg"));
            const QStringList tables = DialectOf(db).tableNames(db);
            QVERIFY(tables.size() > 20);
            // The copy loads bare tables: every index and every line's
            // reference to its bill is there again afterwards.
            const auto indexNames = [](const QSqlDatabase& d) {
                QStringList names;
                for (const Dialect::IndexInfo& i : DialectOf(d).secondaryIndexes(d))
                    names << i.name.toLower();
                names.sort();
                return names;
            };
            {
                QSqlDatabase file
                    = FileDialect().fileConnection(QStringLiteral("file"), env.setPath(), Dialect::Access::ReadOnly);
                QVERIFY(file.open());
                QCOMPARE(indexNames(db), indexNames(file));
                file.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("file"));
            const qsizetype lineTables = std::count_if(
                tables.cbegin(), tables.cend(), [](const QString& t) { return t.endsWith(QLatin1String("_2")); });
            QVERIFY(lineTables > 10);
            QCOMPARE(DialectOf(db).checkedReferences(db).size(), lineTables);
            const QString code = scalar(db, QStringLiteral("SELECT MIN(SpCode) FROM ZlSpInfo"));
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT COUNT(*) FROM ZlSpInfo WHERE SpCode = :c"));
            q.bindValue(QStringLiteral(":c"), code.toLower());
            QVERIFY2(q.exec() && q.next(), qPrintable(q.lastError().text()));
            QCOMPARE(q.value(0).toInt(), 1);
            // Sums past what a 32-bit exact sum held, to the ten-thousandth.
            QVERIFY(q.exec(QStringLiteral("UPDATE ZlCustom SET YsMoney = 123456789.1234")));
            const qint64 rows = scalar(db, QStringLiteral("SELECT COUNT(*) FROM ZlCustom")).toLongLong();
            QCOMPARE(scalar(db, QStringLiteral("SELECT SUM(CAST(ROUND(YsMoney * 10000) AS BIGINT)) FROM ZlCustom"))
                         .toLongLong(),
                rows * 1234567891234LL);
            const qint64 maxId = scalar(db, QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM ZlFeeClass")).toLongLong();
            QVERIFY2(q.exec(QStringLiteral("INSERT INTO ZlFeeClass(FeeName) VALUES('新费用')")),
                qPrintable(q.lastError().text()));
            QCOMPARE(scalar(db, QStringLiteral("SELECT ID FROM ZlFeeClass WHERE FeeName = '新费用'")).toLongLong(),
                maxId + 1);
            q.clear();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("pg"));
    }

    // An older set on the server is upgraded there when opened, as a file
    // is: the rights of the owner's reports come under their groups,
    // withheld from the clerk; an operator added there gets the whole
    // catalogue, withheld, each row after its group.
    void olderSetUpgradesOnTheServer()
    {
        QVERIFY(m_pg->createDatabase(QStringLiteral("older")));
        TestEnv env(TestEnv::Data::Template, false);
        QFile::remove(env.setPath());
        CreateDemoSet(env.setPath(), kOwnerRightsVersion - 1);
        {
            QSqlDatabase db = OpenDatabaseFile(env.setPath(), QStringLiteral("older"));
            RightsFixtures::asBeforeOwnerRights(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("older"));
        const ServerAddress server = socketAddress(*m_pg, QStringLiteral("older"));
        QVERIFY(CopySetToServer(env.setPath(), server, 0).agree());

        rt().AppPath = env.home();
        rt().CurAccountSet = QStringLiteral("默认账套");
        rt().CurServer = server.url();
        env.data().ConnToDB();
        rt().CurServer.clear();
        QVERIFY(dm()->isServerSet());
        QCOMPARE(SchemaVersion(dm()->db()), LatestSchemaVersion());
        QCOMPARE(RightsFixtures::ownerRights(dm()->db()), RightsFixtures::expectedOwnerRights());
        QVERIFY(!MayUseMenuItem(dm()->db(), QStringLiteral("clerk"), QStringLiteral("mmGrossProfit")));
        QVERIFY(CheckBooks(dm()->db(), 0).ok());

        OperatorEntry op;
        op.code = QStringLiteral("op1");
        op.name = QStringLiteral("张三");
        op.state = QStringLiteral("启用");
        AddOperator(env.data(), op);
        QCOMPARE(scalar(dm()->db(), QStringLiteral("SELECT COUNT(*) FROM ZlUserModule WHERE UserCode='op1'")),
            scalar(dm()->db(), QStringLiteral("SELECT COUNT(*) FROM ZlFunModule")));
        QCOMPARE(scalar(dm()->db(), QStringLiteral("SELECT SUM(CanPop) FROM ZlUserModule WHERE UserCode='op1'")),
            QStringLiteral("0"));
        QStringList expected = RightsFixtures::expectedOwnerRights();
        for (const char* item :
            {"mmReorder 400", "mmGrossProfit 600", "mmStockValue 600", "mmStockCard 600", "mmOpenReport 600"})
            expected.insert(expected.size() - 2, QStringLiteral("op1 %1 0").arg(QLatin1String(item)));
        QCOMPARE(RightsFixtures::ownerRights(dm()->db()), expected);
    }

    // The same postings and un-postings on a file and on the server end
    // with the same answers, the same figures, the same rows, sums and
    // widths in every list and report, and the same findings of the books
    // check.
    void postingOnTheServerAsInAFile()
    {
        QVERIFY(m_pg->createDatabase(QStringLiteral("posting")));
        TestEnv env(TestEnv::Data::Demo);
        BillFixtures::insertBills(env);
        const ServerAddress server = socketAddress(*m_pg, QStringLiteral("posting"));
        QVERIFY(CopySetToServer(env.setPath(), server, 0).agree());

        auto run = [&] {
            QStringList answers;
            for (const BillKind& k : BillKinds()) {
                const QString code
                    = env.scalar(QStringLiteral("SELECT MIN(BillCode) FROM %1").arg(QLatin1String(k.table))).toString();
                const BillResult r = post(BooksContext::current(), k.type, code);
                answers << QStringLiteral("post %1 %2 %3").arg(code).arg(int(r.status)).arg(r.message);
            }
            const QStringList posted = figures(dm()->db()) + readsOfListsAndReports();
            for (auto k = BillKinds().rbegin(); k != BillKinds().rend(); ++k) {
                const QString code
                    = env.scalar(QStringLiteral("SELECT MIN(BillCode) FROM %1").arg(QLatin1String(k->table)))
                          .toString();
                const BillResult r = unpost(BooksContext::current(), k->type, code);
                answers << QStringLiteral("unpost %1 %2 %3").arg(code).arg(int(r.status)).arg(r.message);
            }
            const BooksCheckResult check = CheckBooks(dm()->db(), 0);
            return std::tuple{answers, posted, figures(dm()->db()), check.disagreements};
        };
        const auto inFile = run();
        QVERIFY(!dm()->isServerSet());

        rt().CurServer = server.url();
        env.data().ConnToDB();
        QVERIFY(dm()->isServerSet());
        const auto onServer = run();
        rt().CurServer.clear();

        QCOMPARE(std::get<0>(onServer), std::get<0>(inFile));
        QCOMPARE(std::get<1>(onServer), std::get<1>(inFile));
        QCOMPARE(std::get<2>(onServer), std::get<2>(inFile));
        // The fixture's bills were stored as posted without moving stock, so
        // the check finds the same faults in both.
        QCOMPARE(std::get<3>(onServer), std::get<3>(inFile));
        QVERIFY(!std::get<3>(inFile).isEmpty());
        QVERIFY(
            std::get<0>(inFile).join(QLatin1Char('\n')).contains(QStringLiteral(" 0 "))); // some postings went through
    }

    // One writer at a time: while one counter writes, another's write waits
    // and is then answered busy, never interleaved; what other counters
    // announce reaches this one's windows.
    void countersTakeTurnsAndHearEachOther()
    {
        QVERIFY(m_pg->createDatabase(QStringLiteral("turns")));
        const ServerAddress server = socketAddress(*m_pg, QStringLiteral("turns"));
        {
            QSqlDatabase a = OpenServerBooks(server, QStringLiteral("a"));
            QSqlDatabase b = OpenServerBooks(server, QStringLiteral("b"));
            const Dialect& d = DialectOf(a);
            QSqlQuery qa(a), qb(b);
            for (const QString& s : d.beginWrite())
                QVERIFY2(qa.exec(s), qPrintable(qa.lastError().text()));
            QVERIFY(qb.exec(QStringLiteral("SET lock_timeout = '200ms'")));
            const QStringList begin = d.beginWrite();
            QVERIFY(qb.exec(begin.first()));
            QVERIFY(!qb.exec(begin.last()));
            QVERIFY2(IsBusyError(qb.lastError()), qPrintable(qb.lastError().nativeErrorCode()));
            QVERIFY(qb.exec(QStringLiteral("ROLLBACK")));
            QVERIFY(qa.exec(QStringLiteral("COMMIT")));
            for (const QString& s : begin) // free again
                QVERIFY2(qb.exec(s), qPrintable(qb.lastError().text()));
            QVERIFY(qb.exec(QStringLiteral("COMMIT")));

            QObject context;
            int heard = 0;
            QVERIFY(d.listenToOthers(a, &context, [&] { ++heard; }));
            // Opened again (a reconnect keeps the connection's driver).
            a.close();
            QVERIFY(a.open());
            QVERIFY(d.listenToOthers(a, &context, [&] { ++heard; }));
            d.tellOthers(b); // this program's own word: not news
            QVERIFY(m_pg->psql(QStringLiteral("turns"), QStringLiteral("NOTIFY lanxu_books, 'another counter'")));
            QTRY_COMPARE(heard, 1);
            QTest::qWait(100);
            QCOMPARE(heard, 1);
            a.close();
            b.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("a"));
        QSqlDatabase::removeDatabase(QStringLiteral("b"));
    }

    // Four counters post stock-in bills of the same two products at once:
    // every bill is posted once or told busy, none fails, no change is lost.
    void fourCountersPostAtOnce()
    {
        QVERIFY(m_pg->createDatabase(QStringLiteral("counters")));
        const ServerAddress server = socketAddress(*m_pg, QStringLiteral("counters"));
        constexpr int perCounter = 25;
        const QStringList counters
            = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
        {
            TestEnv env;
            const QString stored = StoreCounterDrafts(env, counters, perCounter);
            QVERIFY2(stored.isEmpty(), qPrintable(stored));
            env.data().Disconnect();
            QVERIFY(CopySetToServer(env.setPath(), server, 0).agree());

            QList<std::shared_ptr<QProcess>> running;
            for (const QString& c : counters) {
                auto p = std::make_shared<QProcess>();
                QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
                e.insert(QStringLiteral("LANXU_SERVER"), server.url());
                p->setProcessEnvironment(e);
                p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
                p->start(QStringLiteral(LANXU_COUNTER),
                    {env.home(), QStringLiteral("默认账套"), QStringLiteral("post"), QStringLiteral("RK.") + c});
                running << p;
            }
            int posted = 0;
            for (const auto& p : running) {
                QVERIFY(p->waitForFinished(180000));
                const QList<QByteArray> lines = p->readAllStandardOutput().trimmed().split('\n');
                QCOMPARE(lines.size(), perCounter + 2); // ready, one per bill, done
                for (const QByteArray& raw : lines.mid(1, perCounter)) {
                    const QString line = QString::fromUtf8(raw);
                    if (line.startsWith(QLatin1String("ok ")))
                        ++posted;
                    else
                        QCOMPARE(line, QStringLiteral("busy 系统正在忙...请稍后再试。"));
                }
            }
            QVERIFY(posted > 0);
            {
                QSqlDatabase db = OpenServerBooks(server, QStringLiteral("check"));
                QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM SPRK WHERE IsSH=1")).toInt(), posted);
                QCOMPARE(scalar(db, QStringLiteral("SELECT SpCount FROM ZlSpInfo WHERE SpCode='P1'")).toDouble(),
                    double(posted));
                QCOMPARE(scalar(db, QStringLiteral("SELECT SpCount FROM ZlSpInfo WHERE SpCode='P2'")).toDouble(),
                    2.0 * posted);
                const BooksCheckResult check = CheckBooks(db, 0);
                QVERIFY2(check.ok(), qPrintable(check.disagreements.join(QLatin1Char('\n'))));
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("check"));
        }
    }

    // Four counters create, post, un-post and settle the same bills of the
    // same products at once on the server: nothing is lost, doubled or
    // numbered twice.
    void fourCountersWorkTheSameBills()
    {
        QVERIFY(m_pg->createDatabase(QStringLiteral("mix")));
        const ServerAddress server = socketAddress(*m_pg, QStringLiteral("mix"));
        TestEnv env;
        rt().CurUserName = QStringLiteral("测试员");
        SetUpMixBooks(env);
        const QMap<QString, int> before = PostedFlags(env.db());
        env.data().Disconnect();
        QVERIFY(CopySetToServer(env.setPath(), server, 0).agree());

        constexpr int ops = 50;
        QString error;
        const QMap<QString, QByteArray> out = RunMixCounters(env.home(),
            {{QStringLiteral("A"), 21}, {QStringLiteral("B"), 22}, {QStringLiteral("C"), 23},
                {QStringLiteral("D"), 24}},
            ops, server.url(), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        {
            QSqlDatabase db = OpenServerBooks(server, QStringLiteral("mix"));
            int renumbered = 0;
            const QStringList problems = MixProblems(db, before, out, ops, &renumbered);
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
            QVERIFY(renumbered > 0); // proposed numbers taken meanwhile were given the next free ones
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("mix"));
    }

    // Over TCP the server wants a password: found in the password file, or
    // the connection is refused with what to do.
    void passwordFromPassFile()
    {
        QVERIFY(m_pg->createDatabase(QStringLiteral("pw")));
        QVERIFY(m_pg->psql(QStringLiteral("postgres"), QStringLiteral("CREATE ROLE clerk LOGIN PASSWORD 'k7-secret'")));
        ServerAddress a;
        a.host = QStringLiteral("127.0.0.1");
        a.port = m_pg->port();
        a.database = QStringLiteral("pw");
        a.user = QStringLiteral("clerk");
        QTemporaryDir dir;
        const QString passFile = dir.filePath(QStringLiteral("pgpass"));
        qputenv("PGPASSFILE", QFile::encodeName(passFile));
        try {
            OpenServerBooks(a, QStringLiteral("pw"));
            QFAIL("connected without a password");
        } catch (const LxError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("~/.pgpass")), qPrintable(e.message()));
        }
        QFile f(passFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("127.0.0.1:%1:pw:clerk:k7-secret\n").arg(m_pg->port()).toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        {
            QSqlDatabase db = OpenServerBooks(a, QStringLiteral("pw"));
            QCOMPARE(scalar(db, QStringLiteral("SELECT current_user")), QStringLiteral("clerk"));
            QVERIFY(db.password().isEmpty()); // nothing kept in the connection
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("pw"));
        qunsetenv("PGPASSFILE");
    }

    // Codes on bills are matched to products, units and settled bills
    // without letter case on the server as in a file: the books check found
    // a posted line of "p1" without product P1, and so on, on the server.
    void booksCheckMatchesCodesWithoutCase()
    {
        QVERIFY(m_pg->createDatabase(QStringLiteral("lettercase")));
        TestEnv env;
        env.exec("INSERT INTO ZlSpInfo(SpCode,SpName,SpPrice,SpCount,SpState) VALUES('P1','中性笔',1,0,'启用')");
        env.exec("INSERT INTO ZlCustom(CusCode,CusName,CusType,CusState,YsMoney,YfMoney) "
                 "VALUES('C1','明德中学','客户','启用',0,0)");
        auto bill = [](TBillType kind, const QString& code, const QString& unit, const BillLine& l) {
            Bill b;
            b.kind = kind;
            b.header.code = code;
            b.header.date = QDate(2026, 12, 13);
            b.header.man = QStringLiteral("张伟");
            b.header.unitCode = unit;
            b.lines << l;
            return b;
        };
        BillLine goods;
        goods.sh = 1;
        goods.item = QStringLiteral(" p1");
        goods.itemName = QStringLiteral("中性笔");
        goods.quantity = QStringLiteral("4");
        goods.price = QStringLiteral("2.5");
        BillLine settles;
        settles.sh = 1;
        settles.item = QStringLiteral("sx.1 ");
        settles.billType = QStringLiteral("销售出货单");
        settles.amount = QStringLiteral("6");
        const QList<Bill> bills{bill(btSPRK, QStringLiteral("RK.1"), {}, goods),
            bill(btSXCH, QStringLiteral("SX.1"), QStringLiteral("c1 "), goods),
            bill(btSXSK, QStringLiteral("SK.1"), QStringLiteral(" c1"), settles)};
        for (const Bill& b : bills) {
            const BillResult saved = InsertBill(BooksContext::current(), b);
            QVERIFY2(saved.ok(), qPrintable(saved.message));
            const BillResult posted = post(BooksContext::current(), b.kind, b.header.code);
            QVERIFY2(posted.ok(), qPrintable(posted.message));
        }
        env.data().Disconnect();
        const ServerCopyResult copied
            = CopySetToServer(env.setPath(), socketAddress(*m_pg, QStringLiteral("lettercase")), 0);
        QVERIFY2(copied.file.ok(), qPrintable(copied.file.disagreements.join(QLatin1Char('\n'))));
        QVERIFY2(copied.server.ok(), qPrintable(copied.server.disagreements.join(QLatin1Char('\n'))));
    }

    // The random-operations test (tests/core/test_random_books) on a set on
    // the server: the same model and checks, a fixed seed, a short run with
    // a small shrink budget. LANXU_BOOKS_SEED chooses another run,
    // LANXU_SERVER_BOOKS_OPS its length.
    void randomOperationsOnTheServer_data()
    {
        QTest::addColumn<int>("ifZeroStock");
        QTest::addColumn<int>("share"); // in per cent
        QTest::newRow("negative stock allowed") << 0 << 75;
        QTest::newRow("stock clamped at zero") << 1 << 25;
    }
    void randomOperationsOnTheServer()
    {
        QFETCH(int, ifZeroStock);
        QFETCH(int, share);
        const randombooks::ChosenRun run = randombooks::ChooseRun("LANXU_SERVER_BOOKS_OPS", 400, share);
        QTemporaryDir dir(randombooks::ScratchRoot() + QStringLiteral("/lanxu-random-XXXXXX"));
        randombooks::Runner runner(
            dir.path(), ifZeroStock, socketAddress(*m_pg, QStringLiteral("random%1").arg(ifZeroStock)));
        QList<randombooks::Op> ops;
        const randombooks::Failure f = runner.generate(run.seed, run.count, &ops);
        if (f.failed())
            QFAIL(qPrintable(randombooks::FailureReport(runner, run.seed, f, ops, 60)));
    }
};

QTEST_GUILESS_MAIN(TestServerBooks)
#include "test_server_books.moc"
