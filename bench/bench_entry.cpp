// Measures opening the sales shipment entry window on a stored 19-line
// draft of a default-volume set: creating the window, reading the bill and
// showing it painted once, as the edit and the view of a bill do.
//
//   bench_entry [SET.MDB]
//
// Without SET.MDB a default-volume set is made first with bench/gendata. The
// set is copied first: the measured bill is added to the copy only.
#include "bills/BillStore.h"
#include "bills/TradeBillWindows.h"
#include "common/Common.h"
#include "common/LxError.h"
#include "common/Prompt.h"
#include "db/Sql.h"
#include "db/Tdm.h"
#include "settings/RunTime.h"
#include "support/BenchBooks.h"
#include "support/BenchSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {

constexpr int kRuns = 21;
constexpr double kLimitMs = 100.0;
const QString kCode = QStringLiteral("SX.29991231-00001");

// Shows the modal window, lets it paint once and returns, so opening can be
// timed without anyone closing it.
class BenchPrompt : public QtPrompt {
public:
    std::function<void()> onShown;
    int exec(QDialog* dialog) override
    {
        dialog->show();
        QCoreApplication::processEvents();
        if (onShown)
            onShown();
        dialog->hide();
        return QDialog::Rejected;
    }
    void message(Icon, const QString& caption, const QString& text) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
    }
};

void quiet(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(msg));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler(quiet);
    BenchPrompt prompt;
    Prompt::install(&prompt);
    try {
        QTemporaryDir work;
        const QString set = bench::SetOrGenerated(app.arguments().value(1), work);
        if (set.isEmpty())
            return 1;
        QTemporaryDir home;
        bench::OpenCopyOf(set, home);
        bench::StoreSalesDraft(kCode, QStringLiteral("3"));
        std::printf("set: %s (bill %s added to a copy)\n", qPrintable(set), qPrintable(kCode));

        const auto measure = [&](const std::function<void(TfrmSXCHBill&)>& open) {
            QList<double> times;
            for (int i = 0; i <= kRuns; ++i) {
                QElapsedTimer t;
                t.start();
                prompt.onShown = [&] { times << t.nsecsElapsed() / 1e6; };
                TfrmSXCHBill w;
                open(w);
                if (w.cell(kMaxBillLines, 1).isEmpty())
                    throw LxError(QStringLiteral("the bill did not load"));
            }
            times.removeFirst(); // the first run pays for fonts and caches
            return bench::Median(times);
        };
        const double edit = measure([](TfrmSXCHBill& w) { w.EditRecord(kCode); });
        const double view = measure([](TfrmSXCHBill& w) { w.ViewRecord(kCode); });
        std::printf("%-48s %7.1f ms  (limit %3.0f ms, %s)\n", "entry window opens a 19-line bill to edit", edit,
            kLimitMs, edit < kLimitMs ? "ok" : "OVER");
        std::printf("%-48s %7.1f ms  (limit %3.0f ms, %s)\n", "entry window opens a 19-line bill to view", view,
            kLimitMs, view < kLimitMs ? "ok" : "OVER");
    } catch (const LxError& e) {
        std::fprintf(stderr, "bench_entry: %s\n", qPrintable(e.message()));
        Prompt::install(nullptr);
        return 1;
    }
    Prompt::install(nullptr);
    return 0;
}
