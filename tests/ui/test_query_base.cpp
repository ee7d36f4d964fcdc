/*
 * Drives a query report window through SampleReport, a TfrmBaseQueryLeftManager subclass with
 * unit, handler, product-code and account-state filters and three product columns. Its
 * RefreshRecord counts each run, keeps the filter read at that moment, and passes a parameterised
 * query and a footer spec to RunReport, storing the outcome. The tests cover the warnings before
 * any run, how the pane's widgets become a ReportFilter, the footer and widths one run fills,
 * column widths that outlive the window, progress and wait panel never showing together, and a
 * failing statement leaving no data.
 */
#include "ScriptedPrompt.h"
#include "TestEnv.h"
#include "common/DBGridEh.h"
#include "reports/TfrmBaseQueryManager.h"
#include "settings/RunTime.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// A report over a few products with a filter pane like the sales summaries'.
class SampleReport : public TfrmBaseQueryLeftManager {
public:
    // Filters are added in pane order. The product and choice filters each take a role, a checkbox
    // name, a caption and a combo name. The first choice is what a checked account-state filter
    // reads as false.
    SampleReport()
    {
        setObjectName(QStringLiteral("frmSampleReport"));
        setWindowTitle(QStringLiteral("样例报表"));
        addUnitFilter();
        addManFilter();
        addProductFilter(
            FilterRole::SpCode, QStringLiteral("btnSpCode"), QStringLiteral("商品编码"), QStringLiteral("cbbSpCode"));
        addChoiceFilter(FilterRole::Over, QStringLiteral("btnOver"), QStringLiteral("账款状态"),
            QStringLiteral("cbbOver"), {QStringLiteral("未结清"), QStringLiteral("已结清")});
        addStateGroup();
        DBGrid->addColumn(QStringLiteral("SpCode"), QStringLiteral("商品编码"));
        DBGrid->addColumn(QStringLiteral("SpName"), QStringLiteral("商品名称"));
        DBGrid->addColumn(QStringLiteral("SpCount"), QStringLiteral("库存数量"), ColumnFormat::Count);
    }
    // The base window calls this whenever it refreshes, as on show or on a state radio click. The
    // footer spec names the column to total and whether widths are fitted.
    void RefreshRecord() override
    {
        ++runs;
        last = readFilter();
        QString error;
        // :min is bound to minimum, which defaults to -1e9 so that every row passes.
        ok = RunReport({QStringLiteral("SELECT SpCode, SpName, SpCount FROM ZlSpInfo WHERE SpCount >= :min"),
                           {{QStringLiteral(":min"), minimum}}},
            {QStringLiteral("库存数量"), fit}, &error);
        this->error = error;
    }
    int runs = 0;
    // Goes into the footer spec. The data test runs once with each value.
    bool fit = true;
    bool ok = false;
    double minimum = -1e9;
    QString error;
    // The filter as it was read on the last run.
    ReportFilter last;
};

} // namespace

class TestQueryBase : public QObject {
    Q_OBJECT
private slots:
    void emptyWarningsBeforeARun()
    {
        TestEnv env;
        ScriptedPrompt prompt;
        SampleReport w;
        // Before any run these buttons only warn, and runs stays 0.
        w.btnView->click();
        w.btnExcel->click();
        w.btnPrint->click();
        QCOMPARE(prompt.texts(), (QStringList{"没有数据可查看。", "没有数据可导出。", "没有数据可打印。"}));
        for (const auto& s : prompt.shown)
            QCOMPARE(s.caption, QStringLiteral("系统警告"));
        QCOMPARE(w.runs, 0);
    }

    void paneLayoutAndFilter()
    {
        TestEnv env;
        SampleReport w;
        QCOMPARE(w.Label1->buddy(), w.dDate1);
        QCOMPARE(w.Label2->buddy(), w.dDate2);
        QCOMPARE(w.btnView->text(), QStringLiteral("    查看     "));
        // The dates default to a whole month: dDate2 is dDate1 plus one month less one day, so the
        // 1st of March gives the 31st.
        QCOMPARE(w.dDate1->date().day(), 1);
        QCOMPARE(w.dDate2->date(), w.dDate1->date().addMonths(1).addDays(-1));
        auto* unitCheck = w.findChild<QCheckBox*>("btnUnit");
        auto* unit = w.findChild<QComboBox*>("cbbUnit");
        QVERIFY(unitCheck && unit);
        QVERIFY(!unit->isEnabled());
        // The code is the part before ')'. "U1)恒通" reads as U1, and a code typed with spaces round
        // it is trimmed.
        unit->setEditText(QStringLiteral("U1)恒通"));
        QVERIFY(w.readFilter().unitCode.isEmpty()); // unchecked: no condition
        unitCheck->setChecked(true);
        QVERIFY(unit->isEnabled());
        QCOMPARE(w.readFilter().unitCode, QStringLiteral("U1"));
        unit->setEditText(QStringLiteral("  U9 "));
        QCOMPARE(w.readFilter().unitCode, QStringLiteral("U9"));
        QCOMPARE(w.readFilter().posted, PostedFilter::Posted);
        // A state radio runs the report at once, so last holds All.
        w.RadioButton3->click();
        QCOMPARE(w.runs, 1);
        QCOMPARE(w.last.posted, PostedFilter::All);
        QVERIFY(!w.last.over.has_value());
        w.findChild<QCheckBox*>("btnOver")->setChecked(true);
        QCOMPARE(w.readFilter().over, std::optional<bool>(false));
    }

    void oneRunFillsRowsFooterAndWidths_data()
    {
        QTest::addColumn<bool>("fit");
        QTest::newRow("fitted in one pass") << true;
        QTest::newRow("database sums") << false;
    }
    void oneRunFillsRowsFooterAndWidths()
    {
        QFETCH(bool, fit);
        TestEnv env;
        // The "0.00" count format gives footers two decimals.
        rt().CountSet = QStringLiteral("0.00");
        env.exec("INSERT INTO ZlSpInfo(SpCode,SpName,SpCount,SpState) VALUES('P1','笔',0.1,'启用')");
        env.exec(
            "INSERT INTO ZlSpInfo(SpCode,SpName,SpCount,SpState) VALUES('P2','一个名字很长很长很长的商品',0.2,'启用')");
        env.exec("INSERT INTO ZlSpInfo(SpCode,SpName,SpCount,SpState) VALUES('P3','本',-0.3,'启用')");
        env.exec("INSERT INTO ZlSpInfo(SpCode,SpName,SpCount,SpState) VALUES('P4','纸',1234567.0001,'启用')");
        SampleReport w;
        w.fit = fit;
        w.RefreshRecord();
        QVERIFY2(w.ok, qPrintable(w.error));
        QCOMPARE(w.DBGrid->dataSet()->rowCount(), 4);
        const int count = w.DBGrid->columnByTitle(QStringLiteral("库存数量"));
        // 0.1 + 0.2 - 0.3 is exactly zero in the books, not 5.5e-17.
        QCOMPARE(w.DBGrid->footerText(count), QStringLiteral("1234567.00"));
        QVERIFY(w.footerComplete());
        if (fit) {
            QHeaderView* h = w.DBGrid->view()->horizontalHeader();
            const int name = w.DBGrid->columnByTitle(QStringLiteral("商品名称"));
            // With fitting on, the long product name makes its column wider than the code column.
            QVERIFY(h->sectionSize(name) > h->sectionSize(w.DBGrid->columnByTitle(QStringLiteral("商品编码"))));
        }
        // Sorting by a title keeps the rows and the footer of the run.
        w.DBGrid->sortByColumn(count);
        QCOMPARE(w.runs, 1);
        QCOMPARE(w.DBGrid->dataSet()->rowCount(), 4);
        // Sorting ascending by count puts P3 (-0.3) first among the same four rows, with no new
        // run.
        QCOMPARE(w.DBGrid->value("SpCode").toString(), QStringLiteral("P3"));
        QCOMPARE(w.DBGrid->footerText(count), QStringLiteral("1234567.00"));
    }

    // The operator's column widths outlive the window.
    void layoutKeptAcrossWindows()
    {
        TestEnv env;
        env.exec("INSERT INTO ZlSpInfo(SpCode,SpName,SpCount,SpState) VALUES('P1','笔',1,'启用')");
        // Index 1 is the SpName column, the second one added.
        const int name = 1;
        {
            auto* w = new SampleReport;
            w->show();
            // Showing the window runs the report once.
            QCOMPARE(w->runs, 1);
            w->DBGrid->view()->horizontalHeader()->resizeSection(name, 333);
            w->close(); // saves the layout and frees the window
        }
        SampleReport again;
        again.show();
        QCOMPARE(again.DBGrid->view()->horizontalHeader()->sectionSize(name), 333);
    }

    // A run long enough to need its progress window shows that window alone:
    // the run's wait panel gives way to it rather than lying under it.
    void oneBusyBoxAtATime()
    {
        TestEnv env;
        SampleReport w;
        w.show();
        bool sawProgress = false;
        bool overlapped = false;
        // A zero-interval timer fires each time the event loop gets control, so it samples the
        // widgets at every point where the long run lets events through.
        QTimer look; // fires whenever the run lets events through
        connect(&look, &QTimer::timeout, [&] {
            const QList<QProgressDialog*> dialogs = w.findChildren<QProgressDialog*>();
            const bool progress
                = std::any_of(dialogs.cbegin(), dialogs.cend(), [](QProgressDialog* d) { return d->isVisible(); });
            const QWidget* panel = w.findChild<QWidget*>(QStringLiteral("WaitPanel"));
            sawProgress |= progress;
            overlapped |= progress && panel && panel->isVisible();
        });
        look.start(0);
        QString error;
        // Six million generated rows make the run long enough to need the progress window.
        QVERIFY2(w.RunReport({QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                             "WHERE i < 6000000) SELECT printf('P%07d', i) AS SpCode, "
                                             "'商品' || i AS SpName, i % 100 AS SpCount FROM n"),
                                 {}},
                     {QStringLiteral("库存数量"), true}, &error),
            qPrintable(error));
        look.stop();
        QVERIFY(sawProgress);
        QVERIFY(!overlapped);
        QVERIFY(w.HaveData());
    }

    void failedStatementLeavesGridEmpty()
    {
        TestEnv env;
        ScriptedPrompt prompt;
        SampleReport w;
        QString error;
        // An unknown column makes RunReport return false and fill error.
        QVERIFY(!w.RunReport({QStringLiteral("SELECT Nope FROM ZlSpInfo"), {}}, {}, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!w.HaveData());
        w.btnExcel->click();
        QCOMPARE(prompt.lastText(), QStringLiteral("没有数据可导出。"));
    }
};

QTEST_MAIN(TestQueryBase)
#include "test_query_base.moc"
