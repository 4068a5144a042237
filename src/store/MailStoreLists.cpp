/*
 * Hands the membership and mail-list helpers read access to store state through a Source, and a
 * way back into the store through an Outlet. State that must be current at each use is passed as
 * lambdas, so it is read when the helper calls them rather than when the source is built.
 */
#include "MailStore.h"
#include "MailStoreWiring.h"

#include "SmartFolderMatcher.h"
#include "Timestamp.h"

// ---- membership -------------------------------------------------------------------------------

template <>
Membership::Source MailStore::sourceOf<Membership>() const
{
    // Time reaches membership as a function, so each call reads the current time. Smart-folder
    // matching is delegated to SmartFolderMatcher with the store itself.
    return {m_lookupsRev,
            [this] { return m_directory.roles(); },
            [this]() -> const QList<Account> & { return accounts(); },
            m_collections.workspaces(),
            m_scope.workspaceID(),
            m_scope.focusedAccountID(),
            m_settings,
            m_collections.vips(),
            m_scope.vipFilter(),
            m_collections.smartFolders(),
            m_scope.filter(),
            [] { return Timestamp::now(); },
            [this](const MessageSummary &message, const SmartFolder &folder) {
                return SmartFolderMatcher::matches(message, folder, *this);
            },
            [this](const MessageSummary &message) { return m_lists.topic(message); }};
}

// ---- lists and counts -------------------------------------------------------------------------

template <>
MailLists::Source MailStore::sourceOf<MailLists>() const
{
    return {m_messages,
            m_dataRev,
            m_keysRev,
            m_messagesRev,
            m_tabInputsRev,
            m_lookupsRev,
            m_settings,
            m_membership,
            m_scope.category(),
            m_scope.allTabs(),
            m_scope.filter(),
            [this]() -> const MailboxSelection & { return selection(); },
            [this]() -> const QString & { return searchText(); },
            [this] { return m_navigation.searchActive(); },
            [this] { return ownAddresses(); },
            *this,
            [this] { return m_titles.scheduledMessages().size(); }};
}

template <>
MailLists::Outlet MailStore::outletOf<MailLists>()
{
    // A message-list change announces the messages property and refreshes the dock badge.
    // Single-message writes go to writeMessage with the before and after summaries, and held
    // changes go to restoreHeld.
    return {[this] {
                announce(Property::messages);
                updateDockBadge();
            },
            [this](const std::optional<MessageSummary> &before, const std::optional<MessageSummary> &after,
                   bool tabInputsMove) { writeMessage(before, after, tabInputsMove); },
            [this](const QList<HeldChange> &held) { restoreHeld(held); }};
}

QSet<QString> MailStore::ownAddresses() const
{
    return m_directory.ownAddresses();
}
