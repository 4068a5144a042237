/*
 * Recomputes, by scanning every message of a MailStore, what the mail list shows: its rows, unread
 * counts per mailbox, tab and folder, and smart-box counts. scopes turns the workspace, focused
 * account and all-inbox settings into account lists once per call; matches, role and tab then
 * decide each message. listItems adds search, filters, copy removal, conversation grouping and
 * sorting. Messages are visited in id order, so ties settle by id rather than by hash order.
 */
#include "ListReference.h"

#include "SearchMatcher.h"
#include "SmartBoxMembership.h"
#include "SmartFolderMatcher.h"
#include "UnicodeText.h"

#include <algorithm>

namespace ListReference {

namespace {

QList<const MessageSummary *> inIdOrder(const MailStore &store)
{
    QList<const MessageSummary *> all;
    for (const MessageSummary &message : store.messages())
        all.append(&message);
    std::sort(all.begin(), all.end(), [](auto a, auto b) { return a->id < b->id; });
    return all;
}

const Account *accountWithID(const MailStore &store, const QString &id)
{
    for (const Account &account : store.accounts()) {
        if (account.id == id)
            return &account;
    }
    return nullptr;
}

// The selected workspace's accounts; with no workspace selected, or an id no workspace has, every
// account.
QList<QString> workspaceScope(const MailStore &store)
{
    if (store.listScope().workspaceID()) {
        for (const Workspace &workspace : store.workspaces()) {
            if (workspace.id == *store.listScope().workspaceID())
                return workspace.accountIDs;
        }
    }
    QList<QString> all;
    for (const Account &account : store.accounts())
        all.append(account.id);
    return all;
}

// A focus narrows the view only inside the workspace scope: with workspace accounts 0 to 2, a
// focus on acct-4 is ignored and the whole workspace shows.
bool focusedInScope(const MailStore &store)
{
    return store.listScope().focusedAccountID() && workspaceScope(store).contains(*store.listScope().focusedAccountID());
}

QList<QString> scope(const MailStore &store)
{
    if (focusedInScope(store))
        return {*store.listScope().focusedAccountID()};
    return workspaceScope(store);
}

// While a focus is in effect no account is hidden; otherwise an account with inAllInboxes off is.
bool hiddenFromAll(const MailStore &store, const QString &accountID)
{
    if (focusedInScope(store))
        return false;
    for (const Account &account : store.accounts()) {
        if (!account.inAllInboxes && account.id == accountID)
            return true;
    }
    return false;
}

bool blocked(const MailStore &store, const QString &address)
{
    const QString lowered = address.toLower();
    for (const QString &entry : store.settings().blockedSenders) {
        if (entry == lowered || (entry.startsWith(u'@') && lowered.endsWith(entry)))
            return true;
    }
    return false;
}

bool passesFilter(const MailStore &store, const MessageSummary &message)
{
    switch (store.listScope().filter()) {
    case ListFilter::none:
        return true;
    case ListFilter::unread:
        return !message.seen;
    case ListFilter::attachments:
        return message.hasAttachments;
    case ListFilter::needsReply:
        return message.needsReply;
    case ListFilter::waiting:
        return role(store, message) == FolderRole::sent && !message.answered;
    case ListFilter::starred:
        return message.flagged;
    }
    return false;
}

QSet<QString> own(const MailStore &store)
{
    QSet<QString> addresses;
    for (const Account &account : store.accounts()) {
        addresses.insert(account.email.toLower());
        for (const MailAddress &alias : account.aliases)
            addresses.insert(alias.email.toLower());
    }
    return addresses;
}

// Which copy of a message the list keeps, lower winning: inbox 0, archive or all 2, every other
// role 1.
int rank(FolderRole role)
{
    if (role == FolderRole::inbox)
        return 0;
    if (role == FolderRole::archive || role == FolderRole::all)
        return 2;
    return 1;
}

// A one-message row: count 1, unread from seen, the sender as sole participant, and lastFromMe
// when the sender is an own address or alias.
ListItem single(const MessageSummary &message, const QSet<QString> &ownAddresses)
{
    return ListItem{message, 1, !message.seen, {message.from}, ownAddresses.contains(message.from.email.toLower())};
}

} // namespace

// Only the first folder with the message's raw path counts, so a later folder sharing that path is
// never reached; no folder list or no match gives other. An override whose value names that path
// replaces the role when enumFromRawValue can read its key, and is skipped otherwise.
FolderRole role(const MailStore &store, const MessageSummary &message)
{
    const auto list = store.folders().constFind(message.accountID);
    if (list == store.folders().cend())
        return FolderRole::other;
    for (const Folder &folder : *list) {
        if (folder.rawPath != message.folderRawPath)
            continue;
        if (const Account *account = accountWithID(store, message.accountID)) {
            for (auto entry = account->roleOverrides.cbegin(); entry != account->roleOverrides.cend(); ++entry) {
                if (entry.value() == folder.rawPath) {
                    if (const auto chosen = enumFromRawValue<FolderRole>(entry.key()))
                        return *chosen;
                }
            }
        }
        return folder.role;
    }
    return FolderRole::other;
}

Scopes scopes(const MailStore &store)
{
    QList<QString> hidden;
    for (const Account &account : store.accounts()) {
        if (hiddenFromAll(store, account.id))
            hidden.append(account.id);
    }
    return Scopes{workspaceScope(store), scope(store), hidden};
}

bool matches(const MailStore &store, const MessageSummary &message, const MailboxSelection &selection, double now)
{
    return matches(store, scopes(store), message, selection, now);
}

// Folder and account-inbox selections use the whole workspace and ignore the focus; every other
// kind uses the view scope. Blocked senders and hidden snoozes are removed from inbox mail before
// the switch, so they drop out of every kind. A missing snoozedUntil reads as -1e300, never later
// than now.
bool matches(const MailStore &store, const Scopes &scopes, const MessageSummary &message,
             const MailboxSelection &selection, double now)
{
    using Case = MailboxSelection::Case;
    const Case kind = selection.kind();
    const QList<QString> &accounts =
        kind == Case::folder || kind == Case::accountInbox ? scopes.workspace : scopes.view;
    if (!accounts.contains(message.accountID))
        return false;
    const FolderRole folderRole = role(store, message);
    const bool inbox = folderRole == FolderRole::inbox;
    if (inbox && blocked(store, message.from.email))
        return false;
    const bool snoozed = message.snoozedUntil.value_or(-1e300) > now;
    if (snoozed && inbox && !store.settings().showSnoozedInInbox && kind != Case::snoozed)
        return false;
    const bool junk = folderRole == FolderRole::spam || folderRole == FolderRole::trash;
    switch (kind) {
    case Case::label:
        return message.labelIDs.contains(selection.id()) && folderRole != FolderRole::trash;
    case Case::smart:
        if (junk || folderRole == FolderRole::drafts)
            return false;
        for (const SmartFolder &folder : store.smartFolders()) {
            if (folder.id == selection.id())
                return SmartFolderMatcher::matches(message, folder, store);
        }
        return false;
    case Case::box:
        if (junk || folderRole == FolderRole::drafts)
            return false;
        return holds(*selection.smartBox(), message, folderRole,
                     folderRole == FolderRole::sent ? std::nullopt : topicOf(message), now);
    case Case::folder:
        return message.accountID == selection.accountID() && message.folderRawPath == selection.rawPath();
    case Case::accountInbox:
        return message.accountID == selection.accountID() && inbox;
    case Case::allInboxes:
        return inbox && !scopes.hidden.contains(message.accountID);
    case Case::vips: {
        // The sender is lowered for both the VIP lookup and the vipFilter compare; a set vipFilter
        // narrows the mailbox to that one sender.
        const QString sender = message.from.email.toLower();
        return (inbox || folderRole == FolderRole::archive || folderRole == FolderRole::all)
            && store.vips().contains(sender) && (!store.listScope().vipFilter() || *store.listScope().vipFilter() == sender);
    }
    case Case::starred:
        return message.flagged && !junk;
    case Case::needsReply:
        return message.needsReply && !junk;
    case Case::snoozed:
        return snoozed;
    case Case::scheduled:
        // No message in the table matches; unreadCount reads scheduled mail from mailboxTitles
        // instead.
        return false;
    case Case::allSent:
        return folderRole == FolderRole::sent;
    case Case::allDrafts:
        return folderRole == FolderRole::drafts;
    case Case::allArchive:
        return folderRole == FolderRole::archive || folderRole == FolderRole::all;
    case Case::allSpam:
        return folderRole == FolderRole::spam;
    case Case::allTrash:
        return folderRole == FolderRole::trash;
    }
    return false;
}

// wroteTo gathers the lowered To and Cc addresses of sent mail, minus own addresses and the empty
// string. Votes keep per lowered sender a total, a count per category and a primary count that
// also takes important mail outside promotions; an empty sender casts no vote.
Tallies tallies(const MailStore &store)
{
    Tallies result;
    for (const MessageSummary &each : store.messages()) {
        if (role(store, each) == FolderRole::sent) {
            for (const MailAddress &address : each.to + each.cc)
                result.wroteTo.insert(address.email.toLower());
        }
        const QString sender = each.from.email.toLower();
        if (sender.isEmpty())
            continue;
        Tallies::Votes &votes = result.votes[sender];
        ++votes.total;
        ++votes.byCategory[each.category];
        if (each.category == InboxCategory::primary || (each.important && each.category != InboxCategory::promotions))
            ++votes.primary;
    }
    result.wroteTo -= own(store);
    result.wroteTo.remove(QString());
    return result;
}

// The first rule that applies decides: the user's sender choice, a code or security topic, a
// sender the user wrote to, the votes once a sender has two or more messages, and last the message
// itself. Half or more primary votes wins, e.g. 2 of 4; otherwise social or updates must beat the
// current best strictly, so ties fall to promotions, then social.
InboxCategory tab(const MailStore &store, const Tallies &tallies, const MessageSummary &message)
{
    const QString sender = message.from.email.toLower();
    if (store.settings().senderTabs.contains(sender))
        return store.settings().senderTabs.value(sender);
    if (message.code || topicOf(message) == MailTopic::security)
        return InboxCategory::primary;
    if (tallies.wroteTo.contains(sender))
        return InboxCategory::primary;
    const Tallies::Votes votes = tallies.votes.value(sender);
    if (votes.total > 1) {
        if (2 * votes.primary >= votes.total)
            return InboxCategory::primary;
        InboxCategory best = InboxCategory::promotions;
        for (InboxCategory each : {InboxCategory::social, InboxCategory::updates}) {
            if (votes.byCategory.value(each) > votes.byCategory.value(best))
                best = each;
        }
        return best;
    }
    if (message.important && message.category != InboxCategory::promotions)
        return InboxCategory::primary;
    return message.category;
}

// A non-blank search replaces the selection: mail in the view scope that passes the filter and
// matches exactly or naturally, with spam and trash admitted only while those mailboxes are
// selected. Without search, an inbox under the smart inbox keeps only the current tab unless
// allTabs is set, and tallies are built only then.
QList<ListItem> listItems(const MailStore &store, double now)
{
    QList<const MessageSummary *> taken;
    const MailboxSelection selection = store.selection();
    const bool searching = !UnicodeText::trimmedSpaces(store.searchText()).isEmpty();
    const bool byTab = (selection.kind() == MailboxSelection::Case::allInboxes
                        || selection.kind() == MailboxSelection::Case::accountInbox)
        && store.settings().smartInbox && !store.listScope().allTabs();
    const Tallies counted = byTab && !searching ? tallies(store) : Tallies();
    const Scopes inScope = scopes(store);
    for (const MessageSummary *message : inIdOrder(store)) {
        if (searching) {
            const FolderRole folderRole = role(store, *message);
            const bool junkAdmitted = selection.kind() == MailboxSelection::Case::allSpam
                || selection.kind() == MailboxSelection::Case::allTrash;
            if (inScope.view.contains(message->accountID) && passesFilter(store, *message)
                && (junkAdmitted || (folderRole != FolderRole::spam && folderRole != FolderRole::trash))
                && (SearchMatcher::exactMatches(*message, store.searchText(), store)
                    || SearchMatcher::naturalMatches(*message, store.searchText(), store)))
                taken.append(message);
            continue;
        }
        if (matches(store, inScope, *message, selection, now) && passesFilter(store, *message)
            && (!byTab || tab(store, counted, *message) == store.listScope().category()))
            taken.append(message);
    }

    QHash<QString, QList<qsizetype>> copies;
    for (qsizetype i = 0; i < taken.size(); ++i) {
        if (!taken[i]->messageID.isEmpty())
            copies[taken[i]->accountID + u'|' + taken[i]->messageID].append(i);
    }
    QList<const MessageSummary *> kept;
    // A message is dropped when another copy has a lower rank, or the same rank and an earlier
    // place, so one copy per group stays: an original in Archive (2) and its INBOX copy (0) leave
    // only the INBOX one.
    for (qsizetype i = 0; i < taken.size(); ++i) {
        const MessageSummary *message = taken[i];
        bool dropped = false;
        if (!message->messageID.isEmpty()) {
            for (qsizetype j : copies.value(message->accountID + u'|' + message->messageID)) {
                const int mine = rank(role(store, *message));
                const int theirs = rank(role(store, *taken[j]));
                dropped = dropped || (j != i && (theirs < mine || (theirs == mine && j < i)));
            }
        }
        if (!dropped)
            kept.append(message);
    }

    const QSet<QString> ownAddresses = own(store);
    QList<ListItem> rows;
    // Threads appear in the id order of their first message; the row takes over a later message
    // only for a strictly newer date, so equal dates keep the earlier id. lastFromMe is then
    // recomputed from the newest message.
    if (store.settings().groupConversations) {
        QList<QString> keys;
        QHash<QString, QList<const MessageSummary *>> threads;
        for (const MessageSummary *message : kept) {
            if (!threads.contains(message->threadKey()))
                keys.append(message->threadKey());
            threads[message->threadKey()].append(message);
        }
        for (const QString &key : keys) {
            const QList<const MessageSummary *> thread = threads.value(key);
            ListItem row = single(*thread.first(), ownAddresses);
            for (const MessageSummary *message : thread.mid(1)) {
                if (message->date > row.message.date)
                    row.message = *message;
                if (!message->seen)
                    row.unreadInThread = true;
                if (!row.participants.contains(message->from))
                    row.participants.append(message->from);
            }
            row.count = int(thread.size());
            row.lastFromMe = ownAddresses.contains(row.message.from.email.toLower());
            rows.append(row);
        }
    } else {
        for (const MessageSummary *message : kept)
            rows.append(single(*message, ownAddresses));
    }
    // Equal keys in the order of the ids heading the rows.
    std::sort(rows.begin(), rows.end(), [](const ListItem &a, const ListItem &b) {
        // Pinned and date come from the row's newest message only.
        if (a.message.pinned != b.message.pinned)
            return a.message.pinned;
        if (a.message.date != b.message.date)
            return a.message.date > b.message.date;
        return a.message.id < b.message.id;
    });
    return rows;
}

// Inbox kinds count unseen mail, under the smart inbox only in tabs listed in countUnreadIn;
// starred, snoozed, drafts and spam count every match; other kinds count unseen matches. No
// filter, search or copy removal applies here, so a message and its copy both count.
int unreadCount(const MailStore &store, const MailboxSelection &selection, double now)
{
    using Case = MailboxSelection::Case;
    const Case kind = selection.kind();
    if (kind == Case::scheduled)
        return int(store.mailboxTitles().scheduledMessages().size());
    const bool inbox = kind == Case::allInboxes || kind == Case::accountInbox;
    const Tallies counted = inbox && store.settings().smartInbox ? tallies(store) : Tallies();
    const Scopes inScope = scopes(store);
    int count = 0;
    for (const MessageSummary *message : inIdOrder(store)) {
        if (!matches(store, inScope, *message, selection, now))
            continue;
        if (kind == Case::allInboxes || kind == Case::accountInbox) {
            if (!message->seen
                && (!store.settings().smartInbox || store.settings().countUnreadIn.contains(tab(store, counted, *message))))
                ++count;
        } else if (kind == Case::starred || kind == Case::snoozed || kind == Case::allDrafts || kind == Case::allSpam) {
            ++count;
        } else if (!message->seen) {
            ++count;
        }
    }
    return count;
}

int unseenCount(const MailStore &store, const MailboxSelection &selection, double now)
{
    const Scopes inScope = scopes(store);
    int count = 0;
    for (const MessageSummary *message : inIdOrder(store))
        count += !message->seen && matches(store, inScope, *message, selection, now);
    return count;
}

// The current selection when it is an inbox kind, otherwise all inboxes, so tab counts exist
// whatever is selected.
int categoryUnread(const MailStore &store, InboxCategory category, double now)
{
    const auto kind = store.selection().kind();
    const MailboxSelection mailbox =
        kind == MailboxSelection::Case::allInboxes || kind == MailboxSelection::Case::accountInbox
        ? store.selection()
        : MailboxSelection::allInboxes();
    const Tallies counted = tallies(store);
    const Scopes inScope = scopes(store);
    int count = 0;
    for (const MessageSummary *message : inIdOrder(store))
        count += !message->seen && matches(store, inScope, *message, mailbox, now) && tab(store, counted, *message) == category;
    return count;
}

// Only account and raw path are compared, so scope, blocking and snoozes play no part, and folders
// sharing a raw path count the same messages.
int folderUnread(const MailStore &store, const Folder &folder)
{
    int count = 0;
    for (const MessageSummary &message : store.messages())
        count += !message.seen && message.accountID == folder.accountID && message.folderRawPath == folder.rawPath;
    return count;
}

// Each box counts a message once per account and Message-ID, or per id when that is empty, so an
// original and its copy count once; only scope and the drafts, spam and trash roles filter before
// holds. An empty box gets no entry.
QHash<SmartBox, int> smartBoxCounts(const MailStore &store, double now)
{
    const Scopes inScope = scopes(store);
    QHash<SmartBox, int> counts;
    QHash<SmartBox, QSet<QString>> counted;
    for (const MessageSummary *message : inIdOrder(store)) {
        if (!inScope.view.contains(message->accountID))
            continue;
        const FolderRole folderRole = role(store, *message);
        if (folderRole == FolderRole::drafts || folderRole == FolderRole::spam || folderRole == FolderRole::trash)
            continue;
        const std::optional<MailTopic> topic =
            folderRole == FolderRole::sent ? std::nullopt : topicOf(*message);
        const QString key =
            message->accountID + u'|' + (message->messageID.isEmpty() ? message->id : message->messageID);
        for (std::size_t box = 0; box < enumCaseCount<SmartBox>(); ++box) {
            if (holds(SmartBox(box), *message, folderRole, topic, now) && !counted[SmartBox(box)].contains(key)) {
                counted[SmartBox(box)].insert(key);
                ++counts[SmartBox(box)];
            }
        }
    }
    return counts;
}

} // namespace ListReference
