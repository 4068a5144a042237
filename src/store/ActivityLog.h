#pragma once

#include "ActivityItem.h"

#include <QList>

#include <functional>

// The log of what the program did for the user, newest first, as the activity card shows it and the
// state file keeps it.
//
// Invariants:
// - a new entry goes on top;
// - after an entry is logged, the log holds at most `maxEntries` entries and none more than `maxAge`
//   older than that entry; a log handed over whole (a loaded file, a cleared card) is kept as given;
// - the entries saved are at most `maxEntries`, the newest;
// - every change is told once through `changed`; a new entry also asks for a save.
class ActivityLog {
public:
    // The log keeps a month and at most this many entries; the state file stays small.
    static constexpr qsizetype maxEntries = 100;
    static constexpr double maxAge = 2'592'000;

    // What the log reaches outside itself.
    struct Outlet {
        // The entries changed: the views read them again.
        std::function<void()> changed;
        // A new entry should reach the state file.
        std::function<void()> save;
    };

    explicit ActivityLog(Outlet outlet);

    const QList<ActivityItem> &entries() const { return m_entries; }
    void set(QList<ActivityItem> entries);
    // `entry.date` is the moment of logging, the one the age of the others is measured from.
    void log(ActivityItem entry);
    // An entry of this moment.
    void log(ActivityItem::Kind kind, const QString &title, const QString &detail,
             const std::optional<QString> &messageID = std::nullopt);
    // What the state file keeps.
    QList<ActivityItem> saved() const;

private:
    Outlet m_outlet;
    QList<ActivityItem> m_entries;
};
