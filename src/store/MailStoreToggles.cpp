/*
 * Flips read state and needs-reply on the given ids, or on the action targets when none are given.
 * Read state covers whole conversations and becomes read if any target is unread. Needs-reply
 * turns on unless every target already has it.
 */
#include "MailStore.h"

#include <algorithm>

void MailStore::toggleSeen(const std::optional<QList<QString>> &ids)
{
    const QList<QString> targets = expand(ids.value_or(actionTargets()));
    const bool anyUnread = std::any_of(targets.cbegin(), targets.cend(), [this](const QString &id) {
        const auto found = m_messages.constFind(id);
        return found != m_messages.cend() && !found->seen;
    });
    setSeen(targets, anyUnread, true);
}

void MailStore::toggleNeedsReply(const std::optional<QList<QString>> &ids)
{
    const QList<QString> targets = ids.value_or(actionTargets());
    // Needs-reply works on the targets as given, without expanding them to conversations.
    const bool all = everyTarget(targets, [](const MessageSummary &message) { return message.needsReply; });
    updateMeta(targets, [value = !all](LocalMeta &meta, MessageSummary &message) {
        meta.needsReply = value;
        message.needsReply = value;
    });
}
