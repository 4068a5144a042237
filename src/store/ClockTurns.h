#pragma once

#include "MessageSummary.h"
#include "MessageTable.h"

#include <QSet>
#include <QString>

#include <array>
#include <map>
#include <optional>

// The moments at which a message's place in a list or count moves with nothing but the clock: a snooze
// ending, a sign-in code going stale, sent mail no longer waiting on an answer. Caches judged at one moment
// are brought to a later one by judging again only the messages with a turn in between.
//
// Invariants:
// - holds every turn after `since` of every message of the table it was made from and followed with;
// - a message is held at most once per moment, however often it is added.
class ClockTurns {
public:
    // The turns of a whole table after `since`.
    ClockTurns(const MessageTable &messages, double since);

    void add(const MessageSummary &message);
    void remove(const MessageSummary &message);
    // The ids of the messages with a turn after `from`, up to and including `to`.
    QSet<QString> between(double from, double to) const;
    // Turns before this moment are not held: a cache judged earlier cannot be brought forward.
    double since() const { return m_since; }

private:
    static std::array<std::optional<double>, 3> turnsOf(const MessageSummary &message);

    double m_since;
    std::multimap<double, QString> m_turns;
};
