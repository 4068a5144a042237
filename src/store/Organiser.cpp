/*
 * Carries out the organising commands against the store. Each method reads messages, settings,
 * labels, VIPs and known senders through the Source references, and makes every change through the
 * Outlet callbacks, which store, sync, toast, log and save. A toggle first resolves its targets
 * (the given ids, else the action targets), decides on or off with everyTarget or a scan, then
 * hands the change to updateMeta, changeFlag or changeSettings. Read and star changes go through
 * changeFlag, whose undo entry holds only a weak reference to the part. Blocking and unblocking
 * compare lower-cased addresses through BlockList and move the covered mail between Inbox and
 * Spam.
 */
#include "Organiser.h"

#include "BlockList.h"
#include "LabelColors.h"
#include "ToastSlot.h"
#include "UnicodeText.h"

#include <algorithm>

namespace {

// The IMAP flag that a MessageSummary field mirrors, with the undo titles for setting and for
// clearing it.
struct FlagNames
{
    QString imap;
    QString setTitle;
    QString clearTitle;
};

// Only seen and flagged reach this from changeFlag's callers; any field other than seen gets the
// \Flagged names.
FlagNames flagNames(bool MessageSummary::*field)
{
    if (field == &MessageSummary::seen)
        return { u"\\Seen"_qs, u"Mark as Read"_qs, u"Mark as Unread"_qs };
    return { u"\\Flagged"_qs, u"Star"_qs, u"Unstar"_qs };
}

const QString readIcon = u"tick-double-02"_qs;
constexpr double pinToastSeconds = 2;
constexpr double vipToastSeconds = 2;
constexpr double tabToastSeconds = 2.5;

// An InboxCategory value outside the four cases yields an empty tab name in the toast.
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

Organiser::Organiser(Source source, Outlet outlet)
    : m_source(source)
    , m_outlet(std::move(outlet))
{ }

// Only nullopt falls back to the action targets; an empty given list stays empty.
QList<QString> Organiser::targets(const std::optional<QList<QString>> &ids) const
{
    return ids ? *ids : m_outlet.actionTargets();
}

// An empty list gives false, so a toggle over no targets switches on, and one unknown id makes the
// result false. Example: one pinned target and one unknown id give false, so togglePin pins both.
bool Organiser::everyTarget(const QList<QString> &ids, const std::function<bool(const MessageSummary &)> &test) const
{
    const MessageTable &messages = m_source.messages;
    return !ids.isEmpty() && std::all_of(ids.cbegin(), ids.cend(), [&messages, &test](const QString &id) {
        const auto found = messages.constFind(id);
        return found != messages.cend() && test(*found);
    });
}

// ---- senders ----

bool Organiser::isBlocked(const QString &address) const
{
    // BlockList decides whether a stored entry names this lower-cased address or its domain.
    return BlockList::covers(m_source.settings.blockedSenders, UnicodeText::qtLowered(address));
}

QList<QString> Organiser::sentFrom(const QString &entry, FolderRole role, const QList<QString> &exceptCovered) const
{
    QList<QString> found;
    for (const MessageSummary *message : m_outlet.ordered()) {
        const QString sender = UnicodeText::qtLowered(message->from.email);
        if (BlockList::covers(entry, sender) && role == m_outlet.role(*message)
            && !BlockList::covers(exceptCovered, sender))
            found.append(message->id);
    }
    return found;
}

void Organiser::blockSender(const QString &address, bool wholeDomain)
{
    // When entryFor gives nothing, nothing is stored, moved or logged.
    const std::optional<QString> blocked = BlockList::entryFor(address, wholeDomain);
    if (!blocked)
        return;
    const QString &entry = *blocked;
    // An entry already stored is not added twice, but covered inbox mail is still swept to Spam.
    if (!m_source.settings.blockedSenders.contains(entry))
        m_outlet.changeSettings([&entry](AppSettings &settings) { settings.blockedSenders.append(entry); });

    const QList<QString> taken = sentFrom(entry, FolderRole::inbox, {});
    if (!taken.isEmpty())
        m_outlet.move(taken, FolderRole::spam, u"Blocked and moved to Spam"_qs);
    // mid(1) drops the entry's first character, so a domain entry shows as the bare domain.
    const QString title = wholeDomain ? u"Blocked everyone at "_qs + entry.mid(1) : u"Blocked "_qs + address;
    m_outlet.log(ActivityItem::Kind::blocked, title, u"Their mail goes to Spam."_qs);
}

void Organiser::unblock(const QString &entry)
{
    // Exactly the stored text: the settings list hands its entries back unchanged.
    if (m_source.settings.blockedSenders.contains(entry))
        m_outlet.changeSettings([&entry](AppSettings &settings) { settings.blockedSenders.removeAll(entry); });
    // Spam mail is matched against the lowered entry, leaving out senders that blockedSenders, as
    // read here, still covers.
    const QList<QString> taken
        = sentFrom(UnicodeText::qtLowered(entry), FolderRole::spam, m_source.settings.blockedSenders);
    if (!taken.isEmpty())
        m_outlet.move(taken, FolderRole::inbox, u"Unblocked and moved to Inbox"_qs);
    // Saves even when no entry was removed and no mail moved.
    m_outlet.save();
}

void Organiser::acceptSender(const QString &address)
{
    const QString lowered = UnicodeText::qtLowered(address);
    // The set is copied, extended and handed back whole through the outlet.
    QSet<QString> known = m_source.knownSenders;
    known.insert(lowered);
    m_outlet.setKnownSenders(std::move(known));
    // A copy: storing a message keeps the store's index up to date while the loop runs.
    const QSet<QString> sent = m_outlet.sentBy(lowered);
    const MessageTable &messages = m_source.messages;
    for (const QString &id : sent) {
        const auto found = messages.constFind(id);
        // Ids no longer in the table, and messages already without the new-sender mark, are
        // skipped, so only marked messages are rewritten.
        if (found == messages.cend() || !found->isNewSender)
            continue;
        MessageSummary message = *found;
        message.isNewSender = false;
        m_outlet.put(message);
    }
    m_outlet.save();
}

// Blocked arrivals go to Spam in a single system move; the rest come back in arrival order.
QList<MessageSummary> Organiser::divertBlocked(const QList<MessageSummary> &arrived)
{
    QList<QString> blocked;
    QList<MessageSummary> kept;
    for (const MessageSummary &message : arrived) {
        if (isBlocked(message.from.email))
            blocked.append(message.id);
        else
            kept.append(message);
    }
    if (!blocked.isEmpty())
        m_outlet.systemMove(blocked, FolderRole::spam, u"Blocked"_qs);
    return kept;
}

// ---- read state and stars ----

void Organiser::setSeen(const QList<QString> &ids, bool seen, bool undoable)
{
    changeFlag(ids, &MessageSummary::seen, seen, undoable);
}

void Organiser::setFlagged(const QList<QString> &ids, bool flagged, bool undoable)
{
    changeFlag(ids, &MessageSummary::flagged, flagged, undoable);
}

void Organiser::changeFlag(const QList<QString> &ids, bool MessageSummary::*field, bool value, bool undoable)
{
    // Unknown ids and messages already in the wanted state drop out, so an undo restores exactly
    // what this call changed.
    const MessageTable &messages = m_source.messages;
    // changed keeps the order of ids, and taken drops repeats. Example: ids [a, b, a] with a
    // unread, b read and value true give changed [a].
    QList<QString> changed;
    QSet<QString> taken;
    for (const QString &id : ids) {
        const auto found = messages.constFind(id);
        if (found != messages.cend() && (*found).*field != value && !taken.contains(id)) {
            taken.insert(id);
            changed.append(id);
        }
    }
    // Nothing to change: no server call, no undo entry and no save.
    if (changed.isEmpty())
        return;
    for (const QString &id : std::as_const(changed)) {
        // Every id in changed was found in the table above, so value returns its stored summary.
        MessageSummary message = messages.value(id);
        message.*field = value;
        m_outlet.put(message);
    }
    const FlagNames names = flagNames(field);
    m_outlet.setServerFlags(changed, names.imap, value);
    if (undoable) {
        // The undo reapplies !value without undo, so undoing pushes no new entry. Because
        // changeFlag filters again, a message whose flag changed meanwhile is left alone.
        m_outlet.pushUndo(
            UndoAction { value ? names.setTitle : names.clearTitle, [self = Self(m_self), changed, field, value] {
                            if (const auto alive = self.lock())
                                (*alive)->changeFlag(changed, field, !value, false);
                        } });
    }
    // Stars leave the Dock's unread count alone.
    if (field == &MessageSummary::seen)
        m_outlet.readStateChanged();
    m_outlet.save();
}

void Organiser::markAllRead()
{
    QList<QString> rows;
    // Only the rows of the list now shown count; expand then widens them to their conversations.
    for (const ListItem &row : m_outlet.rows())
        rows.append(row.message.id);
    // With conversations each row stands for its whole conversation as far as the mailbox shows it.
    const MessageTable &messages = m_source.messages;
    QList<QString> unread;
    for (const QString &id : m_outlet.expand(rows)) {
        const auto found = messages.constFind(id);
        if (found != messages.cend() && !found->seen)
            unread.append(id);
    }
    // Nothing unread: the toast offers no Undo.
    if (unread.isEmpty()) {
        m_outlet.toast(u"Everything here is read"_qs, readIcon, std::nullopt, ToastSlot::actionSeconds, {});
        return;
    }
    // The count shown is of the widened unread messages, conversation members included.
    setSeen(unread, true, true);
    m_outlet.toast(
        u"Marked %1 as read"_qs.arg(unread.size()), readIcon, u"Undo"_qs, ToastSlot::actionSeconds, m_outlet.undoLast);
}

void Organiser::toggleSeen(const std::optional<QList<QString>> &ids)
{
    // Decided on the widened ids: any unread one marks all read, otherwise all unread. Unknown ids
    // never count as unread.
    const QList<QString> widened = m_outlet.expand(targets(ids));
    const MessageTable &messages = m_source.messages;
    const bool anyUnread = std::any_of(widened.cbegin(), widened.cend(), [&messages](const QString &id) {
        const auto found = messages.constFind(id);
        return found != messages.cend() && !found->seen;
    });
    setSeen(widened, anyUnread, true);
}

void Organiser::toggleNeedsReply(const std::optional<QList<QString>> &ids)
{
    const QList<QString> base = targets(ids);
    const bool all = everyTarget(base, [](const MessageSummary &message) { return message.needsReply; });
    // Applied to the targets as given, not widened to their conversations.
    m_outlet.updateMeta(base, [value = !all](LocalMeta &meta, MessageSummary &message) {
        meta.needsReply = value;
        message.needsReply = value;
    });
}

// ---- labels, pins, VIPs and tabs ----

MailLabel Organiser::createLabel(const QString &name, std::optional<std::uint32_t> color)
{
    // A match in any letter case returns the existing label as it is, ignoring the colour
    // argument.
    const QString lowered = UnicodeText::qtLowered(name);
    for (const MailLabel &label : m_source.labels) {
        if (UnicodeText::qtLowered(label.name) == lowered)
            return label;
    }
    MailLabel label;
    label.name = name;
    // The preset is chosen by how many labels exist. Example: with three labels, forNewLabel(3).
    label.colorHex = color.value_or(LabelColors::forNewLabel(size_t(m_source.labels.size())));
    QList<MailLabel> labels = m_source.labels;
    labels.append(label);
    m_outlet.setLabels(std::move(labels));
    m_outlet.save();
    return label;
}

void Organiser::setLabel(const QString &labelID, bool on, const QList<QString> &ids)
{
    // removeAll takes off every copy of the id. labelIDs is set from meta.labels so the summary
    // and the local meta agree.
    m_outlet.updateMeta(m_outlet.expand(ids), [&labelID, on](LocalMeta &meta, MessageSummary &message) {
        if (!on)
            meta.labels.removeAll(labelID);
        else if (!meta.labels.contains(labelID))
            meta.labels.append(labelID);
        message.labelIDs = meta.labels;
    });
}

void Organiser::toggleLabel(const QString &labelID, const std::optional<QList<QString>> &ids)
{
    // Decided on the targets alone, before they are widened to their conversations.
    const QList<QString> base = targets(ids);
    // Decided on the unwidened targets; setLabel widens them afterwards.
    const bool all
        = everyTarget(base, [&labelID](const MessageSummary &message) { return message.labelIDs.contains(labelID); });
    setLabel(labelID, !all, base);
}

void Organiser::togglePin(const std::optional<QList<QString>> &ids)
{
    const QList<QString> base = targets(ids);
    const bool all = everyTarget(base, [](const MessageSummary &message) { return message.pinned; });
    m_outlet.updateMeta(base, [pinned = !all](LocalMeta &meta, MessageSummary &message) {
        meta.pinned = pinned;
        message.pinned = pinned;
    });
    // all was decided before the change: every target pinned means this call unpinned them.
    if (all)
        m_outlet.toast(u"Unpinned"_qs, u"pin-off"_qs, std::nullopt, pinToastSeconds, {});
    else
        m_outlet.toast(u"Pinned to the top"_qs, u"pin"_qs, std::nullopt, pinToastSeconds, {});
}

void Organiser::toggleVIP(const QString &address)
{
    const QString key = UnicodeText::qtLowered(address);
    QList<QString> vips = m_source.vips;
    // The key is lower-cased, so an address added in any letter case is removed by the same
    // toggle. removeOne takes out only the first copy.
    const bool removed = vips.removeOne(key);
    if (!removed)
        vips.append(key);
    // The store raises its data revision, so the VIP mailbox and strip are rebuilt.
    m_outlet.setVips(std::move(vips));
    m_outlet.toast(
        removed ? u"Removed from VIPs"_qs : u"Added to VIPs"_qs, u"crown"_qs, std::nullopt, vipToastSeconds, {});
    m_outlet.save();
}

void Organiser::setCategory(InboxCategory category, const std::optional<QList<QString>> &ids)
{
    const QList<QString> widened = m_outlet.expand(targets(ids));
    const MessageTable &messages = m_source.messages;
    QSet<QString> senders;
    QString who;
    // senders gathers distinct lowered addresses, skipping empty ones. who takes the first
    // non-empty display name met.
    for (const QString &id : widened) {
        const auto found = messages.constFind(id);
        if (found == messages.cend())
            continue;
        const QString sender = UnicodeText::qtLowered(found->from.email);
        if (!sender.isEmpty())
            senders.insert(sender);
        if (who.isEmpty())
            who = found->from.name;
    }
    // The per-sender tab outranks every other sign, so later mail of these senders follows too.
    if (!senders.isEmpty()) {
        // Each sender's tab is stored, replacing any tab it had before.
        m_outlet.changeSettings([&senders, category](AppSettings &settings) {
            for (const QString &sender : senders)
                settings.senderTabs.insert(sender, category);
        });
    }
    m_outlet.updateMeta(widened, [category](LocalMeta &meta, MessageSummary &message) {
        meta.category = category;
        message.category = category;
    });
    // No sender or several senders give "these senders". One sender without a display name shows
    // its lowered address.
    if (senders.size() != 1)
        who = u"these senders"_qs;
    else if (who.isEmpty())
        who = *senders.cbegin();
    m_outlet.toast(u"Mail from "_qs + who + u" goes to "_qs + tabName(category), u"filter-mail-circle"_qs, std::nullopt,
        tabToastSeconds, {});
}
