/*
 * Decides which inbox tab a message lands in, from the sender's chosen tab, the user's sent mail
 * and per-sender vote tallies. `votes` and `addVote` build the tallies, `addressesWrittenTo`
 * builds the set of recipients, and `decideTab` combines both with the chosen tabs. `changesVote`
 * and `changesTab` tell a caller whether an edited message must be re-tallied or re-sorted.
 */
#include "TabRules.h"

#include "UnicodeText.h"

void TabRules::addVote(Votes &tallies, const MessageSummary &message, int sign)
{
    const QString sender = UnicodeText::qtLowered(message.from.email);
    if (sender.isEmpty())
        return;
    // Looking the sender up inserts an empty tally when none exists, so the removal below also
    // covers a first vote taken back.
    SenderVotes &tally = tallies[sender];
    tally.total += sign;
    tally.byCategory[message.category] += sign;
    // A message counts for Primary when it is Primary itself, or important and not in Promotions;
    // the same test as the last rule of `decideTab`.
    if (message.category == InboxCategory::primary
        || (message.important && message.category != InboxCategory::promotions))
        tally.primary += sign;
    // Only the whole entry goes at zero; `byCategory` counts may sit at zero while the total is
    // still non-zero.
    if (tally.total == 0)
        tallies.remove(sender);
}

QSet<QString> TabRules::addressesWrittenTo(
    const MessageTable &messages, const Membership::RoleTable &roles, const QSet<QString> &own)
{
    QSet<QString> written;
    for (const MessageSummary &message : messages) {
        // Only messages whose folder role is Sent count as written by the user.
        if (Membership::roleIn(roles, message) != FolderRole::sent)
            continue;
        for (const MailAddress &address : message.to)
            written.insert(address.email.toLower());
        for (const MailAddress &address : message.cc)
            written.insert(address.email.toLower());
    }
    for (const QString &address : own)
        written.remove(address);
    // Drops the empty address that a recipient without an email would have added.
    written.remove(QString());
    return written;
}

std::optional<InboxCategory> TabRules::votedTab(const Votes &votes, const QString &sender)
{
    const auto tally = votes.constFind(sender);
    // A sender met once or never gives no vote, so its one message falls through to the later
    // rules.
    if (tally == votes.cend() || tally->total <= 1)
        return std::nullopt;
    // Primary wins with at least half the votes: total 4 and primary 2 gives 4 >= 4, so Primary.
    if (2 * tally->primary >= tally->total)
        return InboxCategory::primary;
    // Ties go to the raw value that sorts first as text.
    InboxCategory best = InboxCategory::primary;
    // Starting below zero lets Promotions win even when every count is zero; the strict comparison
    // keeps the earlier tab on a tie, e.g. total 3, primary 1, promotions 1, social 1 gives
    // Promotions.
    int bestCount = -1;
    for (InboxCategory each : { InboxCategory::promotions, InboxCategory::social, InboxCategory::updates }) {
        const int count = tally->byCategory.value(each);
        if (count > bestCount) {
            best = each;
            bestCount = count;
        }
    }
    return best;
}

InboxCategory TabRules::decideTab(const MessageSummary &message, const QMap<QString, InboxCategory> &senderTabs,
    const std::function<std::optional<MailTopic>()> &topicOf, const QSet<QString> &wroteTo, const Votes &votes)
{
    const QString sender = UnicodeText::qtLowered(message.from.email);
    const auto chosen = senderTabs.constFind(sender);
    if (chosen != senderTabs.cend())
        return *chosen;
    // Both this check and the sender lookup come before `topicOf`, so the topic is worked out only
    // when neither decides.
    if (message.code)
        return InboxCategory::primary;
    if (topicOf() == MailTopic::security)
        return InboxCategory::primary;
    if (wroteTo.contains(sender))
        return InboxCategory::primary;
    if (const std::optional<InboxCategory> voted = votedTab(votes, sender))
        return *voted;
    if (message.important && message.category != InboxCategory::promotions)
        return InboxCategory::primary;
    return message.category;
}

bool TabRules::changesVote(const MessageSummary &before, const MessageSummary &after)
{
    return before.from.email != after.from.email || before.category != after.category
        || before.important != after.important;
}

bool TabRules::changesTab(const MessageSummary &before, const MessageSummary &after)
{
    return before.accountID != after.accountID || before.folderRawPath != after.folderRawPath
        || before.from.email != after.from.email || before.to != after.to || before.cc != after.cc
        || before.important != after.important || before.code != after.code
        || TopicInputs::differ(before, after);
}
