#pragma once
#include <QObject>
#include <functional>

// Tells every open window that the books changed: a bill stored, posted,
// un-posted or deleted, a master record written, tables emptied, the set
// restored. The core's write paths announce after their change is
// committed (never after a rollback); windows that show book figures read
// again when changed() arrives.
//
// changed() is delivered from the event loop, once for all announcements
// made since the last delivery: an action that commits several times (save,
// then post) costs each window one re-read. generation() counts the
// announcements at once, so a window that read after the last one knows it
// is up to date and can let the signal pass.
class BooksChanged : public QObject {
    Q_OBJECT
public:
    static BooksChanged& instance();
    static void announce();
    static quint64 generation();

    // Books on a server are shared by several counters: `relay` passes each
    // announcement on to the others, and heardFromElsewhere() is how theirs
    // arrive here (delivered like our own, never passed on again).
    static void setRelay(std::function<void()> relay);
    static void heardFromElsewhere();

signals:
    void changed();

private:
    BooksChanged() = default;
    void deliver();

    void schedule();

    quint64 m_generation = 0;
    bool m_pending = false;
    std::function<void()> m_relay;
};
