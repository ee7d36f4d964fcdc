/*
 * Builds and runs the modal dialog that lists the open business bills of one trading unit and
 * hands back the code of the chosen bill. ShowModal reloads the list through
 * OpenBusinessBillsQuery with FType and FCode. It then restores the saved column layout or fits
 * the columns, and widens the dialog to suit. The select button, a double-click and Enter on the
 * grid all go through Pick, which stores the trimmed bill code in FStrCode and accepts; the close
 * button clears FStrCode and rejects. Every exit passes through done, which saves the column
 * layout and closes the data set.
 */
#include "TfrmSelectBill.h"

#include "bills/BillSettlement.h"
#include "common/DBGridEh.h"
#include "common/Prompt.h"
#include "common/TextWidth.h"
#include "common/ToolIcons.h"

#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

TfrmSelectBill::TfrmSelectBill(QWidget* parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmSelectBill"));
    setWindowTitle(QStringLiteral("单据选择"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->setSpacing(6);
    DBGrid = new DBGridEh(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    // Each column gets its title as both of addColumn's arguments; Pick later reads the bill code
    // back under the title 单据编号.
    const QList<QPair<const char*, ColumnFormat>> cols = {{"单据编号", ColumnFormat::General},
        {"业务日期", ColumnFormat::Date}, {"往来单位简码", ColumnFormat::General}, {"往来单位", ColumnFormat::General},
        {"经手人", ColumnFormat::General}, {"订单号", ColumnFormat::General}, {"单据金额", ColumnFormat::Money},
        {"已结金额", ColumnFormat::Money}, {"未结金额", ColumnFormat::Money}, {"备注", ColumnFormat::General}};
    for (const auto& [title, format] : cols)
        DBGrid->addColumn(QString::fromUtf8(title), QString::fromUtf8(title), format);
    outer->addWidget(DBGrid, 1);

    auto* bar = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("提示：双击表格可选入当前选中的单据"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("color: #55606E;"));
    Label1->setBuddy(DBGrid->view());
    bar->addWidget(Label1, 1);
    btnSelect = new QPushButton(ToolIcon(QStringLiteral("view"), 16), QStringLiteral("选择单据(&S)"), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnClose = new QPushButton(ToolIcon(QStringLiteral("exit"), 16), QStringLiteral("关闭窗口(&C)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // With autoDefault off, no button becomes the dialog's default, so Enter on the grid is left
    // to eventFilter.
    for (QPushButton* b : {btnSelect, btnClose}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(100);
        bar->addWidget(b);
    }
    outer->addLayout(bar);
    resize(1040, 420);

    // The filter is what lets Enter on the grid view pick the current row.
    DBGrid->view()->installEventFilter(this);
    connect(btnSelect, &QPushButton::clicked, this, &TfrmSelectBill::Pick);
    connect(DBGrid, &DBGridEh::rowDoubleClicked, this, &TfrmSelectBill::Pick);
    // Closing leaves no code behind, so the caller reads an empty GetBillCode.
    connect(btnClose, &QPushButton::clicked, this, [this] {
        FStrCode.clear();
        reject();
    });
    setFocusProxy(DBGrid->view());
}

int TfrmSelectBill::ShowModal()
{
    // The list is rebuilt on every ShowModal, so FType and FCode must be set before it is called.
    ShowBillInfo();
    return Prompt::current().exec(this);
}

void TfrmSelectBill::ShowBillInfo()
{
    LxDataSet* ds = DBGrid->dataSet();
    ds->Close();
    // Without a query the data set stays closed, so the grid is empty and no message is shown.
    const std::optional<BoundQuery> q = OpenBusinessBillsQuery(FType, FCode);
    if (!q)
        return;
    ds->setSql(q->sql, q->binds);
    if (!ds->Open()) {
        ShowError(QStringLiteral("获取业务单据失败。") + ds->lastErrorText());
        return;
    }
    // The operator's saved layout, else columns fitted so codes are not cut.
    const bool fitted = !QFile::exists(GridLayoutFile(objectName()));
    RestoreOrFitDBGridCol(objectName(), DBGrid);
    openWideEnough(fitted);
}

void TfrmSelectBill::openWideEnough(bool fitted)
{
    // The open amount and the remark are the last columns, and the reason
    // to open this dialog: it takes the width its columns need, as far as
    // the screen allows.
    QHeaderView* h = DBGrid->view()->horizontalHeader();
    // Width outside the header: the layout's left and right margins, the grid frame on both sides,
    // a vertical scroll bar and 4 px of slack.
    const int chrome = layout()->contentsMargins().left() + layout()->contentsMargins().right()
        + 2 * DBGrid->frameWidth() + DBGrid->view()->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
    const QScreen* shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
    // Screen width less 40 px; with no screen found the room is unlimited.
    const int room = shownOn ? shownOn->availableGeometry().width() - 40 : QWIDGETSIZE_MAX;
    // The dialog never gets narrower than it is now. Example: header 1200, chrome 40, room 1000
    // and width 1040 give a target of 1040, so 200 px are still in excess.
    const int target = qMax(width(), qMin(h->length() + chrome, room));
    // Where even that is too narrow, fitted columns give way from the widest
    // (names, remarks) down, never below their titles; a layout the operator
    // saved stays as it is.
    int excess = h->length() + chrome - target;
    const QList<int> shown = DBGrid->visibleColumns();
    // The floor is the title's text width plus 2 units, in pixels, so no column is cut below its
    // title.
    const auto floor = [this](int c) { return DBGrid->pixelsForUnits(TextWidthUnits(DBGrid->columnTitle(c)) + 2); };
    // Each pass takes the widest column still above its floor and cuts it down toward the next
    // smaller width (or its floor), by no more than the excess. Example: widths 300, 250 and 120
    // with an excess of 80 first cut 300 to 250 (50 px), then cut 250 to 220 (30 px).
    while (fitted && excess > 0) {
        int widest = -1;
        for (int c : shown)
            if (h->sectionSize(c) > floor(c) && (widest < 0 || h->sectionSize(c) > h->sectionSize(widest)))
                widest = c;
        // Once every column is at its floor, the loop stops and the rest of the excess stays.
        if (widest < 0)
            break;
        int next = floor(widest);
        for (int c : shown)
            if (c != widest && h->sectionSize(c) < h->sectionSize(widest))
                next = qMax(next, h->sectionSize(c));
        const int cut = qMin(excess, qMax(1, h->sectionSize(widest) - next));
        h->resizeSection(widest, h->sectionSize(widest) - cut);
        excess -= cut;
    }
    // Only the width changes; the height is kept.
    resize(target, height());
}

void TfrmSelectBill::Pick()
{
    LxDataSet* ds = DBGrid->dataSet();
    // An empty list and a missing current row both give a message and keep the dialog open.
    if (ds->IsEmpty() || DBGrid->currentRow() < 0) {
        ShowInfo(QStringLiteral("当前没有业务单据信息。"));
        return;
    }
    FStrCode = DBGrid->value(QStringLiteral("单据编号")).toString().trimmed();
    accept();
}

bool TfrmSelectBill::eventFilter(QObject* watched, QEvent* event)
{
    if (DBGrid && watched == DBGrid->view() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Both the main Return key and keypad Enter pick; the event is consumed so the grid view
        // does not handle it too.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Pick();
            return true;
        }
    }
    return TfrmBase::eventFilter(watched, event);
}

void TfrmSelectBill::done(int r)
{
    // Only an open list's layout is saved, so a failed or skipped load does not overwrite the
    // stored layout.
    if (DBGrid->dataSet()->Active())
        SaveDBGridCol(objectName(), DBGrid);
    // The data set is closed on every exit path (pick, close button, window close), and
    // ShowBillInfo closes it again before reloading.
    DBGrid->dataSet()->Close();
    TfrmBase::done(r);
}
