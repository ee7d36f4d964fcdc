/*
 * Implements the designer document's edits as copy, modify, commit. Each operation copies the
 * current template, changes the copy and passes it to commit. commit validates the whole template
 * with check and only then swaps it in, pushing the old template with its state number onto the
 * undo stack. A refused change returns the reason and leaves the template, the stacks and the
 * state untouched. Each commit takes a new state number, so isModified compares it with the number
 * marked saved, and an undo back to a saved snapshot reads as unmodified.
 */
#include "ReportDesign.h"

#include "ReportRender.h"
#include "common/LxError.h"

#include <algorithm>
#include <cmath>

namespace {
// Gives the type's position in BandOrder, which is how bands are sorted and inserted in print
// order; a type missing from that list gives -1 and sorts first.
int orderOf(ReportBand::Type type)
{
    return int(BandOrder().indexOf(type));
}

void sortBands(ReportTemplate& t)
{
    // stable_sort keeps bands of the same type, such as the group levels, in their present
    // relative order.
    std::stable_sort(t.bands.begin(), t.bands.end(),
        [](const ReportBand& a, const ReportBand& b) { return orderOf(a.type) < orderOf(b.type); });
}

bool validRef(const ReportTemplate& t, ReportDesign::ObjectRef r)
{
    // Rejects negative indexes and any band or object past the end, so a stale selection left
    // after an undo or a removal is refused.
    return r.band >= 0 && r.band < t.bands.size() && r.object >= 0 && r.object < t.bands[r.band].objects.size();
}

const QString kNoObject = QStringLiteral("没有选中对象");
} // namespace

ReportDesign::ReportDesign(const ReportTemplate& t) : m_t(t) { }

const ReportObject* ReportDesign::object(ObjectRef ref) const
{
    return validRef(m_t, ref) ? &m_t.bands[ref.band].objects[ref.object] : nullptr;
}

QString ReportDesign::check(const ReportTemplate& t)
{
    // The checks run in order and the first failure is the message returned; an empty string means
    // the template is accepted.
    if (t.bands.isEmpty())
        return QStringLiteral("模板至少要有一个数据带");
    if (t.pageWidth < 20 || t.pageHeight < 20 || t.pageWidth > 2000 || t.pageHeight > 2000)
        return QStringLiteral("纸张的宽和高要在 20 到 2000 mm 之间");
    for (double m : {t.marginLeft, t.marginTop, t.marginRight, t.marginBottom})
        if (m < 0 || m > 200)
            return QStringLiteral("页边距要在 0 到 200 mm 之间");
    // At least 10 mm must remain each way; for example, a 20 mm wide sheet with 6 mm side margins
    // leaves 8 mm and is refused.
    if (t.contentWidth() < 10 || t.pageHeight - t.marginTop - t.marginBottom < 10)
        return QStringLiteral("页边距太大，纸张上没有可打印的区域");
    for (int i = 0; i < t.bands.size(); ++i) {
        const ReportBand& b = t.bands[i];
        // This compares each band only with the one before it, which finds a repeated
        // non-repeatable type as long as the bands are sorted by type, as the band operations here
        // keep them.
        if (i > 0 && b.type == t.bands[i - 1].type && !BandMayRepeat(b.type))
            return QStringLiteral("已经有一个“%1”数据带").arg(BandTypeCaption(b.type));
        if (b.height < 0 || b.height > 2000)
            return QStringLiteral("数据带的高度要在 0 到 2000 mm 之间");
        for (const ReportObject& o : b.objects) {
            if (!o.hasValidSize())
                return o.kind == ReportObject::Kind::Line ? QStringLiteral("线条的长度不能为 0")
                                                          : QStringLiteral("对象的宽和高都必须大于 0");
            if (o.kind == ReportObject::Kind::Text && (o.font.size < 1 || o.font.size > 200))
                return QStringLiteral("字号要在 1 到 200 之间");
            if (o.kind == ReportObject::Kind::Picture && !IsReportPicture(o.picture))
                return QStringLiteral("图片不是 PNG、JPEG 或 SVG 格式");
        }
    }
    // The pairing of group bands is checked last, and CheckGroupBands's message, empty when the
    // bands are fine, is returned as it stands.
    return CheckGroupBands(t);
}

QString ReportDesign::commit(const ReportTemplate& next, const QString& merge)
{
    const QString err = check(next);
    if (!err.isEmpty())
        return err;
    // Merging needs a non-empty name equal to the previous commit's and an undo entry to fold
    // into. No snapshot is then pushed, so a single undo returns to the state before the first
    // change of the run.
    const bool merging = !merge.isEmpty() && merge == m_lastMerge && !m_undo.isEmpty();
    if (!merging) {
        m_undo.push_back(Snapshot{m_t, m_state});
        // Past kUndoLimit the oldest snapshot is dropped, so the 100 most recent changes stay
        // undoable.
        if (m_undo.size() > kUndoLimit)
            m_undo.removeFirst();
    }
    // Any new change makes the redo branch unreachable, so that branch is discarded.
    m_redo.clear();
    m_t = next;
    // Every commit takes a new state number, merged or not, so a merged change still leaves the
    // document modified.
    m_state = m_nextState++;
    m_lastMerge = merge;
    return QString();
}

bool ReportDesign::undo()
{
    if (m_undo.isEmpty())
        return false;
    m_redo.push_back(Snapshot{m_t, m_state});
    const Snapshot s = m_undo.takeLast();
    m_t = s.t;
    m_state = s.state;
    // Clearing the merge name makes the next change start its own undo step, instead of folding
    // into a state restored from the stack.
    m_lastMerge.clear();
    return true;
}

bool ReportDesign::redo()
{
    if (m_redo.isEmpty())
        return false;
    m_undo.push_back(Snapshot{m_t, m_state});
    const Snapshot s = m_redo.takeLast();
    m_t = s.t;
    m_state = s.state;
    m_lastMerge.clear();
    return true;
}

QString ReportDesign::addObject(int band, const ReportObject& o, int* index)
{
    if (band < 0 || band >= m_t.bands.size())
        return QStringLiteral("请先选择要放对象的数据带");
    ReportTemplate next = m_t;
    next.bands[band].objects.push_back(o);
    const QString err = commit(next);
    if (err.isEmpty() && index)
        *index = int(m_t.bands[band].objects.size()) - 1;
    return err;
}

QString ReportDesign::changeObject(ObjectRef ref, const ReportObject& o, const QString& merge)
{
    return changeObjects({ref}, {o}, merge);
}

QString ReportDesign::changeObjects(
    const QVector<ObjectRef>& refs, const QVector<ReportObject>& objects, const QString& merge)
{
    if (refs.isEmpty() || refs.size() != objects.size())
        return kNoObject;
    ReportTemplate next = m_t;
    for (int i = 0; i < refs.size(); ++i) {
        if (!validRef(m_t, refs[i]))
            return kNoObject;
        next.bands[refs[i].band].objects[refs[i].object] = objects[i];
    }
    return commit(next, merge);
}

QString ReportDesign::removeObjects(QVector<ObjectRef> refs)
{
    if (refs.isEmpty())
        return kNoObject;
    for (const ObjectRef& r : refs)
        if (!validRef(m_t, r))
            return kNoObject;
    // From the back, so the places of those still to go hold.
    std::sort(refs.begin(), refs.end(), [](const ObjectRef& a, const ObjectRef& b) {
        // Sorts by band, then object, both descending, so each removal happens behind the indexes
        // still to go. Removing (0,1) and then (0,3) would shift the second one; (0,3) and then
        // (0,1) does not.
        return a.band != b.band ? a.band > b.band : a.object > b.object;
    });
    // Because equal refs are now adjacent, unique drops duplicates; a repeated ref would otherwise
    // remove a second, different object.
    refs.erase(std::unique(refs.begin(), refs.end()), refs.end());
    ReportTemplate next = m_t;
    for (const ObjectRef& r : refs)
        next.bands[r.band].objects.removeAt(r.object);
    return commit(next);
}

QString ReportDesign::moveObjects(const QVector<ObjectRef>& refs, double dx, double dy, const QString& merge)
{
    QVector<ReportObject> moved;
    for (const ObjectRef& r : refs) {
        const ReportObject* o = object(r);
        if (!o)
            return kNoObject;
        ReportObject m = *o;
        m.x += dx;
        m.y += dy;
        moved << m;
    }
    // The offsets are applied without limits, and the result goes through changeObjects, so a drag
    // sent with one merge name undoes as a single step.
    return changeObjects(refs, moved, merge);
}

QString ReportDesign::followFirst(const QVector<ObjectRef>& refs, const QString& tooFew,
    const std::function<void(const ReportObject& first, ReportObject& o)>& change)
{
    if (refs.size() < 2)
        return tooFew;
    const ReportObject* first = object(refs.first());
    if (!first)
        return kNoObject;
    // The first object is copied before the loop so the reference stays fixed while the first
    // object itself is also passed through change, which leaves it where it is.
    const ReportObject ref = *first;
    QVector<ReportObject> changed;
    for (const ObjectRef& r : refs) {
        const ReportObject* o = object(r);
        if (!o)
            return kNoObject;
        ReportObject m = *o;
        change(ref, m);
        changed << m;
    }
    return changeObjects(refs, changed);
}

QString ReportDesign::align(const QVector<ObjectRef>& refs, Align how)
{
    return followFirst(refs, QStringLiteral("请选择至少两个对象（按住 Ctrl 点选），它们向第一个选中的对象看齐"),
        [how](const ReportObject& ref, ReportObject& m) {
            switch (how) {
            case Align::Left:
                m.x = ref.x;
                break;
            case Align::Right:
                // Right edges meet: a reference at x 10 with width 30 ends at 40, so an object 12
                // mm wide gets x 28.
                m.x = ref.x + ref.w - m.w;
                break;
            case Align::Top:
                m.y = ref.y;
                break;
            case Align::Bottom:
                m.y = ref.y + ref.h - m.h;
                break;
            case Align::HCenter:
                // Centres meet: a reference at x 10 with width 30 has its centre at 25, so an
                // object 10 wide gets x 10 + 10 = 20.
                m.x = ref.x + (ref.w - m.w) / 2;
                break;
            case Align::VCenter:
                m.y = ref.y + (ref.h - m.h) / 2;
                break;
            }
        });
}

QString ReportDesign::sameSize(const QVector<ObjectRef>& refs, bool width, bool height)
{
    return followFirst(refs, QStringLiteral("请选择至少两个对象（按住 Ctrl 点选），它们取第一个选中的对象的大小"),
        [width, height](const ReportObject& ref, ReportObject& m) {
            if (width)
                m.w = ref.w;
            if (height)
                m.h = ref.h;
        });
}

QString ReportDesign::paste(
    int band, const QVector<ReportObject>& objects, double dx, double dy, QVector<ObjectRef>* added)
{
    if (band < 0 || band >= m_t.bands.size())
        return QStringLiteral("请先选择要粘贴到的数据带");
    if (objects.isEmpty())
        return QStringLiteral("剪贴板里没有报表对象");
    ReportTemplate next = m_t;
    QVector<ObjectRef> refs;
    for (ReportObject o : objects) {
        o.x += dx;
        o.y += dy;
        next.bands[band].objects.push_back(o);
        // Pasted objects are appended in order, so their refs run consecutively from the band's
        // former end.
        refs << ObjectRef{band, int(next.bands[band].objects.size()) - 1};
    }
    const QString err = commit(next);
    if (err.isEmpty() && added)
        *added = refs;
    return err;
}

QString ReportDesign::addBand(ReportBand::Type type, const QString& condition, int* index)
{
    // Refused before anything is built when the type may not repeat and a band of that type
    // already exists.
    if (!BandMayRepeat(type) && m_t.band(type))
        return QStringLiteral("已经有一个“%1”数据带").arg(BandTypeCaption(type));
    ReportBand b;
    b.type = type;
    // A new detail band is 6 mm high and bound to the detail source name; every other new band is
    // 10 mm high.
    b.height = type == ReportBand::Type::DetailData ? 6 : 10;
    b.condition = condition.trimmed();
    if (type == ReportBand::Type::DetailData)
        b.dataset = QStringLiteral("从表");
    ReportTemplate next = m_t;
    // After the last band that prints before or with it: a new group header
    // is the innermost level, and a new footer closes the first level
    // without one.
    int at = 0;
    // Using <= rather than < places the new band after every existing band of the same type.
    while (at < next.bands.size() && orderOf(next.bands[at].type) <= orderOf(type))
        ++at;
    next.bands.insert(at, b);
    const QString err = commit(next);
    if (err.isEmpty() && index)
        *index = at;
    return err;
}

QString ReportDesign::removeBand(int band)
{
    if (band < 0 || band >= m_t.bands.size())
        return QStringLiteral("没有选中数据带");
    ReportTemplate next = m_t;
    next.bands.removeAt(band);
    return commit(next);
}

QString ReportDesign::moveBand(int band, int delta, int* index)
{
    if (band < 0 || band >= m_t.bands.size())
        return QStringLiteral("没有选中数据带");
    const int to = band + delta;
    // The target place must hold a band of the same type. A zero delta, or a step past either end,
    // is refused with the same explanation.
    if (delta == 0 || to < 0 || to >= m_t.bands.size() || m_t.bands[to].type != m_t.bands[band].type)
        return QStringLiteral("数据带按类型的次序打印；只有同类的分组数据带（分组的层次）可以调换次序，"
                              "要移到别处请改变它的类型");
    ReportTemplate next = m_t;
    next.bands.move(band, to);
    const QString err = commit(next);
    if (err.isEmpty() && index)
        *index = to;
    return err;
}

QString ReportDesign::changeBand(int band, const ReportBand& props, int* index, const QString& merge)
{
    if (band < 0 || band >= m_t.bands.size())
        return QStringLiteral("没有选中数据带");
    ReportTemplate next = m_t;
    ReportBand& b = next.bands[band];
    // A band whose type changes must move to its new type's place; a band that keeps its type
    // keeps its index.
    const bool retyped = b.type != props.type;
    b.type = props.type;
    b.height = props.height;
    b.dataset = props.dataset.trimmed();
    b.fillTo = props.fillTo.trimmed();
    b.condition = props.condition.trimmed();
    int at = band;
    if (retyped) {
        // This is checked against every other band, not just the neighbours, because the band has
        // not yet been moved to its new place.
        if (!BandMayRepeat(b.type))
            for (int i = 0; i < next.bands.size(); ++i)
                if (i != band && next.bands[i].type == b.type)
                    return QStringLiteral("已经有一个“%1”数据带").arg(BandTypeCaption(b.type));
        const ReportBand moved = next.bands.takeAt(band);
        at = 0;
        while (at < next.bands.size() && orderOf(next.bands[at].type) <= orderOf(moved.type))
            ++at;
        next.bands.insert(at, moved);
    }
    // A retype never merges, so it stays a separate undo step even inside a run of same-named
    // edits.
    const QString err = commit(next, retyped ? QString() : merge);
    if (err.isEmpty() && index)
        *index = at;
    return err;
}

QString ReportDesign::changePage(double width, double height, double left, double top, double right, double bottom)
{
    ReportTemplate next = m_t;
    next.pageWidth = width;
    next.pageHeight = height;
    next.marginLeft = left;
    next.marginTop = top;
    next.marginRight = right;
    next.marginBottom = bottom;
    return commit(next);
}

QString ReportDesign::rename(const QString& name)
{
    ReportTemplate next = m_t;
    next.name = name.trimmed();
    // Every rename uses the same merge name, so successive renames fold into one undo step.
    return commit(next, QStringLiteral("rename"));
}

QString ReportDesign::replace(const ReportTemplate& t)
{
    ReportTemplate next = t;
    // The incoming template is sorted first, because check compares only neighbouring bands and
    // the incoming order is not assumed.
    sortBands(next);
    return commit(next);
}

const QVector<DesignerPaper>& DesignerPapers()
{
    static const QVector<DesignerPaper> papers = {
        {QStringLiteral("A4"), 210, 297},
        {QStringLiteral("A5"), 148, 210},
        {QStringLiteral("241 × 140 mm 连续纸"), 241, 140},
    };
    return papers;
}

double SnapToGrid(double mm, double grid)
{
    if (grid <= 0)
        return mm;
    // Rounds to the nearest grid line: 13.4 mm on a 5 mm grid gives round(2.68) = 3, so 15 mm.
    return std::round(mm / grid) * grid;
}

QByteArray ReportObjectsToXml(const QVector<ReportObject>& objects)
{
    ReportTemplate t;
    ReportBand b;
    // The objects travel in a single throwaway band, so the template's own XML writer and reader
    // carry them.
    b.type = ReportBand::Type::PageHeader;
    b.objects = objects;
    t.bands << b;
    return t.toXml();
}

QVector<ReportObject> ReportObjectsFromXml(const QByteArray& xml)
{
    const ReportTemplate t = ReportTemplate::fromXml(xml, QStringLiteral("剪贴板"));
    // Text that parses but does not hold exactly one band is refused as not being copied objects.
    if (t.bands.size() != 1)
        throw LxError(QStringLiteral("剪贴板里不是报表对象"));
    return t.bands.first().objects;
}

ReportTemplate BlankReportTemplate(const QString& name)
{
    ReportTemplate t;
    t.name = name;
    // These margins leave 223 mm between the side margins and 129 mm between top and bottom.
    t.pageWidth = 241;
    t.pageHeight = 140;
    t.marginLeft = 10;
    t.marginTop = 6;
    t.marginRight = 8;
    t.marginBottom = 5;
    ReportBand header;
    header.type = ReportBand::Type::PageHeader;
    header.height = 25;
    ReportBand detail;
    detail.type = ReportBand::Type::DetailData;
    detail.height = 6;
    detail.dataset = QStringLiteral("从表");
    ReportBand footer;
    footer.type = ReportBand::Type::DetailFooter;
    footer.height = 20;
    t.bands = {header, detail, footer};
    return t;
}
