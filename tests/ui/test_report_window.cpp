/*
 * Qt Test cases for the report output window, its preview and the designer opened from it. Each
 * case queues dialog handlers and answers on a ScriptedPrompt before calling ShowReport or opening
 * a window, and these run as the code under test opens its modal dialogs. The checks then read the
 * recorded messages and dialog names, values the window's engine evaluates, and exported PDFs. The
 * cases cover a missing template, an unknown bill, template errors, paper size through Qt's page
 * setup and print dialogs, operator rights for design, PDF overwrite questions and remembered
 * folders, and mouse editing on the design canvas.
 */
#include "BillFixtures.h"
#include "ScriptedPrompt.h"
#include "Screenshots.h"
#include "TestEnv.h"
#include "common/SaveFolder.h"

#include "reports/ReportEngine.h"
#include "reports/ReportPrinting.h"
#include "reports/ReportRender.h"
#include "reports/TfrmPreview.h"
#include "reports/TfrmReport.h"
#include "reports/TfrmReportDesigner.h"
#include "settings/RunTime.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QMouseEvent>
#include <QSqlQuery>
#include <QtTest>

namespace {
// The demo bill most cases print.
const QString kBill = QStringLiteral("SX.20261205-00001");

// Checks the output radio button with this object name, such as btnDesign, before confirming.
void choose(QDialog* frm, const char* output)
{
    frm->findChild<QRadioButton*>(QLatin1String(output))->setChecked(true);
}

void clickYes(QDialog* frm)
{
    QTest::mouseClick(frm->findChild<QPushButton*>(QStringLiteral("btnYes")), Qt::LeftButton);
}

using BillFixtures::loadBill;

// What a page setup form (own dialog or printer properties) shows: its
// paper size entry and the width and height beside it.
QString shownPaper(const QDialog* d)
{
    // Reads Qt's page setup widgets by their object names; if any one is missing, marker text
    // comes back, so the comparison shows it in place of a crash.
    const auto* sizes = d->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
    const auto* units = d->findChild<QComboBox*>(QStringLiteral("unitCombo"));
    const auto* width = d->findChild<QDoubleSpinBox*>(QStringLiteral("pageWidth"));
    const auto* height = d->findChild<QDoubleSpinBox*>(QStringLiteral("pageHeight"));
    if (!sizes || !units || !width || !height)
        return QStringLiteral("no page setup form");
    return QStringLiteral("%1: %2 x %3 %4")
        .arg(sizes->currentData().isValid() ? sizes->currentText() : QStringLiteral("custom"))
        .arg(width->value())
        .arg(height->value())
        .arg(units->currentData().value<QPageLayout::Unit>() == QPageLayout::Millimeter ? "mm" : "?");
}

QSize paperMm(const QPrinter* printer)
{
    // fullRect covers the whole sheet, margins included, and toSize rounds to whole millimetres,
    // for example 241 x 140.
    return printer->pageLayout().fullRect(QPageLayout::Millimeter).size().toSize();
}

// Runs `look` on the modal dialog the next step opens, then closes it.
void onNextModal(std::function<void(QDialog*)> look)
{
    // The zero-delay timer fires once the next modal dialog's own event loop is running, so
    // activeModalWidget is that dialog. If no dialog is modal by then, look never runs. Rejecting
    // it lets the step that opened it return.
    QTimer::singleShot(0, [look] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            look(d);
            d->reject();
        }
    });
}
} // namespace

class TestReportWindow : public QObject {
    Q_OBJECT
private slots:
    void missingTemplateShowsNoWindow()
    {
        // No templates are installed yet, so the window must report the missing file before it
        // opens any dialog.
        TestEnv env(TestEnv::Data::Demo);
        BillFixtures::insertBills(env);
        ScriptedPrompt prompt;
        TfrmReport frm;
        frm.ShowReport(btSXCH, kBill);
        QCOMPARE(prompt.dialogsRun, QStringList());
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.shown[0].caption, QStringLiteral("错误提示"));
        QCOMPARE(prompt.shown[0].text, QStringLiteral("报表文件不存在，请联系软件开发商。"));

        // The entry windows' form has templates for bills only.
        BillFixtures::installTemplates(env);
        // With templates installed, btStockView still has none of its own; that is reported the
        // same way.
        TfrmReport other;
        other.ShowReport(btStockView, ReportDataSet(), ReportDataSet());
        QCOMPARE(prompt.lastText(), QStringLiteral("报表文件不存在，请联系软件开发商。"));
        QCOMPARE(prompt.dialogsRun, QStringList());
    }

    void previewShowsTheBill()
    {
        TestEnv env(TestEnv::Data::Demo);
        BillFixtures::insertBills(env);
        BillFixtures::installTemplates(env);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("预览.pdf"));
        // The documents folder points into the temporary folder, and the remembered save folder is
        // cleared, so the first file dialog must open in documents.
        const QString documents = UseDocumentsFolder(dir.filePath(QStringLiteral("user")));
        ForgetSaveFolder();
        ScriptedPrompt prompt;
        QString title, pagesText;
        bool previewChecked = false;
        int pageAfterJump = -1;
        bool keptOnNo = false;
        // First dialog: the output window. Its title and the preselected preview choice are
        // recorded, then it is confirmed.
        prompt.dialog([&](QDialog* d) {
            maybeGrab(d, "frmReport");
            title = d->windowTitle();
            previewChecked = d->findChild<QRadioButton*>(QStringLiteral("btnPrv"))->isChecked();
            clickYes(d);
            return d->result();
        });
        prompt.dialog([&](QDialog* d) {
            auto* preview = qobject_cast<TfrmPreview*>(d);
            maybeGrab(d, "frmPreview");
            pagesText = d->findChild<QLabel*>(QStringLiteral("lblPages"))->text();
            // First export: the file does not exist yet, so no overwrite question is asked.
            d->findChild<QAction*>(QStringLiteral("actExportPdf"))->trigger();
            // The same name again: No keeps the file, Yes writes it anew.
            QFile::resize(pdf, 10);
            // Second export to the same name, answered No: the size must still be 10.
            d->findChild<QAction*>(QStringLiteral("actExportPdf"))->trigger();
            keptOnNo = QFileInfo(pdf).size() == 10;
            // Third export, answered Yes: the file is written anew.
            d->findChild<QAction*>(QStringLiteral("actExportPdf"))->trigger();
            preview->setPage(5); // beyond the end stays on the last page
            pageAfterJump = preview->currentPage();
            return int(QDialog::Rejected);
        });
        // The answers are used in order: a file, then a file and No, then a file and Yes, one
        // group per export.
        prompt.file(pdf).file(pdf).no().file(pdf).yes();
        TfrmReport frm;
        // The bill number is padded with spaces at both ends; the window must still find the bill
        // and accept.
        frm.ShowReport(btSXCH, QStringLiteral(" ") + kBill + QStringLiteral(" "));
        QVERIFY2(prompt.problems.isEmpty(), qPrintable(prompt.problems.join('\n')));
        QCOMPARE(prompt.dialogsRun, (QStringList{"frmReport", "frmPreview"}));
        QCOMPARE(title, QStringLiteral("报表输出"));
        QVERIFY(previewChecked);
        QCOMPARE(pagesText.trimmed(), QStringLiteral("/ 1 页"));
        QCOMPARE(pageAfterJump, 0);
        QCOMPARE(frm.result(), int(QDialog::Accepted));
        // Values the demo bill's detail rows produce, evaluated by the engine the window keeps
        // after closing.
        QCOMPARE(frm.engine()->evaluate(QStringLiteral("RecordCount")).toInt(), 3);
        QCOMPARE(frm.engine()->evaluate(QStringLiteral("SumRow")).toInt(), 10);
        // 主表 is the printed bill's header alone.
        QCOMPARE(frm.engine()->dataSet(ReportEngine::kMaster)->rowCount(), 1);
        QVERIFY(keptOnNo);
        // One overwrite question for each export to an existing file: two.
        QCOMPARE(prompt.texts().filter(QStringLiteral("已存在，是否覆盖？")).size(), 2);
        QCOMPARE(prompt.lastText(), QStringLiteral("已导出PDF文件：") + pdf);
        // The first copy is offered in the documents folder, the next where the last one went.
        QCOMPARE(prompt.fileDialogs.size(), 3);
        QVERIFY2(
            prompt.fileDialogs[0].dir.startsWith(documents + QLatin1Char('/')), qPrintable(prompt.fileDialogs[0].dir));
        // The second dialog opens where the first PDF went; cleanPath brings the temporary path to
        // the same form the dialog reports.
        QVERIFY(prompt.fileDialogs[1].dir.startsWith(QDir::cleanPath(dir.path()) + QLatin1Char('/')));
        // The total in Chinese capital figures must appear in the exported text.
        QVERIFY(BillFixtures::pdfText(pdf).contains(QStringLiteral("壹千叁佰叁拾玖元陆角零分")));
    }

    // The page setup and print dialogs get the bill's 241 x 140 mm paper, and
    // the bill prints on it even when the printer chosen there brought its
    // own default paper (page setup cancelled: a paper chosen there and
    // accepted lays the report out anew).
    void printDialogsKeepTheBillsPaper()
    {
        TestEnv env(TestEnv::Data::Demo);
        BillFixtures::insertBills(env);
        BillFixtures::installTemplates(env);
        ReportEngine e;
        // The bill is loaded and laid out before the preview opens on it.
        loadBill(env, btSXCH, kBill, e);
        e.prepare();
        // Translations are installed only when pictures are wanted, so the screenshots show
        // Chinese dialogs.
        const bool pictures = !qEnvironmentVariableIsEmpty("LANXU_SCREENSHOTS");
        QTranslator* chinese = pictures ? InstallQtTranslations() : nullptr;
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
        QList<QSize> handed;
        QStringList shown;
        // Stands in for a dialog whose printer switches to Letter on its own. It first records the
        // paper the dialog was handed.
        auto dialogTurnsToLetter = [&](QPrinter* printer) {
            handed << paperMm(printer);
            printer->setPageSize(QPageSize(QPageSize::Letter));
        };
        ScriptedPrompt prompt;
        // Page setup is cancelled after Letter is forced, so the report keeps its own paper.
        prompt.dialog([&](QDialog* d) {
            maybeGrab(d, "dlgPageSetup");
            shown << shownPaper(d);
            dialogTurnsToLetter(qobject_cast<QPageSetupDialog*>(d)->printer());
            return int(QDialog::Rejected);
        });
        prompt.dialog([&](QDialog* d) {
            maybeGrab(d, "dlgPrint");
            // The paper shows under the printer's properties.
            onNextModal([&](QDialog* properties) {
                maybeGrab(properties, "dlgPrintProperties");
                shown << shownPaper(properties);
            });
            d->findChild<QPushButton*>(QStringLiteral("properties"))->click();
            auto* print = qobject_cast<QPrintDialog*>(d);
            dialogTurnsToLetter(print->printer());
            // An output file name sends the print to a PDF that the checks read back.
            print->printer()->setOutputFileName(pdf);
            return int(QDialog::Accepted);
        });
        TfrmPreview preview(&e);
        preview.findChild<QAction*>(QStringLiteral("actPageSetup"))->trigger();
        preview.findChild<QAction*>(QStringLiteral("actPrint"))->trigger();
        // The translator is removed before the checks, so a failing check cannot leave it
        // installed for later cases.
        if (chinese)
            QCoreApplication::removeTranslator(chinese);
        QVERIFY2(prompt.problems.isEmpty(), qPrintable(prompt.problems.join('\n')));
        QCOMPARE(prompt.dialogsRun, (QStringList{"dlgPageSetup", "dlgPrint"}));
        // Both dialogs were handed the bill's 241 x 140 mm paper and showed it as a custom size in
        // millimetres.
        QCOMPARE(handed, (QList<QSize>{QSize(241, 140), QSize(241, 140)}));
        QCOMPARE(shown, (QStringList{"custom: 241 x 140 mm", "custom: 241 x 140 mm"}));
        // The printed page is still 241 x 140 even though the print dialog left its printer on
        // Letter.
        QCOMPARE(BillFixtures::pdfPageMm(pdf), QSize(241, 140));
        QCOMPARE(BillFixtures::pdfPages(pdf), 1);
        QVERIFY(BillFixtures::pdfText(pdf).contains(kBill));
    }

    // Qt's own dialogs speak Chinese with the installed translations; a
    // folder without them is no failure.
    void qtDialogsSpeakChinese()
    {
        QTemporaryDir empty;
        // A folder with no translation files gives a null translator and no error.
        QVERIFY(!InstallQtTranslations(empty.path()));
        QTranslator* chinese = InstallQtTranslations();
        QVERIFY2(chinese, "qtbase_zh_CN not found: scripts/setup installs qt6-translations-l10n");
        QPrinter printer;
        QPrintDialog dlg(&printer);
        QStringList buttons;
        // The button texts are collected while the translator is installed; it is removed before
        // the checks for the same reason as above.
        for (const QAbstractButton* b : dlg.findChildren<QAbstractButton*>())
            buttons << b->text();
        QCoreApplication::removeTranslator(chinese);
        // Either form of the Print text is accepted, with or without the &P mnemonic.
        QVERIFY2(buttons.contains(QStringLiteral("打印(&P)")) || buttons.contains(QStringLiteral("打印")),
            qPrintable(buttons.join(QLatin1Char('|'))));
        QVERIFY(buttons.contains(QStringLiteral("取消")));
    }

    void failuresKeepTheWindowOpen()
    {
        TestEnv env(TestEnv::Data::Demo);
        BillFixtures::insertBills(env);
        BillFixtures::installTemplates(env);
        const QString file = env.home() + QStringLiteral("Reports/收入单.fr3");
        ScriptedPrompt prompt;
        QStringList after;
        // Runs inside the output window, so each failure is seen while the window stays open.
        prompt.dialog([&](QDialog* d) {
            // A template naming a field the bill does not have.
            QFile f(file);
            f.open(QIODevice::ReadOnly);
            QByteArray xml = f.readAll();
            f.close();
            QFile::remove(file);
            QFile g(file);
            g.open(QIODevice::WriteOnly);
            // The field is renamed in both its XML-escaped and plain spellings, whichever the file
            // holds.
            g.write(xml.replace("[主表.&quot;SRNote&quot;]", "[主表.&quot;SRText&quot;]")
                        .replace("[主表.\"SRNote\"]", "[主表.\"SRText\"]"));
            g.close();
            // The first confirm fails on the unknown field; the window stays, and its last message
            // is recorded.
            clickYes(d);
            after << prompt.lastText();
            // The template vanishes before 确定.
            QFile::remove(file);
            clickYes(d);
            after << prompt.lastText();
            return d->result();
        });
        TfrmReport frm;
        frm.ShowReport(btSRDJ, QStringLiteral("SR.20261211-00001"));
        // After both failures the window closes only as rejected, and no preview ever opened.
        QCOMPARE(frm.result(), int(QDialog::Rejected));
        QCOMPARE(after.size(), 2);
        // The error text carries a fixed prefix, the template file name, the unknown field and a
        // suffix ending in the support address from supportUrl().
        QVERIFY2(after[0].startsWith(QStringLiteral("打印失败，调用打印进程出错，错误信息：")), qPrintable(after[0]));
        QVERIFY(after[0].contains(QStringLiteral("收入单.fr3")));
        QVERIFY(after[0].contains(QStringLiteral("未知字段 主表.\"SRText\"")));
        QVERIFY(after[0].endsWith(
            QStringLiteral("; 请与软件开发商联系。(官网") + TfrmReport::supportUrl() + QStringLiteral(")")));
        QCOMPARE(after[1],
            QStringLiteral("报表文件不存在，请与软件开发商联系。(官方网站") + TfrmReport::supportUrl()
                + QStringLiteral(")"));
        QCOMPARE(prompt.dialogsRun, QStringList{"frmReport"});
    }

    void unknownBillIsReported()
    {
        TestEnv env(TestEnv::Data::Demo);
        BillFixtures::installTemplates(env);
        ScriptedPrompt prompt;
        TfrmReport frm;
        // This bill number is not in the demo data, so reading it fails before any dialog, and the
        // message names the number.
        frm.ShowReport(btCKJH, QStringLiteral("JH.20990101-00001"));
        QCOMPARE(prompt.dialogsRun, QStringList());
        QVERIFY(prompt.lastText().startsWith(QStringLiteral("打印出错,读取系统表失败，错误信息：")));
        QVERIFY(prompt.lastText().contains(QStringLiteral("JH.20990101-00001")));
    }

    // The designer changes a template, saves it, and the next print shows
    // the change.
    void designerChangesWhatPrints()
    {
        TestEnv env(TestEnv::Data::Demo);
        BillFixtures::insertBills(env);
        BillFixtures::installTemplates(env);
        ScriptedPrompt prompt;
        // The output window picks design and confirms.
        prompt.dialog([&](QDialog* d) {
            choose(d, "btnDesign");
            clickYes(d);
            return d->result();
        });
        prompt.dialog([&](QDialog* d) {
            auto* designer = qobject_cast<TfrmReportDesigner*>(d);
            const auto& t = designer->reportTemplate();
            int band = -1;
            // The last page header band is used; object 1 in it holds the bill's name.
            for (int i = 0; i < t.bands.size(); ++i)
                if (t.bands[i].type == ReportBand::Type::PageHeader)
                    band = i;
            designer->selectObject(band, 1); // the bill's name
            designer->setSelectedText(QStringLiteral("送 货 单"));
            designer->selectObject(band, -1);
            // The band grows by 2 before the new text is added, making room for it.
            designer->setBandHeight(t.bands[band].height + 2);
            designer->addText();
            designer->setSelectedText(QStringLiteral("谢谢惠顾 [CompanyPhone]"));
            maybeGrab(d, "frmReportDesigner");
            d->findChild<QAction*>(QStringLiteral("actSave"))->trigger();
            // The dialog reports Accepted only if the save cleared the modified flag.
            return designer->isModified() ? int(QDialog::Rejected) : int(QDialog::Accepted);
        });
        TfrmReport frm;
        frm.ShowReport(btSXCH, kBill);
        QVERIFY2(prompt.problems.isEmpty(), qPrintable(prompt.problems.join('\n')));
        // The warning about editing templates comes before the designer opens.
        QCOMPARE(prompt.shown.value(0).caption, QStringLiteral("系统警告"));
        QCOMPARE(prompt.shown.value(0).text, QStringLiteral("警告！在不熟悉岚序报表设计器前请勿修改本报表模板。"));

        // A fresh engine reloads the saved template, so the PDF shows what the next print shows.
        ReportEngine e;
        loadBill(env, btSXCH, kBill, e);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("changed.pdf"));
        ExportReportPdf(e, pdf);
        const QString text = BillFixtures::pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("送货单")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("销售出货单")));
        // [CompanyPhone] is filled in from the demo data when printed.
        QVERIFY(text.contains(QStringLiteral("谢谢惠顾 0571-88561234")));
    }

    // The templates are shared: only an operator who may open 系统参数设置
    // changes them, whatever else the operator may print.
    void designNeedsTheSettingsRight()
    {
        TestEnv env(TestEnv::Data::Demo);
        BillFixtures::insertBills(env);
        BillFixtures::installTemplates(env);
        // The clerk's row for the settings module; with it, the design choice must still be
        // refused.
        env.exec("INSERT INTO ZlUserModule(UserCode,MainKey,UpKey,ModuleEnName,IfForm,CanPop) "
                 "VALUES('clerk',101,100,'mmSysSet',1,0)");
        // The clerk is the current operator only for this print; the code is cleared before the
        // checks, so a failure leaves no operator set.
        rt().CurUserCode = QStringLiteral("clerk");
        ScriptedPrompt prompt;
        bool designEnabled = true;
        prompt.dialog([&](QDialog* d) {
            designEnabled = d->findChild<QRadioButton*>(QStringLiteral("btnDesign"))->isEnabled();
            // setChecked works on a disabled button, so this checks that confirming design is
            // refused too, not just the radio button.
            choose(d, "btnDesign"); // even when chosen by other means
            clickYes(d);
            return int(QDialog::Rejected);
        });
        TfrmReport frm;
        frm.ShowReport(btSXCH, kBill);
        rt().CurUserCode.clear();
        QVERIFY(!designEnabled);
        // The single message is the refusal; no designer opened.
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(
            prompt.shown[0].text, QStringLiteral("当前操作员没有修改报表模板的权限（需要“系统参数设置”的权限）。"));
        QVERIFY2(prompt.problems.isEmpty(), qPrintable(prompt.problems.join('\n')));
    }

    // Editing an object's text leaves where it stands alone, to the hundredth.
    void designerEditKeepsGeometry()
    {
        TestEnv env;
        BillFixtures::installTemplates(env);
        ScriptedPrompt prompt;
        TfrmReportDesigner designer(env.home() + ReportFileName(btSRDJ), nullptr);
        const auto& t = designer.reportTemplate();
        int band = -1, object = -1;
        // Finds the first text object whose x is finer than tenths, for example x 12.35 gives
        // 123.5 and a remainder of 0.5 > 0.01. Rounding on edit would then show. The band < 0
        // conditions stop both loops at the first match.
        for (int b = 0; b < t.bands.size() && band < 0; ++b)
            for (int o = 0; o < t.bands[b].objects.size() && band < 0; ++o)
                if (t.bands[b].objects[o].kind == ReportObject::Kind::Text
                    && std::fmod(t.bands[b].objects[o].x * 10, 1.0) > 0.01) {
                    band = b;
                    object = o;
                }
        QVERIFY(band >= 0);
        const ReportObject before = t.bands[band].objects[object];
        designer.selectObject(band, object);
        designer.setSelectedText(before.text + QStringLiteral("（改）"));
        const ReportObject& after = designer.reportTemplate().bands[band].objects[object];
        QCOMPARE(after.text, before.text + QStringLiteral("（改）"));
        QCOMPARE(QRectF(after.x, after.y, after.w, after.h), QRectF(before.x, before.y, before.w, before.h));
        QCOMPARE(after.font, before.font);
        // No to the save question on close, so the installed template stays unchanged.
        prompt.no();
        designer.reject();
    }

    void designerAsksBeforeDroppingChanges()
    {
        TestEnv env(TestEnv::Data::Demo);
        BillFixtures::installTemplates(env);
        const QString path = env.home() + ReportFileName(btZCDJ);
        const QByteArray before = [&] {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        ScriptedPrompt prompt;
        // The No answer is queued before the designer exists; reject() uses it.
        prompt.no();
        TfrmReportDesigner designer(path, nullptr);
        designer.selectObject(0, 0);
        designer.deleteSelected();
        QVERIFY(designer.isModified());
        designer.reject();
        QCOMPARE(prompt.lastText(), QStringLiteral("报表模板已修改，是否保存？"));
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        // After No, the file on disk must be byte for byte the original.
        QCOMPARE(f.readAll(), before);
    }

    // A report kind prints what its window published; the generic list
    // template serves as its starting point.
    void reportKindPrintsPublishedData()
    {
        TestEnv env(TestEnv::Data::Demo);
        BillFixtures::installTemplates(env);
        ScriptedPrompt prompt;
        TfrmReport none;
        // Withdrawn first, so nothing is published under this name when the window looks.
        WithdrawReportDataSet(QStringLiteral("dsQryViewStock"));
        // The generic list template is copied to the stock view's own file name as its starting
        // point.
        QFile::copy(env.home() + kListReportFile, env.home() + ReportFileName(btStockView));
        none.ShowReport(btStockView, QString());
        // With no published data, the window warns and prints nothing.
        QCOMPARE(prompt.lastText(), QStringLiteral("没有数据可打印。"));
        QCOMPARE(prompt.shown.last().caption, QStringLiteral("系统警告"));

        QSqlQuery q(env.db());
        QVERIFY(
            q.exec(QStringLiteral("SELECT SpCode AS 商品编码, SpName AS 商品名称, SpCount AS 库存数量 FROM ZlSpInfo")));
        // The current row is set before publishing; 主表 must print the name from that row.
        ReportDataSet data = ReportDataSet::fromQuery(q);
        data.setCurrentRow(4);
        PublishReportDataSet(QStringLiteral("dsQryViewStock"), data);
        prompt.dialog([&](QDialog* d) {
            clickYes(d);
            return d->result();
        });
        prompt.dialog([&](QDialog*) { return int(QDialog::Rejected); });
        TfrmReport frm;
        frm.SetReportTitle(QStringLiteral("库存一览"), QStringLiteral("全部商品"));
        frm.ShowReport(btStockView, QString());
        // Withdrawn before the checks, so later cases never see this data.
        WithdrawReportDataSet(QStringLiteral("dsQryViewStock"));
        QVERIFY2(prompt.problems.isEmpty(), qPrintable(prompt.problems.join('\n')));
        QCOMPARE(frm.engine()->evaluate(QStringLiteral("主表.\"商品名称\"")).toString(), QStringLiteral("2B 铅笔"));
        QCOMPARE(frm.engine()->evaluate(QStringLiteral("ReportTitle")).toString(), QStringLiteral("库存一览"));
        // RecordCount counts every published row, not just the current one.
        QCOMPARE(frm.engine()->evaluate(QStringLiteral("RecordCount")).toInt(), data.rowCount());
    }

    void designerMovesAndResizesWithTheMouse()
    {
        TestEnv env;
        BillFixtures::installTemplates(env);
        ScriptedPrompt prompt;
        TfrmReportDesigner designer(env.home() + ReportFileName(btSRDJ), nullptr);
        designer.resize(1200, 800);
        designer.show();
        auto* canvas = designer.findChild<ReportDesignCanvas*>();
        const ReportObject before = designer.reportTemplate().bands[0].objects[0]; // the company name
        // Click inside the object, drag it 36 px (10 mm at the designer's scale) right and down.
        const QPoint start(int(40 + (before.x + before.w / 2) * 3.6), int(12 + 18 + (before.y + before.h / 2) * 3.6));
        QTest::mousePress(canvas, Qt::LeftButton, {}, start);
        // The move is built by hand so buttons() carries the held left button, making the canvas
        // treat it as a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(36, 18)),
            canvas->mapToGlobal(QPointF(start + QPoint(36, 18))), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, start + QPoint(36, 18));
        const ReportObject& after = designer.reportTemplate().bands[0].objects[0];
        // The dragged object stays selected, and its width is unchanged by the move.
        QCOMPARE(canvas->selectedObject(), 0);
        QCOMPARE(after.x, before.x + 10);
        QCOMPARE(after.y, before.y + 5);
        QCOMPARE(after.w, before.w);
        // Shift+arrow widens the selected object by half a millimetre.
        QTest::keyClick(canvas, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(designer.reportTemplate().bands[0].objects[0].w, before.w + 0.5);
        QVERIFY(designer.isModified());
        prompt.no();
        designer.reject();
    }

    void listReportPrintsAnyDataSet()
    {
        TestEnv env(TestEnv::Data::Demo);
        BillFixtures::installTemplates(env);
        QSqlQuery q(env.db());
        // Ordered by code, so the rows print in a fixed order.
        QVERIFY(q.exec(QStringLiteral("SELECT SpCode AS 商品编码, SpName AS 商品名称, SpDw AS 单位, SpPrice AS 进价, "
                                      "SpOutPrice AS 售价 FROM ZlSpInfo ORDER BY SpCode")));
        const ReportDataSet data = ReportDataSet::fromQuery(q);
        ScriptedPrompt prompt;
        prompt.dialog([&](QDialog* d) {
            clickYes(d);
            return d->result();
        });
        prompt.dialog([&](QDialog* d) {
            maybeGrab(d, "listPreview");
            return int(QDialog::Rejected);
        });
        TfrmReport frm;
        // Title and subtitle go above a table of any data set's columns.
        frm.ShowListReport(QStringLiteral("商品价格表"), QStringLiteral("截至 2026-12-31"), data);
        QVERIFY2(prompt.problems.isEmpty(), qPrintable(prompt.problems.join('\n')));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
        // The window keeps its engine after closing, so the report can be exported again here.
        ExportReportPdf(*frm.engine(), pdf);
        const QString text = BillFixtures::pdfText(pdf);
        QVERIFY(text.contains(QStringLiteral("商品价格表")));
        QVERIFY(text.contains(QStringLiteral("截至 2026-12-31")));
        QVERIFY(text.contains(QStringLiteral("文件柜 四门")));
        QVERIFY(text.contains(QStringLiteral("合计")));
        // The 进价 column added up, printed with thousands separators and two decimals.
        QVERIFY2(text.contains(QStringLiteral("1,167.25")), qPrintable(text)); // purchase prices added up
    }
};

QTEST_MAIN(TestReportWindow)
#include "test_report_window.moc"
