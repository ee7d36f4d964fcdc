// Run by test-cups-print.sh against a private print service whose default
// printer writes PDF files into $LANXU_PRINT_OUT and keeps the documents it
// was given in $LANXU_PRINT_SPOOL: "直接打印" and the preview's print must
// both reach that printer with the bill.
#include "BillFixtures.h"
#include "ScriptedPrompt.h"
#include "TestEnv.h"

#include "reports/TfrmPreview.h"
#include "reports/TfrmReport.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {
const QString kBill = QStringLiteral("SX.20261205-00001");

QStringList filesIn(const char* folderVariable, const QString& pattern)
{
    return QDir(qEnvironmentVariable(folderVariable)).entryList({pattern}, QDir::Files, QDir::Name);
}

// The files the printer and the scheduler hold so far.
struct Printed {
    QStringList pdfs = filesIn("LANXU_PRINT_OUT", QStringLiteral("*.pdf"));
    QStringList documents = filesIn("LANXU_PRINT_SPOOL", QStringLiteral("d*"));
};

// What one print job left, once the printer has written its PDF (it is
// complete when it reads as one); empty names when nothing arrives within
// 90 s.
Printed nextJob(const Printed& before)
{
    const QDir out(qEnvironmentVariable("LANXU_PRINT_OUT"));
    const QDir spool(qEnvironmentVariable("LANXU_PRINT_SPOOL"));
    QDeadlineTimer deadline(90000);
    while (!deadline.hasExpired()) {
        const Printed now;
        Printed job{QStringList(), QStringList()};
        for (const QString& f : now.pdfs)
            if (!before.pdfs.contains(f) && BillFixtures::pdfPages(out.filePath(f)) > 0)
                job.pdfs << out.filePath(f);
        for (const QString& f : now.documents)
            if (!before.documents.contains(f))
                job.documents << spool.filePath(f);
        if (job.pdfs.size() == 1 && job.documents.size() == 1)
            return job;
        QTest::qWait(200);
    }
    return {QStringList(), QStringList()};
}

// The bill arrived: one page of the bill's paper at the printer, and the
// bill's text in what the program handed to the scheduler.
void checkArrived(const Printed& job)
{
    QVERIFY2(job.pdfs.size() == 1, "nothing arrived at the printer");
    QCOMPARE(BillFixtures::pdfPages(job.pdfs[0]), 1);
    QCOMPARE(BillFixtures::pdfPageMm(job.pdfs[0]), QSize(241, 140));
    const QString text = BillFixtures::pdfText(job.documents[0]);
    QVERIFY2(text.contains(kBill), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("销售出货单")), qPrintable(text));
}

void pickOutput(QDialog* frm, const char* output)
{
    frm->findChild<QRadioButton*>(QLatin1String(output))->setChecked(true);
    QTest::mouseClick(frm->findChild<QPushButton*>(QStringLiteral("btnYes")), Qt::LeftButton);
}
} // namespace

class PrintToDefaultPrinter : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("LANXU_PRINT_OUT"), "run through test-cups-print.sh");
        QCOMPARE(QPrinterInfo::defaultPrinterName(), QStringLiteral("LanxuPDF"));
    }

    void directPrint()
    {
        TestEnv env(TestEnv::Data::Demo);
        BillFixtures::insertBills(env);
        BillFixtures::installTemplates(env);
        const Printed before;
        ScriptedPrompt prompt;
        prompt.dialog([](QDialog* d) {
            pickOutput(d, "btnPrint");
            return d->result();
        });
        TfrmReport frm;
        frm.ShowReport(btSXCH, kBill);
        QVERIFY2(prompt.problems.isEmpty(), qPrintable(prompt.problems.join('\n')));
        QCOMPARE(prompt.texts(), QStringList());
        QCOMPARE(frm.result(), int(QDialog::Accepted));
        checkArrived(nextJob(before));
    }

    // The preview prints through the print dialog, which offers the
    // default printer.
    void previewPrint()
    {
        TestEnv env(TestEnv::Data::Demo);
        BillFixtures::insertBills(env);
        BillFixtures::installTemplates(env);
        const Printed before;
        QString offered;
        ScriptedPrompt prompt;
        prompt.dialog([](QDialog* d) {
            pickOutput(d, "btnPrv");
            return d->result();
        });
        prompt.dialog([](QDialog* d) {
            d->findChild<QAction*>(QStringLiteral("actPrint"))->trigger();
            return int(QDialog::Rejected);
        });
        prompt.dialog([&](QDialog* d) {
            offered = qobject_cast<QPrintDialog*>(d)->printer()->printerName();
            return int(QDialog::Accepted);
        });
        TfrmReport frm;
        frm.ShowReport(btSXCH, kBill);
        QVERIFY2(prompt.problems.isEmpty(), qPrintable(prompt.problems.join('\n')));
        QCOMPARE(prompt.dialogsRun, (QStringList{"frmReport", "frmPreview", "dlgPrint"}));
        QCOMPARE(prompt.texts(), QStringList());
        QCOMPARE(offered, QStringLiteral("LanxuPDF"));
        checkArrived(nextJob(before));
    }

    // A printer that refuses jobs loses no bill in silence: the window says
    // so and stays open for another try.
    void refusedJobIsReported()
    {
        TestEnv env(TestEnv::Data::Demo);
        BillFixtures::insertBills(env);
        BillFixtures::installTemplates(env);
        QCOMPARE(QProcess::execute(QStringLiteral("cupsreject"), {QStringLiteral("LanxuPDF")}), 0);
        ScriptedPrompt prompt;
        prompt.dialog([](QDialog* d) {
            pickOutput(d, "btnPrint");
            return d->result();
        });
        TfrmReport frm;
        frm.ShowReport(btSXCH, kBill);
        QProcess::execute(QStringLiteral("cupsaccept"), {QStringLiteral("LanxuPDF")});
        QCOMPARE(frm.result(), int(QDialog::Rejected));
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.shown[0].caption, QStringLiteral("错误提示"));
        QVERIFY2(prompt.lastText().startsWith(
                     QStringLiteral("打印失败，调用打印进程出错，错误信息：打印机“LanxuPDF”没有接收打印任务：")),
            qPrintable(prompt.lastText()));
    }
};

QTEST_MAIN(PrintToDefaultPrinter)
#include "print_to_default_printer.moc"
