/*
 * One process-wide instance counts announcements at once and queues a single changed() for all
 * made before the event loop runs; only local announcements reach the relay.
 */
#include "BooksChanged.h"

#include <QCoreApplication>

BooksChanged& BooksChanged::instance()
{
    static BooksChanged books;
    return books;
}

quint64 BooksChanged::generation()
{
    return instance().m_generation;
}

void BooksChanged::announce()
{
    BooksChanged& b = instance();
    if (b.m_relay)
        b.m_relay();
    b.schedule();
}

void BooksChanged::heardFromElsewhere()
{
    instance().schedule();
}

void BooksChanged::setRelay(std::function<void()> relay)
{
    instance().m_relay = std::move(relay);
}

void BooksChanged::schedule()
{
    // Counted even when no delivery can be queued, so generation() stays exact.
    ++m_generation;
    // Without an event loop (command-line tools) no window listens.
    if (m_pending || !QCoreApplication::instance())
        return;
    m_pending = true;
    QMetaObject::invokeMethod(this, &BooksChanged::deliver, Qt::QueuedConnection);
}

void BooksChanged::deliver()
{
    // Cleared before emitting, so a listener's own announcement queues a new delivery.
    m_pending = false;
    emit changed();
}
