// Makes a new account set filled with a chosen volume of master data and two
// years of bills, for measuring the program against large books.
//
//   gendata OUT.MDB [--products N] [--units N] [--bills N] [--lines N]
//                   [--seed S] [--until yyyy-MM-dd]
//
// The file is built beside OUT under a temporary name and moved into place
// only when complete; an existing OUT is never replaced.
#include "accounts/AccountFiles.h"
#include "accounts/DataGenerator.h"
#include "common/Common.h"
#include "common/LxError.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

namespace {

int usage()
{
    std::fprintf(stderr,
        "usage: gendata OUT.MDB [--products N] [--units N] [--bills N] [--lines N] [--seed S] [--until yyyy-MM-dd]\n"
        "  defaults: 5000 products, 500 trading units, 200000 bills, 1000000 lines, seed 1,\n"
        "  bills dated over the two years up to --until (default: today)\n");
    return 2;
}

void pragma(QSqlDatabase& db, const char* sql)
{
    QSqlQuery q(db);
    if (!q.exec(QString::fromLatin1(sql)))
        throw LxError(q.lastError().text());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QElapsedTimer timer;
    timer.start();

    const QStringList args = app.arguments();
    QString out;
    DataVolume v;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (!a.startsWith(QLatin1String("--"))) {
            if (!out.isEmpty())
                return usage();
            out = a;
            continue;
        }
        if (i + 1 >= args.size())
            return usage();
        const QString val = args[++i];
        bool ok = false;
        if (a == QLatin1String("--products"))
            v.products = val.toInt(&ok);
        else if (a == QLatin1String("--units"))
            v.units = val.toInt(&ok);
        else if (a == QLatin1String("--bills"))
            v.bills = val.toInt(&ok);
        else if (a == QLatin1String("--lines"))
            v.lines = val.toLongLong(&ok);
        else if (a == QLatin1String("--seed"))
            v.seed = val.toULongLong(&ok);
        else if (a == QLatin1String("--until")) {
            v.lastDay = QDate::fromString(val, QLatin1String(kShortDateFormat));
            ok = v.lastDay.isValid();
        }
        if (!ok) {
            std::fprintf(stderr, "gendata: bad value for %s: %s\n", qPrintable(a), qPrintable(val));
            return usage();
        }
    }
    if (out.isEmpty())
        return usage();

    const QString path = QFileInfo(out).absoluteFilePath();
    const QString tmp = path + QStringLiteral(".part");
    if (QFileInfo::exists(path)) {
        std::fprintf(
            stderr, "gendata: %s already exists; it is not overwritten.\n", qPrintable(QDir::toNativeSeparators(path)));
        return 1;
    }
    if (QFileInfo::exists(tmp)) {
        std::fprintf(stderr, "gendata: %s is left from an earlier run; remove it first.\n",
            qPrintable(QDir::toNativeSeparators(tmp)));
        return 1;
    }

    GeneratedData made;
    qint64 templateMs = 0;
    try {
        CreateTemplateSet(tmp);
        templateMs = timer.elapsed();
        {
            QSqlDatabase db = OpenDatabaseFile(tmp, QStringLiteral("gendata"));
            // The file is new and is thrown away on any failure, so nothing
            // needs protecting while it is filled.
            pragma(db, "PRAGMA foreign_keys=OFF");
            pragma(db, "PRAGMA synchronous=OFF");
            pragma(db, "PRAGMA journal_mode=OFF");
            pragma(db, "PRAGMA temp_store=MEMORY");
            pragma(db, "PRAGMA cache_size=-262144");
            made = GenerateAccountData(db, v);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("gendata"));
        if (QFileInfo::exists(path) || !QFile::rename(tmp, path))
            throw LxError(QStringLiteral("cannot move the new set to %1").arg(QDir::toNativeSeparators(path)));
    } catch (const LxError& e) {
        QSqlDatabase::removeDatabase(QStringLiteral("gendata"));
        QFile::remove(tmp);
        std::fprintf(stderr, "gendata: %s\n", qPrintable(e.message()));
        return 1;
    }

    const double seconds = double(timer.elapsed()) / 1000.0;
    std::printf("%s\n", qPrintable(QDir::toNativeSeparators(path)));
    std::printf("  %d employees, %d trading units, %d product classes, %d products, %d fee items\n", made.employees,
        made.units, made.productClasses, made.products, made.feeItems);
    std::printf("  %d bills (%d drafts), %lld lines, dated %s to %s\n", made.bills, made.drafts,
        static_cast<long long>(made.lines), qPrintable(made.firstDay.toString(QLatin1String(kShortDateFormat))),
        qPrintable(made.lastDay.toString(QLatin1String(kShortDateFormat))));
    std::printf("  elapsed %.2f s (template %.2f s)\n", seconds, double(templateMs) / 1000.0);
    return 0;
}
