/*
 * Keeps the activity log. `log` puts an entry on top and trims by count and by age, measured from
 * that entry. `set` swaps in a whole log only when it differs. `saved` caps what the state file
 * gets.
 */
#include "ActivityLog.h"

#include <algorithm>

ActivityLog::ActivityLog(Outlet outlet) : m_outlet(std::move(outlet)) {}

void ActivityLog::set(QList<ActivityItem> entries)
{
    if (entries == m_entries)
        return;
    m_entries = std::move(entries);
    m_outlet.changed();
}

void ActivityLog::log(ActivityItem entry)
{
    // An older entry exactly `maxAge` before the new one is dropped, since the test below is
    // strict.
    const double cutoff = entry.date - maxAge;
    QList<ActivityItem> kept;
    kept.reserve(std::min(m_entries.size() + 1, maxEntries));
    kept.append(std::move(entry));
    for (const ActivityItem &old : std::as_const(m_entries)) {
        // The new entry counts toward the cap, so at most 99 older ones stay.
        if (kept.size() == maxEntries)
            break;
        if (old.date > cutoff)
            kept.append(old);
    }
    m_entries = std::move(kept);
    m_outlet.changed();
    m_outlet.save();
}

void ActivityLog::log(ActivityItem::Kind kind, const QString &title, const QString &detail,
                      const std::optional<QString> &messageID)
{
    log({.kind = kind, .title = title, .detail = detail, .messageID = messageID});
}

QList<ActivityItem> ActivityLog::saved() const
{
    // A log handed to `set` is not trimmed, so it may hold more than `maxEntries`.
    return m_entries.size() > maxEntries ? m_entries.first(maxEntries) : m_entries;
}
