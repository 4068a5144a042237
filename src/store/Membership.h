#pragma once

#include "Account.h"
#include "AppSettings.h"
#include "FolderRole.h"
#include "InboxCategory.h"
#include "ListFilter.h"
#include "MailTopic.h"
#include "MailboxSelection.h"
#include "MessageSummary.h"
#include "SmartFolder.h"
#include "Workspace.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// Which messages a mailbox selection holds: the scope of the accounts shown, folder roles, the views'
// rules, snoozes, blocked senders and the list's filter, judged on a MatchContext frozen for one pass.
//
// Invariants:
// - a context decides every selection but smart folders and smart boxes by itself, on any thread; those two
//   ask the Source (a folder's rules, a message's topic);
// - held inbox mail that is snoozed (outside Snoozed, unless snoozed mail shows in the inbox) or from a
//   blocked sender is shown in no view; smart folders and smart boxes never hold drafts, spam or trash;
// - folders and account inboxes reach every account of the workspace, the other views only those in focus;
// - the account in focus is one the workspace shows or none: a focus outside the workspace counts as none;
// - the look-up tables (roles, scope, accounts left out of All Inboxes) are those of the Source's current
//   look-up revision.
class Membership
{
public:
    using RoleTable = QHash<QString, QHash<QString, FolderRole>>;

    // Everything a membership answer depends on, frozen for one pass (one list build, one count).
    struct MatchContext
    {
        QSet<QString> scope;
        QSet<QString> workspaceScope;
        RoleTable roles;
        QSet<QString> hiddenFromAll;
        QList<QString> blocked;
        bool showSnoozed = false;
        QList<QString> vips;
        std::optional<QString> vipFilter;
        QList<SmartFolder> smartFolders;
        bool smartInbox = true;
        QList<InboxCategory> countUnreadIn;
        ListFilter filter = ListFilter::none;
        double now = 0;

        FolderRole role(const MessageSummary &message) const { return roleIn(roles, message); }
        // Entries are compared as stored; a domain entry ("@example.org") blocks that domain, not its
        // subdomains, because the at sign takes part in the suffix test.
        bool isBlocked(const QString &address) const;
    };

    // What a context is made of, read when one is made, and the answers only the store has.
    struct Source
    {
        // Raised with every change of accounts, folders or workspaces.
        const std::int64_t &lookupsRev;
        std::function<RoleTable()> roles;
        std::function<const QList<Account> &()> accounts;
        const QList<Workspace> &workspaces;
        const std::optional<QString> &workspaceID;
        const std::optional<QString> &focusedAccountID;
        const AppSettings &settings;
        const QList<QString> &vips;
        const std::optional<QString> &vipFilter;
        const QList<SmartFolder> &smartFolders;
        const ListFilter &filter;
        std::function<double()> now;
        std::function<bool(const MessageSummary &, const SmartFolder &)> smartFolderHolds;
        std::function<std::optional<MailTopic>(const MessageSummary &)> topic;
    };

    explicit Membership(Source source)
        : m_source(std::move(source))
    { }

    MatchContext matchContext() const;
    // The moment a context made now judges snoozes and ages at.
    double now() const { return m_source.now(); }
    bool matches(const MessageSummary &message, const MailboxSelection &selection, const MatchContext &context) const;
    // `matches` once the message's account is known to be in the selection's scope and its folder's
    // role is looked up, for passes that ask several questions of one message.
    bool matchesInScope(const MessageSummary &message, const MailboxSelection &selection, const MatchContext &context,
        FolderRole role) const;
    // The role of a message's folder (overrides applied); `other` when the folder is not listed.
    FolderRole role(const MessageSummary &message) const { return roleIn(roles(), message); }
    const RoleTable &roles() const;
    // The accounts of the workspace shown (every account without one).
    const QSet<QString> &workspaceScope() const;
    // The accounts of the workspace shown, in the accounts' order.
    QList<Account> sidebarAccounts() const;
    // The account in focus when it is one of the workspace's, else null.
    const Account *focusedAccount() const;

    // A message's folder role in a table by account id and raw path; `other` when not listed.
    static FolderRole roleIn(const RoleTable &roles, const MessageSummary &message);
    static bool inScope(const MessageSummary &message, const MailboxSelection &selection, const MatchContext &context);
    // The selection's members follow from a MatchContext alone: smart folder rules and smart boxes (topics)
    // read the store itself.
    static bool contextDecides(const MailboxSelection &selection);
    // `matches` for a selection the context decides, on any thread.
    static bool matchesInContext(
        const MessageSummary &message, const MailboxSelection &selection, const MatchContext &context);
    static bool heldInContext(
        const MessageSummary &message, const MailboxSelection &selection, const MatchContext &context, FolderRole role);
    static bool snoozedAt(const MessageSummary &message, double now);
    // Hides held inbox mail that is snoozed or from a blocked sender.
    static bool shownWhenHeld(const MessageSummary &message, const MailboxSelection &selection,
        const MatchContext &context, FolderRole role, bool held);
    static bool passesFilter(const MessageSummary &message, ListFilter filter, const MatchContext &context);

private:
    void buildLookups() const;

    Source m_source;
    mutable std::int64_t m_builtLookupsRev = -1;
    mutable RoleTable m_roleTable;
    mutable QSet<QString> m_scopeTable;
    mutable QSet<QString> m_hiddenFromAllInboxes;
};
