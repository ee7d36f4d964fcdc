// Run by test-cups-print.sh against a private print service whose default
// printer writes PDF files into $LANXU_PRINT_OUT: "直接打印" and the
// preview's print must both reach that printer with the bill on the page.
#include "BillFixtures.h"
#include "ScriptedPrompt.h"
#include "TestEnv.h"

#include "reports/TfrmPreview.h"
#include "reports/TfrmReport.h"

#include <QAction>
#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {
const QString kBill = QStringLiteral("SX.20261205-00001");

QStringList printedFiles()
{
    return QDir(qEnvironmentVariable("LANXU_PRINT_OUT")).entryList({QStringLiteral("*.pdf")}, QDir::Files);
}

// The PDF the printer writes after `before`, complete.
QString nextPrinted(const QStringList& before)
{
    QString found;
    auto arrived = [&] {
        for (const QString& f : printedFiles())
            if (!before.contains(f)) {
                const QString path = QDir(qEnvironmentVariable("LANXU_PRINT_OUT")).filePath(f);
                // Written under its final name; complete once it reads as a PDF.
                if (!BillFixtures::pdfText(path).isEmpty())
                    found = path;
            }
        return !found.isEmpty();
    };
    QTRY_VERIFY_WITH_TIMEOUT(arrived(), 90000);
    return found;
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
        const QStringList before = printedFiles();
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
        const QString pdf = nextPrinted(before);
        QVERIFY(!pdf.isEmpty());
        const QString text = BillFixtures::pdfText(pdf);
        QVERIFY2(text.contains(kBill), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("销售出货单")), qPrintable(text));
    }

    // The preview prints through the print dialog, which offers the
    // default printer.
    void previewPrint()
    {
        TestEnv env(TestEnv::Data::Demo);
        BillFixtures::insertBills(env);
        BillFixtures::installTemplates(env);
        const QStringList before = printedFiles();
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
        const QString pdf = nextPrinted(before);
        QVERIFY(!pdf.isEmpty());
        QVERIFY2(BillFixtures::pdfText(pdf).contains(kBill), qPrintable(BillFixtures::pdfText(pdf)));
    }
};

QTEST_MAIN(PrintToDefaultPrinter)
#include "print_to_default_printer.moc"
