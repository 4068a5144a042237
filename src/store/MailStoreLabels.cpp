// Organising mail on this machine alone: labels, pins, VIPs and smart-inbox tabs. None of it reaches a
// server or the undo stack.

#include "LabelColors.h"
#include "MailStore.h"
#include "UnicodeText.h"

#include <algorithm>

namespace {

constexpr double pinToastSeconds = 2;
constexpr double vipToastSeconds = 2;
constexpr double tabToastSeconds = 2.5;

// A value outside the four cases yields an empty name.
QString tabName(InboxCategory category)
{
    switch (category) {
    case InboxCategory::primary:
        return u"Primary"_qs;
    case InboxCategory::updates:
        return u"Updates"_qs;
    case InboxCategory::promotions:
        return u"Promotions"_qs;
    case InboxCategory::social:
        return u"Social"_qs;
    }
    return {};
}

} // namespace

// True only when the list is non-empty and every id exists and passes the test. An empty list or
// one unknown id gives false, so a toggle then turns the state on.
bool MailStore::everyTarget(const QList<QString> &ids, const std::function<bool(const MessageSummary &)> &test) const
{
    return !ids.isEmpty() && std::all_of(ids.cbegin(), ids.cend(), [this, &test](const QString &id) {
        const auto found = m_messages.constFind(id);
        return found != m_messages.cend() && test(*found);
    });
}

// Names are compared lowercased, so "Work" finds an existing "work" and returns it unchanged,
// ignoring the color argument. A new label without a color gets one chosen by the current label
// count; with two labels, index 2 is used.
MailLabel MailStore::createLabel(const QString &name, std::optional<std::uint32_t> color)
{
    const QString lowered = UnicodeText::qtLowered(name);
    for (const MailLabel &label : m_labels) {
        if (UnicodeText::qtLowered(label.name) == lowered)
            return label;
    }
    MailLabel label;
    label.name = name;
    label.colorHex = color.value_or(LabelColors::forNewLabel(size_t(m_labels.size())));
    // The whole new list goes through setLabels rather than being appended in place.
    QList<MailLabel> labels = m_labels;
    labels.append(label);
    setLabels(std::move(labels));
    scheduleSave();
    return label;
}

void MailStore::setLabel(const QString &labelID, bool on, const QList<QString> &ids)
{
    // Targets are widened to their conversations. Removing drops every occurrence of the id, while
    // adding skips one already present. The summary's labelIDs are then set to the same list as
    // the meta.
    updateMeta(expand(ids), [&labelID, on](LocalMeta &meta, MessageSummary &message) {
        if (!on)
            meta.labels.removeAll(labelID);
        else if (!meta.labels.contains(labelID))
            meta.labels.append(labelID);
        message.labelIDs = meta.labels;
    });
}

void MailStore::toggleLabel(const QString &labelID, const std::optional<QList<QString>> &ids)
{
    // Decided on the targets alone, before they are widened to their conversations.
    const QList<QString> base = ids.value_or(actionTargets());
    // If every base target already has the label, it is removed everywhere; otherwise it is added.
    // For example, with two messages of which one is labelled, both end up labelled.
    const bool all = everyTarget(base, [&labelID](const MessageSummary &message) {
        return message.labelIDs.contains(labelID);
    });
    setLabel(labelID, !all, base);
}

// Unlike labels, pin targets are not widened to conversations. When all are already pinned, all
// are unpinned.
void MailStore::togglePin(const std::optional<QList<QString>> &ids)
{
    const QList<QString> targets = ids.value_or(actionTargets());
    const bool all = everyTarget(targets, [](const MessageSummary &message) { return message.pinned; });
    updateMeta(targets, [pinned = !all](LocalMeta &meta, MessageSummary &message) {
        meta.pinned = pinned;
        message.pinned = pinned;
    });
    if (all)
        showToast(u"Unpinned"_qs, u"pin-off"_qs, std::nullopt, pinToastSeconds);
    else
        showToast(u"Pinned to the top"_qs, u"pin"_qs, std::nullopt, pinToastSeconds);
}

void MailStore::toggleVIP(const QString &address)
{
    const QString key = UnicodeText::qtLowered(address);
    QList<QString> vips = m_vips;
    const bool removed = vips.removeOne(key);
    if (!removed)
        vips.append(key);
    // The setter raises the data revision, so the VIP mailbox and strip are rebuilt.
    setVips(std::move(vips));
    showToast(removed ? u"Removed from VIPs"_qs : u"Added to VIPs"_qs, u"crown"_qs, std::nullopt, vipToastSeconds);
    scheduleSave();
}

// Gathers the distinct lowercased sender addresses and the first sender name among the widened
// targets. It stores a per-sender tab in the settings, then sets the category on each target
// message. Unknown ids are skipped.
void MailStore::setCategory(InboxCategory category, const std::optional<QList<QString>> &ids)
{
    const QList<QString> targets = expand(ids.value_or(actionTargets()));
    QSet<QString> senders;
    QString who;
    for (const QString &id : targets) {
        const auto found = m_messages.constFind(id);
        if (found == m_messages.cend())
            continue;
        const QString sender = UnicodeText::qtLowered(found->from.email);
        if (!sender.isEmpty())
            senders.insert(sender);
        if (who.isEmpty())
            who = found->from.name;
    }
    // The per-sender tab outranks every other sign, so later mail of these senders follows too.
    if (!senders.isEmpty()) {
        changeSettings([&senders, category](AppSettings &settings) {
            for (const QString &sender : senders)
                settings.senderTabs.insert(sender, category);
        });
    }
    updateMeta(targets, [category](LocalMeta &meta, MessageSummary &message) {
        meta.category = category;
        message.category = category;
    });
    // With exactly one distinct sender, the toast names them, using the address when the name is
    // empty. For example, two messages from the same address still count as one sender. With zero
    // or several senders, the toast says "these senders".
    if (senders.size() != 1)
        who = u"these senders"_qs;
    else if (who.isEmpty())
        who = *senders.cbegin();
    showToast(u"Mail from "_qs + who + u" goes to "_qs + tabName(category), u"filter-mail-circle"_qs, std::nullopt,
              tabToastSeconds);
}
