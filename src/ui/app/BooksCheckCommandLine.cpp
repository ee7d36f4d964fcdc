/*
 * Runs the "--check" job: spots the flag in the raw arguments, then reads --home and --set under a
 * QCoreApplication, points rt() at that home and set, opens the set's file and passes it to
 * CheckBooks. CheckBooks's notes go to stderr. Disagreement lines, or the single OK line, go to
 * stdout, so stdout holds only the result of the check.
 */
#include "BooksCheckCommandLine.h"

#include "bills/BooksCheck.h"
#include "common/LxError.h"
#include "db/Migrations.h"
#include "db/Tdm.h"
#include "settings/ProgramHome.h"
#include "settings/RunTime.h"
#include "settings/SysSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace {
void err(const QString& s)
{
    std::fprintf(stderr, "lanxu: %s\n", s.toLocal8Bit().constData());
}

void out(const QString& s)
{
    std::fprintf(stdout, "%s\n", s.toLocal8Bit().constData());
}

// Prints the reason and then the synopsis, and returns 2 so that a caller can write "return
// usage(...)".
int usage(const QString& why)
{
    err(why);
    std::fprintf(stderr, "usage: lanxu --home DIR --set NAME --check\n");
    return 2;
}
} // namespace

int RunBooksCheckCommandLine(int argc, char** argv)
{
    // Scans raw argv because no QCoreApplication may exist before the job is known; "--check" in
    // any position makes this a job.
    bool isJob = false;
    for (int i = 1; i < argc; ++i)
        isJob = isJob || QLatin1String(argv[i]) == QLatin1String("--check");
    if (!isJob)
        return -1;

    QCoreApplication app(argc, argv);
    // The books the program would open; a check only reads, so the home is
    // not made or filled here.
    QString home = ChooseProgramHome(app.arguments()).path;
    // The set checked when no --set is given.
    QString set = QStringLiteral("默认账套");
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--check"))
            continue;
        // --home and --set each take the next argument; a repeated flag overwrites the earlier
        // value, so "--set A --set B" checks B.
        QString* target = a == QLatin1String("--home") ? &home : a == QLatin1String("--set") ? &set : nullptr;
        if (!target)
            return usage(QStringLiteral("不认识的参数“%1”").arg(a));
        // A flag in last place has no value to read, and is refused instead of read past the list.
        if (i + 1 >= args.size())
            return usage(QStringLiteral("参数 %1 缺少取值").arg(a));
        *target = args[++i];
    }
    // A name of only spaces is refused; otherwise the trimmed name is what rt() gets below.
    if (set.trimmed().isEmpty())
        return usage(QStringLiteral("账套名称不能为空"));

    // A relative --home is made absolute against the current directory; both rt() fields are set
    // before accountSetPath() is asked for.
    rt().AppPath = WithTrailingSeparator(QDir(home).absolutePath());
    rt().CurAccountSet = set.trimmed();
    // The switch is read without writing SysSet.ini: a check changes nothing.
    const int ifZeroStock = ReadSysSetValue(QStringLiteral("SysSet/IfZeroStock"), 0).toInt();
    Tdm data;
    BooksCheckResult result;
    int version = 0;
    try {
        // A missing file is reported by name and ends with exit code 2 through the catch below,
        // before any connection is tried.
        if (!QFileInfo(rt().accountSetPath()).isFile())
            throw LxError(QStringLiteral("账套文件“%1”不存在").arg(QDir::toNativeSeparators(rt().accountSetPath())));
        data.ConnToDB(true);
        // The schema version is read only for the two final messages.
        version = SchemaVersion(data.db());
        result = CheckBooks(data.db(), ifZeroStock);
    } catch (const LxError& e) {
        err(e.message());
        return 2;
    }
    for (const QString& note : result.notes)
        err(QStringLiteral("注意：") + note);
    // Exit code 1 comes only after every disagreement line has been printed.
    if (!result.ok()) {
        for (const QString& line : result.disagreements)
            out(line);
        err(QStringLiteral("账套“%1”（数据结构版本 %2）的账目有 %3 处不一致。")
                .arg(rt().CurAccountSet)
                .arg(version)
                .arg(result.disagreements.size()));
        return 1;
    }
    out(QStringLiteral("OK 账套“%1”（数据结构版本 %2）的库存、往来余额、已结金额和单据合计都与单据一致。")
            .arg(rt().CurAccountSet)
            .arg(version));
    return 0;
}
