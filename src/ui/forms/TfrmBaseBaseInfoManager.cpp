/*
 * Builds the master-data list window: a tool bar of twelve buttons, the grid body from
 * addGridBody, and a context menu whose items mirror the buttons; the left variant adds a search
 * pane. Buttons, menu items, shortcuts and double-clicks all go through the run methods. These act
 * only while the matching button is enabled and visible, and they call the virtual hooks each list
 * implements. Changes reach the list through BooksChanged: the list remembers the generation it
 * last read and rereads when a newer one is announced, waiting while an ActionScope is open. After
 * a save or delete, the list rereads and puts the cursor back on the saved key or on the old row.
 */
#include "TfrmBaseBaseInfoManager.h"

#include "common/Common.h"
#include "common/LxError.h"
#include "common/ProgressDialog.h"
#include "common/Prompt.h"
#include "common/ToolIcons.h"
#include "db/BooksChanged.h"
#include "db/Tdm.h"
#include "security/WindowRights.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QString errorText(const std::exception& e)
{
    // An LxError carries its own message text; any other exception falls back to what(), read as
    // UTF-8.
    if (const auto* lx = dynamic_cast<const LxError*>(&e))
        return lx->message();
    return QString::fromUtf8(e.what());
}
} // namespace

TfrmBaseBaseInfoManager::TfrmBaseBaseInfoManager(QWidget* parent) : TfrmBaseManager(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    ttBar = MakeToolBar(this);
    auto* bar = new QHBoxLayout(ttBar);
    bar->setContentsMargins(6, 3, 6, 3);
    bar->setSpacing(1);
    // Each separator is a thin vertical line with three pixels of space on either side.
    auto sep = [&] {
        auto* line = new QFrame(ttBar);
        line->setFrameShape(QFrame::VLine);
        line->setStyleSheet(QStringLiteral("color: #C9D2DE;"));
        line->setFixedHeight(36);
        bar->addSpacing(3);
        bar->addWidget(line);
        bar->addSpacing(3);
    };
    btnAdd = makeButton(QStringLiteral("btnAdd"), QStringLiteral("    新增    "), QStringLiteral("打开新增记录窗体"),
        QStringLiteral("add"));
    btnMod = makeButton(QStringLiteral("btnMod"), QStringLiteral("修改"), QStringLiteral("打开修改当前记录的窗体"),
        QStringLiteral("edit"));
    btnDel = makeButton(QStringLiteral("btnDel"), QStringLiteral("删除"), QStringLiteral("删除记录选中的记录"),
        QStringLiteral("delete"));
    btnView = makeButton(QStringLiteral("btnView"), QStringLiteral("查看"), QStringLiteral("打开查看当前记录的窗体"),
        QStringLiteral("view"));
    btnRefresh = makeButton(QStringLiteral("btnRefresh"), QStringLiteral("刷新"), QStringLiteral("刷新当前数据列表"),
        QStringLiteral("refresh"));
    btnExcel = makeButton(QStringLiteral("btnExcel"), QStringLiteral("导出"),
        QStringLiteral("把当前数据列表中的所有记录导出到EXCEL文件"), QStringLiteral("excel"));
    btnPrint = makeButton(QStringLiteral("btnPrint"), QStringLiteral("打印"),
        QStringLiteral("打印当前数据列表中的所有记录"), QStringLiteral("print"));
    btnFirst = makeButton(QStringLiteral("btnFirst"), QStringLiteral("首笔"), QStringLiteral("定位到第一条记录"),
        QStringLiteral("first"));
    btnUp = makeButton(QStringLiteral("btnUp"), QStringLiteral("上笔"), QStringLiteral("当前记录的上一条记录"),
        QStringLiteral("prior"));
    btnNext = makeButton(QStringLiteral("btnNext"), QStringLiteral("下笔"), QStringLiteral("当前记录的下一条记录"),
        QStringLiteral("next"));
    btnLast = makeButton(QStringLiteral("btnLast"), QStringLiteral("尾笔"), QStringLiteral("定位到最后一条记录"),
        QStringLiteral("last"));
    btnClose = makeButton(
        QStringLiteral("btnClose"), QStringLiteral("退出"), QStringLiteral("退出当前窗体"), QStringLiteral("exit"));
    // One width for all buttons, as a tool bar of equal buttons reads best.
    int w = 55;
    // Only the tool bar's buttons exist yet, and the padded add caption widens its size hint, so
    // it can set the width for all. If its hint is 70 and the others are narrower, every button
    // becomes 70 wide; 55 is the floor.
    for (QToolButton* b : findChildren<QToolButton*>())
        w = qMax(w, b->sizeHint().width());
    for (QToolButton* b : {btnAdd, btnMod, btnDel, btnView}) {
        b->setFixedWidth(w);
        bar->addWidget(b);
    }
    sep();
    for (QToolButton* b : {btnRefresh, btnExcel, btnPrint}) {
        b->setFixedWidth(w);
        bar->addWidget(b);
    }
    sep();
    for (QToolButton* b : {btnFirst, btnUp, btnNext, btnLast}) {
        b->setFixedWidth(w);
        bar->addWidget(b);
    }
    sep();
    btnClose->setFixedWidth(w);
    bar->addWidget(btnClose);
    bar->addStretch(1);
    outer->addWidget(ttBar);

    // No master-data list prints.
    btnPrint->setEnabled(false);
    // Hidden as well as disabled, so usable() refuses it, and the print item in the menu stays
    // greyed unless a list shows the button again.
    btnPrint->setVisible(false);

    const GridBody body = addGridBody(outer);
    BaseLeft = body.splitter;
    Panel1 = body.panel;
    m_body = body.layout;
    DBGrid = body.grid;

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    // Adds one menu item. A shortcut, when given, is also put on the grid's view with
    // WidgetWithChildrenShortcut, so Ctrl+A, Ctrl+M, Ctrl+D and Ctrl+E work only while focus is in
    // the grid.
    auto item = [&](const QString& name, const QString& text, const QKeySequence& key, const QString& icon,
                    void (TfrmBaseBaseInfoManager::*slot)()) {
        auto* a = PopupMenu->addAction(ToolIcon(icon, 16), text);
        a->setObjectName(name);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            DBGrid->view()->addAction(a);
        }
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    N1 = item(QStringLiteral("N1"), QStringLiteral("新增记录"), QKeySequence(Qt::CTRL | Qt::Key_A),
        QStringLiteral("add"), &TfrmBaseBaseInfoManager::runAdd);
    N2 = item(QStringLiteral("N2"), QStringLiteral("修改记录"), QKeySequence(Qt::CTRL | Qt::Key_M),
        QStringLiteral("edit"), &TfrmBaseBaseInfoManager::runEdit);
    N3 = item(QStringLiteral("N3"), QStringLiteral("删除记当"), QKeySequence(Qt::CTRL | Qt::Key_D),
        QStringLiteral("delete"), &TfrmBaseBaseInfoManager::runDelete);
    N4 = item(QStringLiteral("N4"), QStringLiteral("查看记录"), {}, QStringLiteral("view"),
        &TfrmBaseBaseInfoManager::runView);
    N5 = item(QStringLiteral("N5"), QStringLiteral("刷新记录"), {}, QStringLiteral("refresh"),
        &TfrmBaseBaseInfoManager::runRefresh);
    PopupMenu->addSeparator()->setObjectName(QStringLiteral("N13"));
    N6 = item(QStringLiteral("N6"), QStringLiteral("导出EXCEL文件"), QKeySequence(Qt::CTRL | Qt::Key_E),
        QStringLiteral("excel"), &TfrmBaseBaseInfoManager::runExcel);
    N7 = item(QStringLiteral("N7"), QStringLiteral("打印报表"), {}, QStringLiteral("print"),
        &TfrmBaseBaseInfoManager::runPrint);
    N7->setVisible(false);
    PopupMenu->addSeparator()->setObjectName(QStringLiteral("N14"));
    N8 = item(QStringLiteral("N8"), QStringLiteral("定位到首笔记录"), {}, QStringLiteral("first"),
        &TfrmBaseBaseInfoManager::runFirst);
    N9 = item(QStringLiteral("N9"), QStringLiteral("定位到上笔记录"), {}, QStringLiteral("prior"),
        &TfrmBaseBaseInfoManager::runPrior);
    N10 = item(QStringLiteral("N10"), QStringLiteral("定位到下笔记录"), {}, QStringLiteral("next"),
        &TfrmBaseBaseInfoManager::runNext);
    N11 = item(QStringLiteral("N11"), QStringLiteral("定位到尾笔记录"), {}, QStringLiteral("last"),
        &TfrmBaseBaseInfoManager::runLast);
    PopupMenu->addSeparator()->setObjectName(QStringLiteral("N15"));
    N12 = item(QStringLiteral("N12"), QStringLiteral("关闭当前窗口"), {}, QStringLiteral("exit"),
        &TfrmBaseBaseInfoManager::closeWindow);
    DBGrid->setPopupMenu(PopupMenu);
    // The menu shows as usable only what the buttons allow.
    connect(PopupMenu, &QMenu::aboutToShow, this, [this] {
        // Rebuilt each time the menu opens, so it follows whatever the list has done to the
        // buttons since.
        const QList<QPair<QAction*, QToolButton*>> pairs
            = {{N1, btnAdd}, {N2, btnMod}, {N3, btnDel}, {N4, btnView}, {N5, btnRefresh}, {N6, btnExcel},
                {N7, btnPrint}, {N8, btnFirst}, {N9, btnUp}, {N10, btnNext}, {N11, btnLast}, {N12, btnClose}};
        for (const auto& [a, b] : pairs)
            a->setEnabled(usable(b));
    });

    connect(btnAdd, &QToolButton::clicked, this, &TfrmBaseBaseInfoManager::runAdd);
    connect(btnMod, &QToolButton::clicked, this, &TfrmBaseBaseInfoManager::runEdit);
    connect(btnDel, &QToolButton::clicked, this, &TfrmBaseBaseInfoManager::runDelete);
    connect(btnView, &QToolButton::clicked, this, &TfrmBaseBaseInfoManager::runView);
    connect(btnRefresh, &QToolButton::clicked, this, &TfrmBaseBaseInfoManager::runRefresh);
    connect(btnExcel, &QToolButton::clicked, this, &TfrmBaseBaseInfoManager::runExcel);
    connect(btnPrint, &QToolButton::clicked, this, &TfrmBaseBaseInfoManager::runPrint);
    connect(btnFirst, &QToolButton::clicked, this, &TfrmBaseBaseInfoManager::runFirst);
    connect(btnUp, &QToolButton::clicked, this, &TfrmBaseBaseInfoManager::runPrior);
    connect(btnNext, &QToolButton::clicked, this, &TfrmBaseBaseInfoManager::runNext);
    connect(btnLast, &QToolButton::clicked, this, &TfrmBaseBaseInfoManager::runLast);
    connect(btnClose, &QToolButton::clicked, this, &TfrmBaseBaseInfoManager::closeWindow);
    // A double-click passes the same gate as the view button.
    connect(DBGrid, &DBGridEh::rowDoubleClicked, this, [this] {
        if (usable(btnView))
            runView();
    });

    // A change made in any window (this one included) reaches the list once
    // the action that made it is over.
    connect(DBGrid->dataSet(), &LxDataSet::opened, this, [this] { m_readAt = BooksChanged::generation(); });
    // The opened handler above stamps m_readAt with the generation each opening reflects, and
    // booksChanged compares announced changes against that stamp.
    connect(&BooksChanged::instance(), &BooksChanged::changed, this, &TfrmBaseBaseInfoManager::booksChanged);
}

TfrmBaseBaseInfoManager::~TfrmBaseBaseInfoManager()
{
    // The data set is closed explicitly before the grid and its children are torn down.
    DBGrid->dataSet()->Close();
}

QToolButton* TfrmBaseBaseInfoManager::makeButton(
    const QString& name, const QString& caption, const QString& hint, const QString& icon)
{
    return MakeToolButton(ttBar, name, caption, hint, icon);
}

bool TfrmBaseBaseInfoManager::usable(QToolButton* b) const
{
    // isVisibleTo this window rather than isVisible, so a button counts as shown even before the
    // window first appears.
    return b && b->isEnabled() && b->isVisibleTo(const_cast<TfrmBaseBaseInfoManager*>(this));
}

void TfrmBaseBaseInfoManager::runAdd()
{
    if (!usable(btnAdd))
        return;
    // The scope holds back reloads announced by BooksChanged until the hook returns, then catches
    // up once.
    ActionScope acting(this);
    AddRecord();
}

void TfrmBaseBaseInfoManager::runEdit()
{
    if (!usable(btnMod))
        return;
    ActionScope acting(this);
    EditRecord();
}

void TfrmBaseBaseInfoManager::runDelete()
{
    if (!usable(btnDel))
        return;
    ActionScope acting(this);
    DelRecord();
}

void TfrmBaseBaseInfoManager::runView()
{
    if (!usable(btnView))
        return;
    ActionScope acting(this);
    ViewRecord();
}

void TfrmBaseBaseInfoManager::runRefresh()
{
    if (!usable(btnRefresh))
        return;
    ActionScope acting(this);
    // Only refresh catches here, because RefreshRecord throws LxError when the data set fails to
    // open.
    try {
        RefreshRecord();
    } catch (const std::exception& e) {
        ShowError(errorText(e));
    }
}

void TfrmBaseBaseInfoManager::runExcel()
{
    // Export runs without an ActionScope, and the sheet is named after the trimmed window title.
    if (usable(btnExcel))
        ToExcel(DBGrid, windowTitle().trimmed());
}

void TfrmBaseBaseInfoManager::runPrint()
{
    if (!usable(btnPrint))
        return;
    ActionScope acting(this);
    PrintRecord();
}

void TfrmBaseBaseInfoManager::runFirst()
{
    // Moves only when there is somewhere to go: First and Prior are skipped at the beginning, Next
    // and Last at the end.
    if (usable(btnFirst) && !DBGrid->dataSet()->IsEmpty() && !DBGrid->Bof())
        DBGrid->First();
}

void TfrmBaseBaseInfoManager::runPrior()
{
    if (usable(btnUp) && !DBGrid->dataSet()->IsEmpty() && !DBGrid->Bof())
        DBGrid->Prior();
}

void TfrmBaseBaseInfoManager::runNext()
{
    if (usable(btnNext) && !DBGrid->dataSet()->IsEmpty() && !DBGrid->Eof())
        DBGrid->Next();
}

void TfrmBaseBaseInfoManager::runLast()
{
    if (usable(btnLast) && !DBGrid->dataSet()->IsEmpty() && !DBGrid->Eof())
        DBGrid->Last();
}

void TfrmBaseBaseInfoManager::setFilter(const SqlConditions& where)
{
    m_filter = where;
    // Keys kept beside an earlier filter do not carry over to a new one.
    m_kept.clear();
    DBGrid->dataSet()->setConditions(m_filter);
}

void TfrmBaseBaseInfoManager::RefreshRecord(const SqlConditions& AWhere)
{
    LxWaitPanel wait(this);
    LxDataSet* ds = DBGrid->dataSet();
    // Closed before the filter changes, so the Open below reads with the new conditions.
    ds->Close();
    setFilter(AWhere);
    if (!ds->Open())
        throw LxError(ds->lastErrorText());
    // Sums are redrawn only for lists that have set sum captions.
    if (!m_sumCaptions.isNull())
        DBGridEhSum(DBGrid, m_sumCaptions);
}

void TfrmBaseBaseInfoManager::Reload(const QString& locateKey, bool locate)
{
    LxWaitPanel wait(this);
    QVariant key;
    // An explicit key wins; otherwise the current row's key is used, read before the reread moves
    // the cursor. With locate false, or with no key field, the key stays null and only the row
    // position is restored.
    if (locate && !m_keyField.isEmpty())
        key = locateKey.isEmpty() ? DBGrid->value(m_keyField) : QVariant(locateKey);
    if (!reread(key))
        ShowError(DBGrid->dataSet()->lastErrorText());
}

bool TfrmBaseBaseInfoManager::reread(const QVariant& key)
{
    // The row is taken before Open, so it can be restored afterwards.
    const int row = DBGrid->currentRow();
    if (!DBGrid->dataSet()->Open())
        return false;
    if (!m_sumCaptions.isNull())
        DBGridEhSum(DBGrid, m_sumCaptions);
    // When the key is found, the cursor goes to it. A missing key, such as a deleted record's,
    // falls back to the old row number.
    if (!m_keyField.isEmpty() && !key.isNull() && DBGrid->Locate(m_keyField, key, row))
        return true;
    if (row > 0) {
        LxDataSet* ds = DBGrid->dataSet();
        // Rows arrive in batches. With row 150 and 100 rows fetched, more are fetched until row
        // 150 exists or none are left; if only 120 rows remain, the cursor lands on row 119.
        while (row >= ds->rowCount() && ds->canFetchMore())
            ds->fetchMore();
        DBGrid->setCurrentRow(qMin(row, ds->rowCount() - 1));
    }
    // Reports success even when the old place could not be found.
    return true;
}

// A reread during an action would move the cursor under the running hook, so it waits; the closing
// ActionScope calls here again. A stamp at or past the current generation means the rows are
// already current, for example when the list itself reread after the change.
void TfrmBaseBaseInfoManager::booksChanged()
{
    // A list not read yet reads when it is first shown.
    if (m_acting > 0 || !DBGrid->dataSet()->Active() || m_readAt >= BooksChanged::generation())
        return;
    // Keeps the current record in view by its key.
    if (!reread(m_keyField.isEmpty() ? QVariant() : DBGrid->value(m_keyField)))
        ShowError(DBGrid->dataSet()->lastErrorText());
}

TfrmBaseBaseInfoManager::ActionScope::ActionScope(TfrmBaseBaseInfoManager* list) : m_list(list)
{
    // Scopes nest: an action started inside another only raises the count.
    ++list->m_acting;
}

TfrmBaseBaseInfoManager::ActionScope::~ActionScope()
{
    // Only the outermost scope, bringing the count back to 0, calls booksChanged, which rereads if
    // something changed meanwhile.
    if (m_list && --m_list->m_acting == 0)
        m_list->booksChanged();
}

void TfrmBaseBaseInfoManager::ShowSavedRecord(const QString& key)
{
    ShowSavedRecords({key});
}

void TfrmBaseBaseInfoManager::ShowSavedRecords(const QStringList& keys)
{
    if (keys.isEmpty())
        return;
    // The last key is the one the cursor goes to.
    const QString shown = keys.last();
    bool added = false;
    // Keeping rows beside the filter applies only to an open, filtered list that has a key field;
    // otherwise the filter alone decides whether saved rows show.
    if (!m_keyField.isEmpty() && !m_filter.isEmpty() && DBGrid->dataSet()->Active()) {
        for (const QString& key : keys) {
            // Empty keys, and keys already kept (compared ignoring case), add nothing.
            if (key.isEmpty() || m_kept.contains(key, Qt::CaseInsensitive))
                continue;
            m_kept << key;
            added = true;
        }
    }
    // Nothing new to keep, so a plain reread is enough.
    if (!added) {
        Reload(shown);
        return;
    }
    // Listed beside the filtered rows whether the filter takes them or not.
    DBGrid->dataSet()->setConditions({KeepBeside(m_filter, m_keyField, m_kept)});
    // m_filter itself is unchanged, so a record saved outside the filter stays listed until the
    // next search or refresh, whose setFilter drops the kept keys.
    Reload(shown);
}

bool TfrmBaseBaseInfoManager::CheckHaveRecord()
{
    // A currentRow below 0 means no row is selected even though rows exist.
    if (DBGrid->dataSet()->IsEmpty() || DBGrid->currentRow() < 0) {
        ShowWarning(m_emptyText);
        return false;
    }
    return true;
}

QString TfrmBaseBaseInfoManager::CurrentText(const QString& field) const
{
    const QVariant v = DBGrid->value(field);
    return v.isNull() ? QString() : v.toString().trimmed();
}

bool TfrmBaseBaseInfoManager::DeleteWithRules(const QString& question,
    const std::function<QString(const QString&)>& refusal, const std::function<void(const QString&)>& remove)
{
    if (!CheckHaveRecord())
        return false;
    const QString key = CurrentText(m_keyField);
    // Only LxError is caught here and below; any other exception leaves the method. Without a
    // refusal function nothing is refused, while a non-empty text from it is shown and stops the
    // delete.
    try {
        const QString why = refusal ? refusal(key) : QString();
        if (!why.isEmpty()) {
            ShowWarning(why);
            return false;
        }
    } catch (const LxError& e) {
        ShowError(e.message());
        return false;
    }
    if (!AskQuestion(question))
        return false;
    try {
        remove(key);
    } catch (const LxError& e) {
        ShowError(QStringLiteral("删除失败。错误信息：") + e.message());
        return false;
    }
    Reload(QString(), false); // the row is gone: keep the position
    ShowInfo(QStringLiteral("删除成功。"));
    return true;
}

void TfrmBaseBaseInfoManager::prepareEditor(TfrmBaseBaseInfoInput* editor)
{
    // Each save in the editor relists, with the saved key kept beside the filter and selected.
    connect(editor, &TfrmBaseBaseInfoInput::recordSaved, this, [this](const QString& key) { ShowSavedRecord(key); });
}

void TfrmBaseBaseInfoManager::editorFailed(const std::exception& e)
{
    ShowError(QStringLiteral("打开窗体失败。") + errorText(e));
}

void TfrmBaseBaseInfoManager::showEvent(QShowEvent* event)
{
    TfrmBaseManager::showEvent(event);
    // Later shows, such as switching back to the tab, do nothing; the first show runs FormShow
    // once.
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TfrmBaseBaseInfoManager::FormShow()
{
    // When a module key is set, it is passed with this window to ModuleIfTrue before the first
    // read.
    if (!m_moduleKey.isEmpty())
        ModuleIfTrue(m_moduleKey, this);
    try {
        RefreshRecord();
    } catch (const std::exception& e) {
        ShowError(errorText(e));
    }
    // Columns are restored or fitted even when the read failed.
    RestoreOrFitDBGridCol(objectName(), DBGrid, FitRows::Read);
}

void TfrmBaseBaseInfoManager::FormClose()
{
    SaveDBGridCol(objectName(), DBGrid);
}

// ---------------------------------------------------------------------------

void TFieldCombo::showPopup()
{
    // Emitted before the list opens, so a handler can fill it first.
    emit aboutToDropDown();
    QComboBox::showPopup();
}

void TFieldCombo::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        // On an empty list, the movement keys open the popup, whose drop-down signal fills it.
        // With Ctrl or Alt held, the key goes to the base combo unchanged.
        if (count() == 0 && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            showPopup();
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    TFixedComboBox::keyPressEvent(event);
}

TfrmBaseBaseInfoLeftManager::TfrmBaseBaseInfoLeftManager(QWidget* parent) : TfrmBaseBaseInfoManager(parent)
{
    pgLeft = new QTabWidget(BaseLeft);
    pgLeft->setObjectName(QStringLiteral("pgLeft"));
    pgLeft->setMinimumWidth(200);
    tsLeft = new QWidget;
    tsLeft->setObjectName(QStringLiteral("tsLeft"));
    pgLeft->addTab(tsLeft, ToolIcon(QStringLiteral("search"), 16), QStringLiteral("查询信息"));
    m_left = new QVBoxLayout(tsLeft);
    m_left->setContentsMargins(10, 12, 10, 10);
    m_left->setSpacing(6);

    Label1 = new QLabel(QStringLiteral("查询字段 "), tsLeft);
    Label1->setObjectName(QStringLiteral("Label1"));
    cbbField = new TFieldCombo(tsLeft);
    cbbField->setObjectName(QStringLiteral("cbbField"));
    Label1->setBuddy(cbbField);
    auto* keyLabel = new QLabel(QStringLiteral("查询内容"), tsLeft);
    edtKey = new QLineEdit(tsLeft);
    edtKey->setObjectName(QStringLiteral("edtKey"));
    edtKey->setClearButtonEnabled(true);
    keyLabel->setBuddy(edtKey);
    cbxLike = new QCheckBox(QStringLiteral("精确查询"), tsLeft);
    cbxLike->setObjectName(QStringLiteral("cbxLike"));
    btnSearch = new QPushButton(ToolIcon(QStringLiteral("search"), 16), QStringLiteral("查找(&S)"), tsLeft);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    // Not auto-default, so it never becomes the dialog's default button; pressing Enter while it
    // has focus still clicks it through TfrmBase's filter.
    btnSearch->setAutoDefault(false);
    btnSearch->setMinimumHeight(28);

    m_left->addWidget(Label1);
    m_left->addWidget(cbbField);
    m_left->addSpacing(4);
    m_left->addWidget(keyLabel);
    m_left->addWidget(edtKey);
    m_left->addWidget(cbxLike);
    m_left->addSpacing(4);
    m_left->addWidget(btnSearch);
    m_left->addSpacing(8);
    m_left->addStretch(1);

    // Index 0 puts the pane left of the grid panel. Stretch 0 against 1 gives all extra width to
    // the grid, and 260 against 1000 sets the starting split.
    BaseLeft->insertWidget(0, pgLeft);
    BaseLeft->setStretchFactor(0, 0);
    BaseLeft->setStretchFactor(1, 1);
    BaseLeft->setSizes({260, 1000});

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->hide(); // the tool bar's own bottom line separates it from the panes

    connect(cbbField, &TFieldCombo::aboutToDropDown, this, &TfrmBaseBaseInfoLeftManager::cbbFieldDropDown);
    connect(btnSearch, &QPushButton::clicked, this, &TfrmBaseBaseInfoLeftManager::btnSearchClick);
}

void TfrmBaseBaseInfoLeftManager::addSearchField(const QString& caption, const QString& field)
{
    // The item's data is a TFieldObj, which btnSearchClick reads back for the column name.
    cbbField->addItem(caption, QVariant::fromValue(TFieldObj{field, caption}));
}

void TfrmBaseBaseInfoLeftManager::cbbFieldDropDown()
{
    const QString chosen = cbbField->currentText();
    // Signals are blocked so that emptying and refilling the list fires no index changes.
    cbbField->blockSignals(true);
    cbbField->clear();
    FillFieldCombo();
    // The choice is found again by its text; if the refilled list no longer has it, findText gives
    // -1 and nothing is selected.
    cbbField->setCurrentIndex(chosen.isEmpty() ? -1 : cbbField->findText(chosen));
    cbbField->blockSignals(false);
}

void TfrmBaseBaseInfoLeftManager::btnSearchClick()
{
    // Opening the list after the message leads the operator straight to a choice.
    if (cbbField->currentText().trimmed().isEmpty() || cbbField->currentIndex() < 0) {
        ShowInfo(QStringLiteral("请选择查询字段。"));
        cbbField->setFocus();
        cbbField->showPopup();
        return;
    }
    const TFieldObj obj = cbbField->currentData().value<TFieldObj>();
    try {
        // Both the field name and the search text are trimmed. Exceptions from building the
        // condition or from the refresh are shown here.
        FindRecord(obj.FEnName.trimmed(), edtKey->text().trimmed(), cbxLike->isChecked());
    } catch (const std::exception& e) {
        ShowError(errorText(e));
    }
}

void TfrmBaseBaseInfoLeftManager::FindRecord(const QString& AFieldName, const QString& AFieldValue, bool AExact)
{
    // An empty search box lists everything again, using RefreshRecord's default conditions.
    if (edtKey->text().trimmed().isEmpty()) {
        RefreshRecord();
        return;
    }
    const bool day = cbbField->currentText().trimmed().contains(QStringLiteral("日期"));
    // A field whose caption contains 日期 is searched by day, whatever the exact box says; for any
    // other field, the box chooses between exact and contains.
    const ColumnSearch how = day ? ColumnSearch::Day : AExact ? ColumnSearch::Exact : ColumnSearch::Contains;
    // A column that is no plain name is refused before the date is looked at.
    const SqlCondition find = ColumnSearchCondition(AFieldName, AFieldValue.trimmed(), how);
    // The date is checked on the raw box text. A bad date shows the expected format and leaves the
    // current list as it was.
    if (day && !IsValidDate(edtKey->text())) {
        ShowWarning(QStringLiteral("日期非法，请重新输入。格式如：2011-01-01"));
        return;
    }
    // The search replaces any earlier filter, and its kept rows, through setFilter.
    RefreshRecord({find});
}
