// The preview window: find, outline, saved reports, exports, page setup and
// the template's designer.
#include "BillFixtures.h"
#include "ReportFixtures.h"
#include "ScriptedPrompt.h"
#include "Screenshots.h"
#include "TestEnv.h"

#include "reports/PreparedReport.h"
#include "reports/ReportEngine.h"
#include "reports/ReportKinds.h"
#include "reports/TfrmPreview.h"
#include "reports/TfrmReportDesigner.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

namespace {
const QString kBill = QStringLiteral("SX.20261205-00001");

// Fires a window's action by its object name, the same path a toolbar or menu click takes.
// QVERIFY2 returns from this helper only, so a missing action is logged under its own name while
// the calling test carries on.
void trigger(QWidget* w, const char* action)
{
    auto* a = w->findChild<QAction*>(QLatin1String(action));
    QVERIFY2(a, action);
    a->trigger();
}

// Fills the engine with the stored btSXCH bill and lays its pages out, so the page size, margins
// and texts read afterwards already exist.
void loadBill(const TestEnv& env, ReportEngine& e)
{
    BillFixtures::loadBill(env, btSXCH, kBill, e);
    e.prepare();
}

// Reads the find bar's status label, which reports the current hit, the total number of hits and
// the page.
QString findResult(const TfrmPreview& p)
{
    return p.findChild<QLabel*>(QStringLiteral("lblFindResult"))->text();
}

// Joins every drawn text of one prepared page with '|', so one string can be compared before and
// after saving, reopening or editing.
QString pageText(ReportEngine& e, int page)
{
    QStringList texts;
    for (const DrawItem& it : e.page(page).items)
        texts << it.text;
    return texts.join(QLatin1Char('|'));
}
} // namespace

class TestPreview : public QObject {
    Q_OBJECT
private slots:
    // Ctrl+F opens the find bar; each Enter marks the next place, across the
    // pages and round again; a text that is nowhere says so.
    void findMarksEachPlaceInTurn()
    {
        ScriptedPrompt prompt;
        ReportEngine e;
        ReportFixtures::setUpGrid(e, 13);
        e.prepare();
        TfrmPreview preview(&e);
        preview.show();
        QVERIFY(QTest::qWaitForWindowActive(&preview));
        auto* bar = preview.findChild<QWidget*>(QStringLiteral("findBar"));
        QVERIFY(!bar->isVisible());
        QTest::keyClick(&preview, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(bar->isVisible());
        auto* edit = preview.findChild<QLineEdit*>(QStringLiteral("edtFind"));
        QCOMPARE(QApplication::focusWidget(), edit);
        // With rows named 商品1 to 商品13, "商品1" matches 商品1 and 商品10 to 商品13, five hits. 商品1 is on
        // the first page, 10 to 12 are on the second and 13 is on the third, the same page split
        // the outline test relies on.
        edit->insert(QStringLiteral("商品1"));
        auto* view = preview.findChild<ReportPageView*>();
        QList<int> pages;
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(edit, Qt::Key_Return);
            pages << preview.currentPage();
            // Each Enter has to move both the current page and the view's highlight to the rect of
            // the hit now selected, and that item's text must hold the search text.
            const ReportFindHit& hit = preview.findHits()[preview.currentHit()];
            QCOMPARE(view->highlight(), std::optional<QRectF>(hit.rect));
            QVERIFY(e.page(hit.page).items[hit.item].text.contains(QStringLiteral("商品1")));
        }
        // Six Enters walk the five hits: page index 0, then 1 three times, then 2, and the sixth
        // wraps back to the first hit on index 0.
        QCOMPARE(pages, (QList<int>{0, 1, 1, 1, 2, 0}));
        QCOMPARE(findResult(preview), QStringLiteral("第 1 处，共 5 处（第 1 页）"));
        QVERIFY(preview.isVisible()); // Enter did not close the window
        // From hit 1, going back wraps round to hit 5 on page index 2.
        preview.findPrevious();
        QCOMPARE(preview.currentPage(), 2);
        QCOMPARE(findResult(preview), QStringLiteral("第 5 处，共 5 处（第 3 页）"));
        maybeGrab(&preview, "previewFind");

        edit->setText(QStringLiteral("无此商品"));
        // A text with no hit clears the highlight but leaves the preview on the page it was
        // showing.
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(findResult(preview), QStringLiteral("未找到"));
        QCOMPARE(view->highlight(), std::nullopt);
        QCOMPARE(preview.currentPage(), 2);

        // Escape closes the find bar, then the window.
        QTest::keyClick(edit, Qt::Key_Escape);
        QVERIFY(!bar->isVisible());
        QVERIFY(preview.isVisible());
        // The find bar reports only in its label, so no message box may appear, and nothing
        // unscripted may be asked.
        QVERIFY2(prompt.problems.isEmpty(), qPrintable(prompt.problems.join('\n')));
        QVERIFY(prompt.shown.isEmpty());
    }

    // The outline lists every page and, under it, the places the template
    // names; a click goes there.
    void outlineGoesToThePlace()
    {
        ScriptedPrompt prompt;
        ReportEngine e;
        ReportFixtures::setUpGrid(e, 13);
        e.prepare();
        TfrmPreview preview(&e);
        preview.show();
        auto* tree = preview.findChild<QTreeWidget*>(QStringLiteral("tvOutline"));
        QVERIFY(tree->isVisible());
        // There is one top-level item per page. The second page holds six rows, so its fifth child
        // is row 11.
        QCOMPARE(tree->topLevelItemCount(), 3);
        QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("第 2 页"));
        QCOMPARE(tree->topLevelItem(1)->childCount(), 6);
        QTreeWidgetItem* eleven = tree->topLevelItem(1)->child(4);
        QCOMPARE(eleven->text(0), QStringLiteral("11. 商品11"));
        // The item is scrolled into view first, so the point from visualItemRect falls inside the
        // viewport and the click lands on it.
        tree->scrollToItem(eleven);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(eleven).center());
        QCOMPARE(preview.currentPage(), 1);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(2)).center());
        QCOMPARE(preview.currentPage(), 2);
        trigger(&preview, "actOutline");
        // actOutline toggles the tree. The second trigger shows it again so the keyboard check
        // below can reach it.
        QVERIFY(!tree->isVisible());
        trigger(&preview, "actOutline");
        tree->setCurrentItem(tree->topLevelItem(0));
        // Enter on a page's item goes to that page, as a click does.
        QTest::keyClick(tree, Qt::Key_Return);
        QCOMPARE(preview.currentPage(), 0);
        maybeGrab(&preview, "previewOutline");
        QVERIFY2(prompt.problems.isEmpty(), qPrintable(prompt.problems.join('\n')));
    }

    // 保存 writes the pages to a file that 打开 shows again later, without
    // the books or the template; what is not such a file is refused.
    void savedReportOpensAlone()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("出货单.lxp"));
        QString before;
        {
            // This scope saves with the demo books and templates, then closes, so the reopening
            // below runs with neither of them.
            TestEnv env(TestEnv::Data::Demo);
            BillFixtures::insertBills(env);
            BillFixtures::installTemplates(env);
            ScriptedPrompt prompt;
            ReportEngine e;
            loadBill(env, e);
            before = pageText(e, 0);
            TfrmPreview preview(&e);
            // The name is given without an extension, and both the saved file and the message
            // carry .lxp.
            prompt.file(dir.filePath(QStringLiteral("出货单")));
            trigger(&preview, "actSave");
            QCOMPARE(prompt.lastText(), QStringLiteral("报表已保存到：") + QDir::toNativeSeparators(file));
            QVERIFY2(prompt.problems.isEmpty(), qPrintable(prompt.problems.join('\n')));
        }

        ScriptedPrompt prompt;
        QString title, pagesText, shownText;
        bool setupOn = true, editOn = true;
        // OpenReportFile runs its preview as a dialog. This handler reads the open window, exports
        // a PDF from it, then rejects to close it.
        prompt.file(file).dialog([&](QDialog* d) {
            auto* preview = qobject_cast<TfrmPreview*>(d);
            title = d->windowTitle();
            pagesText = d->findChild<QLabel*>(QStringLiteral("lblPages"))->text().trimmed();
            setupOn = d->findChild<QAction*>(QStringLiteral("actPageSetup"))->isEnabled();
            editOn = d->findChild<QAction*>(QStringLiteral("actEdit"))->isEnabled();
            shownText = pageText(*preview->engine(), 0);
            // Exported from the file alone.
            prompt.file(dir.filePath(QStringLiteral("再次.pdf")));
            trigger(d, "actExportPdf");
            return int(QDialog::Rejected);
        });
        TfrmPreview::OpenReportFile();
        QVERIFY2(prompt.problems.isEmpty(), qPrintable(prompt.problems.join('\n')));
        QCOMPARE(prompt.dialogsRun, QStringList{"frmPreview"});
        QCOMPARE(title, QStringLiteral("报表预览 - 销售出货单"));
        QCOMPARE(shownText, before);
        QCOMPARE(pagesText, QStringLiteral("/ 1 页"));
        // A saved file carries only pages and no template, so there is nothing to lay out again
        // and nothing to edit.
        QVERIFY(!setupOn);
        QVERIFY(!editOn);
        QVERIFY(BillFixtures::pdfText(dir.filePath(QStringLiteral("再次.pdf"))).contains(kBill));

        // A damaged copy is refused with a message and no window.
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // The last ten bytes are overwritten in place and the size stays the same, so only the
        // content tells the damage.
        f.seek(f.size() - 10);
        f.write("garbage!!!");
        f.close();
        prompt.file(file);
        TfrmPreview::OpenReportFile();
        // dialogsRun still holds one entry, so the damaged file opened no second preview.
        QCOMPARE(prompt.dialogsRun, QStringList{"frmPreview"});
        QCOMPARE(prompt.shown.last().caption, QStringLiteral("错误提示"));
        QCOMPARE(prompt.lastText(), QStringLiteral("报表文件“出货单.lxp”已损坏，无法打开。"));

        // 打开 in a preview replaces what it shows.
        ReportEngine grid;
        ReportFixtures::setUpGrid(grid, 13);
        grid.prepare();
        SavePreparedReport(grid, dir.filePath(QStringLiteral("网格.lxp")));
        ReportEngine bill;
        // A blank A4 report titled 空 with one page, so the replacement shows in the title, the
        // page count and the outline.
        bill.setPreparedPages(QStringLiteral("空"), QSizeF(210, 297), {ReportPage{}}, ReportDataSet());
        TfrmPreview preview(&bill);
        prompt.file(dir.filePath(QStringLiteral("网格.lxp")));
        trigger(&preview, "actOpen");
        QCOMPARE(preview.windowTitle(), QStringLiteral("报表预览 - 网格"));
        QCOMPARE(preview.engine()->pageCount(), 3);
        QCOMPARE(preview.findChild<QTreeWidget*>(QStringLiteral("tvOutline"))->topLevelItemCount(), 3);
        QVERIFY2(prompt.problems.isEmpty(), qPrintable(prompt.problems.join('\n')));
    }

    // Pictures: one file per page, numbered, and the message says where;
    // Excel: the rows, or a warning when there are none.
    void exportsPicturesAndExcel()
    {
        ScriptedPrompt prompt;
        QTemporaryDir dir;
        ReportEngine e;
        ReportFixtures::setUpGrid(e, 13);
        e.prepare();
        TfrmPreview preview(&e);
        prompt.file(dir.filePath(QStringLiteral("网格")));
        trigger(&preview, "actExportPng");
        // Given 网格 with no extension, the export writes 网格_1.png to 网格_3.png beside it. The
        // message names the folder with native separators.
        QCOMPARE(prompt.lastText(),
            QStringLiteral("已导出 3 张PNG图片（每页一张）到文件夹 %1：\n网格_1.png … 网格_3.png")
                .arg(QDir::toNativeSeparators(QDir(dir.path()).absolutePath())));
        for (int i = 1; i <= 3; ++i) {
            const QImage img(dir.filePath(QStringLiteral("网格_%1.png").arg(i)));
            // Each picture is expected to be qRound(100 * 200 / 25.4) = qRound(787.4) = 787 pixels
            // a side, which is 200 mm at 100 dots per inch.
            QCOMPARE(img.size(), QSize(qRound(100 * 200 / 25.4), qRound(100 * 200 / 25.4)));
        }
        // Again: one question for the pictures already there; No keeps them.
        QFile::resize(dir.filePath(QStringLiteral("网格_2.png")), 7);
        // Given as 网格.png, the export still aims at the same numbered files. The scripted No
        // answers the single question about the existing ones.
        prompt.file(dir.filePath(QStringLiteral("网格.png"))).no();
        trigger(&preview, "actExportPng");
        QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("网格_2.png"))).size(), 7);

        prompt.file(dir.filePath(QStringLiteral("行")));
        trigger(&preview, "actExportExcel");
        QCOMPARE(prompt.lastText(),
            QStringLiteral("已导出Excel文件：") + QDir::toNativeSeparators(dir.filePath(QStringLiteral("行.xlsx"))));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("行.xlsx"))).size() > 0);

        ReportEngine none;
        // A grid with zero rows makes the Excel export warn without asking for a file, so no
        // scripted file answer is used.
        ReportFixtures::setUpGrid(none, 0);
        none.prepare();
        TfrmPreview empty(&none);
        trigger(&empty, "actExportExcel");
        QCOMPARE(prompt.lastText(), QStringLiteral("没有数据可导出。"));
        QVERIFY2(prompt.problems.isEmpty(), qPrintable(prompt.problems.join('\n')));
        // Every scripted answer, the No above included, must have been used up.
        QVERIFY(!prompt.pending());
    }

    // Paper, orientation and margins chosen in page setup lay the report out
    // again and it prints on them; a cancelled page setup changes nothing.
    void pageSetupLaysOutAgain()
    {
        TestEnv env(TestEnv::Data::Demo);
        BillFixtures::insertBills(env);
        BillFixtures::installTemplates(env);
        ReportEngine e;
        loadBill(env, e);
        // Before any page setup the report uses the template's own 241 × 140 mm page.
        QCOMPARE(e.pageSize(), QSizeF(241, 140));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("a4.pdf"));
        ScriptedPrompt prompt;
        QMarginsF shownMargins;
        // Queues a handler for the next page setup dialog. It records the margins the dialog
        // opened with, sets the given paper, orientation and 15/12 mm margins, and returns result.
        // It copies size, o and result because the dialog runs after choose has returned.
        auto choose = [&](const QPageSize& size, QPageLayout::Orientation o, int result) {
            prompt.dialog([&, size, o, result](QDialog* d) {
                QPrinter* printer = qobject_cast<QPageSetupDialog*>(d)->printer();
                shownMargins = printer->pageLayout().margins(QPageLayout::Millimeter);
                printer->setPageLayout(QPageLayout(size, o, QMarginsF(15, 12, 15, 12), QPageLayout::Millimeter));
                return result;
            });
        };
        TfrmPreview preview(&e);
        // The printer's layout is changed inside the dialog, but after Rejected the engine's page
        // size must stay as it was.
        choose(QPageSize(QPageSize::A4), QPageLayout::Landscape, QDialog::Rejected);
        trigger(&preview, "actPageSetup");
        QCOMPARE(e.pageSize(), QSizeF(241, 140));
        // The dialog showed the template's own margins.
        QCOMPARE(shownMargins.left(), e.reportTemplate().marginLeft);
        QCOMPARE(shownMargins.top(), e.reportTemplate().marginTop);

        choose(QPageSize(QPageSize::A4), QPageLayout::Landscape, QDialog::Accepted);
        trigger(&preview, "actPageSetup");
        // A4 landscape comes back as 297 × 210 mm, compared after rounding to whole millimetres.
        QCOMPARE(e.pageSize().toSize(), QSize(297, 210));
        QCOMPARE(e.pageMargins(), QMarginsF(15, 12, 15, 12));
        maybeGrab(&preview, "previewA4");
        // The first item's left edge is the 15 mm margin plus the template object's x scaled by
        // 267/223. 267 is 297 less the two 15 mm side margins, the width the layout now spreads
        // over.
        QCOMPARE(e.page(0).items.first().rect.left(), 15 + e.reportTemplate().bands[0].objects[0].x * 267 / 223);

        prompt.dialog([&](QDialog* d) {
            // Printing is sent to a PDF file so the page size and the text can be read back.
            qobject_cast<QPrintDialog*>(d)->printer()->setOutputFileName(pdf);
            return int(QDialog::Accepted);
        });
        trigger(&preview, "actPrint");
        QCOMPARE(BillFixtures::pdfPageMm(pdf), QSize(297, 210));
        QVERIFY(BillFixtures::pdfText(pdf).contains(kBill));
        QVERIFY2(prompt.problems.isEmpty(), qPrintable(prompt.problems.join('\n')));
    }

    // 编辑 opens the template in the designer; once saved there, the
    // preview shows the report made from the changed template.
    void editPreparesAgainAfterSaving()
    {
        TestEnv env(TestEnv::Data::Demo);
        BillFixtures::insertBills(env);
        BillFixtures::installTemplates(env);
        ReportEngine e;
        loadBill(env, e);
        ScriptedPrompt prompt;
        QString opened;
        prompt.dialog([&](QDialog* d) {
            auto* designer = qobject_cast<TfrmReportDesigner*>(d);
            opened = designer->windowTitle();
            const auto& t = designer->reportTemplate();
            // Keeps the index of the last PageHeader band found. It stays -1 when there is none.
            int band = -1;
            for (int i = 0; i < t.bands.size(); ++i)
                if (t.bands[i].type == ReportBand::Type::PageHeader)
                    band = i;
            designer->selectObject(band, 1); // the bill's name
            designer->setSelectedText(QStringLiteral("送 货 单"));
            // Saving inside the designer is what makes the preview prepare its pages again once
            // the dialog returns.
            d->findChild<QAction*>(QStringLiteral("actSave"))->trigger();
            return int(QDialog::Accepted);
        });
        TfrmPreview preview(&e);
        QVERIFY(preview.findChild<QAction*>(QStringLiteral("actEdit"))->isEnabled());
        trigger(&preview, "actEdit");
        QVERIFY2(prompt.problems.isEmpty(), qPrintable(prompt.problems.join('\n')));
        QCOMPARE(prompt.dialogsRun, QStringList{"frmReportDesigner"});
        QCOMPARE(opened, QStringLiteral("岚序报表设计器 - 销售出货.fr3"));
        // The warning against changing the template comes before the designer opens.
        QCOMPARE(prompt.shown.value(0).text, QStringLiteral("警告！在不熟悉岚序报表设计器前请勿修改本报表模板。"));
        QVERIFY2(pageText(e, 0).contains(QStringLiteral("送 货 单")), qPrintable(pageText(e, 0)));
        QVERIFY(!pageText(e, 0).contains(QStringLiteral("销售出货单")));
        // Closed without saving: nothing to make again.
        prompt.dialog([](QDialog*) { return int(QDialog::Rejected); });
        trigger(&preview, "actEdit");
        QVERIFY(pageText(e, 0).contains(QStringLiteral("送 货 单")));
    }
};

QTEST_MAIN(TestPreview)
#include "test_preview.moc"
