#pragma once

#include "MessageSummary.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>

// When the store saves and which accounts' summaries the save writes: bursts of changes debounced into one
// save, the accounts changed since the last save, and a write failure told to the user once.
//
// Invariants:
// - one save `delayMs` after the last call of a burst, and at least one every `maxWaitMs` while the burst
//   goes on: each call waits `delayMs`, cut short so the save comes no later than `maxWaitMs` after the
//   burst's first call; a burst begins with a call while no save is pending;
// - the next save writes the summaries of each account with a message changed since the last save (the
//   account a message left as well as the one it joined), or of every account after a whole new table;
//   a save starting calls off the pending one and begins the count again;
// - a write failure is told once a run, from a file's second failure on.
class SaveScheduler {
public:
    // Bursts of changes (an action, a sync pass) closer together than this give one save.
    static constexpr int delayMs = 600;
    // A burst that never pauses (a long pass, typing) still reaches the disk this often.
    static constexpr qint64 maxWaitMs = 3000;

    struct Outlet {
        // A steady clock in milliseconds.
        std::function<qint64()> clock;
        std::function<void()> save;
        // Tells the user that saving failed.
        std::function<void(const QString &title, const QString &detail)> report;
    };

    // The accounts a save writes the summaries of.
    struct Unsaved {
        QSet<QString> accounts;
        bool wholeTable = false;

        // Those of `candidates` the save writes.
        QList<QString> among(QList<QString> candidates) const;
    };

    explicit SaveScheduler(Outlet outlet);
    SaveScheduler(const SaveScheduler &) = delete;
    SaveScheduler &operator=(const SaveScheduler &) = delete;

    void schedule();
    // Replaces the outlet's clock: tests play a burst on their own.
    void setClock(std::function<qint64()> clock) { m_outlet.clock = std::move(clock); }
    bool pending() const { return m_timer.isActive(); }
    // Milliseconds the pending save was given when it was last scheduled.
    int wait() const { return m_timer.interval(); }

    // A message changed (null: absent before, or after).
    void noteChanged(const MessageSummary *before, const MessageSummary *after);
    // A whole new table was set.
    void noteWholeTable();
    // A save starts now: the pending one is called off, and what it writes is handed over and forgotten.
    Unsaved begin();

    // A write of `path` failed for the `failures`th time this run.
    void writeFailed(const QString &path, const QString &error, int failures);

private:
    Outlet m_outlet;
    QTimer m_timer;
    // When the first call of the burst the pending save belongs to came, on the outlet's clock.
    qint64 m_burst = 0;
    Unsaved m_unsaved;
    bool m_reportedWriteTrouble = false;
};
