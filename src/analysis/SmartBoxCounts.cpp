#include "SmartBoxCounts.h"

#include "SmartBoxMembership.h"

void SmartBoxCounts::addHeld(const MessageSummary &message, FolderRole role, std::optional<MailTopic> topic)
{
    QString key;
    for (std::size_t position = 0; position < enumCaseCount<SmartBox>(); ++position) {
        const auto box = static_cast<SmartBox>(position);
        if (!holds(box, message, role, topic, m_now))
            continue;
        if (key.isEmpty())
            key = message.messageID.isEmpty() ? message.id : message.accountID + u'|' + message.messageID;
        QSet<QString> &seen = m_seen[position];
        if (seen.contains(key))
            continue;
        seen.insert(key);
        ++m_counts[box];
    }
}

QList<SmartBox> visibleSmartBoxes(const QHash<SmartBox, int> &counts, const QList<SmartBox> &hidden)
{
    QList<SmartBox> visible;
    for (SmartBox box : allCases<SmartBox>()) {
        if (counts.value(box) >= 1 && !hidden.contains(box))
            visible.append(box);
    }
    return visible;
}
