#pragma once
#include <functional>
#include "ReportTemplate.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// The report designer's document: a template being changed, every change
// checked before it is made and undoable. A change returns an empty string
// when made and otherwise why it was refused (for the operator), leaving the
// template as it was; a refused change is never half made.
class ReportDesign {
public:
    struct ObjectRef {
        int band = -1;
        int object = -1;
        bool operator==(const ObjectRef&) const = default;
    };
    enum class Align { Left, Right, Top, Bottom, HCenter, VCenter };

    // At least this many changes can be undone.
    static constexpr int kUndoLimit = 100;

    explicit ReportDesign(const ReportTemplate& t = ReportTemplate());

    const ReportTemplate& reportTemplate() const { return m_t; }
    const ReportObject* object(ObjectRef ref) const;
    // Changed since the last save (or the start)?
    bool isModified() const { return m_state != m_savedState; }
    void markSaved() { m_savedState = m_state; }

    bool canUndo() const { return !m_undo.isEmpty(); }
    bool canRedo() const { return !m_redo.isEmpty(); }
    bool undo();
    bool redo();

    // Objects. `merge` names a change that continues the one before it of
    // the same name (typing in one text, dragging one object): undo takes
    // them back as one step.
    QString addObject(int band, const ReportObject& o, int* index = nullptr);
    QString changeObject(ObjectRef ref, const ReportObject& o, const QString& merge = QString());
    QString changeObjects(
        const QVector<ObjectRef>& refs, const QVector<ReportObject>& objects, const QString& merge = QString());
    QString removeObjects(QVector<ObjectRef> refs);
    QString moveObjects(const QVector<ObjectRef>& refs, double dx, double dy, const QString& merge = QString());
    // Lines up the objects with the first of them.
    QString align(const QVector<ObjectRef>& refs, Align how);
    // Gives the objects the first one's width and/or height.
    QString sameSize(const QVector<ObjectRef>& refs, bool width, bool height);
    // Adds copies into `band`, shifted by (dx, dy); `added` gets their places.
    QString paste(
        int band, const QVector<ReportObject>& objects, double dx, double dy, QVector<ObjectRef>* added = nullptr);

    // Bands. The bands stand in the order they print: a new or retyped band
    // goes to its type's place, and only group bands (levels of grouping)
    // trade places with each other.
    QString addBand(ReportBand::Type type, const QString& condition = QString(), int* index = nullptr);
    QString removeBand(int band);
    QString moveBand(int band, int delta, int* index = nullptr);
    // Height, type, data source, fill-up rows and group condition; the
    // band's objects stay. `index` gets where it stands afterwards.
    QString changeBand(int band, const ReportBand& props, int* index = nullptr, const QString& merge = QString());

    // Page size and margins (millimetres) and the report's name.
    QString changePage(double width, double height, double left, double top, double right, double bottom);
    QString rename(const QString& name);
    // Starts over with `t` (an empty form), undoable like any change.
    QString replace(const ReportTemplate& t);

private:
    // Checks `next` and makes it the template; the old one goes on the undo
    // stack unless the change merges with the one before.
    QString commit(const ReportTemplate& next, const QString& merge = QString());
    static QString check(const ReportTemplate& t);
    // Changes every object after the first one selected; `tooFew` when
    // fewer than two are.
    QString followFirst(const QVector<ObjectRef>& refs, const QString& tooFew,
        const std::function<void(const ReportObject& first, ReportObject& o)>& change);

    struct Snapshot {
        ReportTemplate t;
        quint64 state;
    };
    ReportTemplate m_t;
    quint64 m_state = 0, m_savedState = 0, m_nextState = 1;
    QString m_lastMerge;
    QVector<Snapshot> m_undo, m_redo;
};

// The page sizes the designer offers, width x height in millimetres
// (portrait for the ISO sizes; the continuous shop form as it feeds).
struct DesignerPaper {
    QString name;
    double width, height;
};
const QVector<DesignerPaper>& DesignerPapers();

// A position on the designer's grid of `grid` millimetres (0: as it is).
double SnapToGrid(double mm, double grid);

// Copied objects as text for the clipboard, and back; fromXml throws
// LxError when the text is not such objects.
QByteArray ReportObjectsToXml(const QVector<ReportObject>& objects);
QVector<ReportObject> ReportObjectsFromXml(const QByteArray& xml);

// An empty form on the 241 x 140 mm shop form: a page header, the detail
// rows and their footer, with nothing in them.
ReportTemplate BlankReportTemplate(const QString& name);
