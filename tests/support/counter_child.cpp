// A second counter on the same books, for the two-instance test.
//   lanxu_counter HOME SET hold        opens the set, starts reading a list
//                                      and keeps the read open until stdin closes
//   lanxu_counter HOME SET post PREFIX posts every draft whose number starts
//                                      with PREFIX, in number order
//   lanxu_counter HOME SET upgrade     opens an older set and stops for good
//                                      inside its upgrade (to be killed there)
// With LANXU_SERVER set (postgresql://…) the set is the one on that server.
// Prints "ready" once the set is open; "post" then prints one line per bill:
// "ok", "busy TEXT" or "failed TEXT", and "done".
#include "bills/BillKinds.h"
#include "bills/Posting.h"
#include "common/LxError.h"
#include "db/Migrations.h"
#include "db/Sql.h"
#include "db/Tdm.h"
#include "settings/RunTime.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QThread>
#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: lanxu_counter HOME SET hold | post PREFIX\n");
        return 2;
    }
    rt().AppPath = WithTrailingSeparator(args[1]);
    rt().CurAccountSet = args[2];
    rt().CurServer = qEnvironmentVariable("LANXU_SERVER");
    rt().CurUserName = QStringLiteral("二号收银台");
    rt().IfZeroStock = 0;
    Tdm data;
    try {
        if (args[3] == QLatin1String("upgrade"))
            SetMigrationStepHook([](int version) {
                std::printf("migrating to %d\n", version);
                std::fflush(stdout);
                for (;;)
                    QThread::sleep(1);
            });
        data.ConnToDB();
        if (args[3] == QLatin1String("hold")) {
            // A list that has shown its first page and waits for the operator.
            QSqlQuery list(data.db());
            list.setForwardOnly(true);
            if (!list.exec(QStringLiteral("SELECT * FROM SPRK_2 ORDER BY BillCode")) || !list.next())
                throw LxError(QStringLiteral("the list read nothing"));
            std::puts("ready");
            std::fflush(stdout);
            std::string line;
            std::getline(std::cin, line);
            return 0;
        }
        const QString prefix = args.value(4);
        QStringList codes;
        {
            QSqlQuery q = sql::run(
                QStringLiteral("SELECT BillCode FROM SPRK WHERE IsSH=0 AND substr(BillCode,1,:n)=:p ORDER BY BillCode"),
                {{QStringLiteral(":n"), prefix.size()}, {QStringLiteral(":p"), prefix}});
            while (q.next())
                codes << q.value(0).toString();
        }
        std::puts("ready");
        std::fflush(stdout);
        for (const QString& code : codes) {
            const BillResult r = post(BooksContext::current(), btSPRK, code);
            const char* status = r.status == BillResult::Ok ? "ok" : r.status == BillResult::Busy ? "busy" : "failed";
            std::printf("%s %s\n", status, qPrintable(r.message));
            std::fflush(stdout);
        }
        std::puts("done");
        return 0;
    } catch (const LxError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}
