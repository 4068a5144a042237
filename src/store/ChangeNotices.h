#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class QObject;

// The store's change announcements, batched so that a burst of changes costs an observer one
// re-evaluation per property.
//
// Invariants:
// - each property is told at most once per event-loop turn, in the order of the property indexes, after
//   every change of that turn;
// - a property announced while the flush is telling is told in the next turn;
// - the count of each property's announcements rises on every announce, told or not.
class ChangeNotices {
public:
    // Tells one property, by its index.
    using Outlet = std::function<void(std::size_t property)>;

    // `properties` is the number of property indexes. The flush is queued on `context`, which holds this
    // object: a flush still queued goes with it.
    ChangeNotices(std::size_t properties, QObject *context, Outlet tell);

    void announce(std::size_t property);
    std::int64_t count(std::size_t property) const { return m_counts[property]; }

private:
    void flush();

    QObject *m_context;
    Outlet m_tell;
    std::vector<bool> m_dirty;
    std::vector<std::int64_t> m_counts;
    bool m_flushQueued = false;
};
