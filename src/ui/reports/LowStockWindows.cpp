/*
 * Builds the reorder list and the stock alarm. TfrmReorder runs the low-stock query into a grid of
 * products and lets the operator pick rows. After checking the operator's rights, it turns the
 * picked codes into draft purchase receipts through lowstock::MakeReorderDrafts. TLowStockNote is
 * a panel kept in the bottom-right corner of its area as that area resizes. LowStockAlarm owns one
 * note and runs lowstock::ShortProducts at login and after each BooksChanged signal, naming the
 * products short now, or only those newly short since its last look.
 */
#include "LowStockWindows.h"

#include "TfrmReport.h"
#include "app/TfrmMain.h"
#include "bills/LowStock.h"
#include "bills/Posting.h"
#include "common/LxError.h"
#include "common/Prompt.h"
#include "common/ToolIcons.h"
#include "db/BooksChanged.h"
#include "db/Tdm.h"
#include "security/Rights.h"
#include "settings/RunTime.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The purchase receipts the drafts are: making them is adding such bills.
bool mayAddPurchaseReceipts()
{
    // The btCKJH module's menu item and its btnAdd control must both be allowed for the current
    // user. btnMakeClick catches any LxError raised by these lookups.
    const BillKind& k = BillKindOf(btCKJH);
    const QString key = QLatin1String(k.moduleKey);
    return MayUseMenuItem(dm()->db(), rt().CurUserCode, key)
        && MayUseControl(dm()->db(), rt().CurUserCode, key, QStringLiteral("btnAdd"));
}

} // namespace

TfrmReorder::TfrmReorder(QWidget* parent) : TfrmBaseQueryNotLeftManager(parent)
{
    setObjectName(QStringLiteral("frmReorder"));
    setWindowTitle(QStringLiteral("补货建议"));
    // A row stands for a product, not a bill.
    btnView->hide();
    btnView->setEnabled(false);

    btnMake = MakeToolButton(ttBar, QStringLiteral("btnMake"), QStringLiteral("生成采购单"), {}, QStringLiteral("add"));
    // The button is at least as wide as the refresh button, and it goes first on the toolbar only
    // when the bar's layout is a box layout.
    btnMake->setFixedWidth(std::max(btnMake->sizeHint().width(), btnRefresh->width()));
    if (auto* bar = qobject_cast<QBoxLayout*>(ttBar->layout()))
        bar->insertWidget(0, btnMake);
    connect(btnMake, &QToolButton::clicked, this, &TfrmReorder::btnMakeClick);

    lblHint = new QLabel(QStringLiteral("库存低于下限的商品，建议采购数量补到库存上限（没有上限时补到下限）。"
                                        "选中要采购的商品（Ctrl 或 Shift 加选，Ctrl+A 全选）后点“生成采购单”："
                                        "每个供应商生成一张未审核的采购入库单，修改后审核即可入库。"),
        Panel1);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setWordWrap(true);
    lblHint->setContentsMargins(8, 6, 8, 6);
    lblHint->setStyleSheet(QStringLiteral("#lblHint { background: #FFF8E1; color: #5D4A12; }"));
    m_body->insertWidget(0, lblHint);

    QTableView* view = DBGrid->view();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);

    const QStringList fields = lowstock::ReorderFields();
    for (const QString& f : fields) {
        // Formats follow the column names: 最近进价 is a price, names starting with 库存 and 建议采购数量 are
        // counts, and all others are text.
        ColumnFormat format = ColumnFormat::Text;
        if (f == QStringLiteral("最近进价"))
            format = ColumnFormat::Price;
        else if (f.startsWith(QStringLiteral("库存")) || f == QStringLiteral("建议采购数量"))
            format = ColumnFormat::Count;
        DBGrid->addColumn(f, f, format);
    }
}

void TfrmReorder::RefreshRecord()
{
    QString error;
    bool ok = false;
    // An LxError thrown during the run is reported the same way as a false return.
    try {
        ok = RunReport(lowstock::ReorderQuery(), {QString(), true}, &error);
    } catch (const LxError& e) {
        error = e.message();
    }
    if (!ok)
        ShowError(QStringLiteral("生成补货建议出错：") + error);
}

QStringList TfrmReorder::selectedCodes() const
{
    QList<int> rows;
    for (const QModelIndex& i : DBGrid->view()->selectionModel()->selectedRows())
        rows << i.row();
    // Sorting puts the codes in grid order, whatever order the rows were selected in.
    std::sort(rows.begin(), rows.end());
    LxDataSet* ds = DBGrid->dataSet();
    const int code = ds->fieldIndex(QStringLiteral("商品编码"));
    QStringList codes;
    for (int r : rows)
        codes << ds->rawValue(r, code).toString().trimmed();
    return codes;
}

void TfrmReorder::btnMakeClick()
{
    // The checks run in order: rows present, then user rights, then a selection. Each failure
    // warns and stops before any bill is made.
    if (!HaveData()) {
        ShowWarning(QStringLiteral("当前没有库存低于下限的商品。"));
        return;
    }
    try {
        if (!mayAddPurchaseReceipts()) {
            ShowWarning(QStringLiteral("当前操作员没有新增采购入库单的权限。"));
            return;
        }
    } catch (const LxError& e) {
        ShowError(QStringLiteral("读取操作员权限失败：") + e.message());
        return;
    }
    const QStringList codes = selectedCodes();
    if (codes.isEmpty()) {
        ShowWarning(QStringLiteral("请先选择要采购的商品。"));
        return;
    }
    const lowstock::ReorderResult r = lowstock::MakeReorderDrafts(BooksContext::current(), codes);
    // Only Ok goes on. Busy shows the shared busy text, Refused shows a warning, and Failed shows
    // an error with the result's message.
    switch (r.result.status) {
    case BillResult::Ok:
        break;
    case BillResult::Busy:
        ShowWarning(kBusyListText);
        return;
    case BillResult::Refused:
        ShowWarning(r.result.message);
        return;
    case BillResult::Failed:
        ShowError(r.result.message);
        return;
    }
    const QString made = QStringLiteral("已生成 %1 张未审核的采购入库单：%2。")
                             .arg(r.bills.size())
                             .arg(r.bills.join(QStringLiteral("、")));
    TfrmMain* main = TfrmMain::MainForm();
    // The list is offered only when the main window has that module's menu action and the action
    // is enabled; otherwise the message just says where to go.
    QAction* list = main ? main->menuItem(QLatin1String(BillKindOf(btCKJH).moduleKey)) : nullptr;
    if (list && list->isEnabled()) {
        if (AskQuestion(made + QStringLiteral("\n是否打开“采购入库单管理”修改并审核？")))
            list->trigger();
    } else {
        ShowInfo(made + QStringLiteral("请在“采购入库单管理”中修改并审核。"));
    }
}

void TfrmReorder::PrintRecord()
{
    ReportDataSet data;
    try {
        data = GridData();
    } catch (const LxError& e) {
        ShowError(QStringLiteral("打印出错,读取数据失败，错误信息：") + e.message());
        return;
    }
    TfrmReport report(this);
    report.ShowListReport(windowTitle(), QString(), data);
}

// ---------------------------------------------------------------------------

TLowStockNote::TLowStockNote(QWidget* area) : QFrame(area)
{
    setObjectName(QStringLiteral("frmLowStockNote"));
    setAccessibleName(QStringLiteral("库存警报"));
    setFrameShape(QFrame::StyledPanel);
    setStyleSheet(
        QStringLiteral("#frmLowStockNote { background: #FFF8E1; border: 1px solid #E0B84A; border-radius: 4px; }"
                       "#frmLowStockNote QLabel { color: #4A3B0F; }"));
    // A note, not a dialog: the operator's typing stays where it is.
    setFocusPolicy(Qt::NoFocus);

    auto* title = new QLabel(QStringLiteral("<b>库存警报</b>"), this);
    btnHide = new QToolButton(this);
    btnHide->setObjectName(QStringLiteral("btnHide"));
    btnHide->setText(QStringLiteral("关闭"));
    btnHide->setAutoRaise(true);
    btnHide->setFocusPolicy(Qt::NoFocus);
    lblText = new QLabel(this);
    lblText->setObjectName(QStringLiteral("lblText"));
    lblText->setWordWrap(true);
    lblText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    btnReorder = new QPushButton(QStringLiteral("补货建议"), this);
    btnReorder->setObjectName(QStringLiteral("btnReorder"));
    btnReorder->setFocusPolicy(Qt::NoFocus);

    auto* head = new QHBoxLayout;
    head->addWidget(title, 1);
    head->addWidget(btnHide);
    auto* foot = new QHBoxLayout;
    foot->addStretch(1);
    foot->addWidget(btnReorder);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 8, 8);
    // A fixed text width lets the note's height follow its wrapped lines.
    lblText->setFixedWidth(340);
    layout->addLayout(head);
    layout->addWidget(lblText);
    layout->addLayout(foot);
    // A width of 360 leaves room for the 340-pixel text plus the 12- and 8-pixel side margins.
    setFixedWidth(360);

    connect(btnHide, &QToolButton::clicked, this, &QWidget::hide);
    // The list it opens says the same and more; the note would only cover it.
    connect(btnReorder, &QPushButton::clicked, this, [this] {
        hide();
        emit reorderRequested();
    });
    // The note watches its area's resize events so it stays in the corner, and it starts hidden.
    area->installEventFilter(this);
    hide();
}

void TLowStockNote::showText(const QString& text)
{
    lblText->setText(text);
    // adjustSize runs before place so that the corner position uses the new height.
    adjustSize();
    place();
    show();
    raise();
}

void TLowStockNote::place()
{
    const QWidget* area = parentWidget();
    // The note sits bottom-right with a 16-pixel gap: an area of 1000×700 and a note of 360×120
    // put it at (624, 564).
    move(area->width() - width() - 16, area->height() - height() - 16);
}

bool TLowStockNote::eventFilter(QObject* watched, QEvent* event)
{
    // The note repositions only while visible, since showText places it anyway. The base filter's
    // result is returned, so the area still gets the event.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QFrame::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------

LowStockAlarm::LowStockAlarm(QWidget* area, std::function<void()> openReorder, QObject* parent)
    : QObject(parent), m_note(new TLowStockNote(area))
{
    // The callback is moved into the connection; if the function is empty, the button only hides
    // the note.
    connect(m_note, &TLowStockNote::reorderRequested, this, [open = std::move(openReorder)] {
        if (open)
            open();
    });
    connect(&BooksChanged::instance(), &BooksChanged::changed, this, &LowStockAlarm::checkNew);
}

void LowStockAlarm::checkAll()
{
    check(true);
}

void LowStockAlarm::checkNew()
{
    check(false);
}

void LowStockAlarm::check(bool all)
{
    // m_note is a QPointer to a child of the area, so it reads null once the area is gone. The
    // check also stops when the switch is off or no database is connected.
    if (rt().StartWarning == 0 || !m_note || !dm() || !dm()->isConnected())
        return;
    QList<lowstock::ShortProduct> now;
    try {
        now = lowstock::ShortProducts();
    } catch (const LxError& e) {
        // A warning that cannot look says so, where the warning would stand.
        m_note->showText(QStringLiteral("无法检查商品库存：") + e.message());
        return;
    }
    QSet<QString> codes;
    QStringList names;
    for (const lowstock::ShortProduct& p : now) {
        codes.insert(p.code);
        // A product is named either because every name was asked for or because it was not short
        // at the last look. Its name is used, or its code when the name is empty.
        if (all || !m_short.contains(p.code))
            names << (p.name.isEmpty() ? p.code : p.name);
    }
    // The set is replaced, not merged, so a product that recovers and then runs short again is
    // named again. For example, with a last look of {A, B} and now {B, C}, checkNew names only C
    // and m_short becomes {B, C}.
    m_short = codes;
    // With no names, the note is left as it was, neither shown nor hidden.
    if (!names.isEmpty())
        m_note->showText(lowstock::AlarmText(names));
}
