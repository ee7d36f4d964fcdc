// The list base, the grid services and the export, driven through a small
// trading-unit list made only for these tests.
#include "ScriptedPrompt.h"
#include "TestEnv.h"

#include "app/TfrmMain.h"
#include "common/DBGridEh.h"
#include "common/SaveFolder.h"
#include "db/Tdm.h"
#include "forms/TfrmBaseBaseInfoManager.h"
#include "settings/RunTime.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

// A list over ZlCustom with a searchable field combo. Add, delete and view only count their calls,
// so tests can see which action a key, a menu trigger or a double click reached.
class TestUnitList : public TfrmBaseBaseInfoLeftManager {
public:
    explicit TestUnitList(QWidget* parent = nullptr) : TfrmBaseBaseInfoLeftManager(parent)
    {
        setObjectName(QStringLiteral("frmTestUnits"));
        // The title has spaces at both ends; the main window's tab and the exported sheet name
        // both show it trimmed.
        setWindowTitle(QStringLiteral("  往来单位信息管理 "));
        setBaseSql(QStringLiteral("SELECT * FROM ZlCustom"));
        setKeyField(QStringLiteral("CusCode"));
        setEmptyText(QStringLiteral("当前没有往来单位记录。"));
        // Sum captions are matched against column titles, so both money columns get footer sums.
        setSumCaptions(QStringLiteral("应收账款,应付账款"));
        DBGrid->addColumn(QStringLiteral("CusCode"), QStringLiteral("往来单位编码"), ColumnFormat::Text);
        DBGrid->addColumn(QStringLiteral("CusName"), QStringLiteral("往来单位名称"));
        DBGrid->addColumn(QStringLiteral("InputDate"), QStringLiteral("录入时间"), ColumnFormat::DateTime);
        DBGrid->addColumn(QStringLiteral("CusNote"), QStringLiteral("往来单位描述"));
        DBGrid->addColumn(QStringLiteral("YsMoney"), QStringLiteral("应收账款"), ColumnFormat::Money);
        DBGrid->addColumn(QStringLiteral("YfMoney"), QStringLiteral("应付账款"), ColumnFormat::Money);
        // CusPrice is read but not shown; the exported rows hold only the six titled columns.
        DBGrid->addHiddenColumn(QStringLiteral("CusPrice"));
    }
    // Runs when the field combo drops down; each entry pairs a caption with the column it
    // searches. The combo starts empty and holds these three after a drop-down.
    void FillFieldCombo() override
    {
        addSearchField(QStringLiteral("编码"), QStringLiteral("CusCode"));
        addSearchField(QStringLiteral("单位名称"), QStringLiteral("CusName"));
        addSearchField(QStringLiteral("录入日期"), QStringLiteral("InputDate"));
    }
    void AddRecord() override { ++adds; }
    void DelRecord() override { ++deletes; }
    void ViewRecord() override { ++views; }
    int adds = 0;
    int deletes = 0;
    int views = 0;
};

// Values are bound in order, so quotes and percent signs in names are stored as written. CusState
// is 启用 for every unit this helper adds.
void addUnit(TestEnv& env, const QString& code, const QString& name, const QVariant& ys, const QVariant& yf,
    const QString& input = QStringLiteral("2011-03-01 09:00:00"), const QVariant& note = {})
{
    env.exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, YsMoney, YfMoney, InputDate, CusNote, CusState)"
                            " VALUES (?, ?, ?, ?, ?, ?, '启用')"),
        {code, name, ys, yf, input, note});
}

// Four units for the search and sum cases: a quote in 007's name, "50" in B03 and C04, two time
// stamps on 2011-03-05 (one at midnight), a Null receivable on C04 and a payable of 0.0001 on B03.
// Receivables sum to 0.1 + 0.2 + 1234.5 = 1234.8 and payables to 5 + 0 + 0.0001 + 2 = 7.0001.
void fillUnits(TestEnv& env)
{
    addUnit(env, QStringLiteral("007"), QStringLiteral("O'Brien 商行"), 0.1, 5, QStringLiteral("2011-03-05 14:22:10"));
    addUnit(env, QStringLiteral("A02"), QStringLiteral("华联超市"), 0.2, 0, QStringLiteral("2011-03-05 00:00:00"));
    addUnit(env, QStringLiteral("B03"), QStringLiteral("打折50%专卖"), 1234.5, 0.0001,
        QStringLiteral("2011-03-06 08:00:00"), QStringLiteral("备注"));
    addUnit(env, QStringLiteral("C04"), QStringLiteral("50元店"), QVariant(), 2, QStringLiteral("2011-03-04 23:59:59"));
}

// Fetches every row first, since the data set reads lazily and rowCount otherwise counts only the
// rows read so far.
QStringList shownCodes(TestUnitList& w)
{
    QStringList codes;
    LxDataSet* ds = w.DBGrid->dataSet();
    ds->fetchAll();
    for (int r = 0; r < ds->rowCount(); ++r)
        codes << ds->record(r).value(QStringLiteral("CusCode")).toString();
    return codes;
}

// Drops the combo down first, because the fields are added only then; before that, findText would
// return -1 and no field would be chosen.
void chooseField(TestUnitList& w, const QString& caption)
{
    w.cbbFieldDropDown();
    w.cbbField->setCurrentIndex(w.cbbField->findText(caption));
}

} // namespace

class TestFrameworkLists : public QObject {
    Q_OBJECT
private slots:
    void search_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QStringList>("codes");
        // Partial search ignores case, and the quote needs no escaping: o'brien finds O'Brien 商行.
        QTest::newRow("partial with a quote") << "单位名称"
                                              << "o'brien" << false << QStringList{"007"};
        // Exact search compares the whole name, so O'Brien alone misses O'Brien 商行.
        QTest::newRow("exact misses a part") << "单位名称"
                                             << "O'Brien" << true << QStringList{};
        // Exact search also ignores case: a02 finds A02.
        QTest::newRow("exact whole text") << "编码"
                                          << "a02" << true << QStringList{"A02"};
        // The percent sign is a plain character, not a LIKE wildcard; as a wildcard, 50% would
        // also match 50元店.
        QTest::newRow("percent is literal") << "单位名称"
                                            << "50%" << false << QStringList{"B03"};
        // A key of only spaces counts as empty and lists everything, even in exact mode.
        QTest::newRow("empty key shows all") << "单位名称"
                                             << "  " << true << QStringList{"007", "A02", "B03", "C04"};
        // A date key covers the whole day, so both 14:22:10 and 00:00:00 on 2011-03-05 match.
        QTest::newRow("date matches the whole day") << "录入日期"
                                                    << "2011-03-05" << false << QStringList{"007", "A02"};
        // Slashes, missing zeros and spaces are accepted: " 2011/3/4 " means 2011-03-04 and finds
        // C04 at 23:59:59.
        QTest::newRow("date typed loosely") << "录入日期"
                                            << " 2011/3/4 " << false << QStringList{"C04"};
    }
    void search()
    {
        QFETCH(QString, field);
        QFETCH(QString, key);
        QFETCH(bool, exact);
        QFETCH(QStringList, codes);
        TestEnv env;
        fillUnits(env);
        ScriptedPrompt prompt;
        TestUnitList w;
        w.show();
        chooseField(w, field);
        w.edtKey->setText(key);
        // A checked cbxLike means exact search, as the data column named exact shows.
        w.cbxLike->setChecked(exact);
        QTest::mouseClick(w.btnSearch, Qt::LeftButton);
        // None of these cases shows any message.
        QCOMPARE(prompt.shown.size(), 0);
        QCOMPARE(shownCodes(w), codes);
        // Refresh drops the search condition.
        QTest::mouseClick(w.btnRefresh, Qt::LeftButton);
        QCOMPARE(shownCodes(w).size(), 4);
    }

    void searchRefusals()
    {
        TestEnv env;
        fillUnits(env);
        ScriptedPrompt prompt;
        TestUnitList w;
        w.show();
        // A key typed without a field: told, and the field list drops down filled.
        QCOMPARE(w.cbbField->count(), 0);
        w.edtKey->setText(QStringLiteral("华联"));
        w.btnSearchClick();
        QCOMPARE(prompt.lastText(), QStringLiteral("请选择查询字段。"));
        QCOMPARE(prompt.shown.last().caption, QStringLiteral("友情提示"));
        QCOMPARE(w.cbbField->count(), 3);
        QVERIFY(w.cbbField->view()->isVisible());
        // The index stays -1: opening the list does not choose a field by itself.
        QCOMPARE(w.cbbField->currentIndex(), -1);
        QCOMPARE(shownCodes(w).size(), 4); // the list is untouched
        w.cbbField->hidePopup();

        // The key 华联 is still typed, so choosing the field and searching again finds A02.
        chooseField(w, QStringLiteral("单位名称"));
        w.btnSearchClick();
        QCOMPARE(shownCodes(w), QStringList{"A02"});
        chooseField(w, QStringLiteral("录入日期"));
        // February 30 does not exist, so the date is refused instead of being rolled over into
        // March.
        w.edtKey->setText(QStringLiteral("2011-02-30"));
        w.btnSearchClick();
        QCOMPARE(prompt.lastText(), QStringLiteral("日期非法，请重新输入。格式如：2011-01-01"));
        QCOMPARE(prompt.shown.last().caption, QStringLiteral("系统警告"));
        QCOMPARE(shownCodes(w), QStringList{"A02"}); // unchanged
        // The field list refills on every drop-down and keeps the choice.
        w.cbbFieldDropDown();
        QCOMPARE(w.cbbField->count(), 3);
        QCOMPARE(w.cbbField->currentText(), QStringLiteral("录入日期"));
        QTest::keyClicks(w.cbbField, "b"); // no typing, no jump by letter
        QCOMPARE(w.cbbField->currentText(), QStringLiteral("录入日期"));
    }

    void fieldListFromTheKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("down") << int(Qt::Key_Down);
        QTest::newRow("up") << int(Qt::Key_Up);
        QTest::newRow("space") << int(Qt::Key_Space);
    }
    void fieldListFromTheKeyboard()
    {
        // The list is filled when it drops down; the keys that walk or open
        // a closed combo reach the fields too.
        QFETCH(int, key);
        TestEnv env;
        ScriptedPrompt prompt;
        TestUnitList w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.cbbField->setFocus();
        QTest::keyClick(w.cbbField, Qt::Key(key));
        // A count of 3 shows that FillFieldCombo ran for this key, and the popup is open.
        QCOMPARE(w.cbbField->count(), 3);
        QVERIFY(w.cbbField->view()->isVisible());
        w.cbbField->hidePopup();
        QVERIFY(prompt.shown.isEmpty());
    }

    void footerSums()
    {
        TestEnv env;
        fillUnits(env);
        // MoneySet is two decimals for the first checks below.
        rt().MoneySet = QStringLiteral("0.00");
        TestUnitList w;
        w.show();
        DBGridEh* g = w.DBGrid;
        QVERIFY(g->footerVisible());
        const int code = g->dataSet()->fieldIndex(QStringLiteral("CusCode"));
        const int ys = g->dataSet()->fieldIndex(QStringLiteral("YsMoney"));
        const int yf = g->dataSet()->fieldIndex(QStringLiteral("YfMoney"));
        QCOMPARE(g->footerText(code), QStringLiteral("合计"));
        QCOMPARE(g->footerText(ys), QStringLiteral("1234.80")); // 0.1 + 0.2 + 1234.5 + Null, exactly
        QCOMPARE(g->footerText(yf), QStringLiteral("7.00"));
        // The cells use the money mask; stored values are not rounded.
        QCOMPARE(g->dataSet()->index(2, ys).data().toString(), QStringLiteral("1234.50"));
        QCOMPARE(g->dataSet()->record(2).value(yf).toDouble(), 0.0001);
        // Sums follow the condition, over all rows, not the fetched ones.
        w.RefreshRecord({{QStringLiteral("YfMoney > :v"), {{QStringLiteral(":v"), 1}}}});
        QCOMPARE(g->footerText(ys), QStringLiteral("0.10"));
        QCOMPARE(g->footerText(yf), QStringLiteral("7.00"));
        // With four decimals, the payable sum shows its last 0.0001 after a refresh: 7.0001.
        rt().MoneySet = QStringLiteral("0.0000");
        w.RefreshRecord();
        QCOMPARE(g->footerText(yf), QStringLiteral("7.0001"));
    }

    // A sum ends where the numbers above it end, whether the database summed
    // it (lists) or the window put it in (reports); the lead text and other
    // texts stay at the left.
    void footerSumsStandUnderTheirNumbers()
    {
        TestEnv env;
        fillUnits(env);
        // #,##0.00 adds thousands separators, so the receivable sum reads 1,234.80.
        rt().MoneySet = QStringLiteral("#,##0.00");
        DBGridEh g;
        g.dataSet()->setSql(QStringLiteral("SELECT CusCode, CusName, YsMoney, YfMoney FROM ZlCustom ORDER BY CusCode"));
        g.addColumn(QStringLiteral("CusCode"), QStringLiteral("编码"));
        g.addColumn(QStringLiteral("CusName"), QStringLiteral("名称"));
        g.addColumn(QStringLiteral("YsMoney"), QStringLiteral("应收账款"), ColumnFormat::Money);
        g.addColumn(QStringLiteral("YfMoney"), QStringLiteral("应付账款"), ColumnFormat::Money);
        QVERIFY(g.dataSet()->Open());
        // Only the receivable column is summed from the data; the payable footer is then set
        // directly, as a report window does.
        DBGridEhSum(&g, QStringLiteral("应收账款"));
        g.setFooterText(3, QStringLiteral("1,007.00"));
        // A text footer in a text column must stay at the left.
        g.setFooterText(1, QStringLiteral("四家"));
        // A fixed size gives all four columns room on screen for the pixel checks.
        g.resize(560, 240);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        QCOMPARE(g.footerText(2), QStringLiteral("1,234.80"));
        for (int c : {0, 1})
            QCOMPARE(g.footerAlignment(c), Qt::Alignment(Qt::AlignLeft));

        // Where the text in a cell of the grid ends on screen: the last
        // column of dark pixels in the band.
        const QImage shot = g.grab().toImage();
        // Scans every pixel of the rectangle and returns the rightmost x whose grey value is below
        // 140, or -1 when nothing in it is that dark.
        const auto inkEnd = [&](int left, int right, int top, int bottom) {
            int end = -1;
            for (int x = left; x < right; ++x)
                for (int y = top; y < bottom; ++y)
                    if (qGray(shot.pixel(x, y)) < 140)
                        end = x;
            return end;
        };
        QHeaderView* h = g.view()->horizontalHeader();
        auto* footer = g.findChild<QWidget*>(QStringLiteral("GridFooter"));
        QVERIFY(footer);
        const QModelIndex below = g.dataSet()->index(1, 2); // a row not selected
        // The cell's rectangle is mapped from the viewport to the grid, so it matches coordinates
        // in the grabbed image.
        const QRect rowBand(
            g.view()->viewport()->mapTo(&g, g.view()->visualRect(below).topLeft()), g.view()->visualRect(below).size());
        // Two pixels come off the footer's top and bottom so that its border lines are not counted
        // as ink.
        const QRect footBand = footer->geometry().adjusted(0, 2, 0, -2);
        for (int c : {2, 3}) {
            QCOMPARE(g.footerAlignment(c), Qt::Alignment(Qt::AlignRight));
            QVERIFY(Qt::Alignment(g.dataSet()->index(1, c).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignRight);
            const int left = g.view()->viewport()->mapTo(&g, QPoint(h->sectionViewportPosition(c), 0)).x();
            const int right = left + h->sectionSize(c) - 1; // short of the grid line
            const int number = inkEnd(left, right, rowBand.top() + 1, rowBand.bottom());
            const int sum = inkEnd(left, right, footBand.top(), footBand.bottom());
            // The number must end in the right half of its column, which shows it is
            // right-aligned, and the sum must end within one pixel of it.
            QVERIFY(number > left + h->sectionSize(c) / 2);
            QVERIFY2(qAbs(sum - number) <= 1,
                qPrintable(QStringLiteral("column %1: sum ends at %2, number at %3").arg(c).arg(sum).arg(number)));
        }
        // MoneySet is put back to two decimals for the tests that follow.
        rt().MoneySet = QStringLiteral("0.00");
    }

    void captionList_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("two") << "应收账款,应付账款" << QStringList{"应收账款", "应付账款"};
        // Empty pieces between commas are dropped, while a trailing comma keeps one empty item,
        // and spaces are kept as written.
        QTest::newRow("empty pieces inside dropped") << "a,,b" << QStringList{"a", "b"};
        QTest::newRow("trailing comma gives empty item") << "a," << QStringList{"a", ""};
        QTest::newRow("not trimmed") << " a,b " << QStringList{" a", "b "};
        QTest::newRow("single") << "库存数量" << QStringList{"库存数量"};
    }
    void captionList()
    {
        QFETCH(QString, list);
        QFETCH(QStringList, items);
        QCOMPARE(SplitCaptionList(list), items);
    }

    void sumMatchesCaptionsWithoutCase()
    {
        TestEnv env;
        fillUnits(env);
        DBGridEh g;
        g.dataSet()->setSql(QStringLiteral("SELECT CusCode, YsMoney AS Amount, YfMoney AS Other FROM ZlCustom"));
        g.addColumn(QStringLiteral("CusCode"), QStringLiteral("Code"));
        g.addColumn(QStringLiteral("Amount"), QStringLiteral("Amount"));
        g.addColumn(QStringLiteral("Other"), QStringLiteral("Other"));
        QVERIFY(g.dataSet()->Open());
        // The caption AMOUNT matches the title Amount. This column has no money format, and its
        // sum shows as 1234.8.
        DBGridEhSum(&g, QStringLiteral("AMOUNT"));
        QCOMPARE(g.footerText(1), QStringLiteral("1234.8"));
        // 合计 goes into the first column, which has no sum; Other was not named, so its footer
        // stays empty.
        QCOMPARE(g.footerText(0), QStringLiteral("合计"));
        QCOMPARE(g.footerText(2), QString());
        // Asking again after a reload, with one more column, and after the
        // data changed: the sums are those of the rows now shown.
        QVERIFY(g.dataSet()->Open());
        // A second call after reopening replaces the first; both names match their columns without
        // regard to case.
        DBGridEhSum(&g, QStringLiteral("amount,OTHER"));
        QCOMPARE(g.footerText(2), QStringLiteral("7.0001"));
        // D05 adds 1 to each sum: 1234.8 becomes 1235.8 and 7.0001 becomes 8.0001.
        addUnit(env, QStringLiteral("D05"), QStringLiteral("新"), 1, 1);
        QVERIFY(g.dataSet()->Open());
        DBGridEhSum(&g, QStringLiteral("amount,OTHER"));
        QCOMPARE(g.footerText(1), QStringLiteral("1235.8"));
        QCOMPARE(g.footerText(2), QStringLiteral("8.0001"));
    }

    void sortingByTitleClicks()
    {
        TestEnv env;
        fillUnits(env);
        TestUnitList w;
        w.show();
        DBGridEh* g = w.DBGrid;
        const int name = g->dataSet()->fieldIndex(QStringLiteral("YsMoney"));
        QHeaderView* h = g->view()->horizontalHeader();
        const QString before = g->footerText(name);
        // Emitting the header's sectionClicked signal runs the grid's sort, as a click on the
        // title would.
        emit h->sectionClicked(name);
        QCOMPARE(g->dataSet()->sortOrder(), Qt::AscendingOrder);
        QVERIFY(g->dataSet()->selectText().contains(QStringLiteral("ORDER BY")));
        // Ascending puts C04's Null first, then 0.1, 0.2 and 1234.5. The ORDER BY in the select
        // text shows that the database does the sorting.
        QCOMPARE(shownCodes(w), (QStringList{"C04", "007", "A02", "B03"}));
        QVERIFY(h->isSortIndicatorShown());
        QCOMPARE(h->sortIndicatorSection(), name);
        QCOMPARE(h->sortIndicatorOrder(), Qt::AscendingOrder);
        emit h->sectionClicked(name);
        // A second click on the same title reverses the order, with the Null last.
        QCOMPARE(shownCodes(w), (QStringList{"B03", "A02", "007", "C04"}));
        QCOMPARE(h->sortIndicatorOrder(), Qt::DescendingOrder);
        emit h->sectionClicked(name);
        QCOMPARE(h->sortIndicatorOrder(), Qt::AscendingOrder);
        // Sorting only reorders the rows, so the footer sum stays the same.
        QCOMPARE(g->footerText(name), before);
        // Another column starts ascending again.
        emit h->sectionClicked(g->dataSet()->fieldIndex(QStringLiteral("CusCode")));
        // CusCode ascending starts with 007, since digits sort before letters.
        QCOMPARE(shownCodes(w).first(), QStringLiteral("007"));
        // A search keeps the order.
        chooseField(w, QStringLiteral("单位名称"));
        w.edtKey->setText(QStringLiteral("50"));
        w.btnSearchClick();
        // A name search for 50 keeps the code order: B03 before C04.
        QCOMPARE(shownCodes(w), (QStringList{"B03", "C04"}));
        // A query without the sort column opens unsorted.
        g->dataSet()->setSql(QStringLiteral("SELECT CusName FROM ZlCustom"));
        QVERIFY(g->dataSet()->Open());
        // The new query has no CusCode column, so the order is dropped and the header shows no
        // indicator.
        QVERIFY(g->dataSet()->orderField().isEmpty());
        QVERIFY(!h->isSortIndicatorShown());
    }

    void longListsStayCompleteInBoundedMemory_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("direction");
        QTest::addColumn<bool>("keyed");
        // Ten rows in all: for keyed and unkeyed sets, unsorted, plus YsMoney and CusName in both
        // directions.
        for (bool keyed : {true, false}) {
            const char* k = keyed ? "keyed" : "no key";
            QTest::addRow("unsorted, %s", k) << QString() << int(Qt::AscendingOrder) << keyed;
            for (const char* col : {"YsMoney", "CusName"})
                for (Qt::SortOrder o : {Qt::AscendingOrder, Qt::DescendingOrder})
                    QTest::addRow("%s %s, %s", col, o == Qt::AscendingOrder ? "up" : "down", k)
                        << QString::fromLatin1(col) << int(o) << keyed;
        }
    }
    void longListsStayCompleteInBoundedMemory()
    {
        // More rows than the data set keeps in memory, with many equal
        // values, Nulls, and names equal but for letter case: the order is
        // total only with the key, and dropped pages are read again.
        QFETCH(QString, order);
        QFETCH(int, direction);
        QFETCH(bool, keyed);
        constexpr int kRows = 12000;
        // 12000 rows must be more than the cache holds, so pages are dropped and have to be read
        // again.
        QVERIFY(kRows > LxDataSet::kCachedPages * LxDataSet::kChunk);
        TestEnv env;
        // Codes run from U00001 to U12000. Names are 'a' or 'A' followed by i % 7, e.g. 'a3' for i
        // = 3 and 'A1' for i = 1, so many names tie or differ only in case. YsMoney is Null on
        // every eleventh row and otherwise one of 13 values from 0 to 18.
        env.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                "INSERT INTO ZlCustom (CusCode, CusName, YsMoney) "
                                "SELECT printf('U%05d', i), CASE i % 3 WHEN 0 THEN 'a' ELSE 'A' END || (i % 7),"
                                " CASE WHEN i % 11 = 0 THEN NULL ELSE (i % 13) * 1.5 END FROM n")
                     .arg(kRows));
        LxDataSet ds;
        ds.setBase(QStringLiteral("SELECT CusCode, CusName, YsMoney FROM ZlCustom"));
        if (keyed)
            ds.setKeyColumns({QStringLiteral("CusCode")});
        if (!order.isEmpty())
            ds.setOrder(order, Qt::SortOrder(direction));
        QVERIFY(ds.Open());
        QCOMPARE(ds.rowCount(), int(LxDataSet::kChunk)); // lazily
        // Scrolling on a few pages, then to the end.
        for (int i = 0; i < 6; ++i)
            ds.fetchMore();
        // Six more fetches after the first chunk give seven chunks.
        QCOMPARE(ds.rowCount(), 7 * int(LxDataSet::kChunk));
        ds.fetchAll();
        QCOMPARE(ds.rowCount(), kRows);
        // Even with every row counted, the cache keeps at most kCachedPages chunks.
        QVERIFY(ds.cachedRowCount() <= LxDataSet::kCachedPages * LxDataSet::kChunk);
        QVERIFY(!ds.incomplete());

        // Walking from the top reads the dropped pages again.
        const int col = order.isEmpty() ? -1 : ds.fieldIndex(order);
        QStringList codes;
        QSet<QString> seen;
        for (int r = 0; r < kRows; ++r) {
            codes << ds.rawValue(r, 0).toString();
            seen.insert(codes.last());
            if (col >= 0 && r > 0) {
                const QVariant a = ds.rawValue(r - 1, col), b = ds.rawValue(r, col);
                // Nulls first going up, last going down.
                const int c = a.isNull() || b.isNull() ? (a.isNull() ? (b.isNull() ? 0 : -1) : 1)
                    : col == 1                         ? a.toString().compare(b.toString(), Qt::CaseInsensitive)
                                                       : (a.toDouble() < b.toDouble()        ? -1
                                                               : a.toDouble() > b.toDouble() ? 1
                                                                                             : 0);
                QVERIFY2(direction == Qt::AscendingOrder ? c <= 0 : c >= 0, qPrintable(QString::number(r)));
            }
        }
        // 12000 distinct codes show that no row was lost or read twice across the dropped and
        // reloaded pages.
        QCOMPARE(seen.size(), kRows);
        QVERIFY(ds.cachedRowCount() <= LxDataSet::kCachedPages * LxDataSet::kChunk);
        // A jump back to a dropped page finds the same rows.
        for (int r : {5, 3000, 700, kRows - 1})
            QCOMPARE(ds.rawValue(r, 0).toString(), codes[r]);
        QCOMPARE(ds.record(4321).value(QStringLiteral("CusCode")).toString(), codes[4321]);
    }

    void failedReadSaysTheListIsIncomplete_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<bool>("toTheEnd");
        QTest::newRow("scrolling") << QString() << false;
        QTest::newRow("last row") << QString() << true;
        QTest::newRow("sorted, scrolling") << QStringLiteral("CusCode") << false;
        QTest::newRow("sorted, last row") << QStringLiteral("CusCode") << true;
    }
    void failedReadSaysTheListIsIncomplete()
    {
        // Rows past U00300 fail to compute; the footer sums, which do not
        // need that column, still count them all.
        QFETCH(QString, order);
        QFETCH(bool, toTheEnd);
        TestEnv env;
        // 900 rows, each with YsMoney 1.
        env.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 900) "
                                "INSERT INTO ZlCustom (CusCode, YsMoney) SELECT printf('U%05d', i), 1 FROM n"));
        ScriptedPrompt prompt;
        DBGridEh g;
        // For codes after U00300, the length is 6, so abs gets -1 minus the largest 64-bit
        // integer; SQLite cannot negate that result and reports an integer overflow. Earlier codes
        // give Null.
        g.dataSet()->setSql(QStringLiteral("SELECT CusCode, YsMoney, CASE WHEN CusCode > 'U00300' THEN abs((5 - "
                                           "length(CusCode)) - 9223372036854775807)"
                                           " END AS Bad FROM ZlCustom"));
        g.dataSet()->setKeyColumns({QStringLiteral("CusCode")});
        g.addColumn(QStringLiteral("CusCode"), QStringLiteral("编码"));
        g.addColumn(QStringLiteral("YsMoney"), QStringLiteral("金额"));
        if (!order.isEmpty())
            g.dataSet()->setOrder(order, Qt::AscendingOrder);
        QVERIFY(g.dataSet()->Open());
        DBGridEhSum(&g, QStringLiteral("金额"));
        // The sum is already complete before any failing page is read, and no incomplete note
        // shows yet.
        QCOMPARE(g.footerText(1), QStringLiteral("900"));
        QVERIFY(g.incompleteText().isEmpty());
        // Jumping to the last row and fetching page by page must both stop after the first chunk,
        // with the data set marked incomplete and unable to fetch more.
        if (toTheEnd) {
            QVERIFY(g.Last());
        } else {
            while (g.dataSet()->canFetchMore())
                g.dataSet()->fetchMore();
        }
        QCOMPARE(g.dataSet()->rowCount(), int(LxDataSet::kChunk));
        QVERIFY(g.dataSet()->incomplete());
        QVERIFY(!g.dataSet()->canFetchMore());
        QVERIFY2(g.incompleteText().contains(QStringLiteral("列表不完整")), qPrintable(g.incompleteText()));
        // Pending events are run before counting; one message is expected however many reads were
        // tried.
        QCoreApplication::processEvents();
        QCOMPARE(prompt.shown.size(), 1);
        QVERIFY2(prompt.lastText().startsWith(QStringLiteral("读取数据失败，列表不完整。错误信息：")),
            qPrintable(prompt.lastText()));
        QVERIFY(prompt.lastText().contains(QStringLiteral("overflow")));
        QCOMPARE(prompt.shown.last().caption, QStringLiteral("错误提示"));
        // Once the rows read again, the note goes.
        env.exec(QStringLiteral("DELETE FROM ZlCustom WHERE CusCode > 'U00300'"));
        // With the failing rows gone, reopening gives all 300 rows and clears the note without a
        // new message.
        QVERIFY(g.dataSet()->Open());
        g.dataSet()->fetchAll();
        QCOMPARE(g.dataSet()->rowCount(), 300);
        QVERIFY(g.incompleteText().isEmpty());
        QCOMPARE(prompt.shown.size(), 1);
    }

    void filtersComposeWithAnyBase_data()
    {
        // Bases whose text holds "where" in other roles than the clause.
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("value");
        QTest::newRow("subquery with its own WHERE")
            << "SELECT c.*, (SELECT COUNT(*) FROM ZlEmployee e WHERE e.EmpCode = c.CusCode) AS Emps FROM ZlCustom c"
            << "Emps"
            << "0";
        QTest::newRow("string literal") << "SELECT *, 'somewhere else' AS Place FROM ZlCustom"
                                        << "Place"
                                        << "somewhere else";
        QTest::newRow("column named Somewhere") << "SELECT *, CusNote AS Somewhere FROM ZlCustom"
                                                << "Somewhere"
                                                << "备注";
    }
    // The search condition must join each base as a whole, not attach itself to a "where" found
    // inside a subquery, a literal or a column name. Only B03 matches 50%.
    void filtersComposeWithAnyBase()
    {
        QFETCH(QString, base);
        QFETCH(QString, extra);
        QFETCH(QString, value);
        TestEnv env;
        fillUnits(env);
        rt().MoneySet = QStringLiteral("0.00");
        ScriptedPrompt prompt;
        TestUnitList w;
        w.setBaseSql(base);
        w.show();
        QCOMPARE(shownCodes(w).size(), 4);
        chooseField(w, QStringLiteral("单位名称"));
        w.edtKey->setText(QStringLiteral("50%"));
        w.btnSearchClick();
        QVERIFY(prompt.shown.isEmpty());
        QCOMPARE(shownCodes(w), QStringList{"B03"});
        // The base's text is kept as written: nothing upper-cased.
        QCOMPARE(w.DBGrid->value(extra).toString(), value);
        QCOMPARE(w.DBGrid->dataSet()->base(), base);
        // The footer sums the same rows.
        QCOMPARE(w.DBGrid->footerText(w.DBGrid->dataSet()->fieldIndex(QStringLiteral("YsMoney"))),
            QStringLiteral("1234.50"));
        QTest::mouseClick(w.btnRefresh, Qt::LeftButton);
        QCOMPARE(shownCodes(w).size(), 4);
    }

    void savedRecordStaysInView_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QStringList>("searchedAgain");
        // A new row outside the search stays listed after saving, and the sum covers both rows:
        // 0.2 + 3 = 3.20. A fresh search drops it.
        QTest::newRow("added, outside the filter")
            << "INSERT INTO ZlCustom (CusCode, CusName, YsMoney) VALUES ('E05', '新客户', 3)"
            << "E05" << QStringList{"A02", "E05"} << "3.20" << QStringList{"A02"};
        // A row changed so that it no longer matches stays listed once, with sum 3.00; a fresh
        // search finds nothing.
        QTest::newRow("changed out of the filter")
            << "UPDATE ZlCustom SET CusName = '联华', YsMoney = 3 WHERE CusCode = 'A02'"
            << "A02" << QStringList{"A02"} << "3.00" << QStringList{};
        // A new row that matches stays listed and also survives the fresh search.
        QTest::newRow("added inside the filter")
            << "INSERT INTO ZlCustom (CusCode, CusName, YsMoney) VALUES ('E05', '华联二店', 3)"
            << "E05" << QStringList{"A02", "E05"} << "3.20" << QStringList{"A02", "E05"};
    }
    void savedRecordStaysInView()
    {
        QFETCH(QString, change);
        QFETCH(QString, key);
        QFETCH(QStringList, codes);
        QFETCH(QString, sum);
        QFETCH(QStringList, searchedAgain);
        TestEnv env;
        fillUnits(env);
        rt().MoneySet = QStringLiteral("0.00");
        ScriptedPrompt prompt;
        TestUnitList w;
        w.show();
        chooseField(w, QStringLiteral("单位名称"));
        w.edtKey->setText(QStringLiteral("华联"));
        w.btnSearchClick();
        QCOMPARE(shownCodes(w), QStringList{"A02"});
        env.exec(change);
        // Runs after the change is stored; the saved key is listed with the current results and
        // becomes the current row.
        w.ShowSavedRecord(key);
        QCOMPARE(shownCodes(w), codes);
        QCOMPARE(w.CurrentText(QStringLiteral("CusCode")), key);
        // The footer sums what is listed.
        QCOMPARE(w.DBGrid->footerText(w.DBGrid->dataSet()->fieldIndex(QStringLiteral("YsMoney"))), sum);
        // A reload keeps the record listed; the next search starts afresh.
        w.Reload();
        QCOMPARE(shownCodes(w), codes);
        w.btnSearchClick();
        QCOMPARE(shownCodes(w), searchedAgain);
        QVERIFY(prompt.shown.isEmpty());
    }

    void unreadRowsSurviveALostRead()
    {
        TestEnv env;
        env.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 900) "
                                "INSERT INTO ZlCustom (CusCode) SELECT printf('U%05d', i) FROM n"));
        LxDataSet ds;
        ds.setSql(QStringLiteral("SELECT CusCode FROM ZlCustom ORDER BY CusCode"));
        QVERIFY(ds.Open());
        // All cursors are released after the first chunk, so the fetches that follow go on without
        // the first read.
        LxDataSet::ReleaseAllCursors();
        ds.fetchMore();
        QCOMPARE(ds.rowCount(), 2 * int(LxDataSet::kChunk));
        // A transaction rolled back while the read is open.
        QVERIFY(env.data().BeginTrans());
        env.exec(QStringLiteral("UPDATE ZlCustom SET CusName = 'x'"));
        env.data().RollbackTrans();
        ds.fetchAll();
        QCOMPARE(ds.rowCount(), 900);
        for (int r = 0; r < 900; ++r)
            QCOMPARE(ds.rawValue(r, 0).toString(), QStringLiteral("U%1").arg(r + 1, 5, 10, QLatin1Char('0')));
    }

    void layoutRoundTrip()
    {
        TestEnv env;
        fillUnits(env);
        // The layout file is named after the window's object name.
        const QString file = GridLayoutFile(QStringLiteral("frmTestUnits"));
        {
            TestUnitList w;
            w.show();
            QHeaderView* h = w.DBGrid->view()->horizontalHeader();
            QVERIFY(!QFile::exists(file));
            // Without a saved layout the columns open fitted to the rows.
            QList<int> opened;
            for (int logical : w.DBGrid->visibleColumns())
                opened << h->sectionSize(logical);
            // Refitting from the rows changes no width, so the list already opened fitted to them.
            FitGridColumns(w.DBGrid, FitRows::Read);
            for (int i = 0; i < opened.size(); ++i)
                QCOMPARE(h->sectionSize(w.DBGrid->visibleColumns()[i]), opened[i]);
            const int name = w.DBGrid->dataSet()->fieldIndex(QStringLiteral("CusName"));
            // A width and a leftmost position are set by hand; closing the window saves them.
            h->resizeSection(name, 231);
            h->moveSection(h->visualIndex(name), 0);
            w.close(); // saves, creating GridDB/
        }
        QVERIFY(QFile::exists(file));
        QSettings ini(file, QSettings::IniFormat);
        // The saved file is an INI file with a DBGridParams group.
        QVERIFY(ini.childGroups().contains(QStringLiteral("DBGridParams")));
        {
            TestUnitList w;
            w.show();
            QHeaderView* h = w.DBGrid->view()->horizontalHeader();
            const int name = w.DBGrid->dataSet()->fieldIndex(QStringLiteral("CusName"));
            QCOMPARE(h->visualIndex(name), 0);
            QCOMPARE(h->sectionSize(name), 231);
            // "合计" stays under the leftmost column, once.
            const int code = w.DBGrid->dataSet()->fieldIndex(QStringLiteral("CusCode"));
            // 合计 follows the leftmost column as it moves and never shows twice.
            QCOMPARE(w.DBGrid->footerText(name), QStringLiteral("合计"));
            QCOMPARE(w.DBGrid->footerText(code), QString());
            // A reload keeps what the operator arranged.
            w.RefreshRecord();
            QCOMPARE(h->visualIndex(name), 0);
            QCOMPARE(h->sectionSize(name), 231);
            QCOMPARE(w.DBGrid->footerText(name), QStringLiteral("合计"));
            QCOMPARE(w.DBGrid->footerText(code), QString());
            h->moveSection(h->visualIndex(code), 0);
            QCOMPARE(w.DBGrid->footerText(code), QStringLiteral("合计"));
            QCOMPARE(w.DBGrid->footerText(name), QString());
        }
        // A grid whose data never opened stores nothing.
        const QByteArray saved = [&] {
            QFile f(file);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        {
            TestUnitList w; // never shown, so never loaded
            // SaveDBGridCol returns false for a grid whose data never opened, and closing that
            // window leaves the file byte for byte as it was.
            QVERIFY(!SaveDBGridCol(QStringLiteral("frmTestUnits"), w.DBGrid));
            w.close();
        }
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), saved);
    }

    void livesInTheMainWindow()
    {
        TestEnv env;
        fillUnits(env);
        ScriptedPrompt prompt;
        rt().CurUserCode = QStringLiteral("admin");
        rt().HelpTip = 1;
        TfrmMain main;
        main.show();
        QPointer<TestUnitList> ref;
        // A second call returns the same window while the QPointer still holds it.
        TestUnitList* w = main.ShowMPIForm(ref);
        QCOMPARE(main.ShowMPIForm(ref), w); // one instance
        QCOMPARE(main.MainPage->tabText(main.MainPage->currentIndex()), QStringLiteral("往来单位信息管理"));
        // The list opens maximized in its sub-window, and its tab shows the trimmed title.
        QVERIFY(main.subWindowOf(w)->isMaximized());
        QCOMPARE(w->DBGrid->dataSet()->rowCount(), 4);
        // Escape does not hide it inside its tab.
        QTest::keyClick(w->DBGrid->view(), Qt::Key_Escape);
        QVERIFY(w->isVisible());
        QTest::mouseClick(w->btnClose, Qt::LeftButton);
        // Deferred deletes are run so that the closed window is destroyed and the QPointer turns
        // null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(ref.isNull());
        QVERIFY(main.moduleWindows().isEmpty() || !main.moduleWindows().contains(w));
        // Closing the tab saved the layout file.
        QVERIFY(QFile::exists(GridLayoutFile(QStringLiteral("frmTestUnits"))));
        // Opening again makes a fresh window.
        w = main.ShowMPIForm(ref);
        QVERIFY(w);
        QVERIFY(prompt.problems.isEmpty());

        // Leaving the program with the list open keeps its arrangement too.
        QHeaderView* h = w->DBGrid->view()->horizontalHeader();
        const int note = w->DBGrid->dataSet()->fieldIndex(QStringLiteral("CusNote"));
        h->resizeSection(note, 177);
        rt().OutIfTip = 1;
        rt().AutoBackup = 0;
        QVERIFY(main.close());
        QSettings ini(GridLayoutFile(QStringLiteral("frmTestUnits")), QSettings::IniFormat);
        // Columns and Widths are parallel lists split on ';', so the width sits at the index of
        // CusNote in the column list.
        const QStringList fields = ini.value(QStringLiteral("DBGridParams/Columns")).toString().split(QLatin1Char(';'));
        const QStringList widths = ini.value(QStringLiteral("DBGridParams/Widths")).toString().split(QLatin1Char(';'));
        QCOMPARE(widths.value(fields.indexOf(QStringLiteral("CusNote"))), QStringLiteral("177"));
    }

    void fitColumns()
    {
        TestEnv env;
        DBGridEh g;
        g.dataSet()->setSql(QStringLiteral("SELECT CusCode, CusName FROM ZlCustom"));
        g.addColumn(QStringLiteral("CusCode"), QStringLiteral("编码"));
        g.addColumn(QStringLiteral("CusName"), QStringLiteral("名称"));
        QVERIFY(g.dataSet()->Open());
        FitGridColumns(&g);
        QHeaderView* h = g.view()->horizontalHeader();
        // With no rows, the column width comes from the unit count in the comment.
        QCOMPARE(h->sectionSize(0), g.pixelsForUnits(12)); // empty: 10 + 2
        addUnit(env, QStringLiteral("1"), QStringLiteral("中文名称长一些"), 0, 0);
        QVERIFY(g.dataSet()->Open());
        FitGridColumns(&g);
        QCOMPARE(h->sectionSize(1), g.pixelsForUnits(14 + 2)); // seven wide characters
        QCOMPARE(h->sectionSize(0), g.pixelsForUnits(4 + 2)); // the title "编码" is wider than "1"
        // A long address is capped, so the columns beside it stay in sight.
        addUnit(env, QStringLiteral("2"), QString(50, QChar(0x5730)), 0, 0);
        QVERIFY(g.dataSet()->Open());
        FitGridColumns(&g);
        // Fifty wide characters would need 100 units plus 2, which is more than the cap, so the
        // column stops at kFittedWidthCap.
        QVERIFY(g.pixelsForUnits(100 + 2) > kFittedWidthCap);
        QCOMPARE(h->sectionSize(1), kFittedWidthCap);
        QCOMPARE(h->sectionSize(0), g.pixelsForUnits(4 + 2));
    }

    // Names that differ only at their ends open whole, so the operator can
    // tell them apart; a remark longer than any screen is capped; and once
    // the operator has arranged the columns, the list opens as arranged.
    void listOpensFittedUntilArranged()
    {
        TestEnv env;
        // Three names that are alike up to their last character.
        const QStringList names = {QStringLiteral("中性笔 0.5mm 黑色 12支装 蓝"),
            QStringLiteral("中性笔 0.5mm 黑色 12支装 红"), QStringLiteral("中性笔 0.5mm 黑色 12支装 黑")};
        for (int i = 0; i < names.size(); ++i)
            addUnit(env, QStringLiteral("P%1").arg(i), names[i], 0, 0, QStringLiteral("2011-03-01 09:00:00"),
                QString(80, QChar(0x5730)));
        const QString file = GridLayoutFile(QStringLiteral("frmTestUnits"));
        {
            TestUnitList w;
            w.show();
            QVERIFY(!QFile::exists(file));
            QHeaderView* h = w.DBGrid->view()->horizontalHeader();
            const QFontMetrics fm = w.DBGrid->view()->fontMetrics();
            const int name = w.DBGrid->dataSet()->fieldIndex(QStringLiteral("CusName"));
            for (const QString& n : names)
                QVERIFY2(fm.horizontalAdvance(n) + 8 <= h->sectionSize(name), qPrintable(n));
            QVERIFY(h->sectionSize(name) < kFittedWidthCap);
            QCOMPARE(h->sectionSize(w.DBGrid->dataSet()->fieldIndex(QStringLiteral("CusNote"))), kFittedWidthCap);
            // The time stamp is no longer cut to "2011-03-01 0…" either.
            const int input = w.DBGrid->dataSet()->fieldIndex(QStringLiteral("InputDate"));
            QVERIFY(fm.horizontalAdvance(w.DBGrid->dataSet()->index(0, input).data().toString()) + 8
                <= h->sectionSize(input));
            // Narrowing the column by hand and closing saves the layout, which the next window
            // uses instead of fitting.
            h->resizeSection(name, 90);
            w.close();
        }
        {
            TestUnitList w;
            w.show();
            QCOMPARE(w.DBGrid->view()->horizontalHeader()->sectionSize(
                         w.DBGrid->dataSet()->fieldIndex(QStringLiteral("CusName"))),
                90);
        }
    }

    // Ctrl+D and Ctrl+A reach delete and add from the grid. Once btnDel is disabled, neither the
    // shortcut nor triggering N3 deletes, and a hidden btnView stops double clicks from viewing.
    void menuFollowsButtons()
    {
        TestEnv env;
        fillUnits(env);
        ScriptedPrompt prompt;
        TestUnitList w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.DBGrid->view()->setFocus();
        QTest::keyClick(w.DBGrid->view(), Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(w.deletes, 1);
        QTest::keyClick(w.DBGrid->view(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(w.adds, 1);
        w.btnDel->setEnabled(false);
        QTest::keyClick(w.DBGrid->view(), Qt::Key_D, Qt::ControlModifier);
        w.N3->trigger();
        QCOMPARE(w.deletes, 1);
        const QModelIndex cell = w.DBGrid->dataSet()->index(1, 0);
        emit w.DBGrid->view()->doubleClicked(cell);
        QCOMPARE(w.views, 1);
        w.btnView->setVisible(false);
        emit w.DBGrid->view()->doubleClicked(cell);
        QCOMPARE(w.views, 1);
        // Print is hidden in this base; its menu entry too.
        QVERIFY(!w.btnPrint->isVisibleTo(&w));
        QVERIFY(!w.N7->isVisible());
        QCOMPARE(w.btnAdd->toolTip(), QStringLiteral("打开新增记录窗体"));
        QCOMPARE(w.btnAdd->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    }

    void rightsOnFirstShowing()
    {
        TestEnv env;
        fillUnits(env);
        ScriptedPrompt prompt;
        rt().CurUserCode = QStringLiteral("clerk");
        // These rows give user clerk the module mmCustom and, under it with UpKey 500, entries for
        // btnDel and btnView with both last flags 0.
        const QString ins
            = QStringLiteral("INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleEnName, IfForm, CanPop)"
                             " VALUES ('clerk', ?, ?, ?, ?, ?)");
        env.exec(ins, {500, 0, "mmCustom", 1, 1});
        env.exec(ins, {501, 500, "btnDel", 0, 0});
        env.exec(ins, {502, 500, "btnView", 0, 0});
        TestUnitList w;
        w.setModuleKey(QStringLiteral("mmCustom"));
        w.show();
        // With those rows, showing the window disables delete and view while add stays enabled;
        // the blocked actions run nothing and show nothing.
        QVERIFY(!w.btnDel->isEnabled());
        QVERIFY(!w.btnView->isEnabled());
        QVERIFY(w.btnAdd->isEnabled());
        w.N3->trigger();
        emit w.DBGrid->view()->doubleClicked(w.DBGrid->dataSet()->index(0, 0));
        QCOMPARE(w.deletes, 0);
        QCOMPARE(w.views, 0);
        QVERIFY(prompt.shown.isEmpty());
    }

    // Moves past either end stay at the end without a message. With no rows (1 = 0), the current
    // row is -1 and moves do nothing.
    void navigation()
    {
        TestEnv env;
        fillUnits(env);
        ScriptedPrompt prompt;
        TestUnitList w;
        w.show();
        DBGridEh* g = w.DBGrid;
        QCOMPARE(g->currentRow(), 0);
        w.runLast();
        QCOMPARE(g->currentRow(), 3);
        w.runNext();
        QCOMPARE(g->currentRow(), 3);
        w.runPrior();
        QCOMPARE(g->currentRow(), 2);
        w.runFirst();
        w.runPrior();
        QCOMPARE(g->currentRow(), 0);
        w.runNext();
        QCOMPARE(g->currentRow(), 1);
        w.RefreshRecord({{QStringLiteral("1 = 0"), {}}});
        w.runNext();
        w.runLast();
        QCOMPARE(g->currentRow(), -1);
        QVERIFY(prompt.shown.isEmpty());
    }

    void findInGrid()
    {
        TestEnv env;
        fillUnits(env);
        TestUnitList w;
        w.show();
        DBGridEh* g = w.DBGrid;
        // findNext starts after the current row and wraps around. 50 is in B03 and C04, so the
        // third search goes back to row 2. A miss returns false and keeps the current row.
        QVERIFY(g->findNext(QStringLiteral("超市")));
        QCOMPARE(g->currentRow(), 1);
        QVERIFY(g->findNext(QStringLiteral("50")));
        QCOMPARE(g->currentRow(), 2);
        QVERIFY(g->findNext(QStringLiteral("50")));
        QCOMPARE(g->currentRow(), 3);
        QVERIFY(g->findNext(QStringLiteral("50"))); // wraps to the top
        QCOMPARE(g->currentRow(), 2);
        QVERIFY(!g->findNext(QStringLiteral("没有这个")));
        QCOMPARE(g->currentRow(), 2);
    }

    void exportOutcomes()
    {
        TestEnv env;
        fillUnits(env);
        QTemporaryDir out;
        ScriptedPrompt prompt;
        TestUnitList w;
        // Closed data set: nothing to export, no dialog.
        w.ToExcel(w.DBGrid, QStringLiteral("x"));
        QCOMPARE(prompt.lastText(), QStringLiteral("没有数据可导出。"));
        QCOMPARE(prompt.shown.last().caption, QStringLiteral("系统警告"));
        w.show();
        // Empty list: the same.
        w.RefreshRecord({{QStringLiteral("1 = 0"), {}}});
        w.runExcel();
        QCOMPARE(prompt.shown.size(), 2);
        QCOMPARE(prompt.lastText(), QStringLiteral("没有数据可导出。"));
        w.RefreshRecord();

        // Cancelled dialog: silent.
        prompt.file(QString());
        w.runExcel();
        QCOMPARE(prompt.shown.size(), 2);

        // Existing file: warning, untouched, no question.
        const QString existing = out.filePath(QStringLiteral("old.xlsx"));
        QFile f(existing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep");
        f.close();
        // The name without extension gets .xlsx, so old becomes the existing old.xlsx and is
        // refused; its 4 bytes stay.
        prompt.file(out.filePath(QStringLiteral("old")));
        w.runExcel();
        QCOMPARE(prompt.lastText(), QStringLiteral("文件已经存在，请输入其它的文件名。"));
        QCOMPARE(QFileInfo(existing).size(), 4);

        // Cannot write: failure message.
        prompt.file(out.filePath(QStringLiteral("no/such/dir/a.xlsx")));
        w.runExcel();
        QCOMPARE(prompt.lastText(), QStringLiteral("导出文件失败，请您重新试一下次。"));
        QCOMPARE(prompt.shown.last().caption, QStringLiteral("错误提示"));

        // Exported; the name gets .xlsx; the answer Yes opens that file.
        const QString target = out.filePath(QStringLiteral("units"));
        prompt.file(target).yes();
        w.runExcel();
        QCOMPARE(prompt.lastText(),
            QStringLiteral("文件已经成功导出到：") + QDir::toNativeSeparators(target + ".xlsx")
                + QStringLiteral("\n是否现在打开该文件？"));
        // Yes opens the exported file; the prompt records the path in openedUrls.
        QCOMPARE(prompt.openedUrls, QStringList{target + ".xlsx"});
        QVERIFY(prompt.problems.isEmpty());

        // A name already ending in .xlsx is kept; No opens nothing.
        prompt.file(out.filePath(QStringLiteral("b.XLSX"))).no();
        w.runExcel();
        QVERIFY(QFile::exists(out.filePath(QStringLiteral("b.XLSX"))));
        // No leaves the count at the single earlier open.
        QCOMPARE(prompt.openedUrls.size(), 1);

        // Yes, but the desktop has no program for it: said, with where the file is.
        prompt.opens = false;
        prompt.file(out.filePath(QStringLiteral("c"))).yes();
        w.runExcel();
        QCOMPARE(prompt.shown.last().caption, QStringLiteral("系统警告"));
        QVERIFY2(prompt.lastText().startsWith(QStringLiteral("无法打开该文件"))
                && prompt.lastText().endsWith(QDir::toNativeSeparators(out.filePath(QStringLiteral("c.xlsx")))),
            qPrintable(prompt.lastText()));
        prompt.opens = true;

        // Read the workbook back with an independent reader.
        QProcess py;
        // Debian's own interpreter, which has python3-openpyxl.
        py.start(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                   : QStringLiteral("python3"),
            {QStringLiteral("-c"), QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print(repr(wb.sheetnames))
ws = wb.active
for row in ws.iter_rows():
    print(repr([(c.value, c.number_format) if c.value is not None else None for c in row]))
)"),
                target + ".xlsx"});
        QVERIFY(py.waitForFinished(30000));
        const QStringList lines = QString::fromUtf8(py.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());
        QCOMPARE(lines.value(0), QStringLiteral("['往来单位信息管理']")); // trimmed caption
        QVERIFY2(lines.value(1).startsWith(QStringLiteral(
                     "[('往来单位编码', 'General'), ('往来单位名称', 'General'), ('录入时间', 'General'), "
                     "('往来单位描述', 'General'), ('应收账款', 'General'), ('应付账款', 'General')]")),
            qPrintable(lines.value(1)));
        // Leading zeros stay text; the time stamp is a date cell; money numeric with its mask; Null empty.
        QCOMPARE(lines.value(2),
            QStringLiteral("[('007', '@'), (\"O'Brien 商行\", '@'), (datetime.datetime(2011, 3, 5, 14, 22, 10), "
                           "'yyyy-mm-dd hh:mm:ss'), None, (0.1, '0.00'), (5, '0.00')]"));
        QCOMPARE(lines.value(5),
            QStringLiteral("[('C04', '@'), ('50元店', '@'), (datetime.datetime(2011, 3, 4, 23, 59, 59), 'yyyy-mm-dd "
                           "hh:mm:ss'), None, None, (2, '0.00')]"));
        // Six lines: the sheet names, the titles and four data rows.
        QCOMPARE(lines.size(), 6);
    }

    // The export dialog starts among the operator's files: the documents
    // folder, then the folder last saved into; never the program's data/ or
    // Backup/, whose files are the books and their copies.
    void exportStartsInTheOperatorsFolder()
    {
        TestEnv env;
        fillUnits(env);
        QTemporaryDir user;
        const QString documents = UseDocumentsFolder(user.path());
        // Clears any folder remembered by earlier tests, so the first dialog opens in documents.
        ForgetSaveFolder();
        QDir(env.home()).mkpath(QStringLiteral("Backup"));
        const QString elsewhere = QDir::cleanPath(user.filePath(QStringLiteral("出口")));
        QVERIFY(QDir().mkpath(elsewhere));
        ScriptedPrompt prompt;
        TestUnitList w;
        w.show();
        struct Step {
            QString saveInto; // the folder the operator picks this time
            QString startsIn; // where the dialog opened
        };
        // Saving into elsewhere is remembered; saving into Backup or data is not, so those dialogs
        // still open in elsewhere. Saving into documents is remembered, so the last dialog opens
        // there.
        const QList<Step> steps{
            {elsewhere, documents},
            {env.home() + QStringLiteral("Backup"), elsewhere},
            {env.home() + QStringLiteral("data"), elsewhere},
            {documents, elsewhere},
            {QString(), documents},
        };
        int n = 0;
        for (const Step& step : steps) {
            if (step.saveInto.isEmpty())
                prompt.file(QString());
            else
                prompt.file(step.saveInto + QStringLiteral("/e%1").arg(++n)).no();
            w.runExcel();
            QCOMPARE(prompt.fileDialogs.last().dir, step.startsIn);
        }
        QVERIFY(QFile::exists(elsewhere + QStringLiteral("/e1.xlsx")));
        // Every scripted answer was used.
        QVERIFY(!prompt.pending());
        QVERIFY2(prompt.problems.isEmpty(), qPrintable(prompt.problems.join('|')));
    }

    // A list left open after its first page holds no read of the books once
    // the operator pauses: another counter's checkpoint can then fold the
    // whole log back, and scrolling on reads on where the list was.
    void anIdleListHoldsNoRead()
    {
        TestEnv env;
        env.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                                "INSERT INTO ZlCustom (CusCode, CusName) SELECT printf('U%04d', i), 'n' || i FROM n"));
        LxDataSet ds;
        ds.setBase(QStringLiteral("SELECT CusCode FROM ZlCustom ORDER BY CusCode"));
        QVERIFY(ds.Open());
        QCOMPARE(ds.rowCount(), int(LxDataSet::kChunk));

        // The other counter writes, then folds its log back into the file.
        const QString other = QStringLiteral("other_counter");
        // A second connection writes a row, then asks SQLite for a TRUNCATE checkpoint. The first
        // result column is 1 when a reader stopped it from finishing and 0 when it finished.
        auto checkpointBlocked = [&] {
            QSqlDatabase db = QSqlDatabase::database(other);
            QSqlQuery q(db);
            // hex(randomblob(6)) gives a new code on each call, so both inserts succeed.
            if (!q.exec(QStringLiteral("INSERT INTO ZlEmployee(EmpCode, EmpName) VALUES(hex(randomblob(6)), 'x')")))
                return -1;
            if (!q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) || !q.next())
                return -1;
            return q.value(0).toInt(); // 1: a reader kept it from finishing
        };
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), other);
            db.setDatabaseName(env.setPath());
            QVERIFY(db.open());
        }
        // Right after Open, the list's read still blocks the checkpoint; after a two-second wait
        // it no longer does.
        QCOMPARE(checkpointBlocked(), 1); // the list is still reading
        QTest::qWait(2000);
        QCOMPARE(checkpointBlocked(), 0);
        QSqlDatabase::database(other).close();
        QSqlDatabase::removeDatabase(other);

        // Fetching afterwards goes on from where the list was and reaches all 1000 rows, with
        // U1000 last.
        ds.fetchAll();
        QCOMPARE(ds.rowCount(), 1000);
        QCOMPARE(ds.rawValue(999, 0).toString(), QStringLiteral("U1000"));
        QVERIFY(!ds.incomplete());
    }
};

QTEST_MAIN(TestFrameworkLists)
#include "test_framework_lists.moc"
