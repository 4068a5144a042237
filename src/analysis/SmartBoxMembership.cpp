/*
 * Decides which smart boxes hold a message from its folder role, flags, provider category, topic
 * and age, and reports when that answer can change with time alone. `holds` compares the age with
 * the two lifetimes below, and `boxTurns` adds the same lifetimes to the message date, so a caller
 * can recheck a message at exactly the moments it returns.
 */
#include "SmartBoxMembership.h"

namespace {

// Sign-in codes go stale within days; sent mail waits on an answer for two weeks.
constexpr double codeLifetime = 259200;
constexpr double waitingLifetime = 1209600;

bool isReceivedMail(FolderRole role)
{
    return role == FolderRole::inbox || role == FolderRole::archive || role == FolderRole::all;
}

} // namespace

bool holds(SmartBox box, const MessageSummary &message, FolderRole role, std::optional<MailTopic> topic, double now)
{
    // A date after `now` gives a negative age and counts as recent.
    const double age = now - message.date;
    // `waiting` is tested before the received-mail gate because it is the one box fed from sent
    // folders; its case in the switch is therefore never reached with a true answer.
    if (box == SmartBox::waiting)
        return role == FolderRole::sent && !message.answered && age < waitingLifetime;
    if (!isReceivedMail(role))
        return false;
    switch (box) {
    case SmartBox::waiting:
        return false;
    case SmartBox::codes:
        return (message.code || message.magicLink) && age < codeLifetime;
    case SmartBox::security:
        return topic == MailTopic::security;
    case SmartBox::receipts:
        return topic == MailTopic::receipt;
    case SmartBox::travel:
        return topic == MailTopic::travel;
    case SmartBox::newsletters:
        return topic == MailTopic::newsletter;
    case SmartBox::promotions:
        return message.category == InboxCategory::promotions || topic == MailTopic::promotion;
    case SmartBox::social:
        return message.category == InboxCategory::social || topic == MailTopic::social;
    case SmartBox::updates:
        // A receipt or newsletter topic keeps a message out of updates even when its provider
        // category says updates.
        return message.category == InboxCategory::updates && topic != MailTopic::receipt
            && topic != MailTopic::newsletter;
    }
    return false;
}

std::array<std::optional<double>, 2> boxTurns(const MessageSummary &message)
{
    std::array<std::optional<double>, 2> turns;
    if (message.code || message.magicLink)
        turns[0] = message.date + codeLifetime;
    if (!message.answered)
        turns[1] = message.date + waitingLifetime;
    return turns;
}
