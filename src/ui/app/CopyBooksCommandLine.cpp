/*
 * Runs the "--copy-to" and "--copy-from" jobs. It spots either flag in the raw arguments, then
 * parses --home, --set and the server URL and points rt() at the set's file. It installs a
 * terminal password prompt and calls CopySetToServer or CopySetFromServer with a progress bar.
 * Afterwards it compares the book checks of the two sides that the copy returns.
 */
#include "CopyBooksCommandLine.h"

#include "accounts/ServerCopy.h"
#include "common/LxError.h"
#include "settings/ProgramHome.h"
#include "settings/RunTime.h"
#include "settings/SysSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace {
// These constants are shared by the raw-argv scan and the parser, so both look for the same
// spelling.
const QString kCopyTo = QStringLiteral("--copy-to");
const QString kCopyFrom = QStringLiteral("--copy-from");

void err(const QString& s)
{
    std::fprintf(stderr, "lanxu: %s\n", s.toLocal8Bit().constData());
}

int usage(const QString& why)
{
    err(why);
    std::fprintf(stderr,
        "usage: lanxu --home DIR --set NAME --copy-to postgresql://USER@HOST:PORT/DB\n"
        "       lanxu --home DIR --set NEWNAME --copy-from postgresql://USER@HOST:PORT/DB\n");
    return 2;
}

// The password typed on the terminal without echo; empty when there is no
// terminal to ask on.
QString askPassword(const ServerAddress& a)
{
    if (!::isatty(STDIN_FILENO))
        return {};
    std::fprintf(stderr, "%s", QStringLiteral("数据库服务器 %1 的密码：").arg(a.url()).toLocal8Bit().constData());
    // It is zero-filled because tcgetattr may fail. In that case quiet stays false, echo is left
    // on and nothing is restored.
    termios old{};
    const bool quiet = ::tcgetattr(STDIN_FILENO, &old) == 0;
    if (quiet) {
        termios silent = old;
        // Only ECHO is cleared. TCSAFLUSH also throws away input typed before the change.
        silent.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    }
    // fgets keeps at most 511 bytes, the newline included.
    char line[512] = {};
    const bool read = std::fgets(line, sizeof line, stdin) != nullptr;
    // Echo is turned back on right after the read, before anything more is printed.
    if (quiet)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
    // Moves to a new line, since the operator's Enter was not echoed.
    std::fprintf(stderr, "\n");
    QString typed = read ? QString::fromLocal8Bit(line) : QString();
    // Strips the line ending, for example "secret\r\n" becomes "secret".
    while (typed.endsWith(QLatin1Char('\n')) || typed.endsWith(QLatin1Char('\r')))
        typed.chop(1);
    // Clears the stack buffer once the text has been copied into the QString.
    std::fill(std::begin(line), std::end(line), '\0');
    return typed;
}

// A bar on the terminal, redrawn when the percentage moves.
CopyProgress terminalBar()
{
    // last starts at -1, so the first call always draws, even at 0%.
    return [last = -1](qint64 done, qint64 total) mutable {
        // A total of 0 counts as 100%. For example, 150 of 600 gives 25%, which draws 25*30/100 =
        // 7 "#" and 23 spaces.
        const int percent = total > 0 ? int(done * 100 / total) : 100;
        if (percent == last)
            return;
        last = percent;
        const int filled = percent * 30 / 100;
        std::fprintf(stderr, "\r%s [%s%s] %3d%%  %lld/%lld", QStringLiteral("复制账套").toLocal8Bit().constData(),
            std::string(size_t(filled), '#').c_str(), std::string(size_t(30 - filled), ' ').c_str(), percent,
            static_cast<long long>(done), static_cast<long long>(total));
        // The leading "\r" redraws the bar on the same line; a newline ends it only once done
        // reaches total.
        if (done >= total)
            std::fprintf(stderr, "\n");
        std::fflush(stderr);
    };
}

} // namespace

int RunCopyBooksCommandLine(int argc, char** argv)
{
    bool isJob = false;
    for (int i = 1; i < argc; ++i)
        isJob = isJob || QLatin1String(argv[i]) == kCopyTo || QLatin1String(argv[i]) == kCopyFrom;
    if (!isJob)
        return -1;

    QCoreApplication app(argc, argv);
    QString home = ChooseProgramHome(app.arguments()).path;
    QString set;
    QString direction, url;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // The URL is the value of either copy flag; direction records which flag gave it.
        QString* target = a == QLatin1String("--home") ? &home
            : a == QLatin1String("--set")              ? &set
            : (a == kCopyTo || a == kCopyFrom)         ? &url
                                                       : nullptr;
        if (!target)
            return usage(QStringLiteral("不认识的参数“%1”").arg(a));
        if (target == &url) {
            // A second copy flag is refused, even when it repeats the same flag.
            if (!direction.isEmpty())
                return usage(QStringLiteral("--copy-to 和 --copy-from 只能用一个"));
            direction = a;
        }
        if (i + 1 >= args.size())
            return usage(QStringLiteral("参数 %1 缺少取值").arg(a));
        *target = args[++i];
    }
    // Unlike the check job, there is no default set name here.
    if (set.trimmed().isEmpty())
        return usage(QStringLiteral("请用 --set 指定账套名称"));
    QString why;
    // On failure, parse explains why in `why`, and that text becomes the usage reason.
    const std::optional<ServerAddress> address = ServerAddress::parse(url, &why);
    if (!address)
        return usage(why);

    rt().AppPath = WithTrailingSeparator(QDir(home).absolutePath());
    rt().CurAccountSet = set.trimmed();
    // data/NAME.MDB under the home: the source for --copy-to and the new target for --copy-from.
    const QString path = rt().accountSetPath();
    const int ifZeroStock = ReadSysSetValue(QStringLiteral("SysSet/IfZeroStock"), 0).toInt();
    SetServerPasswordPrompt(askPassword);
    try {
        // Each call gets its own terminalBar, so its `last` starts fresh.
        const ServerCopyResult r = direction == kCopyTo
            ? CopySetToServer(path, *address, ifZeroStock, terminalBar())
            : CopySetFromServer(*address, path, ifZeroStock, terminalBar());
        const QString fileName = QDir::toNativeSeparators(path);
        // When the two sides' checks differ, each side's lines are listed, labelled by file name
        // or by server URL.
        if (!r.agree()) {
            err(QStringLiteral("复制后两边核对账目的结果不同："));
            for (const QString& line : r.file.disagreements)
                err(QStringLiteral("  %1：%2").arg(fileName, line));
            for (const QString& line : r.server.disagreements)
                err(QStringLiteral("  %1：%2").arg(address->url(), line));
            return 1;
        }
        // Both sides may share the same disagreements and still agree; the exit code is then 0 and
        // the message gives the count.
        const QString state = r.file.ok()
            ? QStringLiteral("账目与单据一致")
            : QStringLiteral("两边都有同样的 %1 处不一致").arg(r.file.disagreements.size());
        std::fprintf(stdout, "%s\n",
            QStringLiteral("OK 已复制：%1 %2 %3，两边核对账目结果相同（%4）。")
                .arg(direction == kCopyTo ? fileName : address->url(), QStringLiteral("→"),
                    direction == kCopyTo ? address->url() : fileName, state)
                .toLocal8Bit()
                .constData());
        return 0;
    } catch (const LxError& e) {
        err(e.message());
        return 2;
    }
}
