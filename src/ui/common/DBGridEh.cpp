/*
 * Wraps a QTableView over an LxDataSet, stacking a find bar, an error strip, a footer row and an
 * outer horizontal scroll bar in one frame. Model resets drive most of the work: onAboutToReset
 * remembers column order and widths by field name, and onReset applies masks, declared columns,
 * that remembered layout, the sort indicator and the footer sums. Footer totals come from the data
 * set's aggregate queries, are keyed by lower-case field name, and are recomputed only when stale.
 * The free functions at the end save and restore column layouts in per-grid INI files, fit widths
 * to content, and mark summed columns by title.
 */
#include "DBGridEh.h"

#include "common/Prompt.h"
#include "common/TextWidth.h"
#include "money/Money.h"
#include "settings/RunTime.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Width given to new sections, and to every column when no layout file exists.
constexpr int kDefaultWidth = 100;
const QString kLayoutGroup = QStringLiteral("DBGridParams");
const QColor kOddRow(0xF6, 0xF6, 0xF6);
const QColor kLine(0xD9, 0xDE, 0xE6);

// The unit is the larger of half a CJK ideograph's advance and a digit's advance, plus 12 px of
// padding. For example, with 中 at 14 px and '0' at 8 px the unit is max(7, 8) = 8, so 10 units
// give 92 px.
int PixelsForUnits(const QFontMetrics& fm, int units)
{
    const int unit = qMax(fm.horizontalAdvance(QChar(0x4E2D)) / 2, fm.horizontalAdvance(QLatin1Char('0')));
    return units * unit + 12;
}
} // namespace

// The footer row under the grid's rows; its cells line up with the header
// sections and scroll with them.
class LxGridFooter : public QWidget {
public:
    // Its fixed height matches the rows' default height (font height + 10).
    explicit LxGridFooter(DBGridEh* grid) : QWidget(grid), m_grid(grid)
    {
        setObjectName(QStringLiteral("GridFooter"));
        setFixedHeight(fontMetrics().height() + 10);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xEE, 0xF2, 0xF7));
        p.setPen(kLine);
        p.drawLine(0, 0, width(), 0);
        QHeaderView* h = m_grid->view()->horizontalHeader();
        // Turns header viewport positions into footer coordinates. The view's viewport and the
        // footer are both placed inside the grid, so the view's offset is added and the footer's
        // own x is taken away.
        const int offset = m_grid->view()->viewport()->x() - x() + m_grid->view()->x();
        // Visual order and visible sections only. A cell wholly outside the footer is skipped and
        // gets no border.
        for (int logical : m_grid->visibleColumns()) {
            const int left = h->sectionViewportPosition(logical) + offset;
            const int w = h->sectionSize(logical);
            if (left + w < 0 || left > width())
                continue;
            QRect cell(left, 1, w, height() - 1);
            p.setPen(kLine);
            p.drawLine(cell.right(), 1, cell.right(), height());
            const QString text = m_grid->footerText(logical);
            // A column without text gets only its right border line.
            if (text.isEmpty())
                continue;
            const Qt::Alignment align = m_grid->footerAlignment(logical);
            // Right alignment marks a value, which is drawn in blue; texts are drawn in dark grey.
            const bool isValue = align & Qt::AlignRight;
            QFont f = font();
            f.setBold(true);
            p.setFont(f);
            p.setPen(isValue ? QColor(0x1F, 0x3A, 0x93) : QColor(0x33, 0x33, 0x33));
            // The cells' own text margin, so a sum ends where the numbers above it end.
            const int margin
                = m_grid->view()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_grid->view()) + 1;
            p.drawText(cell.adjusted(margin, 0, -margin - 1, 0), Qt::AlignVCenter | align, text);
        }
    }

private:
    DBGridEh* m_grid;
};

namespace {
// Odd rows light grey, even rows white, selection in the program's blue.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.row() % 2 == 1)
            option->backgroundBrush = kOddRow;
    }
};
} // namespace

DBGridEh::DBGridEh(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Plain);
    // The data set is the view's model, and every reset of it runs onAboutToReset and onReset
    // below.
    m_ds = new LxDataSet(this);

    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("GridView"));
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setModel(m_ds);
    m_view->setItemDelegate(new RowDelegate(m_view));
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // The list is read-only, and with SelectRows and SingleSelection exactly one whole row is
    // current.
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves focus out of the grid instead of between cells.
    m_view->setTabKeyNavigation(false);
    m_view->setWordWrap(false);
    // The view's own horizontal bar stays hidden. m_hbar, laid out under the footer, is kept in
    // step with it, so the bar sits below the sums.
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->verticalHeader()->hide();
    // The minimum is below the default, so rows can still be made smaller than the default height.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 10);
    m_view->verticalHeader()->setMinimumSectionSize(m_view->fontMetrics().height() + 4);
    QHeaderView* h = m_view->horizontalHeader();
    // Movable sections are why onAboutToReset and SaveDBGridCol record visual order and not
    // logical order.
    h->setSectionsMovable(true);
    h->setSectionsClickable(true);
    // Stays hidden until onReset finds the data set's order field among the columns.
    h->setSortIndicatorShown(false);
    h->setHighlightSections(false);
    h->setDefaultSectionSize(kDefaultWidth);
    h->setMinimumSectionSize(24);
    // No stretching, so widths stay as set, kept or loaded from a layout file.
    h->setStretchLastSection(false);
    h->setDefaultAlignment(Qt::AlignCenter);
    h->setTextElideMode(Qt::ElideRight);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    // Catches Escape for the find bar and resizes for footer repaints.
    m_view->installEventFilter(this);
    m_view->setStyleSheet(QStringLiteral(
        "QTableView { gridline-color: #E1E5EB; selection-background-color: #2F6FB7;"
        " selection-color: white; background: white; }"
        "QHeaderView::section { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #F7F9FC, stop:1 #E6EBF2);"
        " border: none; border-right: 1px solid #D0D7E2; border-bottom: 1px solid #C5CEDB;"
        " padding: 4px 6px; color: #1E2B3C; font-weight: bold; }"));

    // Hidden until setFooterVisible or setSumListActive(true) shows it.
    m_footer = new LxGridFooter(this);
    m_footer->hide();
    m_incomplete = new QLabel(this);
    m_incomplete->setObjectName(QStringLiteral("lblIncomplete"));
    m_incomplete->setWordWrap(true);
    m_incomplete->setStyleSheet(QStringLiteral(
        "#lblIncomplete { background: #FDECEA; color: #A12A1F; border-top: 1px solid #E6B2AC; padding: 3px 6px; }"));
    m_incomplete->hide();
    m_hbar = new QScrollBar(Qt::Horizontal, this);
    m_hbar->hide();

    // Find bar.
    m_findBar = new QWidget(this);
    m_findBar->setObjectName(QStringLiteral("FindBar"));
    auto* fl = new QHBoxLayout(m_findBar);
    fl->setContentsMargins(6, 3, 6, 3);
    fl->addWidget(new QLabel(QStringLiteral("查找内容"), m_findBar));
    m_findEdit = new QLineEdit(m_findBar);
    m_findEdit->setObjectName(QStringLiteral("edtFind"));
    m_findEdit->setClearButtonEnabled(true);
    fl->addWidget(m_findEdit, 1);
    fl->addWidget(new QLabel(QStringLiteral("查找范围"), m_findBar));
    m_findColumn = new QComboBox(m_findBar);
    m_findColumn->setObjectName(QStringLiteral("cbbFindColumn"));
    fl->addWidget(m_findColumn);
    auto* next = new QToolButton(m_findBar);
    next->setText(QStringLiteral("查找下一个"));
    fl->addWidget(next);
    m_findNote = new QLabel(m_findBar);
    m_findNote->setStyleSheet(QStringLiteral("color: #B03030;"));
    fl->addWidget(m_findNote);
    auto* closeFind = new QToolButton(m_findBar);
    closeFind->setText(QStringLiteral("关闭"));
    fl->addWidget(closeFind);
    m_findBar->setStyleSheet(QStringLiteral("#FindBar { background: #FFF8DC; border-bottom: 1px solid #E0D6A8; }"));
    m_findBar->hide();
    // The combo's item data is a logical column, or -1 for all visible columns as filled in by
    // showFind. The note is cleared on success and set on a miss.
    auto doFind = [this] {
        const int col = m_findColumn->currentData().toInt();
        const bool found = findNext(m_findEdit->text(), col);
        m_findNote->setText(found ? QString() : QStringLiteral("未找到"));
    };
    connect(m_findEdit, &QLineEdit::returnPressed, this, doFind);
    connect(next, &QToolButton::clicked, this, doFind);
    // Closing returns focus to the list, so keyboard navigation goes on.
    connect(closeFind, &QToolButton::clicked, this, [this] {
        m_findBar->hide();
        m_view->setFocus();
    });

    // Top to bottom: find bar, list, error strip, footer, scroll bar. Only the list stretches.
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(m_findBar);
    lay->addWidget(m_view, 1);
    lay->addWidget(m_incomplete);
    lay->addWidget(m_footer);
    lay->addWidget(m_hbar);

    // The standard Find shortcut works while focus is anywhere inside the grid.
    auto* findAction = new QAction(this);
    findAction->setShortcut(QKeySequence::Find);
    findAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(findAction, &QAction::triggered, this, &DBGridEh::showFind);
    addAction(findAction);

    QScrollBar* inner = m_view->horizontalScrollBar();
    // The two bars are linked both ways. QScrollBar emits valueChanged only when the value
    // changes, so the link settles. The footer repaints on scrolling and on section resize or move
    // so its cells follow the header.
    connect(inner, &QScrollBar::rangeChanged, this, &DBGridEh::syncScrollBar);
    connect(inner, &QScrollBar::valueChanged, m_hbar, &QScrollBar::setValue);
    connect(inner, &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    connect(m_hbar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    connect(h, &QHeaderView::sectionResized, m_footer, qOverload<>(&QWidget::update));
    connect(h, &QHeaderView::sectionMoved, m_footer, qOverload<>(&QWidget::update));
    // A click on a title sorts by reopening the data set; see sortByColumn.
    connect(h, &QHeaderView::sectionClicked, this, &DBGridEh::sortByColumn);
    // A double click outside any cell emits nothing.
    connect(m_view, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid())
            emit rowDoubleClicked();
    });
    // Without a menu set, a right-click does nothing.
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (m_menu)
            m_menu->exec(m_view->viewport()->mapToGlobal(pos));
    });
    // Sends -1 when no row is current.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex& cur) { emit currentRowChanged(cur.isValid() ? cur.row() : -1); });
    connect(m_ds, &QAbstractItemModel::modelAboutToBeReset, this, &DBGridEh::onAboutToReset);
    connect(m_ds, &QAbstractItemModel::modelReset, this, &DBGridEh::onReset);
    connect(m_ds, &LxDataSet::readFailed, this, &DBGridEh::onReadFailed);
}

// The count is the number of rows read before the failure. A reset hides the strip again.
void DBGridEh::onReadFailed(const QString& error)
{
    // The footer sums come from a query of their own and still count every
    // row: the list says plainly that it shows fewer.
    m_incomplete->setText(
        QStringLiteral("列表不完整：读取数据时出错，只列出了 %1 条记录。请刷新后再试。").arg(m_ds->rowCount()));
    m_incomplete->show();
    // The read may have been asked for while the view lays out or paints;
    // the message waits until that is done.
    QTimer::singleShot(0, this, [error] { ShowError(QStringLiteral("读取数据失败，列表不完整。错误信息：") + error); });
}

QString DBGridEh::incompleteText() const
{
    // Empty whenever the strip is hidden, so callers can test for emptiness.
    return m_incomplete->isHidden() ? QString() : m_incomplete->text();
}

DBGridEh::~DBGridEh() = default;

// Copies range, steps and value from the view's bar. The outer bar shows only when there is
// something to scroll.
void DBGridEh::syncScrollBar()
{
    QScrollBar* inner = m_view->horizontalScrollBar();
    m_hbar->setRange(inner->minimum(), inner->maximum());
    m_hbar->setPageStep(inner->pageStep());
    m_hbar->setSingleStep(inner->singleStep());
    m_hbar->setValue(inner->value());
    m_hbar->setVisible(inner->maximum() > inner->minimum());
}

void DBGridEh::addColumn(const QString& field, const QString& title, ColumnFormat format)
{
    // Declaration order becomes the columns' visual order in applyColumns.
    m_columns.append({field, title, format, true});
}

void DBGridEh::addHiddenColumn(const QString& field)
{
    // A hidden column still takes its place in the declared order, and declaring it keeps the
    // field hidden.
    m_columns.append({field, QString(), ColumnFormat::General, false});
}

// m_forgetLayout stops the next reset from recording the old columns' layout. onReset clears it
// once the data set has columns.
void DBGridEh::clearColumns()
{
    m_columns.clear();
    m_keptLayout.clear();
    m_forgetLayout = true;
}

ColumnFormat DBGridEh::columnFormat(const QString& field) const
{
    // Matches case-insensitively and takes the first declaration. Unknown fields read as General.
    for (const Column& c : m_columns)
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            return c.format;
    return ColumnFormat::General;
}

QString DBGridEh::columnTitle(int logical) const
{
    // The model's header text, which applyColumns set from the declaration for visible declared
    // columns.
    return m_ds->headerData(logical, Qt::Horizontal).toString();
}

// Visual order, with hidden sections left out.
QList<int> DBGridEh::visibleColumns() const
{
    QList<int> out;
    QHeaderView* h = m_view->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (!h->isSectionHidden(logical))
            out << logical;
    }
    return out;
}

int DBGridEh::columnByTitle(const QString& title) const
{
    // First column whose title matches case-insensitively, or -1.
    for (int i = 0; i < m_ds->columnCount(); ++i)
        if (columnTitle(i).compare(title, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString DBGridEh::maskFor(ColumnFormat f) const
{
    // Masks come from the run-time settings. Other formats get none, so their values show
    // unformatted.
    switch (f) {
    case ColumnFormat::Money:
        return rt().MoneySet;
    case ColumnFormat::Price:
        return rt().PriceSet;
    case ColumnFormat::Count:
        return rt().CountSet;
    default:
        return QString();
    }
}

void DBGridEh::applyMasks()
{
    // Cleared first, so a field no longer declared with a format loses its old mask.
    m_ds->clearDisplayFormats();
    for (const Column& c : m_columns) {
        const QString mask = maskFor(c.format);
        if (!mask.isEmpty())
            m_ds->setDisplayFormat(c.field, mask);
    }
}

void DBGridEh::onAboutToReset()
{
    QHeaderView* h = m_view->horizontalHeader();
    // Before any columns exist, or after clearColumns, nothing is recorded; with no columns, the
    // last kept layout stays.
    if (h->count() == 0 || m_forgetLayout)
        return;
    m_keptLayout.clear();
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        // Recorded in visual order, hidden sections included, by lower-case field name, so the
        // layout survives columns changing position in the new result.
        m_keptLayout.append({m_ds->fieldName(logical).toLower(), h->sectionSize(logical)});
    }
}

void DBGridEh::applyColumns()
{
    QHeaderView* h = m_view->horizontalHeader();
    const int n = m_ds->columnCount();
    // Titles and visibility.
    for (int i = 0; i < n; ++i) {
        const QString field = m_ds->fieldName(i);
        const Column* decl = nullptr;
        // No break: if a field is declared twice, the last declaration wins.
        for (const Column& c : m_columns)
            if (c.field.compare(field, Qt::CaseInsensitive) == 0)
                decl = &c;
        if (decl) {
            // A hidden declared column keeps whatever title the data set gives it.
            if (decl->visible)
                m_ds->setHeaderData(i, Qt::Horizontal, decl->title);
            m_view->setColumnHidden(i, !decl->visible);
        } else {
            // An undeclared field shows only while no columns are declared at all.
            m_view->setColumnHidden(i, !m_columns.isEmpty());
        }
    }
    // Declared order first.
    int pos = 0;
    // Declared fields are pulled to the front in declaration order. Fields missing from the result
    // take no position: with A, B, C declared and B absent, A goes to 0 and C to 1.
    for (const Column& c : m_columns) {
        const int logical = m_ds->fieldIndex(c.field);
        if (logical < 0)
            continue;
        const int from = h->visualIndex(logical);
        if (from != pos)
            h->moveSection(from, pos);
        ++pos;
    }
}

void DBGridEh::onReset()
{
    m_incomplete->hide();
    applyMasks();
    applyColumns();
    QHeaderView* h = m_view->horizontalHeader();
    // Only a reset that brings columns ends the forgetting set by clearColumns.
    if (m_ds->columnCount() > 0)
        m_forgetLayout = false;
    // The kept layout runs after the declared order, so order and widths the operator set win for
    // every field still present.
    if (!m_keptLayout.isEmpty() && m_ds->columnCount() > 0) {
        int pos = 0;
        for (const auto& [field, width] : m_keptLayout) {
            const int logical = m_ds->fieldIndex(field);
            if (logical < 0)
                continue;
            const int from = h->visualIndex(logical);
            if (from != pos)
                h->moveSection(from, pos);
            h->resizeSection(logical, width);
            ++pos;
        }
    }
    // The indicator shows only when the order field is one of the columns.
    const int sortCol = m_ds->orderField().isEmpty() ? -1 : m_ds->fieldIndex(m_ds->orderField());
    h->setSortIndicatorShown(sortCol >= 0);
    if (sortCol >= 0)
        h->setSortIndicator(sortCol, m_ds->sortOrder());
    // The first row becomes current, which emits currentRowChanged.
    if (m_ds->rowCount() > 0)
        setCurrentRow(0);
    // A new order leaves the sums as they were.
    if (m_sumActive && !m_sorting && m_ds->Active())
        recalcFooter();
    else if (!m_sorting)
        m_footerFresh = false;
    m_footer->update();
}

int DBGridEh::currentRow() const
{
    // -1 while the data set is closed or empty, or no index is current.
    if (!m_ds->Active() || m_ds->rowCount() == 0)
        return -1;
    const QModelIndex cur = m_view->currentIndex();
    return cur.isValid() ? cur.row() : -1;
}

void DBGridEh::setCurrentRow(int row)
{
    // Out-of-range rows are ignored. The current column is kept if visible; otherwise the first
    // visible column is used, or 0 when none is.
    if (row < 0 || row >= m_ds->rowCount())
        return;
    int col = m_view->currentIndex().isValid() ? m_view->currentIndex().column() : -1;
    if (col < 0 || m_view->isColumnHidden(col)) {
        const QList<int> vis = visibleColumns();
        col = vis.isEmpty() ? 0 : vis.first();
    }
    const QModelIndex idx = m_ds->index(row, col);
    // Selects the whole row, which emits currentRowChanged, and scrolls it into view.
    m_view->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(idx);
}

QSqlRecord DBGridEh::currentRecord() const
{
    const int row = currentRow();
    // An empty record when no row is current.
    return row < 0 ? QSqlRecord() : m_ds->record(row);
}

QVariant DBGridEh::value(const QString& field) const
{
    // An invalid QVariant when no row is current.
    return currentRecord().value(field);
}

bool DBGridEh::First()
{
    if (m_ds->IsEmpty())
        return false;
    setCurrentRow(0);
    return true;
}

bool DBGridEh::Prior()
{
    const int row = currentRow();
    // False on the first row or with no current row.
    if (row <= 0)
        return false;
    setCurrentRow(row - 1);
    return true;
}

bool DBGridEh::Next()
{
    const int row = currentRow();
    if (row < 0)
        return false;
    // At the last loaded row one more batch is fetched. False only at the true end of the result.
    if (row + 1 >= m_ds->rowCount() && m_ds->canFetchMore())
        m_ds->fetchMore();
    if (row + 1 >= m_ds->rowCount())
        return false;
    setCurrentRow(row + 1);
    return true;
}

bool DBGridEh::Last()
{
    if (m_ds->IsEmpty())
        return false;
    // Loads every remaining row first, which can take a while, hence the wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_ds->fetchAll();
    QApplication::restoreOverrideCursor();
    setCurrentRow(m_ds->rowCount() - 1);
    return true;
}

bool DBGridEh::Bof() const
{
    // Also true when no row is current.
    return currentRow() <= 0;
}

bool DBGridEh::Eof() const
{
    const int row = currentRow();
    // Also true with no current row. On the last loaded row it is true only when nothing more can
    // be fetched.
    return row < 0 || (row + 1 >= m_ds->rowCount() && !m_ds->canFetchMore());
}

bool DBGridEh::Locate(const QString& field, const QVariant& value, int hint)
{
    const int col = m_ds->fieldIndex(field);
    if (col < 0 || !m_ds->Active())
        return false;
    const QString text = value.toString();
    // A row matches on equal QVariants, or when its non-null value's text equals the wanted text
    // case-insensitively; an int 5 therefore matches the string "5".
    auto matches = [&](int row) {
        const QVariant v = m_ds->rawValue(row, col);
        return v == value || (!v.isNull() && v.toString().compare(text, Qt::CaseInsensitive) == 0);
    };
    // The hinted row is fetched if needed and tried first. On a miss the scan starts again from
    // row 0.
    if (hint >= 0) {
        while (hint >= m_ds->rowCount() && m_ds->canFetchMore())
            m_ds->fetchMore();
        if (hint < m_ds->rowCount() && matches(hint)) {
            setCurrentRow(hint);
            return true;
        }
    }
    for (int row = 0;; ++row) {
        if (row >= m_ds->rowCount()) {
            if (!m_ds->canFetchMore())
                return false;
            m_ds->fetchMore();
            // A fetch that adds no rows ends the scan, so it cannot loop forever.
            if (row >= m_ds->rowCount())
                return false;
        }
        if (matches(row)) {
            setCurrentRow(row);
            return true;
        }
    }
}

// Key and row are read before Open resets the model and moves the current row to 0. False only
// when Open fails.
bool DBGridEh::Reopen(const QString& keyField)
{
    const QVariant key = keyField.isEmpty() ? QVariant() : value(keyField);
    const int row = currentRow();
    if (!m_ds->Open())
        return false;
    // The old row is the hint, so an unchanged position is found without a scan.
    if (!key.isNull() && Locate(keyField, key, row))
        return true;
    // The key is gone or was not given, so the same position is used, clamped: row 50 of a result
    // now 30 rows long becomes row 29. Row 0 is already current from onReset.
    if (row > 0) {
        while (row >= m_ds->rowCount() && m_ds->canFetchMore())
            m_ds->fetchMore();
        setCurrentRow(qMin(row, m_ds->rowCount() - 1));
    }
    return true;
}

bool DBGridEh::footerVisible() const
{
    return m_footerVisible;
}

void DBGridEh::setFooterVisible(bool on)
{
    // Only the flag and visibility change; the sums are not touched.
    m_footerVisible = on;
    m_footer->setVisible(on);
}

void DBGridEh::setSumListActive(bool on)
{
    // Switching sums off keeps the values, but footerText ignores them while inactive.
    m_sumActive = on;
    if (on && !m_footerVisible)
        setFooterVisible(true);
    // A list reloads and then asks for its sums again: the database sums
    // once for both.
    if (on && !m_footerFresh)
        recalcFooter();
    m_footer->update();
}

void DBGridEh::setFooterValueType(int logical, TFooterValueType type)
{
    // Keyed by lower-case field name, so the setting follows the field through column moves and
    // resets. Any change of type marks the sums stale, and fvtNon removes the entry.
    const QString f = m_ds->fieldName(logical).toLower();
    if (m_footerTypes.value(f, fvtNon) != type)
        m_footerFresh = false;
    if (type == fvtNon)
        m_footerTypes.remove(f);
    else
        m_footerTypes.insert(f, type);
}

TFooterValueType DBGridEh::footerValueType(int logical) const
{
    return m_footerTypes.value(m_ds->fieldName(logical).toLower(), fvtNon);
}

void DBGridEh::setFooterText(int logical, const QString& text)
{
    // Plain texts are keyed by field as well, and stay until replaced.
    m_footerTexts.insert(m_ds->fieldName(logical).toLower(), text);
    m_footer->update();
}

void DBGridEh::setLeadFooterText(const QString& text)
{
    m_leadFooterText = text;
    m_footer->update();
}

QString DBGridEh::footerText(int logical) const
{
    // Order of preference: a live sum while sums are active, then a text set for the field, then
    // the lead text on the first visible column, else empty.
    const QString f = m_ds->fieldName(logical).toLower();
    if (m_sumActive && m_footerTypes.contains(f))
        return m_footerValues.value(f);
    if (m_footerTexts.contains(f))
        return m_footerTexts.value(f);
    if (!m_leadFooterText.isEmpty()) {
        const QList<int> visible = visibleColumns();
        if (!visible.isEmpty() && visible.first() == logical)
            return m_leadFooterText;
    }
    return QString();
}

Qt::Alignment DBGridEh::footerAlignment(int logical) const
{
    const QString f = m_ds->fieldName(logical).toLower();
    // Sums stand right. Another text stands right only if, without commas, it parses as a number:
    // "1,234.50" stands right, "合计" left.
    if (m_sumActive && m_footerTypes.contains(f))
        return Qt::AlignRight;
    // Totals a window puts in itself (the reports') are texts; one that reads
    // as a number stands like one.
    QString text = footerText(logical);
    text.remove(QLatin1Char(','));
    bool number = false;
    text.toDouble(&number);
    return number ? Qt::AlignRight : Qt::AlignLeft;
}

void DBGridEh::recalcFooter()
{
    // Values are cleared first, so when sums are inactive or the data set is closed the footer
    // shows no sums and stays stale.
    m_footerValues.clear();
    m_footerFresh = m_sumActive && m_ds->Active();
    if (!m_footerFresh)
        return;
    // One aggregate query per kind covers all its fields. Fields missing from the result are
    // skipped.
    for (TFooterValueType t : {fvtSum, fvtCount, fvtAvg}) {
        QStringList fields;
        for (auto it = m_footerTypes.cbegin(); it != m_footerTypes.cend(); ++it)
            if (it.value() == t && m_ds->fieldIndex(it.key()) >= 0)
                fields << m_ds->fieldName(m_ds->fieldIndex(it.key()));
        if (fields.isEmpty())
            continue;
        const auto kind = t == fvtSum ? LxDataSet::Aggregate::Sum
            : t == fvtCount           ? LxDataSet::Aggregate::Count
                                      : LxDataSet::Aggregate::Avg;
        const QVariantList values = m_ds->aggregates(fields, kind);
        // Each value is paired with the field at the same position. Counts are whole numbers;
        // other values use the column's mask, or NumberText without one.
        for (int i = 0; i < values.size(); ++i) {
            const QString mask = m_ds->displayFormat(fields[i]);
            QString text;
            if (t == fvtCount)
                text = QString::number(values[i].toLongLong());
            else if (!mask.isEmpty())
                text = FormatFloat(mask, values[i].toDouble());
            else
                text = NumberText(values[i].toDouble());
            m_footerValues.insert(fields[i].toLower(), text);
        }
    }
    m_footer->update();
}

void DBGridEh::sortByColumn(int logical)
{
    // Does nothing while closed or for an out-of-range column.
    if (!m_ds->Active() || logical < 0 || logical >= m_ds->columnCount())
        return;
    const QString field = m_ds->fieldName(logical);
    Qt::SortOrder order = Qt::AscendingOrder;
    // A second click on the ascending order field turns it descending; any other click sorts
    // ascending.
    if (m_ds->orderField().compare(field, Qt::CaseInsensitive) == 0 && m_ds->sortOrder() == Qt::AscendingOrder)
        order = Qt::DescendingOrder;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The operator clicked a title in view: the grid stays scrolled where it
    // was, not back at its first column.
    QScrollBar* across = m_view->horizontalScrollBar();
    const int scrolled = across->value();
    m_ds->setOrder(field, order);
    // m_sorting tells onReset that only the order changed, so it keeps the footer sums.
    m_sorting = true;
    const bool ok = m_ds->Open();
    m_sorting = false;
    m_view->doItemsLayout(); // the scroll range of the new rows, before the position is set
    across->setValue(scrolled);
    QApplication::restoreOverrideCursor();
    // sorted is emitted only when the reopen succeeded. The cursor and scroll position are
    // restored either way.
    if (ok)
        emit sorted();
}

void DBGridEh::setPopupMenu(QMenu* menu)
{
    // Stored only; the context-menu handler shows it at the click point.
    m_menu = menu;
}

void DBGridEh::showFind()
{
    // Rebuilt on each opening, so the list matches the columns visible now. Item data is the
    // logical column, -1 for all.
    m_findColumn->clear();
    m_findColumn->addItem(QStringLiteral("全部列"), -1);
    for (int logical : visibleColumns())
        m_findColumn->addItem(columnTitle(logical), logical);
    m_findNote->clear();
    m_findBar->show();
    m_findEdit->setFocus();
    m_findEdit->selectAll();
}

// Looks for the trimmed text, case-insensitively, in each column's displayed text, so masks apply.
// The search starts below the current row, fetches batches as needed, then wraps to rows 0 through
// the current one, which is checked last. With no current row the first pass starts at 0.
bool DBGridEh::findNext(const QString& text, int column)
{
    const QString needle = text.trimmed();
    if (needle.isEmpty() || m_ds->IsEmpty())
        return false;
    const QList<int> cols = column >= 0 ? QList<int>{column} : visibleColumns();
    const int start = currentRow();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto matches = [&](int row) {
        for (int c : cols)
            if (m_ds->data(m_ds->index(row, c)).toString().contains(needle, Qt::CaseInsensitive))
                return true;
        return false;
    };
    bool found = false;
    for (int row = start + 1;; ++row) {
        if (row >= m_ds->rowCount()) {
            if (!m_ds->canFetchMore())
                break;
            m_ds->fetchMore();
            if (row >= m_ds->rowCount())
                break;
        }
        if (matches(row)) {
            setCurrentRow(row);
            found = true;
            break;
        }
    }
    // The found flag ends this pass at its first match as well.
    for (int row = 0; !found && row <= start && row < m_ds->rowCount(); ++row) {
        if (matches(row)) {
            setCurrentRow(row);
            found = true;
        }
    }
    QApplication::restoreOverrideCursor();
    return found;
}

int DBGridEh::pixelsForUnits(int units) const
{
    return PixelsForUnits(m_view->fontMetrics(), units);
}

bool DBGridEh::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        // Escape is taken only while the find bar shows; otherwise it reaches the view.
        if (ke->key() == Qt::Key_Escape && m_findBar->isVisible()) {
            m_findBar->hide();
            return true;
        }
    }
    // Not consumed: the footer just repaints with the view's new size.
    if (watched == m_view && event->type() == QEvent::Resize)
        m_footer->update();
    return QFrame::eventFilter(watched, event);
}

// ---- grid services -------------------------------------------------------

QString GridLayoutFile(const QString& AFileName)
{
    // INI content despite the .db name, one file per grid name in the GridDB folder.
    return rt().AppPath + QStringLiteral("GridDB/") + AFileName + QStringLiteral(".db");
}

bool SaveDBGridCol(const QString& AFileName, DBGridEh* AGrid)
{
    // False without a grid, with a closed data set or with a blank name.
    if (!AGrid || !AGrid->dataSet()->Active() || AFileName.trimmed().isEmpty())
        return false;
    const QString file = GridLayoutFile(AFileName);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSettings ini(file, QSettings::IniFormat);
    // The group is removed first, so keys from an earlier save do not survive.
    ini.remove(kLayoutGroup);
    ini.beginGroup(kLayoutGroup);
    QHeaderView* h = AGrid->view()->horizontalHeader();
    QStringList fields;
    QStringList widths;
    // Every section in visual order, hidden ones included. The two ';'-joined lists run in
    // parallel.
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        fields << AGrid->dataSet()->fieldName(logical);
        widths << QString::number(h->sectionSize(logical));
    }
    ini.setValue(QStringLiteral("Columns"), fields.join(QLatin1Char(';')));
    ini.setValue(QStringLiteral("Widths"), widths.join(QLatin1Char(';')));
    ini.endGroup();
    ini.sync();
    // True only if the file was written without error.
    return ini.status() == QSettings::NoError;
}

void GetDBGridCol(const QString& AFileName, DBGridEh* AGrid)
{
    if (!AGrid || !AGrid->dataSet()->Active())
        return;
    QHeaderView* h = AGrid->view()->horizontalHeader();
    const QString file = GridLayoutFile(AFileName);
    // Without a file every width goes back to the default, and the order is left as it is.
    if (!QFileInfo::exists(file)) {
        for (int i = 0; i < h->count(); ++i)
            h->resizeSection(i, kDefaultWidth);
        return;
    }
    QSettings ini(file, QSettings::IniFormat);
    ini.beginGroup(kLayoutGroup);
    const QStringList fields
        = ini.value(QStringLiteral("Columns")).toString().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QStringList widths = ini.value(QStringLiteral("Widths")).toString().split(QLatin1Char(';'));
    int pos = 0;
    // Listed fields missing from the result take no position. Sections not listed keep their place
    // after the listed ones.
    for (int i = 0; i < fields.size(); ++i) {
        const int logical = AGrid->dataSet()->fieldIndex(fields[i]);
        if (logical < 0)
            continue;
        const int from = h->visualIndex(logical);
        if (from != pos)
            h->moveSection(from, pos);
        bool ok = false;
        const int w = i < widths.size() ? widths[i].toInt(&ok) : 0;
        // A missing, unreadable or non-positive width leaves that section's width as it is.
        if (ok && w > 0)
            h->resizeSection(logical, w);
        ++pos;
    }
}

// Empty items are dropped except the last, which is always kept: "金额,,数量," gives 金额, 数量 and an
// empty item; "" gives one empty item.
QStringList SplitCaptionList(const QString& list)
{
    const QStringList parts = list.split(QLatin1Char(','));
    QStringList items;
    for (int i = 0; i + 1 < parts.size(); ++i)
        if (!parts[i].isEmpty())
            items << parts[i];
    items << parts.last();
    return items;
}

void DBGridEhSum(DBGridEh* gdGrid, const QString& AstrFieldNameList, TFooterValueType FvtType)
{
    if (!gdGrid)
        return;
    // Titles are matched, so this has to run after a reset has applied the declared titles.
    const QStringList items = SplitCaptionList(AstrFieldNameList);
    // The lead text appears on the first visible column unless that column has a sum or text of
    // its own.
    gdGrid->setLeadFooterText(QStringLiteral("合计"));
    for (int i = 0; i < gdGrid->dataSet()->columnCount(); ++i) {
        const QString title = gdGrid->columnTitle(i);
        for (const QString& item : items)
            if (title.compare(item, Qt::CaseInsensitive) == 0)
                gdGrid->setFooterValueType(i, FvtType);
    }
    // Shows the footer and computes the sums if they are stale.
    gdGrid->setSumListActive(true);
}

void FitGridColumns(DBGridEh* AGrid, FitRows measured)
{
    if (!AGrid || !AGrid->dataSet()->Active())
        return;
    LxDataSet* ds = AGrid->dataSet();
    const int n = ds->columnCount();
    const QSqlRecord current = AGrid->currentRecord();
    // Each column starts at 10 units. Where the current row holds a value, the column instead
    // starts from its title's width, which can be narrower.
    QList<int> units(n, 10);
    for (int i = 0; i < n; ++i)
        if (!current.isEmpty() && !current.isNull(i))
            units[i] = TextWidthUnits(AGrid->columnTitle(i));
    const auto measure = [&](int i, const QVariant& v) {
        if (!v.isNull())
            units[i] = qMax(units[i], TextWidthUnits(ds->displayText(v, i).trimmed()));
    };
    // Read measures only rows already loaded. Otherwise a separate walk reads the whole result,
    // limited to the columns both sides share.
    if (measured == FitRows::Read) {
        for (int r = 0; r < ds->rowCount(); ++r)
            for (int i = 0; i < n; ++i)
                measure(i, ds->rawValue(r, i));
    } else {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        RowWalk rows;
        if (ds->walk(rows)) {
            const int cols = qMin(n, rows.columnCount());
            while (rows.next())
                for (int i = 0; i < cols; ++i)
                    measure(i, rows.value(i));
        }
        QApplication::restoreOverrideCursor();
    }
    QHeaderView* h = AGrid->view()->horizontalHeader();
    for (int i = 0; i < n; ++i)
        h->resizeSection(i, FittedColumnWidth(AGrid->view()->fontMetrics(), units[i]));
}

void RestoreOrFitDBGridCol(const QString& AFileName, DBGridEh* AGrid, FitRows rows)
{
    // A saved layout wins over fitting.
    if (QFileInfo::exists(GridLayoutFile(AFileName)))
        GetDBGridCol(AFileName, AGrid);
    else
        FitGridColumns(AGrid, rows);
}

// Two units of padding, then capped: 10 units at an 8 px unit give 12 × 8 + 12 = 108 px, or
// kFittedWidthCap if that is smaller.
int FittedColumnWidth(const QFontMetrics& fm, int units)
{
    return qMin(kFittedWidthCap, PixelsForUnits(fm, units + 2));
}
