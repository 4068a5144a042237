/*
 * Turns the boxes a message belongs to into a bitmask, one bit per box position. It counts each
 * box once per distinct message key, where the key is the account and Message-ID, or the local id
 * when the Message-ID is empty. Copies sharing a key add no second count. Visible boxes are those
 * counted at least once and not hidden, listed in enum order.
 */
#include "SmartBoxCounts.h"

#include "SmartBoxMembership.h"

static_assert(enumCaseCount<SmartBox>() <= 16, "one bit per box in a quint16");

quint16 SmartBoxCounts::heldBits(const MessageSummary &message, FolderRole role, std::optional<MailTopic> topic,
                                 double now)
{
    quint16 held = 0;
    for (std::size_t position = 0; position < enumCaseCount<SmartBox>(); ++position) {
        if (holds(static_cast<SmartBox>(position), message, role, topic, now))
            held |= quint16(1u << position);
    }
    return held;
}

void SmartBoxCounts::addHeld(const MessageSummary &message, quint16 held)
{
    if (!held)
        return;
    // One look-up per held message: the boxes its key was already counted in.
    quint16 &counted = message.messageID.isEmpty() ? m_countedByID[message.id]
                                                   : m_countedByMessageID[{message.accountID, message.messageID}];
    // Only bits not yet counted for this key are new: held 0b101 with counted 0b001 gives fresh
    // 0b100, so only the box at position 2 is incremented.
    const quint16 fresh = held & ~counted;
    counted |= held;
    for (std::size_t position = 0; position < enumCaseCount<SmartBox>(); ++position) {
        if (fresh & (1u << position))
            ++m_counts[static_cast<SmartBox>(position)];
    }
}

QList<SmartBox> visibleSmartBoxes(const QHash<SmartBox, int> &counts, const QList<SmartBox> &hidden)
{
    QList<SmartBox> visible;
    for (SmartBox box : allCases<SmartBox>()) {
        // A box missing from `counts` reads as 0 and is left out.
        if (counts.value(box) >= 1 && !hidden.contains(box))
            visible.append(box);
    }
    return visible;
}
