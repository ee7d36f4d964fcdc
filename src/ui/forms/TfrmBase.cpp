/*
 * Gives every window shared behaviour: an application-wide key filter that turns Enter into a move
 * to the next control, and helpers that empty or lock a form's controls. Module windows also get
 * embedding, closing, Excel export and the grid body. Because the filter sits on the application,
 * each TfrmBase sees every key press in the program and acts only on those aimed at its own
 * descendants. ToExcel goes through AskSaveFileName, LxProgress, ExportListToXlsx and
 * OpenSavedFile, in that order.
 */
#include "TfrmBase.h"

#include "common/DBGridEh.h"
#include "common/Prompt.h"
#include "common/ProgressDialog.h"
#include "common/SaveFolder.h"
#include "export/ExcelExport.h"

#include "buildinfo.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

TfrmBase::TfrmBase(QWidget* parent) : QDialog(parent)
{
    qApp->installEventFilter(this);
}

TfrmBase::~TfrmBase() = default;

namespace {
bool isEnterField(QWidget* w)
{
    if (qobject_cast<QAbstractItemView*>(w))
        return false;
    if (qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w))
        return false;
    if (qobject_cast<QLineEdit*>(w))
        return w->objectName() != QLatin1String("edtFind"); // the grid's find box searches on Enter
    return qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QTextEdit*>(w)
        || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w);
}
} // namespace

bool TfrmBase::eventFilter(QObject* watched, QEvent* event)
{
    // Anything that is not a key press, and any key while the rule is off, passes untouched.
    if (event->type() != QEvent::KeyPress || !m_enterMovesFocus || !watched->isWidgetType())
        return QDialog::eventFilter(watched, event);
    auto* ke = static_cast<QKeyEvent*>(event);
    if ((ke->key() != Qt::Key_Return && ke->key() != Qt::Key_Enter)
        || (ke->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
        return QDialog::eventFilter(watched, event);
    auto* w = static_cast<QWidget*>(watched);
    // The filter sees the keys of every window; a key aimed outside this window is left to its own
    // window.
    if (!isAncestorOf(w))
        return QDialog::eventFilter(watched, event);
    // Enter on a focused push button presses it, as Space does.
    if (auto* pb = qobject_cast<QPushButton*>(w)) {
        if (pb->isEnabled())
            pb->click();
        // Consumed even when the button is disabled, so the Enter never goes on to the dialog's
        // own Enter handling.
        return true;
    }
    if (!isEnterField(w))
        return QDialog::eventFilter(watched, event);
    // A popup list open on a combo box takes the Enter as its choice.
    if (auto* cb = qobject_cast<QComboBox*>(w); cb && cb->view() && cb->view()->isVisible())
        return QDialog::eventFilter(watched, event);
    QWidget* next = w->nextInFocusChain();
    // Skip to the next control that takes keyboard focus, inside this window.
    while (next && next != w) {
        // A candidate must lie inside this window, be visible within it, be enabled and take Tab
        // focus. Controls with a focus proxy are passed over, because setFocus on them lands on
        // the proxy.
        if (isAncestorOf(next) && next->isVisibleTo(this) && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)
            && !next->focusProxy())
            break;
        next = next->nextInFocusChain();
    }
    // The walk stops when it comes back round to w. If no other control qualifies, focus stays
    // put, but the Enter is still swallowed.
    if (next && next != w)
        next->setFocus(Qt::TabFocusReason);
    return true;
}

void TfrmBase::ClearControls()
{
    for (QWidget* w : findChildren<QWidget*>()) {
        if (auto* le = qobject_cast<QLineEdit*>(w)) {
            QWidget* p = le->parentWidget();
            // The line edit inside a combo box or spin box is left to that control, which keeps
            // its own state.
            if (p && (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p)))
                continue;
            if (le->objectName() == QLatin1String("edtFind"))
                continue;
            le->clear();
        } else if (auto* te = qobject_cast<QTextEdit*>(w)) {
            te->clear();
        } else if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) {
            pe->clear();
        } else if (auto* de = qobject_cast<QDateTimeEdit*>(w)) {
            // Date and time editors have no empty state, so they get the current date and time
            // instead.
            de->setDateTime(QDateTime::currentDateTime());
        }
    }
}

void TfrmBase::LockControls()
{
    for (QWidget* w : findChildren<QWidget*>()) {
        // Every button kind except tool buttons counts as input, so check boxes, radio buttons and
        // push buttons are locked while the tool bar stays usable.
        const bool input = qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w)
            || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)
            || (qobject_cast<QAbstractButton*>(w) && !qobject_cast<QToolButton*>(w));
        if (!input)
            continue;
        // Parts of a compound control follow the control.
        QWidget* p = w->parentWidget();
        if (p && (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p)))
            continue;
        const QString name = w->objectName().toUpper();
        // Names compare in upper case, so btnClose, BtnPrint and BTNPRINT all stay enabled; one of
        // them that was disabled is enabled again here.
        w->setEnabled(name == QLatin1String("BTNCLOSE") || name == QLatin1String("BTNPRINT"));
    }
}

// ---------------------------------------------------------------------------

TfrmBaseManager::TfrmBaseManager(QWidget* parent) : TfrmBase(parent)
{
    // Plain widget flags make the window a child inside the main window's area rather than a
    // window of its own.
    setWindowFlags(Qt::Widget);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrmBaseManager::closeWindow()
{
    // The main window notices the closing and drops the tab and the MDI
    // child with it.
    close();
}

void TfrmBaseManager::closeEvent(QCloseEvent* event)
{
    try {
        FormClose();
    } catch (...) {
        // Closing must never fail.
    }
    // Accepted whatever FormClose did, so the window always closes and, with WA_DeleteOnClose, is
    // destroyed.
    event->accept();
}

void TfrmBaseManager::keyPressEvent(QKeyEvent* event)
{
    // A module window is not a dialog: Escape must not hide it inside its tab.
    if (event->key() == Qt::Key_Escape) {
        // Ignored, the key goes on to the parent instead of reaching QDialog, which would reject
        // and hide the window.
        event->ignore();
        return;
    }
    TfrmBase::keyPressEvent(event);
}

QString ExportDialogTitle()
{
    return QStringLiteral("岚序软件数据导出程序 ") + QStringLiteral(LANXU_SUPPORT_URL);
}

void TfrmBaseManager::ToExcel(DBGridEh* AAdoDataSet, const QString& ASheetName)
{
    if (!AAdoDataSet || AAdoDataSet->dataSet()->IsEmpty()) {
        ShowWarning(QStringLiteral("没有数据可导出。"));
        return;
    }
    const QString chosen = AskSaveFileName(ExportDialogTitle(), QString(), QStringLiteral("Excel文件类型|*.xlsx"));
    if (chosen.trimmed().isEmpty())
        return;
    // The file written and the file opened are the same: the name with
    // ".xlsx" unless it already ends so.
    QString fileName = chosen;
    // For example, Report becomes Report.xlsx, while book.XLSX is kept as it is.
    if (!fileName.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        fileName += QStringLiteral(".xlsx");
    // Both names are checked, so neither the typed name nor the name actually written gets
    // overwritten.
    if (QFileInfo::exists(chosen) || QFileInfo::exists(fileName)) {
        ShowWarning(QStringLiteral("文件已经存在，请输入其它的文件名。"));
        return;
    }

    QList<ExportColumn> columns;
    LxDataSet* ds = AAdoDataSet->dataSet();
    for (int logical : AAdoDataSet->visibleColumns()) {
        ExportColumn c;
        c.field = ds->fieldName(logical);
        c.caption = AAdoDataSet->columnTitle(logical);
        c.mask = ds->displayFormat(c.field);
        // Money, price and count columns export as numbers. Any other format keeps the kind that
        // ExportColumn starts with.
        switch (AAdoDataSet->columnFormat(c.field)) {
        case ColumnFormat::Text:
            c.kind = ExportKind::Text;
            break;
        case ColumnFormat::Date:
            c.kind = ExportKind::Date;
            break;
        case ColumnFormat::DateTime:
            c.kind = ExportKind::DateTime;
            break;
        case ColumnFormat::Money:
        case ColumnFormat::Price:
        case ColumnFormat::Count:
            c.kind = ExportKind::Number;
            break;
        default:
            break;
        }
        columns << c;
    }

    QString error;
    ExportResult result = ExportResult::Failed;
    {
        // The enclosing braces close the progress window before any message appears. Its total is
        // the row count aggregated over the first field; if no value comes back, value(0) gives an
        // empty variant, which converts to 0.
        LxProgress progress(this, QStringLiteral("导出EXCEL文件"), QStringLiteral("正在导出数据，请稍候..."),
            ds->aggregates({ds->fieldName(0)}, LxDataSet::Aggregate::RowCount).value(0).toLongLong());
        result = ExportListToXlsx(
            ds->query(), columns, ASheetName, fileName, [&progress](qint64 rows) { return progress.step(rows); },
            &error);
    }
    // A cancel from the progress window ends quietly, with no message.
    if (result == ExportResult::Cancelled)
        return;
    if (result != ExportResult::Exported) {
        ShowError(QStringLiteral("导出文件失败，请您重新试一下次。"));
        return;
    }
    const QString shown = QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
    if (AskQuestion(QStringLiteral("文件已经成功导出到：%1\n是否现在打开该文件？").arg(shown)))
        OpenSavedFile(fileName);
}

TfrmBaseManager::GridBody TfrmBaseManager::addGridBody(QVBoxLayout* outer)
{
    GridBody b{};
    b.splitter = new QSplitter(Qt::Horizontal, this);
    b.splitter->setObjectName(QStringLiteral("BaseLeft"));
    b.splitter->setChildrenCollapsible(false);
    b.splitter->setHandleWidth(5);
    b.panel = new QFrame(b.splitter);
    b.panel->setObjectName(QStringLiteral("Panel1"));
    b.layout = new QVBoxLayout(b.panel);
    b.layout->setContentsMargins(4, 4, 4, 4);
    b.grid = new DBGridEh(b.panel);
    b.grid->setObjectName(QStringLiteral("DBGrid"));
    b.layout->addWidget(b.grid);
    b.splitter->addWidget(b.panel);
    outer->addWidget(b.splitter, 1);
    return b;
}
