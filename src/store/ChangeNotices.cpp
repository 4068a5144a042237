/*
 * Each announce raises the property's count and marks it dirty, and queues at most one flush on
 * the context object per burst; the flush tells the marked properties in index order.
 */
#include "ChangeNotices.h"

#include <QMetaObject>
#include <QObject>

ChangeNotices::ChangeNotices(std::size_t properties, QObject *context, Outlet tell)
    : m_context(context), m_tell(std::move(tell)), m_dirty(properties), m_counts(properties)
{
}

void ChangeNotices::announce(std::size_t property)
{
    ++m_counts[property];
    m_dirty[property] = true;
    if (m_flushQueued)
        return;
    // Set before queuing so further announces only mark; flush clears it first, so an announce
    // during telling queues a fresh flush.
    m_flushQueued = true;
    QMetaObject::invokeMethod(m_context, [this] { flush(); }, Qt::QueuedConnection);
}

void ChangeNotices::flush()
{
    m_flushQueued = false;
    // What is announced while telling waits for the next turn's flush.
    std::vector<bool> dirty(m_dirty.size());
    dirty.swap(m_dirty);
    for (std::size_t i = 0; i < dirty.size(); ++i) {
        if (dirty[i])
            m_tell(i);
    }
}
