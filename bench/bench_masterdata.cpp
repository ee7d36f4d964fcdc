// Times the master-data windows on large books:
//   - the product pick dialog opening (class tree, first rows, column fit)
//     and one search, on 5,000 products and 500 trading units;
//   - the product list opening on 100,000 products.
// Each figure is the median of several runs, printed with its ratio to the
// sqlite3 shell running the same queries on the same file.
//
//   bench_masterdata [--set5k FILE.MDB] [--set100k FILE.MDB] [--runs N]
//
// Without files the program generates fresh account sets itself (the
// generator of bench/gendata; a set made by gendata can be passed instead).
#include "accounts/AccountFiles.h"
#include "accounts/DataGenerator.h"
#include "common/LxError.h"
#include "common/Prompt.h"
#include "db/Tdm.h"
#include "masterdata/PickDialogs.h"
#include "masterdata/ProductWindows.h"
#include "settings/RunTime.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Shows a modal dialog, lets it paint once and returns, so opening can be
// timed without anyone closing the dialog.
class BenchPrompt : public QtPrompt {
public:
    std::function<void(QDialog*)> onShown;
    int exec(QDialog* dialog) override
    {
        dialog->show();
        QCoreApplication::processEvents();
        if (onShown)
            onShown(dialog);
        dialog->hide();
        return QDialog::Rejected;
    }
};

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// Milliseconds the sqlite3 shell takes for the statements, output discarded.
double shellMs(const QString& file, const QString& sql, int runs)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer t;
        t.start();
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), file, sql});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return -1;
        times << t.nsecsElapsed() / 1e6;
    }
    return median(times);
}

void report(const char* what, double ms, double limit, double shell)
{
    std::printf("%-44s %8.1f ms  (limit %4.0f ms, %s)  sqlite3 shell %7.1f ms  ratio %5.2f\n", what, ms, limit,
        ms < limit ? "ok" : "OVER", shell, shell > 0 ? ms / shell : 0.0);
}

void exec(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw LxError(q.lastError().text());
}

// A generated set (the data generator's books) with the given number of
// products and 500 trading units; bills enough to give the products stock
// and the units balances, fewer than a full history to keep the run short.
void fill(const QString& path, int products, int bills)
{
    CreateTemplateSet(path);
    {
        QSqlDatabase db = OpenDatabaseFile(path, QStringLiteral("bench_fill"));
        DataVolume v;
        v.products = products;
        v.units = 500;
        v.bills = bills;
        v.lines = qint64(bills) * 5;
        const GeneratedData g = GenerateAccountData(db, v);
        std::printf("generated %s: %d products in %d classes, %d units, %d bills\n", qPrintable(path), g.products,
            g.productClasses, g.units, g.bills);
        exec(db, QStringLiteral("ANALYZE"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_fill"));
}

// Points the program at `file` as its open account set.
void open(const QString& home, const QString& file)
{
    QDir(home).mkpath(QStringLiteral("data"));
    const QString target = home + QStringLiteral("data/默认账套.MDB");
    QFile::remove(target);
    if (!QFile::copy(file, target))
        throw LxError(QStringLiteral("cannot copy ") + file);
    QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    rt().AppPath = home;
    rt().CurAccountSet = QStringLiteral("默认账套");
    rt().CurUserCode = QStringLiteral("admin");
    rt().CurUserName = QStringLiteral("admin");
    dm()->DataModuleCreate();
}

// Keeps the report readable: the offscreen platform's notes are not news.
void quiet(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(msg));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    qInstallMessageHandler(quiet);
    QApplication app(argc, argv);
    QString set5k, set100k;
    int runs = 7;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--set5k"))
            set5k = args[i + 1];
        else if (args[i] == QLatin1String("--set100k"))
            set100k = args[i + 1];
        else if (args[i] == QLatin1String("--runs"))
            runs = qMax(1, args[i + 1].toInt());
    }

    QTemporaryDir dir;
    const QString home = dir.path() + QLatin1Char('/');
    Tdm tdm;
    BenchPrompt prompt;
    Prompt::install(&prompt);
    try {
        if (set5k.isEmpty()) {
            set5k = home + QStringLiteral("5k.MDB");
            fill(set5k, 5000, 20000);
        }
        if (set100k.isEmpty()) {
            set100k = home + QStringLiteral("100k.MDB");
            fill(set100k, 100000, 5000);
        }
        std::printf("5,000-product set: %s\n100,000-product set: %s\n"
                    "(the shell prints every row; the windows fetch the rows they show)\n\n",
            qPrintable(set5k), qPrintable(set100k));

        open(home + QStringLiteral("a/"), set5k);
        const QString stage = rt().accountSetPath();
        // Warm the file cache and the first-use paths once.
        {
            TfrmSelectSp warm;
            warm.ShowSpInfo(QStringLiteral("SX"));
        }

        QList<double> openMs, searchMs;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            prompt.onShown = [&](QDialog* d) {
                openMs << t.nsecsElapsed() / 1e6;
                auto* dlg = static_cast<TfrmSelectSp*>(d);
                dlg->cbbField->setCurrentIndex(dlg->cbbField->findText(QStringLiteral("商品名称")));
                dlg->edtKey->setText(QStringLiteral("笔记"));
                QElapsedTimer s;
                s.start();
                dlg->btnFindClick();
                QCoreApplication::processEvents();
                searchMs << s.nsecsElapsed() / 1e6;
            };
            TfrmSelectSp dlg;
            dlg.ShowSpInfo(QStringLiteral("SX"));
        }
        prompt.onShown = nullptr;
        const QString pick = QStringLiteral(
            "SELECT SpCode AS 商品编码,SpName AS 商品名称,SpKg AS 规格型号,SpDw AS 单位, SpOutPrice AS 预设售价,"
            " SpCount AS 库存数量,SpNote AS 备注 FROM ZlSpInfo WHERE SpState='启用'");
        report("pick dialog opens, 5k products", median(openMs), 100,
            shellMs(stage, QStringLiteral("SELECT * FROM ZlSpClass;") + pick + QLatin1Char(';'), runs));
        report("pick dialog search by name, 5k products", median(searchMs), 50,
            shellMs(stage, pick + QStringLiteral(" AND SpName LIKE '%笔记%' ESCAPE '\\';"), runs));

        open(home + QStringLiteral("b/"), set100k);
        const QString big = rt().accountSetPath();
        {
            TfrmZlSp warm;
            warm.show();
            QCoreApplication::processEvents();
        }
        QList<double> listMs;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            TfrmZlSp list;
            list.resize(1280, 720);
            list.show();
            QCoreApplication::processEvents();
            listMs << t.nsecsElapsed() / 1e6;
        }
        report("product list opens, 100k products", median(listMs), 150,
            shellMs(big,
                QStringLiteral("SELECT * FROM ZlSpClass; SELECT * FROM ZlSpInfo; SELECT SUM(SpCount) FROM ZlSpInfo;"),
                runs));
    } catch (const LxError& e) {
        std::fprintf(stderr, "bench_masterdata: %s\n", qPrintable(e.message()));
        Prompt::install(nullptr);
        return 1;
    }
    Prompt::install(nullptr);
    return 0;
}
