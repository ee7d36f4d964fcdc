/*
 * The bill list windows. TfrmBaseDataManager rebuilds the inherited master-data tool bar and popup
 * menu into the bill layout and adds posting (审核) and unposting (去审) buttons; every menu action
 * and shortcut works only while its button is enabled. TfrmBaseDataLeftManager adds a left pane
 * with year and month lists, a field and value search, and a posted/draft/all filter. Each choice
 * there updates FSearchObj and calls Search. Search runs SearchRecord, which checks the dates,
 * builds the conditions against the fields registered by addSearchField, reopens the data set and
 * shows any error.
 */
#include "TfrmBaseDataManager.h"

#include "bills/BillListFilter.h"
#include "bills/BillSettlement.h"
#include "common/Common.h"
#include "common/LxDataSet.h"
#include "common/LxError.h"
#include "common/ProgressDialog.h"
#include "common/Prompt.h"
#include "common/ToolIcons.h"
#include "security/WindowRights.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {

// The year and month lists: an item chosen with the keyboard (arrow keys,
// Home/End, typing the start of its text) applies as a click on it does.
class PeriodList : public QListWidget {
public:
    // `chosen` runs only for keyboard moves; mouse clicks reach the same slot through itemClicked,
    // connected in the left pane's constructor.
    PeriodList(QWidget* parent, std::function<void()> chosen) : QListWidget(parent), m_chosen(std::move(chosen)) { }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // The row is compared before and after, so a key that does not move the selection (Down on
        // the last item, an unmatched letter) does not search again.
        const int before = currentRow();
        QListWidget::keyPressEvent(event);
        if (currentRow() != before)
            m_chosen();
    }
    // Typed Chinese text arrives through the input method.
    void inputMethodEvent(QInputMethodEvent* event) override
    {
        const int before = currentRow();
        QListWidget::inputMethodEvent(event);
        if (currentRow() != before)
            m_chosen();
    }

private:
    std::function<void()> m_chosen;
};

// The day form FBeginDate and FEndDate hold, and the form dayOf reads back.
QString dayText(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QDate dayOf(const QString& text)
{
    // Only the first ten characters count, so a text with a time after the day still parses;
    // anything else gives an invalid QDate, which callers test with isValid().
    return QDate::fromString(text.trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
}

void setRange(TSearchObj& s, const QDate& from, const QDate& to)
{
    s.FBeginDate = dayText(from);
    s.FEndDate = dayText(to);
}

} // namespace

// The first to the last day of today's month: the first day plus one month minus one day, so the
// range is 28 to 31 days long as the month has.
TSearchObj TSearchObj::Default(const QDate& today)
{
    TSearchObj s;
    const QDate first(today.year(), today.month(), 1);
    setRange(s, first, first.addMonths(1).addDays(-1));
    return s;
}

// 今年, 去年 and 前年 count back from today's year. 上一年 and 下一年 step from the year of the shown begin
// date, or from today's year when that does not parse, so pressing 上一年 three times goes back three
// years.
TSearchObj YearRange(TSearchObj shown, const QString& item, const QDate& today)
{
    const int c = today.year();
    const QDate begin = dayOf(shown.FBeginDate);
    const int y = begin.isValid() ? begin.year() : c;
    int year = 0;
    if (item == QStringLiteral("今年"))
        year = c;
    else if (item == QStringLiteral("去年"))
        year = c - 1;
    else if (item == QStringLiteral("前年"))
        year = c - 2;
    else if (item == QStringLiteral("上一年"))
        year = y - 1;
    else if (item == QStringLiteral("下一年"))
        year = y + 1;
    // An item that is none of the five leaves `year` at 0, and the range is returned unchanged.
    if (year > 0)
        setRange(shown, QDate(year, 1, 1), QDate(year, 12, 31));
    return shown;
}

// The year is the one of the shown begin date, so picking a year first and then a month or
// half-year combines the two. For "3月份", chopped(2) drops "月份" and leaves 3, giving day 1 of month
// 3 up to that month's last day. A number outside 1..12 or text that is not a number changes
// nothing.
TSearchObj MonthRange(TSearchObj shown, const QString& item)
{
    const QDate begin = dayOf(shown.FBeginDate);
    const int y = begin.isValid() ? begin.year() : QDate::currentDate().year();
    if (item == QStringLiteral("上半年"))
        setRange(shown, QDate(y, 1, 1), QDate(y, 6, 30));
    else if (item == QStringLiteral("全年"))
        setRange(shown, QDate(y, 1, 1), QDate(y, 12, 31));
    else if (item == QStringLiteral("下半年"))
        setRange(shown, QDate(y, 7, 1), QDate(y, 12, 31));
    else if (item.endsWith(QStringLiteral("月份"))) {
        bool ok = false;
        const int m = item.chopped(2).toInt(&ok);
        if (ok && m >= 1 && m <= 12)
            setRange(shown, QDate(y, m, 1), QDate(y, m, 1).addMonths(1).addDays(-1));
    }
    return shown;
}

// ---------------------------------------------------------------------------

TfrmBaseDataManager::TfrmBaseDataManager(QWidget* parent) : TfrmBaseBaseInfoManager(parent)
{
    // DBGridMain names the inherited grid; both members point at the same widget.
    DBGridMain = DBGrid;
    DBGrid->setObjectName(QStringLiteral("DBGridMain"));
    QTableView* view = DBGrid->view();
    view->setAlternatingRowColors(true);
    QPalette pal = view->palette();
    pal.setColor(QPalette::AlternateBase, QColor(0xF5, 0xF5, 0xF5));
    view->setPalette(pal);

    btnAdd->setText(QStringLiteral("    新建    "));
    btnPrint->setVisible(true);
    btnPrint->setEnabled(true);
    // The new buttons copy btnAdd's icon size, style, height and width so they line up with the
    // other tool buttons. They take no focus, so clicking them leaves the focus in the grid.
    auto make = [this](const QString& name, const QString& caption, const QString& hint, const QString& icon) {
        auto* b = new QToolButton(ttBar);
        b->setObjectName(name);
        b->setText(caption);
        b->setToolTip(hint);
        b->setStatusTip(hint);
        b->setIcon(ToolIcon(icon));
        b->setIconSize(btnAdd->iconSize());
        b->setToolButtonStyle(btnAdd->toolButtonStyle());
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumHeight(btnAdd->minimumHeight());
        b->setFixedWidth(btnAdd->minimumWidth());
        return b;
    };
    btnSh = make(QStringLiteral("btnSh"), QStringLiteral("审核"), QStringLiteral("过帐(审核)当前记录"),
        QStringLiteral("confirm"));
    btnNoSh = make(QStringLiteral("btnNoSh"), QStringLiteral("去审"), QStringLiteral("出帐(去审)当前记录"),
        QStringLiteral("cancel"));
    // The clicks go through runPost and runUnpost, which use the same enabled check and
    // ActionScope as the menu entries.
    connect(btnSh, &QToolButton::clicked, this, &TfrmBaseDataManager::runPost);
    connect(btnNoSh, &QToolButton::clicked, this, &TfrmBaseDataManager::runUnpost);

    // The bill tool bar: the record buttons, posting, closing, then the
    // navigation behind the separator ToolButton1.
    auto* bar = static_cast<QHBoxLayout*>(ttBar->layout());
    // Emptying the layout deletes each layout item. Widgets that are not tool buttons (the
    // separators) are deleted too. The tool buttons remain children of ttBar and are added again
    // in the new order below.
    while (QLayoutItem* it = bar->takeAt(0)) {
        if (QWidget* w = it->widget(); w && !qobject_cast<QToolButton*>(w))
            delete w; // the master-data separators
        delete it;
    }
    // A vertical line with 3 pixels of spacing on each side; only the line before the navigation
    // group gets a name.
    auto sep = [&](const QString& name) {
        auto* line = new QFrame(ttBar);
        line->setObjectName(name);
        line->setFrameShape(QFrame::VLine);
        line->setStyleSheet(QStringLiteral("color: #C9D2DE;"));
        line->setFixedHeight(36);
        bar->addSpacing(3);
        bar->addWidget(line);
        bar->addSpacing(3);
    };
    for (QToolButton* b : {btnAdd, btnMod, btnDel, btnView})
        bar->addWidget(b);
    sep({});
    for (QToolButton* b : {btnRefresh, btnExcel, btnPrint})
        bar->addWidget(b);
    sep({});
    for (QToolButton* b : {btnSh, btnNoSh})
        bar->addWidget(b);
    sep({});
    bar->addWidget(btnClose);
    sep(QStringLiteral("ToolButton1"));
    for (QToolButton* b : {btnFirst, btnUp, btnNext, btnLast})
        bar->addWidget(b);
    bar->addStretch(1);
    // -1 gives each hint the display time Qt derives from the hint's length.
    for (QToolButton* b : ttBar->findChildren<QToolButton*>())
        b->setToolTipDuration(-1);

    buildMenu();
}

void TfrmBaseDataManager::buildMenu()
{
    // The master-data menu gives way to the bill menu (its actions and
    // their shortcuts go with it).
    delete PopupMenu;
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    QList<QPair<QAction*, QToolButton*>> pairs;
    // A shortcut is added to the grid view with WidgetWithChildrenShortcut, so it fires only while
    // the focus is in the grid. Every action is paired with its button, so the menu can follow the
    // buttons' state.
    auto item = [&](const char* name, const QString& text, const QKeySequence& key, const QString& icon,
                    QToolButton* button, void (TfrmBaseDataManager::*run)()) {
        auto* a = PopupMenu->addAction(ToolIcon(icon, 16), text);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            DBGrid->view()->addAction(a);
        }
        // Only while the button is enabled: the operator's rights switch
        // buttons off, and a shortcut must not get round them.
        connect(a, &QAction::triggered, this, [this, button, run] {
            if (!button->isEnabled())
                return;
            ActionScope acting(this);
            (this->*run)();
        });
        pairs << qMakePair(a, button);
        return a;
    };
    auto separator = [&](const char* name) {
        QAction* a = PopupMenu->addSeparator();
        a->setObjectName(QLatin1String(name));
        return a;
    };
    using M = TfrmBaseDataManager;
    // The shortcuts are Ctrl+A new, Ctrl+M edit, Ctrl+D delete, Ctrl+S post and Ctrl+O unpost; the
    // other entries are reached only through the menu.
    N1 = item("N1", QStringLiteral("新增单据"), QKeySequence(Qt::CTRL | Qt::Key_A), QStringLiteral("add"), btnAdd,
        &M::AddRecord);
    N2 = item("N2", QStringLiteral("修改单据"), QKeySequence(Qt::CTRL | Qt::Key_M), QStringLiteral("edit"), btnMod,
        &M::EditRecord);
    N3 = item("N3", QStringLiteral("删除单据"), QKeySequence(Qt::CTRL | Qt::Key_D), QStringLiteral("delete"), btnDel,
        &M::DelRecord);
    N4 = item("N4", QStringLiteral("查看单据"), {}, QStringLiteral("view"), btnView, &M::ViewRecord);
    N5 = item("N5", QStringLiteral("刷新单据"), {}, QStringLiteral("refresh"), btnRefresh, &M::runRefresh);
    N6 = separator("N6");
    N7 = item("N7", QStringLiteral("导出EXCEL文件"), {}, QStringLiteral("excel"), btnExcel, &M::runExcel);
    N8 = item("N8", QStringLiteral("打印报表"), {}, QStringLiteral("print"), btnPrint, &M::PrintRecord);
    N9 = separator("N9");
    N10 = item("N10", QStringLiteral("定位到首笔单据"), {}, QStringLiteral("first"), btnFirst, &M::runFirst);
    N11 = item("N11", QStringLiteral("定位到上笔单据"), {}, QStringLiteral("prior"), btnUp, &M::runPrior);
    N12 = item("N12", QStringLiteral("定位到下笔单据"), {}, QStringLiteral("next"), btnNext, &M::runNext);
    N13 = item("N13", QStringLiteral("定位到尾笔单据"), {}, QStringLiteral("last"), btnLast, &M::runLast);
    N14 = separator("N14");
    N15 = item("N15", QStringLiteral("审核当前单据"), QKeySequence(Qt::CTRL | Qt::Key_S), QStringLiteral("confirm"),
        btnSh, &M::ConfirRecord);
    N16 = item("N16", QStringLiteral("去审当前单据"), QKeySequence(Qt::CTRL | Qt::Key_O), QStringLiteral("cancel"),
        btnNoSh, &M::CancelRecord);
    N17 = separator("N17");
    N18 = item("N18", QStringLiteral("关闭当前窗口"), {}, QStringLiteral("exit"), btnClose, &M::closeWindow);
    DBGrid->setPopupMenu(PopupMenu);
    // Each time the menu opens, every action takes its button's enabled state. The pairs are
    // captured by value, and separators are not among them.
    connect(PopupMenu, &QMenu::aboutToShow, this, [pairs] {
        for (const auto& [a, b] : pairs)
            a->setEnabled(b->isEnabled());
    });
}

void TfrmBaseDataManager::runPost()
{
    // The same guard the menu's Ctrl+S path applies before ConfirRecord.
    if (!btnSh->isEnabled())
        return;
    ActionScope acting(this);
    ConfirRecord();
}

void TfrmBaseDataManager::runUnpost()
{
    if (!btnNoSh->isEnabled())
        return;
    ActionScope acting(this);
    CancelRecord();
}

bool TfrmBaseDataManager::namedBy(BillKindId settling, const QString& code)
{
    // A read error is shown, and then true is returned, the same answer as when the settlement
    // does name the bill.
    try {
        return NamedBySettlement(settling, code);
    } catch (const LxError& e) {
        ShowError(e.message());
        return true;
    }
}

bool TfrmBaseDataManager::CheckSXSKBill(const QString& sBillCode)
{
    // Asks whether a btSXSK settlement names the bill.
    return namedBy(btSXSK, sBillCode);
}

bool TfrmBaseDataManager::CheckJHFKBill(const QString& sBillCode)
{
    // Asks whether a btCKFK settlement names the bill.
    return namedBy(btCKFK, sBillCode);
}

void TfrmBaseDataManager::FormShow()
{
    // The module check runs only for windows with a module key.
    if (!moduleKey().isEmpty())
        ModuleIfTrue(moduleKey(), this);
    // The list is loaded only when its data set is not open yet, so showing the window again keeps
    // the current list and position.
    if (!DBGrid->dataSet()->Active())
        InitialLoad();
    RestoreOrFitDBGridCol(objectName(), DBGrid, FitRows::Read);
}

// ---------------------------------------------------------------------------

TfrmBaseDataLeftManager::TfrmBaseDataLeftManager(QWidget* parent) : TfrmBaseDataManager(parent)
{
    pgLeft = new QTabWidget(BaseLeft);
    pgLeft->setObjectName(QStringLiteral("pgLeft"));
    pgLeft->setMinimumWidth(200);
    stLeft = new QWidget;
    stLeft->setObjectName(QStringLiteral("stLeft"));
    pgLeft->addTab(stLeft, ToolIcon(QStringLiteral("search"), 16), QStringLiteral("查询信息"));
    auto* left = new QVBoxLayout(stLeft);
    left->setContentsMargins(8, 10, 8, 8);
    left->setSpacing(6);

    auto* Panel2 = new QSplitter(Qt::Horizontal, stLeft);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setChildrenCollapsible(false);
    lsbYear = new PeriodList(Panel2, [this] { lsbYearClick(); });
    lsbYear->setObjectName(QStringLiteral("lsbYear"));
    lsbYear->setAccessibleName(QStringLiteral("年份"));
    lsbYear->addItems({QStringLiteral("上一年"), QStringLiteral("下一年"), QStringLiteral("前年"),
        QStringLiteral("去年"), QStringLiteral("今年")});
    lsbMonth = new PeriodList(Panel2, [this] { lsbMonthClick(); });
    lsbMonth->setObjectName(QStringLiteral("lsbMonth"));
    lsbMonth->setAccessibleName(QStringLiteral("月份"));
    for (int m = 1; m <= 12; ++m)
        lsbMonth->addItem(QStringLiteral("%1月份").arg(m));
    lsbMonth->addItems({QStringLiteral("全年"), QStringLiteral("上半年"), QStringLiteral("下半年")});
    Panel2->addWidget(lsbYear);
    Panel2->addWidget(lsbMonth);
    Panel2->setSizes({100, 140});
    // High enough for 15 rows (12 months and three year parts) plus the frame, so the month list
    // shows every item without scrolling.
    Panel2->setMinimumHeight(lsbMonth->sizeHintForRow(0) * 15 + 2 * lsbMonth->frameWidth() + 2);
    left->addWidget(Panel2, 1);

    Label1 = new QLabel(QStringLiteral("查询字段 "), stLeft);
    Label1->setObjectName(QStringLiteral("Label1"));
    cbbField = new TFieldCombo(stLeft);
    cbbField->setObjectName(QStringLiteral("cbbField"));
    Label1->setBuddy(cbbField);
    auto* keyLabel = new QLabel(QStringLiteral("查询内容"), stLeft);
    keyLabel->setObjectName(QStringLiteral("Label2"));
    edtKey = new QLineEdit(stLeft);
    edtKey->setObjectName(QStringLiteral("edtKey"));
    edtKey->setClearButtonEnabled(true);
    keyLabel->setBuddy(edtKey);
    cbxLike = new QCheckBox(QStringLiteral("确精查询"), stLeft);
    cbxLike->setObjectName(QStringLiteral("cbxLike"));
    btnSearch = new QPushButton(ToolIcon(QStringLiteral("search"), 16), QStringLiteral("查询(&S)"), stLeft);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnSearch->setAutoDefault(false);
    btnSearch->setMinimumHeight(28);
    left->addWidget(Label1);
    left->addWidget(cbbField);
    left->addWidget(keyLabel);
    left->addWidget(edtKey);
    left->addWidget(cbxLike);
    left->addWidget(btnSearch);

    RadioGroup1 = new QGroupBox(QStringLiteral("选项"), stLeft);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto* radios = new QVBoxLayout(RadioGroup1);
    btnShed = new QRadioButton(QStringLiteral("查看已审核单据"), RadioGroup1);
    btnShed->setObjectName(QStringLiteral("btnShed"));
    btnNotSh = new QRadioButton(QStringLiteral("查看未审核单据"), RadioGroup1);
    btnNotSh->setObjectName(QStringLiteral("btnNotSh"));
    btnAll = new QRadioButton(QStringLiteral("查看全部单据"), RadioGroup1);
    btnAll->setObjectName(QStringLiteral("btnAll"));
    for (QRadioButton* r : {btnShed, btnNotSh, btnAll})
        radios->addWidget(r);
    left->addWidget(RadioGroup1);

    BaseLeft->insertWidget(0, pgLeft);
    BaseLeft->setStretchFactor(0, 0);
    BaseLeft->setStretchFactor(1, 1);
    BaseLeft->setSizes({269, 1000});
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->hide(); // the tool bar's bottom line separates it from the panes

    // The start state matches the lists' marks: row 4 is 今年, and today's month row is the range
    // Default covers. Setting the current rows triggers neither the keyboard callback nor
    // itemClicked, so no search runs here.
    FSearchObj = TSearchObj::Default();
    const QDate today = QDate::currentDate();
    lsbYear->setCurrentRow(4);
    lsbMonth->setCurrentRow(today.month() - 1);

    // The field list is rebuilt each time it drops down, and the earlier choice is kept by its
    // text (none when it is gone). Signals are blocked so the rebuild emits no index changes.
    // m_fields is emptied together with the items, since addSearchField appends to both.
    connect(cbbField, &TFieldCombo::aboutToDropDown, this, [this] {
        const QString chosen = cbbField->currentText();
        cbbField->blockSignals(true);
        cbbField->clear();
        m_fields.clear();
        FillComboBoxField();
        cbbField->setCurrentIndex(chosen.isEmpty() ? -1 : cbbField->findText(chosen));
        cbbField->blockSignals(false);
    });
    connect(btnSearch, &QPushButton::clicked, this, &TfrmBaseDataLeftManager::btnSearchClick);
    connect(lsbYear, &QListWidget::itemClicked, this, &TfrmBaseDataLeftManager::lsbYearClick);
    connect(lsbMonth, &QListWidget::itemClicked, this, &TfrmBaseDataLeftManager::lsbMonthClick);
    // bsComfir selects posted bills, bsCancel drafts and bsAll both. A click applies at once,
    // keeping the range and the field search.
    const QList<QPair<QRadioButton*, TBillState>> states = {{btnShed, bsComfir}, {btnNotSh, bsCancel}, {btnAll, bsAll}};
    for (const auto& [radio, state] : states)
        connect(radio, &QRadioButton::clicked, this, [this, state] {
            FSearchObj.FBs = state;
            Search();
        });
}

void TfrmBaseDataLeftManager::addSearchField(const QString& caption, const QString& field)
{
    // m_fields is the list of allowed columns that BillListConditions is given. The item data
    // carries the field and its caption for btnSearchClick.
    m_fields << field;
    cbbField->addItem(caption, QVariant::fromValue(TFieldObj{field, caption}));
}

void TfrmBaseDataLeftManager::Search()
{
    try {
        SearchRecord(FSearchObj.FBeginDate, FSearchObj.FEndDate, FSearchObj.FFieldName, FSearchObj.FFieldValue,
            FSearchObj.FLike, FSearchObj.FBs);
    } catch (const std::exception& e) {
        // An LxError shows its own message; any other exception shows its what() text read as
        // UTF-8.
        const auto* lx = dynamic_cast<const LxError*>(&e);
        ShowError(lx ? lx->message() : QString::fromUtf8(e.what()));
    }
}

void TfrmBaseDataLeftManager::SearchRecord(const QString& ABeginDate, const QString& AEndDate,
    const QString& AFieldName, const QString& AFieldValue, bool ALike, TBillState ABs)
{
    const QDate from = dayOf(ABeginDate);
    const QDate to = dayOf(AEndDate);
    // A date that does not parse stops the search before the data set is touched; Search shows the
    // message.
    if (!from.isValid() || !to.isValid())
        throw LxError(QStringLiteral("查询日期无效：%1 至 %2").arg(ABeginDate.trimmed(), AEndDate.trimmed()));
    BillListSearch search;
    search.from = from;
    search.to = to;
    search.column = AFieldName;
    search.value = AFieldValue;
    search.like = ALike;
    // Any state other than bsComfir or bsCancel lists all bills.
    search.state = ABs == bsComfir ? BillListSearch::State::Posted
        : ABs == bsCancel          ? BillListSearch::State::Drafts
                                   : BillListSearch::State::All;
    // Only the list's own fields reach the statement's text.
    if (!search.column.trimmed().isEmpty() && !search.value.trimmed().isEmpty() && m_fields.isEmpty()) {
        cbbField->blockSignals(true);
        FillComboBoxField();
        cbbField->blockSignals(false);
    }
    const SqlConditions where = BillListConditions(search, m_fields);
    // A search reloads at once, without the wait panel of a refresh.
    LxDataSet* ds = DBGrid->dataSet();
    // Closed, given the new filter and opened again. A failed open throws with the data set's
    // error text, which Search shows.
    ds->Close();
    setFilter(where);
    if (!ds->Open())
        throw LxError(ds->lastErrorText());
    // The footer sums are recomputed only for windows that name columns to sum.
    if (!billSums().isEmpty())
        DBGridEhSum(DBGrid, billSums());
}

// The conditions passed in are ignored. The search is reset to a fresh TSearchObj over the current
// month, so a refresh drops the operator's field search, while the year and month lists keep their
// marks.
void TfrmBaseDataLeftManager::RefreshRecord(const SqlConditions&)
{
    LxWaitPanel wait(this);
    FSearchObj = TSearchObj::Default();
    Search();
}

void TfrmBaseDataLeftManager::btnSearchClick()
{
    // Both the text and the index are checked: an empty text or no chosen item asks for a field
    // and opens the list.
    if (cbbField->currentText().trimmed().isEmpty() || cbbField->currentIndex() < 0) {
        ShowInfo(QStringLiteral("请选择查询字段。"));
        cbbField->setFocus();
        cbbField->showPopup();
        return;
    }
    FSearchObj.FFieldName = cbbField->currentData().value<TFieldObj>().FEnName.trimmed();
    FSearchObj.FFieldValue = edtKey->text().trimmed();
    // The box's caption asks for an exact search, so FLike is true, a partial match, when the box
    // is unchecked.
    FSearchObj.FLike = !cbxLike->isChecked();
    Search();
}

void TfrmBaseDataLeftManager::lsbYearClick()
{
    // Reached from a click and from keyboard moves alike; a blank or missing item does nothing.
    const QListWidgetItem* it = lsbYear->currentItem();
    if (!it || it->text().isEmpty())
        return;
    FSearchObj = YearRange(FSearchObj, it->text());
    Search();
}

void TfrmBaseDataLeftManager::lsbMonthClick()
{
    // The month or year part applies to the year of the current range; see MonthRange.
    const QListWidgetItem* it = lsbMonth->currentItem();
    if (!it || it->text().isEmpty())
        return;
    FSearchObj = MonthRange(FSearchObj, it->text());
    Search();
}
