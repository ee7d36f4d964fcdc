// Measures the list windows on large books: opening a list over 100,000
// rows with its footer sums, sorting it by a column, scrolling a sorted
// 500,000-row list to its end, the memory a 1,000,000-row list holds when
// read to its end, and exporting 100,000 rows to .xlsx (time and peak
// memory). Each time is printed beside the same SQL run by the sqlite3
// command-line shell, as a ratio.
//
//   bench_lists [SET.MDB]
//
// Without SET.MDB a default-volume set is made first with bench/gendata.
#include "common/DBGridEh.h"
#include "common/LxError.h"
#include "support/BenchSupport.h"
#include "common/Prompt.h"
#include "db/Tdm.h"
#include "forms/TfrmBaseBaseInfoManager.h"
#include "settings/RunTime.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr int kRuns = 5;
const QString kListSql = QStringLiteral("SELECT * FROM SXCH_2 LIMIT 100000");
// The lines of all eleven bill kinds in one shape, as a long report lists
// them: 1,000,001 rows in a default-volume set.
const QString kAllLines = [] {
    const char* goods = "SpCode, SpName, SpKg, SpDw, SpQty, SpPrice, SpMoney, SpNote";
    const char* stock = "SpCode, SpName, SpKg, SpDw, SpQty, NULL, NULL, SpNote";
    const char* settled = "BusBillCode, BillType, NULL, NULL, NULL, NULL, ThisGet, GetNote";
    const char* fee = "NULL, FeeName, NULL, NULL, NULL, NULL, FeeMoney, FeeNote";
    const QList<QPair<const char*, const char*>> tables = {{"SXCH_2", goods}, {"CKJH_2", goods}, {"SXTH_2", goods},
        {"CKTH_2", goods}, {"SPRK_2", stock}, {"SPCK_2", stock}, {"KCPD_2", stock}, {"SXSK_2", settled},
        {"JHFK_2", settled}, {"SRDJ_2", fee}, {"ZCDJ_2", fee}};
    QStringList parts;
    for (const auto& [table, cols] : tables)
        parts << QStringLiteral("SELECT BillCode, SH, %1 FROM %2").arg(QLatin1String(cols), QLatin1String(table));
    // The first part names the columns.
    parts[0] = QStringLiteral(
        "SELECT BillCode, SH, SpCode, SpName, SpKg, SpDw, SpQty, SpPrice, SpMoney, SpNote FROM SXCH_2");
    return QStringLiteral("SELECT * FROM (") + parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") lines");
}();
const QString kSortedSql = kAllLines + QStringLiteral(" LIMIT 500000");
const QString kLongSql = kAllLines + QStringLiteral(" LIMIT 1000000");

// Answers the export's file dialog and question without a person.
class BenchPrompt : public QtPrompt {
public:
    QString file;
    QStringList shown;
    void message(Icon, const QString&, const QString& text) override { shown << text; }
    bool question(const QString&, const QString& text) override
    {
        shown << text;
        return false;
    }
    QString saveFileName(const QString&, const QString&, const QString&) override { return file; }
};

class BenchList : public TfrmBaseBaseInfoNotLeftManager {
public:
    explicit BenchList(const QString& sql = kListSql)
    {
        setObjectName(QStringLiteral("frmBenchList"));
        setWindowTitle(QStringLiteral("销售出库明细"));
        setBaseSql(QStringLiteral("SELECT * FROM (%1) list").arg(sql));
        setKeyField(QStringLiteral("BillCode"));
        // A bill's lines share its number; the line number tells them apart.
        DBGrid->dataSet()->setKeyColumns({QStringLiteral("BillCode"), QStringLiteral("SH")});
        setSumCaptions(QStringLiteral("数量,金额"));
        DBGrid->addColumn(QStringLiteral("BillCode"), QStringLiteral("单据编号"), ColumnFormat::Text);
        DBGrid->addColumn(QStringLiteral("SH"), QStringLiteral("序号"));
        DBGrid->addColumn(QStringLiteral("SpCode"), QStringLiteral("商品编码"), ColumnFormat::Text);
        DBGrid->addColumn(QStringLiteral("SpName"), QStringLiteral("商品名称"));
        DBGrid->addColumn(QStringLiteral("SpKg"), QStringLiteral("规格"));
        DBGrid->addColumn(QStringLiteral("SpDw"), QStringLiteral("单位"));
        DBGrid->addColumn(QStringLiteral("SpQty"), QStringLiteral("数量"), ColumnFormat::Count);
        DBGrid->addColumn(QStringLiteral("SpPrice"), QStringLiteral("单价"), ColumnFormat::Price);
        DBGrid->addColumn(QStringLiteral("SpMoney"), QStringLiteral("金额"), ColumnFormat::Money);
        DBGrid->addColumn(QStringLiteral("SpNote"), QStringLiteral("备注"));
    }
};

long peakKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// A line of /proc/self/status in kB ("VmRSS", "VmHWM").
long statusKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Wall time of the sqlite3 shell running `sql` (output discarded or to a
// CSV file), less the shell's own start-up.
// The sqlite3 shell running `commands`, less its own start-up.
double shellMs(const QString& set, const QStringList& commands, int runs = kRuns)
{
    return bench::ShellMs(set, commands, runs);
}

void connectTo(const QString& setFile, QTemporaryDir& home)
{
    QDir(home.path()).mkpath(QStringLiteral("data"));
    const QString link = home.filePath(QStringLiteral("data/bench.MDB"));
    if (!QFile::link(QFileInfo(setFile).absoluteFilePath(), link))
        QFile::copy(setFile, link);
    rt().AppPath = WithTrailingSeparator(home.path());
    rt().CurAccountSet = QStringLiteral("bench");
    rt().CurUserName = QStringLiteral("bench");
    new Tdm(qApp);
    dm()->DataModuleCreate();
}

int exportOnly(const QString& setFile, const QString& out)
{
    QTemporaryDir home;
    connectTo(setFile, home);
    BenchPrompt prompt;
    prompt.file = out;
    Prompt::install(&prompt);
    auto* w = new BenchList;
    w->show();
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    w->runExcel();
    const double ms = t.nsecsElapsed() / 1e6;
    const bool ok = prompt.shown.value(0) == QStringLiteral("文件已经成功导出，是否现在打开该文件？");
    std::printf("%.1f %ld %d\n", ms, peakKb(), ok ? 1 : 0);
    Prompt::install(nullptr);
    delete w;
    return ok ? 0 : 1;
}

// Scrolls a 1,000,000-row list to its end the way the grid does when the
// scroll bar is held at the bottom, and prints the time, the rows, and the
// resident memory with the list empty and at its end.
int readOnly(const QString& setFile)
{
    QTemporaryDir home;
    connectTo(setFile, home);
    BenchPrompt prompt;
    Prompt::install(&prompt);
    auto* w = new BenchList(kLongSql);
    w->resize(1200, 800);
    w->show();
    QApplication::processEvents();
    w->RefreshRecord({{QStringLiteral("1 = 0"), {}}});
    QApplication::processEvents();
    const long empty = statusKb("VmRSS");
    QElapsedTimer t;
    t.start();
    w->RefreshRecord();
    LxDataSet* ds = w->DBGrid->dataSet();
    QScrollBar* bar = w->DBGrid->view()->verticalScrollBar();
    while (ds->canFetchMore()) {
        bar->setValue(bar->maximum());
        QApplication::processEvents();
    }
    w->DBGrid->Last();
    QApplication::processEvents();
    const double ms = t.nsecsElapsed() / 1e6;
    const bool ok = prompt.shown.isEmpty() && !ds->incomplete() && w->DBGrid->currentRow() == ds->rowCount() - 1;
    std::printf(
        "%.1f %d %ld %ld %ld %d\n", ms, ds->rowCount(), empty, statusKb("VmRSS"), statusKb("VmHWM"), ok ? 1 : 0);
    Prompt::install(nullptr);
    delete w;
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    try {
        if (args.value(1) == QLatin1String("--export-only"))
            return exportOnly(args.value(2), args.value(3));
        if (args.value(1) == QLatin1String("--read-only"))
            return readOnly(args.value(2));

        QTemporaryDir work;
        const QString set = bench::SetOrGenerated(args.value(1), work);
        if (set.isEmpty())
            return 1;

        QTemporaryDir home;
        connectTo(set, home);

        // Open: window shown with its first rows and the footer sums.
        QList<double> open;
        QString selectText, sumText;
        int rows = 0;
        // Opening is short and the machine may be busy: more runs.
        constexpr int kOpenRuns = 11;
        for (int i = 0; i < kOpenRuns + 1; ++i) {
            QElapsedTimer t;
            t.start();
            auto* w = new BenchList;
            w->show();
            QApplication::processEvents();
            const double ms = t.nsecsElapsed() / 1e6;
            if (i > 0)
                open << ms; // the first run warms the file cache
            LxDataSet* ds = w->DBGrid->dataSet();
            selectText = ds->selectText();
            sumText
                = ds->aggregateText({QStringLiteral("SpQty"), QStringLiteral("SpMoney")}, LxDataSet::Aggregate::Sum);
            rows = ds->aggregates({QStringLiteral("SpQty")}, LxDataSet::Aggregate::RowCount).value(0).toInt();
            if (w->DBGrid->footerText(ds->fieldIndex(QStringLiteral("SpMoney"))).isEmpty())
                throw LxError(QStringLiteral("footer sums missing"));
            w->close();
            QApplication::processEvents();
        }
        const double openMs = bench::Median(open);
        // The list reads its first screen of rows and the sums.
        const QString firstRows = QStringLiteral("SELECT * FROM (%1) LIMIT %2;").arg(selectText).arg(LxDataSet::kChunk);
        const double openShell = shellMs(set, {firstRows, sumText + QLatin1Char(';')}, kOpenRuns);

        // Sort by a text column, ascending then descending.
        auto* w = new BenchList;
        w->show();
        QApplication::processEvents();
        const int col = w->DBGrid->dataSet()->fieldIndex(QStringLiteral("SpName"));
        QList<double> sorts;
        QString sortText;
        for (int i = 0; i < kRuns; ++i) {
            QElapsedTimer t;
            t.start();
            w->DBGrid->sortByColumn(col);
            QApplication::processEvents();
            sorts << t.nsecsElapsed() / 1e6;
            if (i == 0)
                sortText = w->DBGrid->dataSet()->selectText();
        }
        w->close();
        QApplication::processEvents();
        const double sortMs = bench::Median(sorts);
        // A sorted list asks for its top rows in the new order.
        const double sortShell = shellMs(set, {sortText + QStringLiteral(" LIMIT %1;").arg(LxDataSet::kChunk)});

        // Scroll a sorted 500,000-row list to its last row (the "last row"
        // button), in both orders.
        QList<double> ends;
        QString endText;
        int sortedRows = 0;
        {
            auto* big = new BenchList(kSortedSql);
            big->show();
            QApplication::processEvents();
            LxDataSet* ds = big->DBGrid->dataSet();
            const int name = ds->fieldIndex(QStringLiteral("SpName"));
            for (int i = 0; i < kRuns; ++i) {
                big->DBGrid->sortByColumn(name);
                QApplication::processEvents();
                QElapsedTimer t;
                t.start();
                big->DBGrid->Last();
                QApplication::processEvents();
                ends << t.nsecsElapsed() / 1e6;
                sortedRows = ds->rowCount();
                if (big->DBGrid->currentRow() != sortedRows - 1 || ds->incomplete())
                    throw LxError(QStringLiteral("the sorted list did not reach its end"));
                endText = ds->selectText();
            }
            big->close();
            QApplication::processEvents();
        }
        const double endMs = bench::Median(ends);
        const double endShell = shellMs(set, {QStringLiteral(".once /dev/null"), endText + QLatin1Char(';')});

        // Read a 1,000,000-row list to its end, in a process of its own so
        // that its memory is its own.
        QList<double> reads;
        QList<double> growth;
        int longRows = 0;
        QString longText;
        for (int i = 0; i < 3; ++i) {
            QProcess p;
            p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--read-only"), set});
            p.waitForFinished(-1);
            const QStringList f = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
            if (p.exitCode() != 0 || f.size() < 6) {
                std::fprintf(stderr, "long read failed: %s\n", p.readAllStandardError().constData());
                return 1;
            }
            reads << f[0].toDouble();
            longRows = f[1].toInt();
            growth << (f[3].toDouble() - f[2].toDouble()) / 1024.0;
        }
        {
            BenchList probe(kLongSql);
            probe.DBGrid->dataSet()->setConditions({});
            longText = probe.DBGrid->dataSet()->selectText();
        }
        const double readMs = bench::Median(reads);
        const double readGrowth = bench::Median(growth);
        const double readShell = shellMs(set, {QStringLiteral(".once /dev/null"), longText + QLatin1Char(';')});

        // Export in a process of its own, so its peak memory is its own.
        QList<double> exports;
        long peak = 0;
        for (int i = 0; i < 3; ++i) {
            const QString out = work.filePath(QStringLiteral("export%1.xlsx").arg(i));
            QProcess p;
            p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--export-only"), set, out});
            p.waitForFinished(-1);
            const QStringList f = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char(' '));
            if (p.exitCode() != 0 || f.size() < 3) {
                std::fprintf(stderr, "export failed: %s\n", p.readAllStandardError().constData());
                return 1;
            }
            exports << f[0].toDouble();
            peak = std::max(peak, f[1].toLong());
            QFile::remove(out);
        }
        const double exportMs = bench::Median(exports);
        const QString csv = work.filePath(QStringLiteral("shell.csv"));
        const double exportShell = shellMs(set,
            {QStringLiteral(".headers on"), QStringLiteral(".mode csv"), QStringLiteral(".once ") + csv,
                selectText + QLatin1Char(';')});

        std::printf("\nlist: %d rows of SXCH_2 (%s)\n", rows, qPrintable(QFileInfo(set).fileName()));
        std::printf("%-38s %10s %12s %8s %14s\n", "measure", "ms", "sqlite3 ms", "ratio", "limit");
        std::printf("%-38s %10.1f %12.1f %8.2f %14s\n", "open list + footer sums", openMs, openShell,
            openMs / openShell, "ratio <= 1.3");
        std::printf(
            "%-38s %10.1f %12.1f %8.2f %14s\n", "sort by a column", sortMs, sortShell, sortMs / sortShell, "< 500 ms");
        std::printf("%-38s %10.1f %12.1f %8.2f %14s\n",
            qPrintable(QStringLiteral("sorted %1 rows: scroll to the end").arg(sortedRows)), endMs, endShell,
            endMs / endShell, "ratio < 2");
        std::printf("%-38s %10.1f %12.1f %8.2f %14s\n",
            qPrintable(QStringLiteral("%1 rows: scroll to the end").arg(longRows)), readMs, readShell,
            readMs / readShell, "");
        std::printf(
            "%-38s %10.1f %12s %8s %14s\n", "  memory held over an empty list (MB)", readGrowth, "", "", "< 100 MB");
        std::printf("%-38s %10.1f %12.1f %8.2f %14s\n", "export 100,000 rows to .xlsx", exportMs, exportShell,
            exportMs / exportShell, "< 5000 ms");
        std::printf("%-38s %10.1f %12s %8s %14s\n", "export peak memory (MB)", peak / 1024.0, "", "", "< 200 MB");
        std::printf("\nsqlite3 runs the statements the list runs: its first %d rows and the footer sums; the\n"
                    "sorted top %d rows; for scrolling to the end, the whole (ordered) list query written to\n"
                    "/dev/null; for the export, every row of the list query written as CSV. Times are medians.\n",
            LxDataSet::kChunk, LxDataSet::kChunk);
    } catch (const LxError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
