#pragma once

#include "InboxCategory.h"
#include "MailTopic.h"
#include "Membership.h"
#include "MessageSummary.h"
#include "MessageTable.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// The smart inbox's tab rule: which tab of the inboxes a message goes to. In order, the sender's chosen
// tab, Primary for a sign-in code, a security topic or a sender the user wrote to, the sender's other mail
// (its votes), Primary for important mail outside Promotions, else the message's own category.
//
// Invariants:
// - senders are compared lower-cased; mail without a sender casts no vote;
// - a sender's votes are the sum of its messages' votes: taking back a message's vote (sign -1) undoes
//   adding it, and a sender left with no vote has no entry;
// - votes decide only for a sender met more than once; ties between the other tabs go to the one whose
//   name sorts first;
// - `changesVote` is true for every change of a field a vote reads.
class TabRules
{
public:
    struct SenderVotes
    {
        int total = 0;
        int primary = 0;
        QHash<InboxCategory, int> byCategory;

        friend bool operator==(const SenderVotes &, const SenderVotes &) = default;
    };
    using Votes = QHash<QString, SenderVotes>;

    // What a message's topic was worked out from, and the topic, so that it is worked out again only when
    // one of those fields changed.
    struct TopicEntry
    {
        TopicInputs inputs;
        std::optional<MailTopic> topic;

        static TopicEntry of(const MessageSummary &message, std::optional<MailTopic> topic)
        {
            return {TopicInputs::of(message), topic};
        }
        bool matches(const MessageSummary &message) const { return inputs.describe(message); }
    };

    // Adds (sign 1) or takes back (sign -1) the message's vote for its sender's tab.
    static void addVote(Votes &tallies, const MessageSummary &message, int sign);
    template <typename Messages> static Votes votes(const Messages &messages)
    {
        Votes tallies;
        for (const MessageSummary &message : messages)
            addVote(tallies, message, 1);
        return tallies;
    }
    // The tab a sender's tally gives the mail the earlier rules leave open; none for a sender met at most once.
    static std::optional<InboxCategory> votedTab(const Votes &votes, const QString &sender);
    // The tab rule itself, on inputs a worker thread can hold as copies. `topicOf` is asked only when the
    // earlier rules leave the answer open.
    static InboxCategory decideTab(const MessageSummary &message, const QMap<QString, InboxCategory> &senderTabs,
        const std::function<std::optional<MailTopic>()> &topicOf, const QSet<QString> &wroteTo, const Votes &votes);
    // The addresses the user wrote to from a Sent folder, own addresses left out.
    static QSet<QString> addressesWrittenTo(
        const MessageTable &messages, const Membership::RoleTable &roles, const QSet<QString> &own);
    // The change may move the message's own vote, or its own tab.
    static bool changesVote(const MessageSummary &before, const MessageSummary &after);
    static bool changesTab(const MessageSummary &before, const MessageSummary &after);
};
