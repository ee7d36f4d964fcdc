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
    ++b.m_generation;
    // Without an event loop (command-line tools) no window listens.
    if (b.m_pending || !QCoreApplication::instance())
        return;
    b.m_pending = true;
    QMetaObject::invokeMethod(&b, &BooksChanged::deliver, Qt::QueuedConnection);
}

void BooksChanged::deliver()
{
    m_pending = false;
    emit changed();
}
