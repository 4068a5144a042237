#pragma once

#include "FolderRole.h"
#include "MailTopic.h"
#include "MessageSummary.h"
#include "SmartBox.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The number of distinct messages each smart box holds, read or unread, fed one message at a time. The
// copies of one message in two folders of an account (its inbox and all-mail copies) share a key and count
// once; without a Message-ID every copy counts.
class SmartBoxCounts
{
public:
    explicit SmartBoxCounts(double now) : m_now(now) {}

    // `topicOf(message)` is asked only for received mail, the only mail a topic box can hold, so a costly
    // look-up runs no more than it must.
    template <typename TopicOf>
    void add(const MessageSummary &message, FolderRole role, TopicOf &&topicOf)
    {
        addHeld(message, boxesOf(message, role, topicOf, m_now));
    }

    // The boxes that hold `message`, one bit per box in the order of the cases.
    template <typename TopicOf>
    static quint16 boxesOf(const MessageSummary &message, FolderRole role, TopicOf &&topicOf, double now)
    {
        if (role == FolderRole::drafts || role == FolderRole::spam || role == FolderRole::trash)
            return 0;
        const bool received = role == FolderRole::inbox || role == FolderRole::archive || role == FolderRole::all;
        return heldBits(message, role, received ? std::optional<MailTopic>(topicOf(message)) : std::nullopt, now);
    }

    // Boxes that hold nothing have no entry.
    const QHash<SmartBox, int> &counts() const { return m_counts; }
    int count(SmartBox box) const { return m_counts.value(box); }

    // The counts over every message whose account is in `scope` (an empty scope counts nothing).
    // `roleOf(message)` gives the role of the message's folder, `other` when none is recorded.
    template <typename Messages, typename RoleOf, typename TopicOf>
    static QHash<SmartBox, int> countAll(const Messages &messages, const QSet<QString> &scope, RoleOf &&roleOf,
                                         TopicOf &&topicOf, double now)
    {
        SmartBoxCounts counts(now);
        if (scope.isEmpty())
            return {};
        for (const MessageSummary &message : messages) {
            if (scope.contains(message.accountID))
                counts.add(message, roleOf(message), topicOf);
        }
        return counts.counts();
    }

private:
    static quint16 heldBits(const MessageSummary &message, FolderRole role, std::optional<MailTopic> topic, double now);
    void addHeld(const MessageSummary &message, quint16 held);

    double m_now;
    QHash<SmartBox, int> m_counts;
    // The boxes each message key was counted in, one bit per box; the key is the account and the
    // Message-ID, or the message's own id when it has none.
    QHash<std::pair<QString, QString>, quint16> m_countedByMessageID;
    QHash<QString, quint16> m_countedByID;
};

// The boxes the sidebar shows, in their fixed order: those that hold something and are not hidden. A hidden
// box keeps its count.
QList<SmartBox> visibleSmartBoxes(const QHash<SmartBox, int> &counts, const QList<SmartBox> &hidden);
