/*
 * Keeps a multimap from moment to message id holding each message's turns after `since`: the two
 * smart-box turns from boxTurns and the snooze end. A table seeds it, add and remove follow single
 * messages, and between walks the moments strictly after `from` through `to`.
 */
#include "ClockTurns.h"

#include "SmartBoxMembership.h"

#include <algorithm>

ClockTurns::ClockTurns(const MessageTable &messages, double since) : m_since(since)
{
    for (const MessageSummary &message : messages)
        add(message);
}

std::array<std::optional<double>, 3> ClockTurns::turnsOf(const MessageSummary &message)
{
    const std::array<std::optional<double>, 2> boxes = boxTurns(message);
    return {boxes[0], boxes[1], message.snoozedUntil};
}

void ClockTurns::add(const MessageSummary &message)
{
    for (const std::optional<double> &turn : turnsOf(message)) {
        // Turns at or before `since` are skipped here and in remove alike, so remove only looks
        // for what add could have held.
        if (!turn || *turn <= m_since)
            continue;
        const double at = *turn;
        const auto [first, last] = m_turns.equal_range(at);
        if (std::none_of(first, last, [&](const auto &held) { return held.second == message.id; }))
            m_turns.emplace(at, message.id);
    }
}

void ClockTurns::remove(const MessageSummary &message)
{
    for (const std::optional<double> &turn : turnsOf(message)) {
        if (!turn || *turn <= m_since)
            continue;
        const auto [first, last] = m_turns.equal_range(*turn);
        for (auto held = first; held != last; ++held) {
            if (held->second == message.id) {
                // One entry per moment is erased, matching the single entry add keeps.
                m_turns.erase(held);
                break;
            }
        }
    }
}

QSet<QString> ClockTurns::between(double from, double to) const
{
    QSet<QString> ids;
    for (auto turn = m_turns.upper_bound(from); turn != m_turns.cend() && turn->first <= to; ++turn)
        ids.insert(turn->second);
    return ids;
}
