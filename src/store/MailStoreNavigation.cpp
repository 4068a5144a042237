#include "MailStore.h"

#include "AccountNames.h"
#include "SmartBoxInfo.h"
#include "TestModes.h"
#include "Timestamp.h"

#include <QDateTime>
#include <QLocale>
#include <QTimer>

#include <algorithm>

namespace {

// A message opened under the delayed policy is marked read after it stayed in the reader this long.
constexpr int markReadDelayMs = 2000;

} // namespace

// ---- conversations ----------------------------------------------------------------------------

QList<QString> MailStore::expand(const QList<QString> &ids) const
{
    if (!m_settings.groupConversations)
        return ids;
    const MailboxSelection selection = m_selection;
    const MatchContext context = matchContext();

    const MessageIndex &index = messageIndex();
    QList<QString> result;
    QSet<QString> seen;
    QSet<QString> widened;
    for (const QString &id : ids) {
        const auto found = m_messages.constFind(id);
        if (found == m_messages.cend())
            continue;
        const QString key = found->threadKey();
        if (!widened.contains(key)) {
            widened.insert(key);
            QList<QString> partners = index.threads.value(key);
            std::sort(partners.begin(), partners.end());
            for (const QString &partner : std::as_const(partners)) {
                if (!seen.contains(partner) && matches(*m_messages.constFind(partner), selection, context)) {
                    seen.insert(partner);
                    result.append(partner);
                }
            }
        }
        if (!seen.contains(id)) {
            seen.insert(id);
            result.append(id);
        }
    }
    return result;
}

QList<MessageSummary> MailStore::conversation(const MessageSummary &message) const
{
    const QString key = message.threadKey();
    QSet<QString> known(message.references.cbegin(), message.references.cend());
    known.insert(message.messageID);
    if (message.inReplyTo)
        known.insert(*message.inReplyTo);
    known.remove(QString());

    const MatchContext context = matchContext();
    QList<MessageSummary> taken;
    for (const MessageSummary *candidate : orderedMessages()) {
        if (candidate->accountID != message.accountID)
            continue;
        const FolderRole role = context.role(*candidate);
        if (role == FolderRole::spam || role == FolderRole::trash)
            continue;
        if (candidate->threadKey() == key || (!candidate->messageID.isEmpty() && known.contains(candidate->messageID)))
            taken.append(*candidate);
    }
    std::stable_sort(taken.begin(), taken.end(),
                     [](const MessageSummary &a, const MessageSummary &b) { return a.date < b.date; });
    QSet<QString> copies;
    QList<MessageSummary> result;
    for (const MessageSummary &each : taken) {
        const QString copyKey = each.messageID.isEmpty() ? each.id : each.messageID;
        if (copies.contains(copyKey))
            continue;
        copies.insert(copyKey);
        result.append(each);
    }
    return result;
}

// ---- selection and focus ----------------------------------------------------------------------

void MailStore::selectionChanged()
{
    setWideReaderOpen(false);
    if (m_filter != ListFilter::none)
        setFilter(ListFilter::none);
    setVipFilter(std::nullopt);
    const auto kind = m_selection.kind();
    if (kind != MailboxSelection::Case::allInboxes && kind != MailboxSelection::Case::accountInbox)
        setCategory(InboxCategory::primary);
    if (m_focusedID) {
        for (const ListItem &row : listItems()) {
            if (row.message.id == *m_focusedID)
                return;
        }
    }
    setFocusedID(std::nullopt);
    setSelectedIDs({});
}

void MailStore::open(const QString &id)
{
    setFocusedID(id);
    setSelectedIDs({id});
    const auto found = m_messages.constFind(id);
    if (found == m_messages.cend())
        return;
    const bool unread = !found->seen;
    const QString sender = found->from.email.toLower();
    switch (m_settings.markRead) {
    case MarkReadPolicy::immediately:
        if (unread)
            setSeen({id}, true, false);
        break;
    case MarkReadPolicy::afterDelay:
        // The timer's context is the store: it never fires after the store is gone.
        QTimer::singleShot(markReadDelayMs, this, [this, id] {
            if (m_focusedID == id)
                setSeen({id}, true, false);
        });
        break;
    case MarkReadPolicy::onLeave:
    case MarkReadPolicy::never:
        break;
    }
    loadBody(id, false);
    m_knownSenders.insert(sender);
    announce(Property::knownSenders);
}

bool MailStore::reveal(const QString &id)
{
    const auto found = m_messages.constFind(id);
    if (found == m_messages.cend())
        return false;
    const MessageSummary message = *found;
    if (m_rail != RailSection::mail)
        setRail(RailSection::mail);
    if (!matches(message, m_selection, matchContext())) {
        // An inbox message leads to the unified inbox, not to its own account's.
        setSelection(role(message) == FolderRole::inbox ? MailboxSelection::allInboxes()
                                                        : MailboxSelection::folder(message.accountID, message.folderRawPath));
    }
    const MailboxSelection::Case kind = m_selection.kind();
    if (kind == MailboxSelection::Case::accountInbox || kind == MailboxSelection::Case::allInboxes)
        setCategory(message.category);
    open(id);
    return true;
}

void MailStore::moveFocus(int delta)
{
    const QList<ListItem> rows = listItems();
    if (rows.isEmpty())
        return;
    qsizetype start = -1;
    if (m_focusedID) {
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows[i].message.id == *m_focusedID) {
                start = i;
                break;
            }
        }
    }
    if (start < 0)
        start = delta >= 1 ? -1 : rows.size();
    const qsizetype target = std::clamp<qsizetype>(start + delta, 0, rows.size() - 1);
    if (m_settings.markRead == MarkReadPolicy::onLeave && m_focusedID) {
        const auto found = m_messages.constFind(*m_focusedID);
        if (found != m_messages.cend() && !found->seen)
            setSeen({*m_focusedID}, true, false);
    }
    open(rows[target].message.id);
}

void MailStore::focusAccount(const std::optional<QString> &id)
{
    setFocusedAccountID(id);
    if (m_rail != RailSection::mail)
        setRail(RailSection::mail);
    setSearchText(QString());
    setSelection(MailboxSelection::allInboxes());
}

QList<QString> MailStore::actionTargets() const
{
    if (!m_selectedIDs.isEmpty())
        return QList<QString>(m_selectedIDs.cbegin(), m_selectedIDs.cend());
    if (m_focusedID)
        return {*m_focusedID};
    return {};
}

const MessageSummary *MailStore::focused() const
{
    if (!m_focusedID)
        return nullptr;
    const auto found = m_messages.constFind(*m_focusedID);
    return found == m_messages.cend() ? nullptr : &*found;
}

// ---- window layout ----------------------------------------------------------------------------

MailStore::Property MailStore::columnsProperty(WindowColumns::Field field)
{
    switch (field) {
    case WindowColumns::Field::windowWidth:
        return Property::windowWidth;
    case WindowColumns::Field::liveSidebarWidth:
        return Property::liveSidebarWidth;
    case WindowColumns::Field::liveListWidth:
        return Property::liveListWidth;
    case WindowColumns::Field::sidebarFloating:
        break;
    }
    return Property::sidebarFloating;
}

// ---- look-ups and titles ----------------------------------------------------------------------

const Account *MailStore::focusedAccount() const
{
    buildLookups();
    if (!m_focusedAccountID || !m_scopeTable.contains(*m_focusedAccountID))
        return nullptr;
    return account(*m_focusedAccountID);
}

QList<Account> MailStore::sidebarAccounts() const
{
    buildLookups();
    QList<Account> shown;
    for (const Account &each : accounts()) {
        if (m_scopeTable.contains(each.id))
            shown.append(each);
    }
    return shown;
}

QString MailStore::listTitle() const
{
    if (searchActive())
        return u"Search"_qs;
    using Case = MailboxSelection::Case;
    switch (m_selection.kind()) {
    case Case::label: {
        const MailLabel *found = label(m_selection.id());
        return found ? found->name : u"Label"_qs;
    }
    case Case::smart:
        for (const SmartFolder &each : m_smartFolders) {
            if (each.id == m_selection.id())
                return each.name;
        }
        return u"Smart Folder"_qs;
    case Case::box:
        return title(*m_selection.smartBox());
    case Case::folder: {
        const std::optional<Folder> found = folder(m_selection.accountID(), m_selection.rawPath());
        if (!found)
            return m_selection.rawPath();
        if (found->role != FolderRole::inbox)
            return found->name();
        const Account *owner = account(m_selection.accountID());
        return owner ? owner->name : u"Inbox"_qs;
    }
    case Case::accountInbox: {
        const Account *owner = account(m_selection.accountID());
        return owner ? owner->name : u"Inbox"_qs;
    }
    case Case::allInboxes:
        if (const Account *focusedOne = focusedAccount())
            return shortName(*focusedOne, accounts());
        if (m_workspaceID) {
            for (const Workspace &each : m_workspaces) {
                if (each.id == *m_workspaceID)
                    return each.name;
            }
        }
        return u"All Inboxes"_qs;
    case Case::vips:
        return u"VIPs"_qs;
    case Case::starred:
        return u"Starred"_qs;
    case Case::needsReply:
        return u"Needs Reply"_qs;
    case Case::snoozed:
        return u"Snoozed"_qs;
    case Case::scheduled:
        return scheduledTitle();
    case Case::allSent:
        return u"Sent"_qs;
    case Case::allDrafts:
        return u"Drafts"_qs;
    case Case::allArchive:
        return u"Archive"_qs;
    case Case::allSpam:
        return u"Spam"_qs;
    case Case::allTrash:
        return u"Trash"_qs;
    }
    return QString();
}

QString MailStore::updatedText() const
{
    return updatedText(Timestamp::now());
}

QString MailStore::updatedText(double now) const
{
    using Phase = SyncStatus::Phase;
    for (const SyncStatus &status : m_syncState) {
        if (status.phase == Phase::connecting || status.phase == Phase::syncing)
            return u"Checking for mail…"_qs;
    }
    for (const SyncStatus &status : m_syncState) {
        if (status.phase != Phase::error)
            continue;
        const bool anyReal = std::any_of(accounts().cbegin(), accounts().cend(),
                                         [](const Account &each) { return !each.isDemo; });
        if (status.message && anyReal)
            return *status.message;
        break;
    }
    double latest = now;
    if (!m_lastUpdated.isEmpty())
        latest = *std::max_element(m_lastUpdated.cbegin(), m_lastUpdated.cend());
    return updatedAgo(latest, now);
}

QString MailStore::updatedAgo(double latest, double now)
{
    const double elapsed = now - latest;
    if (elapsed < 60)
        return u"Updated just now"_qs;
    if (elapsed < 3600)
        return u"Updated "_qs + QString::number(std::int64_t(elapsed / 60)) + u" min ago"_qs;
    return u"Updated at "_qs + QLocale().toString(Timestamp::toDateTime(latest).time(), QLocale::ShortFormat);
}

// ---- local changes ----------------------------------------------------------------------------

QList<OutgoingMessage> MailStore::scheduledMessages() const
{
    const double cutoff = m_clock->now() + double(m_settings.undoSendSeconds) + 1;
    QList<OutgoingMessage> listed;
    for (const OutgoingMessage &message : outgoing()) {
        const bool scheduled = message.isScheduled ? *message.isScheduled : message.sendAt > cutoff;
        if (message.deliveryError || scheduled)
            listed.append(message);
    }
    std::stable_sort(listed.begin(), listed.end(),
                     [](const OutgoingMessage &a, const OutgoingMessage &b) { return a.sendAt < b.sendAt; });
    return listed;
}

QString MailStore::scheduledTitle() const
{
    for (const OutgoingMessage &message : outgoing()) {
        if (message.deliveryError)
            return u"Outbox"_qs;
    }
    return u"Scheduled"_qs;
}
