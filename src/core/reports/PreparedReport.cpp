/*
 * Turns a prepared report engine into a self-checking byte form and back, and finds text on its
 * pages. PreparedReportBytes streams the report name, the page size, the rows (writeRows) and each
 * page's items (writeItem) and anchors, compresses the result and puts a head in front: the mark,
 * the version, the body length and its SHA-256. PreparedReportFromBytes checks that head step by
 * step, decompresses the body and hands it to BodyReader. BodyReader must read fields in exactly
 * the order the writers put them, so a change to one side needs the same change to the other.
 */
#include "PreparedReport.h"

#include "ReportEngine.h"
#include "ReportRender.h"
#include "common/LxError.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {

// The head of every file: the mark, the format's version, the length of the
// compressed body and its SHA-256. A file that does not start with the mark
// is someone else's; one whose body does not match its sum is damaged.
constexpr char kMagic[8] = {'L', 'X', 'R', 'E', 'P', 'O', 'R', 'T'};
// A file with a higher version is refused as coming from a newer program, and version 0 is treated
// as damaged.
constexpr quint32 kVersion = 1;
constexpr int kHashSize = 32;
// 52 bytes: the mark at offset 0, the version at offset 8, the length at offset 12 and the hash at
// offset 20; the compressed body starts at offset 52.
constexpr int kHeadSize = 8 + 4 + 8 + kHashSize;
// Fixed, so that a file written by a later Qt still reads here.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;

// The basic types a report's rows hold; anything else is kept as its text.
QVariant storable(const QVariant& v)
{
    // A null Float or a null value of another type stays null, typed as Double or QString, so that
    // it reads back as null rather than as 0 or an empty text.
    switch (v.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
        return v;
    case QMetaType::Float:
        return v.isNull() ? QVariant(QMetaType(QMetaType::Double)) : QVariant(v.toDouble());
    default:
        return v.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(v.toString());
    }
}

// Null rows are written as an empty set: zero fields, zero rows, then that set's current row. The
// order is the field count, each field's name, format flag, format and key flag, the row count,
// the values row by row, and then the current row.
void writeRows(QDataStream& out, const ReportDataSet* rows)
{
    const ReportDataSet empty;
    const ReportDataSet& ds = rows ? *rows : empty;
    out << qint32(ds.fields().size());
    for (int f = 0; f < ds.fields().size(); ++f)
        out << ds.fields()[f] << ds.hasFieldFormat(f) << ds.fieldFormat(f) << ds.isKeyField(f);
    out << qint32(ds.rowCount());
    for (int r = 0; r < ds.rowCount(); ++r)
        for (int f = 0; f < ds.fields().size(); ++f)
            out << storable(ds.value(r, f));
    out << qint32(ds.currentRow());
}

// The kind is written as one byte and the alignment as 32 bits; readPage reads them back with the
// same widths and in the same order.
void writeItem(QDataStream& out, const DrawItem& it)
{
    out << quint8(it.kind) << it.rect << it.picture << it.text;
    out << it.font.family << it.font.size << it.font.bold << it.font.italic << it.font.underline;
    out << quint32(it.align.toInt()) << it.wrap << it.number << it.frame << it.frameWidth << it.lineWidth;
    out << it.fill << it.color;
}

// Reads the body; false at the first thing out of place.
class BodyReader {
public:
    explicit BodyReader(const QByteArray& body) : m_in(body) { m_in.setVersion(kStreamVersion); }

    // The page count must be at least 1, so an opened report always has a page. The final atEnd
    // check rejects a body with trailing bytes.
    bool read(QString& name, QSizeF& size, ReportDataSet& rows, QVector<ReportPage>& pages)
    {
        double w = 0, h = 0;
        m_in >> name >> w >> h;
        if (!ok() || !length(w) || !length(h))
            return false;
        size = QSizeF(w, h);
        if (!readRows(rows))
            return false;
        qint32 count = 0;
        m_in >> count;
        if (!ok() || count < 1)
            return false;
        for (qint32 i = 0; i < count; ++i) {
            ReportPage page;
            if (!readPage(page))
                return false;
            pages.push_back(page);
        }
        return ok() && m_in.atEnd();
    }

private:
    bool ok() const { return m_in.status() == QDataStream::Ok; }
    // A page side must be finite, greater than 0 mm and at most 10000 mm.
    static bool length(double mm) { return std::isfinite(mm) && mm > 0 && mm <= 10000; }

    bool readRows(ReportDataSet& rows)
    {
        qint32 fields = 0;
        m_in >> fields;
        if (!ok() || fields < 0)
            return false;
        QStringList names;
        struct Habit {
            bool masked = false;
            QString mask;
            bool key = false;
        };
        QVector<Habit> habits;
        // The loop stops as soon as the stream fails; the status check after the row count then
        // rejects the body.
        for (qint32 f = 0; f < fields && ok(); ++f) {
            QString n;
            Habit h;
            m_in >> n >> h.masked >> h.mask >> h.key;
            names << n;
            habits << h;
        }
        qint32 count = 0;
        m_in >> count;
        if (!ok() || count < 0)
            return false;
        ReportDataSet ds(names);
        // Formats and key flags are set by field name, so they are applied only once the set has
        // its columns.
        for (int f = 0; f < names.size(); ++f) {
            if (habits[f].masked)
                ds.setFieldFormat(names[f], habits[f].mask);
            if (habits[f].key)
                ds.setKeyField(names[f]);
        }
        // One buffer serves every row, and each row overwrites all fields before appendRow.
        QVector<QVariant> row(fields);
        for (qint32 r = 0; r < count; ++r) {
            for (qint32 f = 0; f < fields; ++f)
                m_in >> row[f];
            if (!ok())
                return false;
            ds.appendRow(row);
        }
        qint32 current = 0;
        m_in >> current;
        ds.setCurrentRow(current);
        rows = ds;
        return ok();
    }

    bool readPage(ReportPage& page)
    {
        qint32 items = 0;
        m_in >> items;
        if (!ok() || items < 0)
            return false;
        for (qint32 i = 0; i < items; ++i) {
            DrawItem it;
            quint8 kind = 0;
            quint32 align = 0;
            m_in >> kind >> it.rect >> it.picture >> it.text;
            m_in >> it.font.family >> it.font.size >> it.font.bold >> it.font.italic >> it.font.underline;
            m_in >> align >> it.wrap >> it.number >> it.frame >> it.frameWidth >> it.lineWidth;
            m_in >> it.fill >> it.color;
            // Any kind value above Picture is rejected, as is a non-finite font size, before the
            // byte is cast to the enum.
            if (!ok() || kind > quint8(DrawItem::Kind::Picture) || !std::isfinite(it.font.size))
                return false;
            it.kind = DrawItem::Kind(kind);
            it.align = Qt::Alignment::fromInt(int(align));
            page.items.push_back(it);
        }
        qint32 anchors = 0;
        m_in >> anchors;
        if (!ok() || anchors < 0)
            return false;
        for (qint32 i = 0; i < anchors; ++i) {
            ReportAnchor a;
            m_in >> a.text >> a.y;
            if (!ok())
                return false;
            page.anchors.push_back(a);
        }
        return true;
    }

    QDataStream m_in;
};

} // namespace

// Prepares the engine first if it is not yet prepared. The stream lives in its own scope, so it
// has finished writing before the body is compressed. Numbers in the head are big-endian. For
// example, a body that compresses to 1000 bytes gives a 1052-byte file with 1000 in its length
// field.
QByteArray PreparedReportBytes(ReportEngine& engine)
{
    if (!engine.isPrepared())
        engine.prepare();
    QByteArray body;
    {
        QDataStream out(&body, QIODevice::WriteOnly);
        out.setVersion(kStreamVersion);
        out << engine.reportName() << engine.pageSize().width() << engine.pageSize().height();
        writeRows(out, engine.rows());
        out << qint32(engine.pageCount());
        for (int i = 0; i < engine.pageCount(); ++i) {
            const ReportPage& page = engine.page(i);
            out << qint32(page.items.size());
            for (const DrawItem& it : page.items)
                writeItem(out, it);
            out << qint32(page.anchors.size());
            for (const ReportAnchor& a : page.anchors)
                out << a.text << a.y;
        }
        if (out.status() != QDataStream::Ok)
            throw LxError(QStringLiteral("报表内容无法写成文件"));
    }
    const QByteArray packed = qCompress(body, 6);
    QByteArray bytes(kMagic, sizeof kMagic);
    // One 8-byte buffer holds the 4-byte version and then the 8-byte length.
    char number[8];
    qToBigEndian<quint32>(kVersion, number);
    bytes.append(number, 4);
    qToBigEndian<quint64>(quint64(packed.size()), number);
    bytes.append(number, 8);
    // The hash covers the compressed bytes, so damage is caught before qUncompress runs.
    bytes.append(QCryptographicHash::hash(packed, QCryptographicHash::Sha256));
    bytes.append(packed);
    return bytes;
}

void SavePreparedReport(ReportEngine& engine, const QString& path)
{
    WriteReportFile(path, PreparedReportBytes(engine), QStringLiteral("报表文件"));
}

// The checks run in a fixed order: the mark (a foreign file), the head size, a newer version,
// version 0, the length against the bytes after the head, the hash, decompression, and then the
// body. Every failure after the mark check, except a newer version, gives the same damaged
// message.
std::unique_ptr<ReportEngine> PreparedReportFromBytes(const QByteArray& bytes, const QString& shownName)
{
    if (bytes.size() < qsizetype(sizeof kMagic) || !bytes.startsWith(QByteArray(kMagic, sizeof kMagic)))
        throw LxError(QStringLiteral("文件“%1”不是岚序进销存保存的报表文件，无法打开。").arg(shownName));
    const LxError damaged(QStringLiteral("报表文件“%1”已损坏，无法打开。").arg(shownName));
    if (bytes.size() < kHeadSize)
        throw damaged;
    const auto* head = reinterpret_cast<const uchar*>(bytes.constData());
    const quint32 version = qFromBigEndian<quint32>(head + 8);
    if (version > kVersion)
        throw LxError(QStringLiteral("报表文件“%1”由较新版本的岚序进销存保存，请升级本程序后再打开。").arg(shownName));
    if (version == 0)
        throw damaged;
    const quint64 length = qFromBigEndian<quint64>(head + 12);
    // The length must equal the bytes after the head exactly, so a file that was cut short or has
    // bytes added is rejected.
    if (length != quint64(bytes.size() - kHeadSize))
        throw damaged;
    const QByteArray packed = bytes.mid(kHeadSize);
    if (QCryptographicHash::hash(packed, QCryptographicHash::Sha256) != bytes.mid(20, kHashSize))
        throw damaged;
    // qUncompress returns an empty array when it fails.
    const QByteArray body = qUncompress(packed);
    if (body.isEmpty())
        throw damaged;
    QString name;
    QSizeF size;
    ReportDataSet rows;
    QVector<ReportPage> pages;
    if (!BodyReader(body).read(name, size, rows, pages))
        throw damaged;
    auto engine = std::make_unique<ReportEngine>();
    engine->setPreparedPages(name, size, pages, rows, shownName);
    return engine;
}

// A directory gets its own message. Read errors show the full path with native separators, while
// the opened engine and the later messages use only the file name.
std::unique_ptr<ReportEngine> OpenPreparedReport(const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    QFile in(path);
    if (QFileInfo(path).isDir() || !in.open(QIODevice::ReadOnly))
        throw LxError(QStringLiteral("报表文件“%1”无法读取：%2")
                          .arg(shown, QFileInfo(path).isDir() ? QStringLiteral("这是一个目录。") : in.errorString()));
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        throw LxError(QStringLiteral("报表文件“%1”无法读取：%2").arg(shown, in.errorString()));
    auto engine = PreparedReportFromBytes(bytes, QFileInfo(path).fileName());
    return engine;
}

// Text that is empty after trimming returns no hits without preparing the engine. Only Text items
// are searched, and case is ignored.
QVector<ReportFindHit> FindInReport(ReportEngine& engine, const QString& text)
{
    QVector<ReportFindHit> hits;
    const QString wanted = text.trimmed();
    if (wanted.isEmpty())
        return hits;
    if (!engine.isPrepared())
        engine.prepare();
    for (int p = 0; p < engine.pageCount(); ++p) {
        const ReportPage& page = engine.page(p);
        // Marks where this page's hits begin, so the sort reorders only them and pages keep their
        // order.
        const qsizetype first = hits.size();
        for (int i = 0; i < page.items.size(); ++i) {
            const DrawItem& it = page.items[i];
            if (it.kind == DrawItem::Kind::Text && it.text.contains(wanted, Qt::CaseInsensitive))
                hits.push_back(ReportFindHit{p, i, it.rect});
        }
        // Reading order: a line of the page (tops within half a millimetre)
        // from left to right.
        std::stable_sort(hits.begin() + first, hits.end(), [](const ReportFindHit& a, const ReportFindHit& b) {
            // Tops are doubled and rounded: 12.1 and 12.2 both give 24 and count as one line,
            // ordered by left edge. 12.2 and 12.3 give 24 and 25 and fall on different lines.
            const long long ta = std::llround(a.rect.top() * 2), tb = std::llround(b.rect.top() * 2);
            return ta != tb ? ta < tb : a.rect.left() < b.rect.left();
        });
    }
    return hits;
}
