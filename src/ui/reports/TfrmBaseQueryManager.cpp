/*
 * Provides the query window bases: a tool bar above a splitter holding the grid, running a report
 * query into that grid, footer totals, column fitting, export and printing, plus a left-pane
 * variant with date edits and check-box filters. Subclasses supply RefreshRecord, ViewRecord and
 * PrintRecord, and the tool buttons call them after checking for rows. RunReport snapshots the
 * query's rows in m_snapshot and points the grid's data set at that snapshot. It then either sums
 * in the grid or measures widths and totals in one database pass. GridData and PrintReportKind
 * hand the same rows to the report printer. In the left variant, readFilter turns the checked
 * TQueryFilter rows into a ReportFilter.
 */
#include "TfrmBaseQueryManager.h"

#include "common/Common.h"
#include "common/DialogParts.h"
#include "common/LxDataSet.h"
#include "common/ProgressDialog.h"
#include "common/Prompt.h"
#include "common/TextWidth.h"
#include "common/ToolIcons.h"
#include "db/Sql.h"
#include "db/SqlProgress.h"
#include "db/RowSnapshot.h"
#include "db/Tdm.h"
#include "masterdata/Employees.h"
#include "masterdata/FeeItems.h"
#include "masterdata/MasterData.h"
#include "masterdata/Products.h"
#include "masterdata/TradingUnits.h"
#include "masterdata/PickDialogs.h"
#include "money/Money.h"
#include "reports/ReportKinds.h"
#include "reports/TfrmReport.h"
#include "common/LxError.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// This is the footer's lead text when the measuring pass was cancelled; the total cells are then
// left blank.
const QString kIncomplete = QStringLiteral("合计未完成（已取消）");
} // namespace

TfrmBaseQueryManager::TfrmBaseQueryManager(QWidget* parent) : TfrmBaseManager(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    ttBar = MakeToolBar(this);
    auto* bar = new QHBoxLayout(ttBar);
    bar->setContentsMargins(6, 3, 6, 3);
    bar->setSpacing(1);
    // The buttons carry no hints.
    btnView
        = MakeToolButton(ttBar, QStringLiteral("btnView"), QStringLiteral("    查看     "), {}, QStringLiteral("view"));
    btnRefresh
        = MakeToolButton(ttBar, QStringLiteral("btnRefresh"), QStringLiteral("刷新"), {}, QStringLiteral("refresh"));
    btnExcel = MakeToolButton(ttBar, QStringLiteral("btnExcel"), QStringLiteral("导出"), {}, QStringLiteral("excel"));
    btnPrint = MakeToolButton(ttBar, QStringLiteral("btnPrint"), QStringLiteral("打印"), {}, QStringLiteral("print"));
    btnClose = MakeToolButton(ttBar, QStringLiteral("btnClose"), QStringLiteral("退出"), {}, QStringLiteral("exit"));
    // Equal buttons, as wide as the widest caption needs (the blanks around
    // 查看 included, so it shows whole).
    int w = 58;
    for (QToolButton* b : {btnView, btnRefresh, btnExcel, btnPrint, btnClose})
        w = qMax(w, b->sizeHint().width());
    for (QToolButton* b : {btnView, btnRefresh, btnExcel, btnPrint, btnClose}) {
        b->setFixedWidth(w);
        bar->addWidget(b);
    }
    bar->addStretch(1);
    outer->addWidget(ttBar);

    const GridBody body = addGridBody(outer);
    BaseLeft = body.splitter;
    Panel1 = body.panel;
    m_body = body.layout;
    DBGrid = body.grid;
    // The footer row is where the totals of every run are shown.
    DBGrid->setFooterVisible(true);

    connect(btnView, &QToolButton::clicked, this, &TfrmBaseQueryManager::btnViewClick);
    connect(btnRefresh, &QToolButton::clicked, this, &TfrmBaseQueryManager::btnRefreshClick);
    connect(btnExcel, &QToolButton::clicked, this, &TfrmBaseQueryManager::btnExcelClick);
    connect(btnPrint, &QToolButton::clicked, this, &TfrmBaseQueryManager::btnPrintClick);
    connect(btnClose, &QToolButton::clicked, this, &TfrmBaseQueryManager::closeWindow);
    // A double-click opens a record only in windows that keep the view button enabled and shown;
    // windows that hide it get no action.
    connect(DBGrid, &DBGridEh::rowDoubleClicked, this, [this] {
        if (btnView->isEnabled() && btnView->isVisibleTo(this))
            btnViewClick();
    });
}

TfrmBaseQueryManager::~TfrmBaseQueryManager()
{
    // The grid's reads end before the table they read goes.
    DBGrid->dataSet()->Close();
    // The snapshot is dropped only after the data set reading it has closed.
    m_snapshot.drop();
}

bool TfrmBaseQueryManager::HaveData() const
{
    return !DBGrid->dataSet()->IsEmpty();
}

void TfrmBaseQueryManager::btnViewClick()
{
    if (!HaveData()) {
        ShowWarning(QStringLiteral("没有数据可查看。"));
        return;
    }
    ViewRecord();
}

void TfrmBaseQueryManager::btnRefreshClick()
{
    RefreshRecord();
}

void TfrmBaseQueryManager::btnExcelClick()
{
    if (!HaveData()) {
        ShowWarning(QStringLiteral("没有数据可导出。"));
        return;
    }
    ToExcel(DBGrid, windowTitle());
}

void TfrmBaseQueryManager::btnPrintClick()
{
    if (!HaveData()) {
        ShowWarning(QStringLiteral("没有数据可打印。"));
        return;
    }
    PrintRecord();
}

// showEvent runs every time the window is shown. m_shown makes FormShow, and with it the first
// refresh and the layout load, happen once.
void TfrmBaseQueryManager::showEvent(QShowEvent* event)
{
    TfrmBaseManager::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TfrmBaseQueryManager::FormShow()
{
    try {
        // Errors from the first refresh are shown with a prefix rather than leaving showEvent.
        // Both LxError and any other std::exception are caught.
        RefreshRecord();
    } catch (const LxError& e) {
        ShowError(QStringLiteral("初始化失败。") + e.message());
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("初始化失败。") + QString::fromUtf8(e.what()));
    }
    // A saved layout wins over the widths the first run gave.
    if (QFileInfo::exists(GridLayoutFile(objectName())))
        GetDBGridCol(objectName(), DBGrid);
}

void TfrmBaseQueryManager::FormClose()
{
    // The layout is saved under the object name, the same name FormShow reads it back from.
    SaveDBGridCol(objectName(), DBGrid);
}

// Returns false with *error set, when error is given, if the snapshot, the data set or the fitting
// pass fails. A cancelled fitting pass returns true, with the footer marked incomplete.
bool TfrmBaseQueryManager::RunReport(const ReportQuery& query, const RunOptions& options, QString* error)
{
    // The wait panel lives for the whole run, including the fitting pass.
    LxWaitPanel wait(this);
    LxDataSet* ds = DBGrid->dataSet();
    // The grid lets go of the rows of the last run before they are replaced.
    ds->Close();
    m_footerComplete = true;
    m_sumCaptions = options.sumCaptions;
    // Grid summing is turned off and the lead text cleared, so the last run's totals never show
    // over the new rows.
    DBGrid->setSumListActive(false);
    DBGrid->setLeadFooterText(QString());
    // The statement runs once, here: its rows are kept as they are now, and
    // the grid, the footer, sorting, printing and the export all read them,
    // so they agree with each other until the next run however the books
    // change meanwhile.
    QString failure;
    if (!m_snapshot.take(query.sql, query.binds, &failure)) {
        if (error)
            *error = failure;
        return false;
    }
    // The numbering of the rows is no column of the report.
    if (DBGrid->columns().isEmpty())
        for (const QString& f : m_snapshot.fields())
            DBGrid->addColumn(f, f);
    // Every run starts in the statement's own order; a title click sorts the
    // rows of this run again, equal values keeping that order.
    ds->setKeyColumns({RowSnapshot::kSeq});
    ds->setOrder(RowSnapshot::kSeq, Qt::AscendingOrder);
    // The data set reads the snapshot through its select text, not the original statement.
    ds->setSql(m_snapshot.selectText());
    if (!ds->Open()) {
        if (error)
            *error = ds->lastErrorText();
        // A snapshot whose data set will not open is dropped at once.
        m_snapshot.drop();
        return false;
    }
    // Without fitColumns, the grid sums by captions, and m_sized limits the automatic fitting to
    // the first successful run; later runs keep whatever widths the columns have.
    if (!options.fitColumns) {
        DBGridEhSum(DBGrid, options.sumCaptions);
        // Until the operator sizes them, columns suit the first rows.
        if (!m_sized)
            fitFirstRows();
        m_sized = true;
        return true;
    }
    // Titles match captions case-insensitively, and each match adds that column's field name. For
    // example, captions 库存数量,库存金额 against titles including 库存数量 add that column's field. Empty
    // captions match nothing.
    const QStringList captions = SplitCaptionList(options.sumCaptions);
    QStringList sumFields;
    for (int i = 0; i < ds->columnCount(); ++i)
        for (const QString& c : captions)
            if (!c.isEmpty() && DBGrid->columnTitle(i).compare(c, Qt::CaseInsensitive) == 0)
                sumFields << ds->fieldName(i);
    // A false return with an empty failure is a cancel. The rows stay, and the footer says the
    // totals are incomplete.
    if (!fitAndSum(sumFields, &failure) && !failure.isEmpty()) {
        ds->Close();
        m_snapshot.drop();
        if (error)
            *error = failure;
        return false;
    }
    return true;
}

bool TfrmBaseQueryManager::fitAndSum(const QStringList& sumFields, QString* failure)
{
    LxDataSet* ds = DBGrid->dataSet();
    const QList<int> shown = DBGrid->visibleColumns();
    // One pass of the database over every row gives the sums (exact, in
    // ten-thousandths) and per shown column what its widest text needs: for
    // numbers the smallest and largest value (the widest shown text is one
    // of theirs under the column's mask), for texts the most characters, in
    // width units (two for a Chinese character: (UTF-8 bytes + characters)
    // / 2) where the first rows hold such characters; measuring bytes costs
    // a copy of every value, so plain codes and dates count characters only.
    using Measure = LxDataSet::Measure;
    QList<QPair<int, Measure>> wanted;
    // Only the first chunk of rows chooses the measure. Money, Price and Count formats start as
    // Range. Any other column becomes Range on the first numeric value, or TextWidth on any
    // character above 0x7F. A column that is plain ASCII in its first rows is counted in
    // characters even if later rows hold Chinese.
    const int firstRows = qMin(ds->rowCount(), LxDataSet::kChunk);
    for (int c : shown) {
        const ColumnFormat f = DBGrid->columnFormat(ds->fieldName(c));
        Measure kind = f == ColumnFormat::Money || f == ColumnFormat::Price || f == ColumnFormat::Count
            ? Measure::Range
            : Measure::PlainWidth;
        for (int r = 0; r < firstRows && kind != Measure::Range; ++r) {
            const QVariant v = ds->rawValue(r, c);
            const int type = v.typeId();
            if (type == QMetaType::Double || type == QMetaType::LongLong || type == QMetaType::Int) {
                kind = Measure::Range;
            } else if (kind == Measure::PlainWidth) {
                const QString text = v.toString();
                if (std::any_of(text.cbegin(), text.cend(), [](QChar ch) { return ch.unicode() > 0x7F; }))
                    kind = Measure::TextWidth;
            }
        }
        // wanted holds one entry per shown column, in order, then one Sum per summed field. The
        // values come back in the same order: two for a Range entry and one for any other. The
        // reads below depend on that order.
        wanted.append({c, kind});
    }
    QList<int> summed;
    for (const QString& f : sumFields) {
        // Sum fields absent from the data set are skipped, so summed and totals can be shorter
        // than sumFields.
        if (const int c = ds->fieldIndex(f); c >= 0) {
            summed << c;
            wanted.append({c, Measure::Sum});
        }
    }
    bool complete = false;
    QVariantList values;
    {
        LxProgress progress(this, QStringLiteral("下载数据"), QStringLiteral("正在统计报表..."));
        // The guard calls progress.pulse while the statement runs, and its stopped() is what tells
        // a cancel from a failure.
        SqlProgressGuard watch(dm()->db(), [&progress] { return progress.pulse(); });
        QString error;
        complete = ds->measure(wanted, values, &error) && !watch.stopped();
        // Stopped by the operator it is no failure: the footer says so.
        if (!complete && !watch.stopped())
            *failure = error;
    }

    int next = 0; // the value read next
    if (complete) {
        QHeaderView* h = DBGrid->view()->horizontalHeader();
        for (int i = 0; i < shown.size(); ++i) {
            const int c = shown[i];
            // A column is never narrower than 4 units or its title's width.
            int units = qMax(4, TextWidthUnits(DBGrid->columnTitle(c)));
            if (wanted[i].second == Measure::Range) {
                const QVariant lo = values.value(next++), hi = values.value(next++);
                if (!lo.isNull())
                    units = std::max({units, TextWidthUnits(ds->displayText(lo, c).trimmed()),
                        TextWidthUnits(ds->displayText(hi, c).trimmed())});
            } else {
                // The single measured value is halved, rounding up; for example, 9 becomes 5
                // units.
                units = qMax(units, (values.value(next++).toInt() + 1) / 2);
            }
            // Two units of padding are added, and the width never exceeds kFittedWidthCap pixels.
            h->resizeSection(c, qMin(kFittedWidthCap, DBGrid->pixelsForUnits(units + 2)));
        }
    }
    QList<Money> totals;
    for (int i = 0; complete && i < summed.size(); ++i)
        totals << Money::fromRaw(values.value(next++).toLongLong());
    // showTotals is called on a cancel too, so the footer shows the incomplete note with empty
    // cells.
    showTotals(summed, totals, complete);
    return complete;
}

void TfrmBaseQueryManager::showTotals(const QList<int>& columns, const QList<Money>& totals, bool complete)
{
    LxDataSet* ds = DBGrid->dataSet();
    m_footerComplete = complete;
    // Partial sums would read as totals: a pass that did not reach the end
    // shows none and says so.
    DBGrid->setLeadFooterText(complete ? QStringLiteral("合计") : kIncomplete);
    for (int i = 0; i < columns.size(); ++i) {
        QString text;
        if (complete) {
            const Money total = totals.value(i);
            const QString mask = ds->displayFormat(ds->fieldName(columns[i]));
            // A column with a display mask formats its total through FormatFloat, as the grid
            // does; without a mask, Money's own text is used.
            text = mask.isEmpty() ? total.toString() : FormatFloat(mask, total.toDouble());
        }
        DBGrid->setFooterText(columns[i], text);
    }
}

void TfrmBaseQueryManager::fitFirstRows()
{
    // Without the measuring pass, widths come from at most LxDataSet::kChunk rows.
    fitRows(qMin(DBGrid->dataSet()->rowCount(), LxDataSet::kChunk));
}

// This uses the same rule as fitAndSum: at least 4 units or the title, widened to the widest
// displayed value in the given rows, plus 2 units, capped at kFittedWidthCap.
void TfrmBaseQueryManager::fitRows(int rows)
{
    LxDataSet* ds = DBGrid->dataSet();
    QHeaderView* h = DBGrid->view()->horizontalHeader();
    for (int c : DBGrid->visibleColumns()) {
        int units = qMax(4, TextWidthUnits(DBGrid->columnTitle(c)));
        for (int r = 0; r < rows; ++r) {
            const QVariant v = ds->rawValue(r, c);
            if (!v.isNull())
                units = qMax(units, TextWidthUnits(ds->displayText(v, c).trimmed()));
        }
        h->resizeSection(c, qMin(kFittedWidthCap, DBGrid->pixelsForUnits(units + 2)));
    }
}

// Copies the visible columns of every row into a ReportDataSet whose field names are the grid
// titles. Throws LxError when the walk over the rows cannot start.
ReportDataSet TfrmBaseQueryManager::GridData() const
{
    LxDataSet* ds = DBGrid->dataSet();
    const QList<int> columns = DBGrid->visibleColumns();
    QStringList titles;
    for (int c : columns)
        titles << DBGrid->columnTitle(c);
    ReportDataSet data(titles);
    // Printed as the grid shows them (a quantity of 16 as "16", not
    // "16.00"), and bill numbers, dates and codes never cut.
    for (int i = 0; i < columns.size(); ++i) {
        const QString field = ds->fieldName(columns[i]);
        data.setFieldFormat(titles[i], ds->displayFormat(field));
        data.setKeyField(titles[i], IsReportKeyField(field));
    }
    if (!m_sumCaptions.isEmpty())
        data.setSumFields(SplitCaptionList(m_sumCaptions));
    RowWalk rows;
    if (!ds->walk(rows))
        throw LxError(ds->lastErrorText());
    while (rows.next()) {
        QVector<QVariant> row;
        row.reserve(columns.size());
        for (int c : columns)
            row << rows.value(c);
        data.appendRow(row);
    }
    // With no current row, which reads as -1, the first row is taken.
    data.setCurrentRow(qMax(0, DBGrid->currentRow()));
    return data;
}

// The grid's rows are published under the report kind's data set name while the report shows, then
// withdrawn after ShowReport returns. period becomes the subtitle.
void TfrmBaseQueryManager::PrintReportKind(ReportKindId kind, const QString& period)
{
    if (!HaveData()) {
        ShowWarning(QStringLiteral("没有数据可打印。"));
        return;
    }
    const QString name = ReportDataSetName(kind);
    try {
        PublishReportDataSet(name, GridData());
    } catch (const LxError& e) {
        ShowError(QStringLiteral("打印出错,读取数据失败，错误信息：") + e.message());
        return;
    }
    TfrmReport report(this);
    report.SetReportTitle(windowTitle(), period);
    report.ShowReport(kind, QString());
    WithdrawReportDataSet(name);
}

// ---------------------------------------------------------------------------

TFilterCombo::TFilterCombo(QWidget* parent) : QComboBox(parent)
{
    // Editable so the box can show a picked text that is not in its list; NoInsert keeps typed
    // text out of the list.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMinimumContentsLength(10);
}

void TFilterCombo::setTyping(bool on)
{
    // Typing is switched through the line edit's read-only flag, so a box that cannot be typed
    // into still shows text a picker sets.
    lineEdit()->setReadOnly(!on);
}

void TFilterCombo::showPopup()
{
    // A picker replaces the list entirely: opening the popup runs the picker, and no list appears.
    if (picker) {
        picker();
        return;
    }
    if (filler) {
        // A filler reloads the items every time the list opens. Signals are blocked while the list
        // is refilled, and the previous text comes back, as its item if found or as edit text
        // otherwise.
        const QString kept = currentText();
        blockSignals(true);
        clear();
        addItems(filler());
        setCurrentIndex(findText(kept));
        if (currentIndex() < 0)
            setEditText(kept);
        blockSignals(false);
    }
    QComboBox::showPopup();
}

void TFilterCombo::keyPressEvent(QKeyEvent* event)
{
    // F4 and Alt+Down open the picker as they open a list.
    if (picker
        && (event->key() == Qt::Key_F4 || ((event->key() == Qt::Key_Down) && (event->modifiers() & Qt::AltModifier)))) {
        picker();
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

QString TQueryFilter::value() const
{
    // A filter whose check box is off gives an empty value, so readFilter skips it even if its box
    // still holds text.
    return check && check->isChecked() && combo ? combo->currentText().trimmed() : QString();
}

// Adds the left tab with the two dates, the filter area m_filters and the 生成报表 button. Filters
// that subclasses add later stack in m_filters, above the button, in the order the add functions
// are called.
TfrmBaseQueryLeftManager::TfrmBaseQueryLeftManager(QWidget* parent) : TfrmBaseQueryManager(parent)
{
    Splitter1 = BaseLeft;
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    pgLeft = new QTabWidget(BaseLeft);
    pgLeft->setObjectName(QStringLiteral("pgLeft"));
    pgLeft->setMinimumWidth(200);
    tsLeft = new QWidget;
    tsLeft->setObjectName(QStringLiteral("tsLeft"));
    pgLeft->addTab(tsLeft, ToolIcon(QStringLiteral("search"), 16), QStringLiteral("查询信息"));
    auto* left = new QVBoxLayout(tsLeft);
    left->setContentsMargins(10, 12, 10, 10);
    left->setSpacing(6);

    auto dateEdit = [this](const QString& name) {
        auto* d = new QDateEdit(tsLeft);
        d->setObjectName(name);
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        return d;
    };
    Label1 = new QLabel(QStringLiteral("开始日期 "), tsLeft);
    Label1->setObjectName(QStringLiteral("Label1"));
    dDate1 = dateEdit(QStringLiteral("dDate1"));
    Label1->setBuddy(dDate1);
    Label2 = new QLabel(QStringLiteral("结束日期 "), tsLeft);
    Label2->setObjectName(QStringLiteral("Label2"));
    dDate2 = dateEdit(QStringLiteral("dDate2"));
    Label2->setBuddy(dDate2);
    auto* dates = new QGridLayout;
    dates->setHorizontalSpacing(6);
    dates->addWidget(Label1, 0, 0);
    dates->addWidget(dDate1, 0, 1);
    dates->addWidget(Label2, 1, 0);
    dates->addWidget(dDate2, 1, 1);
    dates->setColumnStretch(1, 1);
    left->addLayout(dates);
    left->addSpacing(6);

    m_filters = new QVBoxLayout;
    m_filters->setSpacing(4);
    left->addLayout(m_filters);
    left->addSpacing(8);

    btnCount = new QPushButton(ToolIcon(QStringLiteral("search"), 16), QStringLiteral("生成报表"), tsLeft);
    btnCount->setObjectName(QStringLiteral("btnCount"));
    btnCount->setAutoDefault(false);
    btnCount->setMinimumHeight(30);
    left->addWidget(btnCount);
    left->addStretch(1);

    BaseLeft->insertWidget(0, pgLeft);
    BaseLeft->setStretchFactor(0, 0);
    BaseLeft->setStretchFactor(1, 1);
    BaseLeft->setSizes({269, 1000});

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->hide(); // the tool bar's own bottom line separates it from the panes

    // The dates start on SetMonthPeriod's default, and btnCount runs the subclass's RefreshRecord.
    SetMonthPeriod();
    connect(btnCount, &QPushButton::clicked, this, [this] { RefreshRecord(); });
}

void TfrmBaseQueryLeftManager::SetMonthPeriod(const QDate& day)
{
    // Gives the first to the last day of the day's month, taken as the first day plus a month
    // minus a day; for example, any day of February in a leap year gives the 1st to the 29th.
    const QDate first(day.year(), day.month(), 1);
    dDate1->setDate(first);
    dDate2->setDate(first.addMonths(1).addDays(-1));
}

TQueryFilter* TfrmBaseQueryLeftManager::addFilter(
    FilterRole role, const QString& checkName, const QString& caption, const QString& comboName, bool typing)
{
    // m_filterList owns the TQueryFilter, and tsLeft owns its widgets. The box starts disabled and
    // is enabled and disabled by its check box.
    auto* f = new TQueryFilter;
    f->role = role;
    f->check = new QCheckBox(caption, tsLeft);
    f->check->setObjectName(checkName);
    f->combo = new TFilterCombo(tsLeft);
    f->combo->setObjectName(comboName);
    f->combo->setTyping(typing);
    f->combo->setEnabled(false);
    f->combo->setAccessibleName(caption);
    connect(f->check, &QCheckBox::toggled, f->combo, &QWidget::setEnabled);
    m_filters->addWidget(f->check);
    m_filters->addWidget(f->combo);
    m_filterList.emplace_back(f);
    return f;
}

TQueryFilter* TfrmBaseQueryLeftManager::addUnitFilter(bool typing)
{
    TQueryFilter* f = addFilter(
        FilterRole::Unit, QStringLiteral("btnUnit"), QStringLiteral("往来单位"), QStringLiteral("cbbUnit"), typing);
    TFilterCombo* combo = f->combo;
    combo->picker = [this, combo] {
        const QString code = PickCustomCode(this);
        // An empty code means the pick was cancelled.
        if (code.isEmpty())
            return;
        try {
            if (const auto unit = TradingUnits::Load(code))
                combo->setEditText(unit->code.trimmed() + QLatin1Char(')') + unit->name.trimmed());
        } catch (const LxError& e) {
            ShowError(QStringLiteral("获取往来单位出错：") + e.message());
        }
    };
    return f;
}

TQueryFilter* TfrmBaseQueryLeftManager::addManFilter(bool typing)
{
    TQueryFilter* f = addFilter(
        FilterRole::Man, QStringLiteral("btnMan"), QStringLiteral("经手人"), QStringLiteral("cbbMan"), typing);
    TFilterCombo* combo = f->combo;
    combo->picker = [this, combo] {
        QString code;
        {
            // The dialog is scoped so that it is gone before the look-up runs.
            TfrmSelectEmp dlg(this);
            dlg.Execute();
            code = dlg.GetEmpCode();
        }
        if (code.isEmpty())
            return;
        try {
            if (const auto e = Employees::Load(code))
                combo->setEditText(e->name.trimmed());
        } catch (const LxError& e) {
            ShowError(QStringLiteral("获取经手人出错：") + e.message());
        }
    };
    return f;
}

TQueryFilter* TfrmBaseQueryLeftManager::addProductFilter(
    FilterRole role, const QString& checkName, const QString& caption, const QString& comboName)
{
    TQueryFilter* f = addFilter(role, checkName, caption, comboName, true);
    TFilterCombo* combo = f->combo;
    combo->picker = [this, combo, role] {
        QString code;
        {
            TfrmSelectSp dlg(this);
            dlg.ShowSpInfo(QStringLiteral("JH"));
            code = dlg.GetSpCode();
        }
        if (code.isEmpty())
            return;
        // A failed look-up leaves the combo as it was, without a message.
        try {
            const auto p = Products::Load(code);
            if (!p)
                return;
            // The role decides which field fills the box: name for SpName, spec for SpKg, code
            // otherwise.
            combo->setEditText(role == FilterRole::SpName ? p->name.trimmed()
                    : role == FilterRole::SpKg            ? p->kg.trimmed()
                                                          : p->code.trimmed());
        } catch (const LxError&) {
        }
    };
    return f;
}

TQueryFilter* TfrmBaseQueryLeftManager::addFeeFilter()
{
    TQueryFilter* f = addFilter(
        FilterRole::Fee, QStringLiteral("btnFee"), QStringLiteral("费用项目"), QStringLiteral("cbbFee"), true);
    f->combo->filler = [this] {
        QStringList names;
        try {
            // On a failed read the error is shown and the list opens empty.
            names = FeeItems::Names();
        } catch (const LxError& e) {
            ShowError(QStringLiteral("获取费用项目出错：") + e.message());
        }
        return names;
    };
    return f;
}

TQueryFilter* TfrmBaseQueryLeftManager::addChoiceFilter(FilterRole role, const QString& checkName,
    const QString& caption, const QString& comboName, const QStringList& items)
{
    TQueryFilter* f = addFilter(role, checkName, caption, comboName, false);
    // A choice box is not editable and starts on its first item, so a checked choice filter with
    // items always has a value.
    f->combo->setEditable(false);
    f->combo->addItems(items);
    f->combo->setCurrentIndex(items.isEmpty() ? -1 : 0);
    return f;
}

// Each of the three buttons reruns the report on click. Once this group exists, readFilter takes
// the posting state from it, overriding any Posted filter.
QGroupBox* TfrmBaseQueryLeftManager::addStateGroup()
{
    RadioGroup1 = new QGroupBox(QStringLiteral("状态选项"), tsLeft);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto* lay = new QVBoxLayout(RadioGroup1);
    RadioButton1 = new QRadioButton(QStringLiteral("统计已审核单据"), RadioGroup1);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("统计未审核单据"), RadioGroup1);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton3 = new QRadioButton(QStringLiteral("统计全部单据"), RadioGroup1);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    RadioButton1->setChecked(true);
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3}) {
        lay->addWidget(r);
        connect(r, &QRadioButton::clicked, this, [this] { RefreshRecord(); });
    }
    m_filters->addSpacing(6);
    m_filters->addWidget(RadioGroup1);
    return RadioGroup1;
}

void TfrmBaseQueryLeftManager::addPaneWidget(QWidget* w)
{
    // The widget is reparented to the pane and placed after the filters added so far.
    w->setParent(tsLeft);
    m_filters->addWidget(w);
}

TQueryFilter* TfrmBaseQueryLeftManager::filter(FilterRole role) const
{
    // Returns the first filter with the role, or nullptr when none has it.
    for (const auto& f : m_filterList)
        if (f->role == role)
            return f.get();
    return nullptr;
}

ReportFilter TfrmBaseQueryLeftManager::readFilter() const
{
    ReportFilter r;
    r.from = dDate1->date();
    r.to = dDate2->date();
    // Posting defaults to all bills unless a checked Posted filter or the state group says
    // otherwise.
    r.posted = PostedFilter::All;
    for (const auto& f : m_filterList) {
        const QString v = f->value();
        if (v.isEmpty())
            continue;
        switch (f->role) {
        case FilterRole::Unit:
            r.unitCode = UnitCodeOfText(v);
            break;
        case FilterRole::Man:
            r.man = v;
            break;
        case FilterRole::SpCode:
            r.spCode = v;
            break;
        case FilterRole::SpName:
            r.spName = v;
            break;
        case FilterRole::SpKg:
            r.spKg = v;
            break;
        case FilterRole::Fee:
            r.feeName = v;
            break;
        case FilterRole::Over:
            // Only 已结清 gives true; the other item, 未结清, gives false.
            r.over = v == QStringLiteral("已结清");
            break;
        case FilterRole::Posted:
            r.posted = v == QStringLiteral("已审核") ? PostedFilter::Posted : PostedFilter::Drafts;
            break;
        case FilterRole::None:
            break;
        }
    }
    if (RadioGroup1)
        r.posted = RadioButton1->isChecked() ? PostedFilter::Posted
            : RadioButton2->isChecked()      ? PostedFilter::Drafts
                                             : PostedFilter::All;
    return r;
}
