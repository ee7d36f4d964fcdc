/*
 * Adapts a ListQuery to a Qt table model. Open and Close reset the model around the query, while
 * fetchMore and fetchAll read further pages and report the new rows as inserts. data turns each
 * raw value into masked or plain text and aligns numeric cells right. m_count is the row count the
 * views see: only readDone raises it, and Open and Close reset it. After each read, a single-shot
 * timer restarts while the query still holds a read, so a list left idle gives its statement back.
 */
#include "LxDataSet.h"

#include "money/Money.h"

#include <QTimer>

#include <algorithm>

namespace {
// Long enough that scrolling on keeps its read, short enough that a list
// left open never holds one between the operator's actions.
constexpr int kIdleCloseMs = 1500;
} // namespace

LxDataSet::LxDataSet(QObject* parent) : QAbstractTableModel(parent)
{
    m_idle = new QTimer(this);
    m_idle->setSingleShot(true);
    m_idle->setInterval(kIdleCloseMs);
    connect(m_idle, &QTimer::timeout, this, &LxDataSet::ReleaseCursor);
    // The query reports failures and finished page reads through these handlers. A page read
    // restarts the idle timer, so reads the query makes on its own are also closed later.
    m_query.setReadFailedHandler([this](const QString& error) { emit readFailed(error); });
    m_query.setPageReadHandler([this] { closeReadsWhenIdle(); });
}

LxDataSet::~LxDataSet() = default;

void LxDataSet::closeReadsWhenIdle() const
{
    // start() restarts a running timer, so each read pushes the release a further 1500 ms away.
    if (m_query.holdsRead())
        m_idle->start();
}

bool LxDataSet::Open()
{
    Close();
    // The reset brackets the open, so views drop the old rows before m_count takes the first
    // read's count. The count is taken even when the open fails.
    beginResetModel();
    const bool ok = m_query.open();
    m_count = m_query.rowsRead();
    endResetModel();
    if (!ok)
        return false;
    closeReadsWhenIdle();
    emit opened();
    return true;
}

void LxDataSet::Close()
{
    // With no open query, no rows and no columns there is nothing to reset, and closed() is not
    // sent a second time.
    if (!m_query.isOpen() && m_count == 0 && m_query.fields().isEmpty())
        return;
    beginResetModel();
    m_query.close();
    m_count = 0;
    endResetModel();
    emit closed();
}

bool LxDataSet::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_query.hasMore();
}

void LxDataSet::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    // Far down a long list each step brings more pages (up to half the
    // cache, so they all stay held): the grid lays out and paints once per
    // step, and a million rows take a few hundred steps, not thousands.
    readDone(m_query.readMore(std::clamp(m_count / (8 * kChunk), 1, kCachedPages / 2)));
}

void LxDataSet::fetchAll()
{
    if (!canFetchMore())
        return;
    // One ordered pass of the rest, told to the grid once at the end.
    readDone(m_query.readAll());
}

void LxDataSet::readDone(bool ok)
{
    closeReadsWhenIdle();
    const int read = m_query.rowsRead();
    // Only rows beyond the current count are announced, so a read that brought nothing changes no
    // views.
    if (read > m_count) {
        beginInsertRows({}, m_count, read - 1);
        m_count = read;
        endInsertRows();
    }
    // The rows read before a failure are already inserted when the failure is reported.
    if (!ok)
        m_query.reportFailure(m_query.lastError());
}

int LxDataSet::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_count;
}

int LxDataSet::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_query.fields().count();
}

const ListQuery::Row* LxDataSet::row(int row) const
{
    // Bounds are checked against the model's count, not against how many rows the query has read.
    return row < 0 || row >= m_count ? nullptr : m_query.row(row);
}

QSqlRecord LxDataSet::record(int row) const
{
    // Starts from the field list, so a row outside the count yields the columns with empty values.
    QSqlRecord rec = m_query.fields();
    const ListQuery::Row* values = this->row(row);
    if (!values)
        return rec;
    for (int c = 0; c < values->size(); ++c)
        rec.setValue(c, (*values)[c]);
    return rec;
}

QVariant LxDataSet::rawValue(int row, int column) const
{
    const ListQuery::Row* values = this->row(row);
    return values ? values->value(column) : QVariant();
}

QVariant LxDataSet::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        if (section < 0 || section >= m_query.fields().count())
            return {};
        // A title set through setHeaderData takes precedence over the field name.
        return m_titles.contains(section) ? m_titles.value(section) : m_query.fields().fieldName(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool LxDataSet::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole) || section < 0
        || section >= m_query.fields().count())
        return false;
    m_titles.insert(section, value.toString());
    emit headerDataChanged(orientation, section, section);
    return true;
}

void LxDataSet::setDisplayFormat(const QString& field, const QString& mask)
{
    // Keys are lower-cased here and at lookup, so field names match regardless of case.
    m_masks.insert(field.toLower(), mask);
}

QString LxDataSet::displayText(const QVariant& value, int column) const
{
    if (value.isNull())
        return QString();
    const QString mask = m_masks.value(fieldName(column).toLower());
    if (!mask.isEmpty()) {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (ok)
            return FormatFloat(mask, d);
    }
    if (value.typeId() == QMetaType::Double)
        return NumberText(value.toDouble());
    return value.toString();
}

QVariant LxDataSet::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole) {
        return displayText(rawValue(index.row(), index.column()), index.column());
    }
    if (role == Qt::TextAlignmentRole) {
        const QVariant v = rawValue(index.row(), index.column());
        const int t = v.typeId();
        // Alignment follows each value's own type, so a null or text cell in a numeric column
        // aligns left.
        if (t == QMetaType::Double || t == QMetaType::LongLong || t == QMetaType::Int)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (role == Qt::EditRole)
        return rawValue(index.row(), index.column());
    return {};
}
