/*
 * Decides mailbox membership in two stages. Look-up tables of folder roles, workspace scope and
 * the accounts kept out of All Inboxes are rebuilt lazily whenever the Source's lookupsRev differs
 * from the revision last built. matchContext then copies those tables, with settings and one
 * sampled time, into a self-contained MatchContext. The static tests read only that context, while
 * matchesInScope also calls the Source for smart folders and smart boxes. Each check runs in
 * order: scope first, then whether the selection holds the message, then the inbox-only hiding of
 * snoozed and blocked mail.
 */
#include "Membership.h"

#include "BlockList.h"
#include "SmartBoxMembership.h"
#include "UnicodeText.h"

bool Membership::MatchContext::isBlocked(const QString &address) const
{
    // Only the address is lowered here; the blocked entries go to BlockList::covers unchanged.
    return BlockList::covers(blocked, UnicodeText::qtLowered(address));
}

void Membership::buildLookups() const
{
    // This is an early exit: the tables stay as built until the Source raises lookupsRev.
    // m_builtLookupsRev starts at -1, so the first call builds them unless the revision is itself
    // -1.
    if (m_builtLookupsRev == m_source.lookupsRev)
        return;
    // The mutable members let this const method refresh the cache on behalf of the const
    // accessors.
    m_builtLookupsRev = m_source.lookupsRev;

    m_roleTable = m_source.roles();

    m_scopeTable.clear();
    // The first workspace with the shown id wins. An id that matches none leaves workspace null,
    // and the scope falls back to every account.
    const Workspace *workspace = nullptr;
    if (m_source.workspaceID) {
        for (const Workspace &each : m_source.workspaces) {
            if (each.id == *m_source.workspaceID) {
                workspace = &each;
                break;
            }
        }
    }
    const QList<Account> &accounts = m_source.accounts();
    if (workspace) {
        // The scope is exactly the workspace's listed ids, whether or not an account with each id
        // still exists.
        m_scopeTable = QSet<QString>(workspace->accountIDs.cbegin(), workspace->accountIDs.cend());
    } else {
        for (const Account &account : accounts)
            m_scopeTable.insert(account.id);
    }

    // Built from every account, not only those in scope; inScope applies the scope separately.
    m_hiddenFromAllInboxes.clear();
    for (const Account &account : accounts) {
        if (!account.inAllInboxes)
            m_hiddenFromAllInboxes.insert(account.id);
    }
}

const Membership::RoleTable &Membership::roles() const
{
    buildLookups();
    return m_roleTable;
}

const QSet<QString> &Membership::workspaceScope() const
{
    buildLookups();
    return m_scopeTable;
}

QList<Account> Membership::sidebarAccounts() const
{
    // Iterating accounts() rather than the set keeps the accounts' order.
    const QSet<QString> &scope = workspaceScope();
    QList<Account> shown;
    for (const Account &each : m_source.accounts()) {
        if (scope.contains(each.id))
            shown.append(each);
    }
    return shown;
}

const Account *Membership::focusedAccount() const
{
    const std::optional<QString> &focused = m_source.focusedAccountID;
    if (!focused || !workspaceScope().contains(*focused))
        return nullptr;
    // The scope holds only ids, so the record is still found by scanning the list. An id with no
    // account gives null.
    for (const Account &each : m_source.accounts()) {
        if (each.id == *focused)
            return &each;
    }
    return nullptr;
}

FolderRole Membership::roleIn(const RoleTable &roles, const MessageSummary &message)
{
    // A two-level lookup: account id, then raw path, and a miss at either level gives other. For
    // example, a message whose account has no table entry is other, so it matches no role-based
    // view such as allSent or allTrash.
    const auto account = roles.constFind(message.accountID);
    if (account == roles.cend())
        return FolderRole::other;
    return account->value(message.folderRawPath, FolderRole::other);
}

Membership::MatchContext Membership::matchContext() const
{
    // Refreshes the tables first so the copies below match the current revision.
    buildLookups();
    MatchContext context;
    const std::optional<QString> &focused = m_source.focusedAccountID;
    // A valid focus narrows scope to that one account and leaves hiddenFromAll empty, so the
    // focused account shows in All Inboxes even when it is left out of it. Without a valid focus,
    // the whole workspace is used and hidden accounts are excluded.
    if (focused && m_scopeTable.contains(*focused)) {
        context.scope = { *focused };
    } else {
        context.scope = m_scopeTable;
        context.hiddenFromAll = m_hiddenFromAllInboxes;
    }
    // workspaceScope stays the full set even under focus; inScope uses it for the folder and
    // account-inbox cases.
    context.workspaceScope = m_scopeTable;
    context.roles = m_roleTable;
    context.blocked = m_source.settings.blockedSenders;
    context.showSnoozed = m_source.settings.showSnoozedInInbox;
    context.vips = m_source.vips;
    context.vipFilter = m_source.vipFilter;
    context.smartFolders = m_source.smartFolders;
    context.smartInbox = m_source.settings.smartInbox;
    context.countUnreadIn = m_source.settings.countUnreadIn;
    context.filter = m_source.filter;
    // The time is sampled once, so every snooze and age test in a pass agrees.
    context.now = m_source.now();
    return context;
}

bool Membership::inScope(const MessageSummary &message, const MailboxSelection &selection, const MatchContext &context)
{
    using Case = MailboxSelection::Case;
    const Case kind = selection.kind();
    // With account A focused in a workspace of A and B, a message from B passes for a folder of B
    // but fails for Starred.
    const QSet<QString> &accounts
        = kind == Case::folder || kind == Case::accountInbox ? context.workspaceScope : context.scope;
    return accounts.contains(message.accountID);
}

bool Membership::matches(
    const MessageSummary &message, const MailboxSelection &selection, const MatchContext &context) const
{
    // Scope is tested first, so the role lookup and the view rules run only for messages in scope.
    return inScope(message, selection, context) && matchesInScope(message, selection, context, context.role(message));
}

bool Membership::contextDecides(const MailboxSelection &selection)
{
    using Case = MailboxSelection::Case;
    // Every other kind is answered by heldInContext from context data alone.
    return selection.kind() != Case::smart && selection.kind() != Case::box;
}

bool Membership::matchesInContext(
    const MessageSummary &message, const MailboxSelection &selection, const MatchContext &context)
{
    if (!inScope(message, selection, context))
        return false;
    const FolderRole role = context.role(message);
    // heldInContext answers false for smart and box selections, so this path shows nothing for
    // them.
    return shownWhenHeld(message, selection, context, role, heldInContext(message, selection, context, role));
}

bool Membership::matchesInScope(const MessageSummary &message, const MailboxSelection &selection,
    const MatchContext &context, FolderRole role) const
{
    using Case = MailboxSelection::Case;
    const bool notJunk = role != FolderRole::spam && role != FolderRole::trash;
    // An immediately invoked lambda, so each branch can return early while a single shownWhenHeld
    // call follows.
    const bool held = [&] {
        switch (selection.kind()) {
        case Case::smart: {
            if (role == FolderRole::drafts || !notJunk)
                return false;
            for (const SmartFolder &folder : context.smartFolders) {
                // The folder is matched by id in the context's copy of the smart folders; the rule
                // test itself goes to the Source.
                if (folder.id == selection.id())
                    return m_source.smartFolderHolds(message, folder);
            }
            return false;
        }
        case Case::box: {
            if (role == FolderRole::drafts || !notJunk)
                return false;
            const std::optional<MailTopic> topicOfMessage
                = role == FolderRole::sent ? std::nullopt : m_source.topic(message);
            return holds(*selection.smartBox(), message, role, topicOfMessage, context.now);
        }
        default:
            return heldInContext(message, selection, context, role);
        }
    }();
    return shownWhenHeld(message, selection, context, role, held);
}

bool Membership::heldInContext(
    const MessageSummary &message, const MailboxSelection &selection, const MatchContext &context, FolderRole role)
{
    using Case = MailboxSelection::Case;
    const bool inInbox = role == FolderRole::inbox;
    const bool notJunk = role != FolderRole::spam && role != FolderRole::trash;
    switch (selection.kind()) {
    case Case::label:
        // Only trash excludes a labelled message; labelled mail in spam still matches.
        return message.labelIDs.contains(selection.id()) && role != FolderRole::trash;
    case Case::smart:
    case Case::box:
        // The store answers these (smart folder rules, topics).
        return false;
    case Case::folder:
        return message.accountID == selection.accountID() && message.folderRawPath == selection.rawPath();
    case Case::accountInbox:
        return message.accountID == selection.accountID() && inInbox;
    case Case::allInboxes:
        // hiddenFromAll is empty while an account is focused, so this test excludes accounts only
        // in the workspace-wide view.
        return inInbox && !context.hiddenFromAll.contains(message.accountID);
    case Case::vips: {
        // VIPs are drawn only from inbox, archive and all-mail folders. The sender is lowered
        // before the exact lookups, so a vips or vipFilter entry with capitals never matches.
        if (role != FolderRole::inbox && role != FolderRole::archive && role != FolderRole::all)
            return false;
        const QString sender = UnicodeText::qtLowered(message.from.email);
        return context.vips.contains(sender) && (!context.vipFilter || *context.vipFilter == sender);
    }
    case Case::starred:
        return message.flagged && notJunk;
    case Case::needsReply:
        return message.needsReply && notJunk;
    case Case::snoozed:
        // Any folder role counts here, spam and trash included; only scope still applies.
        return snoozedAt(message, context.now);
    case Case::scheduled:
        // The Scheduled view lists outgoing messages (see MailboxTitles::scheduledMessages), so no
        // summary is ever held.
        return false;
    case Case::allSent:
        return role == FolderRole::sent;
    case Case::allDrafts:
        return role == FolderRole::drafts;
    case Case::allArchive:
        // Both archive and all-mail roles count as archive.
        return role == FolderRole::archive || role == FolderRole::all;
    case Case::allSpam:
        return role == FolderRole::spam;
    case Case::allTrash:
        return role == FolderRole::trash;
    }
    // Reached only for a kind outside the cases above.
    return false;
}

bool Membership::snoozedAt(const MessageSummary &message, double now)
{
    // The snooze end must be strictly later than now: with snoozedUntil 100 and now 100 the
    // message is no longer snoozed.
    return message.snoozedUntil && *message.snoozedUntil > now;
}

bool Membership::shownWhenHeld(const MessageSummary &message, const MailboxSelection &selection,
    const MatchContext &context, FolderRole role, bool held)
{
    // Inbox mail of a blocked sender, and snoozed inbox mail, is hidden from every view but Snoozed. Asked
    // last: most messages already fall out of a view above, and the blocked test is the costly one.
    if (!held || role != FolderRole::inbox)
        return held;
    // showSnoozed lifts the snooze hiding in every view.
    if (snoozedAt(message, context.now) && !context.showSnoozed && selection.kind() != MailboxSelection::Case::snoozed)
        return false;
    // An empty block list skips lowering the address.
    return context.blocked.isEmpty() || !context.isBlocked(message.from.email);
}

bool Membership::passesFilter(const MessageSummary &message, ListFilter filter, const MatchContext &context)
{
    switch (filter) {
    case ListFilter::none:
        return true;
    case ListFilter::unread:
        return !message.seen;
    case ListFilter::attachments:
        return message.hasAttachments;
    case ListFilter::needsReply:
        return message.needsReply;
    case ListFilter::waiting:
        // Waiting means sent mail without the answered flag. The role comes from the context's
        // table, so sent mail in an unlisted folder never passes.
        return context.role(message) == FolderRole::sent && !message.answered;
    case ListFilter::starred:
        return message.flagged;
    }
    // Reached only for a filter value outside the cases above.
    return true;
}
