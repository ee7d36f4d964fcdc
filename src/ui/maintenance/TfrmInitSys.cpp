/*
 * Lets the operator tick tables of the open account set and empty them one by one, marking the
 * outcome in each row. The constructor pairs ClearableTables with kDescriptions by index and
 * throws when their counts differ. Before it empties anything, btnYesClick needs, in order: a
 * confirmation, at least one tick, every module window except the home page closed, the books held
 * by this counter alone, and a safety backup. Only then does it empty the tables, under a progress
 * dialog that can stop the run.
 */
#include "TfrmInitSys.h"

#include "accounts/Maintenance.h"
#include "app/TfrmMain.h"
#include "app/TfrmUI.h"
#include "common/LxDataSet.h"
#include "common/LxError.h"
#include "common/LxIcons.h"
#include "common/ProgressDialog.h"
#include "common/Prompt.h"
#include "db/Tdm.h"
#include "settings/RunTime.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Row texts in the order of ClearableTables().
const char* const kDescriptions[] = {
    "清空职员信息表",
    "清空往来单位表",
    "清空商品类别表",
    "清空商品资料表",
    "清空费用项目类别表",
    "清空采购入库表",
    "清空采购退货表",
    "清空销售出库表",
    "清空销售退货表",
    "清空其它入库表",
    "清空其它出库表",
    "清空库存盘点表",
    "清空收入单据表",
    "清空支出单据表",
    "清空销售收款表",
    "清空采购付款表",
};
// Column indexes of lstView; only ColTable carries the tick box.
enum Column { ColTable, ColDescription, ColStatus };
} // namespace

TfrmInitSys::TfrmInitSys(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInitSys"));
    setWindowTitle(QStringLiteral("系统初始化\\清除所有系统数据"));
    setWindowIcon(AppIcon());

    lstView = new QTableWidget(this);
    lstView->setObjectName(QStringLiteral("lstView"));
    lstView->setAccessibleName(QStringLiteral("要清除的数据表"));
    lstView->setColumnCount(3);
    lstView->setHorizontalHeaderLabels(
        {QStringLiteral("数据表名"), QStringLiteral("表名描述"), QStringLiteral("状态")});
    lstView->verticalHeader()->setVisible(false);
    lstView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstView->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstView->setSelectionMode(QAbstractItemView::SingleSelection);
    lstView->setShowGrid(true);
    const QStringList tables = ClearableTables();
    // A count mismatch would put descriptions against the wrong tables, so the window refuses to
    // be built.
    if (tables.size() != int(std::size(kDescriptions)))
        throw LxError(QStringLiteral("添加项目失败。"));
    lstView->setRowCount(int(tables.size()));
    for (int row = 0; row < tables.size(); ++row) {
        auto* name = new QTableWidgetItem(tables.at(row));
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        name->setCheckState(Qt::Unchecked);
        lstView->setItem(row, ColTable, name);
        auto* description = new QTableWidgetItem(QString::fromUtf8(kDescriptions[row]));
        description->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        lstView->setItem(row, ColDescription, description);
        auto* status = new QTableWidgetItem;
        status->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        lstView->setItem(row, ColStatus, status);
    }
    lstView->setColumnWidth(ColStatus, 90);
    lstView->resizeColumnsToContents();
    lstView->horizontalHeader()->setStretchLastSection(true);
    lstView->setColumnWidth(ColTable, lstView->columnWidth(ColTable) + 24);
    // Every row visible at once: the list is short and fixed.
    lstView->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 10);
    lstView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstView->setMinimumSize(460,
        lstView->verticalHeader()->defaultSectionSize() * lstView->rowCount()
            + lstView->horizontalHeader()->sizeHint().height() + 2 * lstView->frameWidth() + 2);

    RadioButton1 = new QRadioButton(QStringLiteral("全选"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("全不选"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    btnYes = new QPushButton(QStringLiteral("开始清除(&Y)"), this);
    btnYes->setObjectName(QStringLiteral("btnYes"));
    btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(RadioButton1);
    buttons->addWidget(RadioButton2);
    buttons->addStretch();
    for (QPushButton* b : {btnYes, btnClose}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(96);
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lstView);
    layout->addLayout(buttons);

    // The handlers use clicked, not toggled, so clicking a radio button that is already chosen
    // applies its choice again after single boxes were changed.
    connect(RadioButton1, &QRadioButton::clicked, this, [this] { tickAll(true); });
    connect(RadioButton2, &QRadioButton::clicked, this, [this] { tickAll(false); });
    connect(btnYes, &QPushButton::clicked, this, &TfrmInitSys::btnYesClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmInitSys::tickAll(bool ticked)
{
    for (int row = 0; row < lstView->rowCount(); ++row)
        lstView->item(row, ColTable)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void TfrmInitSys::btnYesClick()
{
    // The question comes before the tick check, so an empty selection is reported only after the
    // operator confirms.
    if (!AskQuestion(
            QStringLiteral("是否真的要执行系统初始化\\清除所有系统数据操作，系统初始化后，数据将不能再恢复，继续吗？")))
        return;
    bool any = false;
    for (int row = 0; row < lstView->rowCount(); ++row)
        any = any || lstView->item(row, ColTable)->checkState() == Qt::Checked;
    if (!any) {
        ShowWarning(QStringLiteral("至少要选中列表中的一个项目。"));
        return;
    }
    // Open pages would show rows that are gone and hold reads that keep
    // the copy below from being made.
    if (TfrmMain* main = TfrmMain::MainForm()) {
        // mmCloseClick asks the open pages to close. Any page other than a TfrmUI that is still
        // open afterwards stops the run.
        main->mmCloseClick();
        const QList<QWidget*> left = main->moduleWindows();
        // The home page stays by design; it shows no rows of the books.
        if (std::any_of(left.begin(), left.end(), [](QWidget* w) { return !qobject_cast<TfrmUI*>(w); })) {
            ShowWarning(QStringLiteral("还有页面没有关闭，请先关闭所有打开的页面，再执行系统初始化。"));
            return;
        }
    }
    // Reads left open by data sets are released before the ownership test and the backup.
    LxDataSet::ReleaseAllCursors();
    // Emptying tables under another counter would pull its rows away mid-work.
    const BooksAlone alone(*dm());
    if (!alone.alone()) {
        ShowError(BooksInUseText());
        return;
    }

    LxProgress progress(this, windowTitle(), QStringLiteral("正在清除数据..."), lstView->rowCount());
    try {
        // The backup goes into the Backup folder under AppPath before any table is touched. If it
        // fails, nothing is emptied.
        TakeSafetyBackup(*dm(), rt().AppPath + QStringLiteral("Backup"));
    } catch (const LxError& e) {
        ShowError(e.message());
        return;
    }
    for (int row = 0; row < lstView->rowCount(); ++row) {
        // step returns false when the operator cancels, and the loop then stops.
        if (!progress.step(row))
            break; // what is emptied stays emptied; the rest keep their rows
        QTableWidgetItem* status = lstView->item(row, ColStatus);
        // Every row's status is cleared, so unticked rows show nothing left over from an earlier
        // run.
        status->setText(QString());
        const QTableWidgetItem* table = lstView->item(row, ColTable);
        if (table->checkState() != Qt::Checked)
            continue;
        // Each table is emptied on its own. A failure marks that row and puts the error in its
        // tooltip, and the loop goes on to the next row.
        try {
            EmptyTable(table->text());
            status->setText(QStringLiteral("已清除"));
            status->setToolTip(QString());
        } catch (const LxError& e) {
            status->setText(QStringLiteral("已失败"));
            status->setToolTip(e.message());
        }
    }
}
