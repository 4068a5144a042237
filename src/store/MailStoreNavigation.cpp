/*
 * Connects navigation, list scope, window state, window columns and mailbox titles to the store.
 * Each outlet maps its field enum to a store property through a static table that is checked for
 * field order at compile time, and adds callbacks that act on the store. The Navigation outlet
 * also gives selection logic its match tests, thread look-up and side effects such as marking seen
 * and loading bodies. The file also holds account focusing and the focused-message look-up.
 */
#include "MailStore.h"
#include "MailStoreWiring.h"

#include "TestModes.h"

// ---- selection and focus ----------------------------------------------------------------------

template <>
Navigation::Outlet MailStore::outletOf<Navigation>()
{
    using Field = Navigation::Field;
    static constexpr FieldProperties<Field> properties{{
        {Field::selection, Property::selection},
        {Field::selectedIDs, Property::selectedIDs},
        {Field::focusedID, Property::focusedID},
        {Field::searchText, Property::searchText},
    }};
    static_assert(inFieldOrder(properties));
    return {
        [this](Field field) { announce(propertyOf(properties, field)); },
        [this]() -> const QList<ListItem> & { return listItems(); },
        [this](const MessageSummary &message) {
            // Tests one message against the current selection, building a fresh match context per
            // call.
            return m_membership.matches(message, selection(), m_membership.matchContext());
        },
        [this](const QSet<QString> &ids) {
            // The context is built once for the whole set. The result holds the thread keys of the
            // ids that exist and still match the current selection.
            const Membership::MatchContext context = m_membership.matchContext();
            QSet<QString> threads;
            for (const QString &id : ids) {
                const auto found = m_messages.constFind(id);
                if (found != m_messages.cend() && m_membership.matches(*found, selection(), context))
                    threads.insert(found->threadKey());
            }
            return threads;
        },
        [this](const MessageSummary &message) { return role(message); },
        [this](MailboxSelection::Case kind) {
            // Showing a mailbox closes the wide reader before the scope switches.
            m_windowState.setWideReaderOpen(false);
            m_scope.mailboxShown(kind);
        },
        [this] { m_scope.showMail(); },
        [this](InboxCategory tab) { m_scope.setCategory(tab); },
        [this] {
            m_windowState.setInlineReply(std::nullopt);
            m_windowState.setShowSummaryFor(std::nullopt);
        },
        [this] { m_windowState.setWideReaderOpen(false); },
        [this] {
            // The reader is unhidden only when it is hidden and no feature test is active.
            if (m_settings.readerHidden && !FeatureTest::isActive())
                changeSettings([](AppSettings &settings) { settings.readerHidden = false; });
        },
        [this](const QString &id) { setSeen({id}, true, false); },
        [this](const QString &id) { m_messageBodies.load(id, false); },
        [this](const QString &address) { m_collections.addKnownSender(address); }};
}

template <>
ListScope::Outlet MailStore::outletOf<ListScope>()
{
    using Field = ListScope::Field;
    static constexpr FieldProperties<Field> properties{{
        {Field::rail, Property::rail},
        {Field::workspaceID, Property::workspaceID},
        {Field::focusedAccountID, Property::focusedAccountID},
        {Field::category, Property::category},
        {Field::allTabs, Property::allTabs},
        {Field::filter, Property::filter},
        {Field::vipFilter, Property::vipFilter},
    }};
    static_assert(inFieldOrder(properties));
    // The second callback raises the data revision and the third the lookups revision. Both
    // revisions are passed into the MailLists source, and the lookups revision into the Membership
    // source.
    return {[this](Field field) { announce(propertyOf(properties, field)); },
            [this] { ++m_dataRev; },
            [this] { ++m_lookupsRev; }};
}

// Switching account focus also shows mail, clears the search and selects all inboxes.
void MailStore::focusAccount(const std::optional<QString> &id)
{
    m_scope.setFocusedAccountID(id);
    m_scope.showMail();
    setSearchText(QString());
    setSelection(MailboxSelection::allInboxes());
}

// Out of line: inlined into a caller that passes none, g++ 12 at -O1 under the sanitizers takes the move of the
// empty optional for an uninitialised read.
void MailStore::setFocusedID(std::optional<QString> value)
{
    m_navigation.setFocusedID(std::move(value));
}

const MessageSummary *MailStore::focused() const
{
    // Returns null when nothing is focused or when the focused id is no longer among the messages.
    if (!focusedID())
        return nullptr;
    const auto found = m_messages.constFind(*focusedID());
    return found == m_messages.cend() ? nullptr : &*found;
}

// ---- window layout ----------------------------------------------------------------------------

template <>
WindowState::Outlet MailStore::outletOf<WindowState>()
{
    using Field = WindowState::Field;
    static constexpr FieldProperties<Field> properties{{
        {Field::wideReaderOpen, Property::wideReaderOpen},
        {Field::inlineReply, Property::inlineReply},
        {Field::showPalette, Property::showPalette},
        {Field::paletteStartsWithCommands, Property::paletteStartsWithCommands},
        {Field::showAssistant, Property::showAssistant},
        {Field::requestedSettingsPane, Property::requestedSettingsPane},
        {Field::showActivity, Property::showActivity},
        {Field::showAddAccount, Property::showAddAccount},
        {Field::showSummaryFor, Property::showSummaryFor},
        {Field::collapsedSections, Property::collapsedSections},
        {Field::expandedAccounts, Property::expandedAccounts},
    }};
    static_assert(inFieldOrder(properties));
    return {[this](Field field) { announce(propertyOf(properties, field)); }};
}

template <>
WindowColumns::Outlet MailStore::outletOf<WindowColumns>()
{
    using Field = WindowColumns::Field;
    static constexpr FieldProperties<Field> properties{{
        {Field::windowWidth, Property::windowWidth},
        {Field::liveSidebarWidth, Property::liveSidebarWidth},
        {Field::liveListWidth, Property::liveListWidth},
        {Field::sidebarFloating, Property::sidebarFloating},
    }};
    static_assert(inFieldOrder(properties));
    // Column changes are written through changeSettings. The second callback closes the wide
    // reader.
    return {[this](const std::function<void(AppSettings &)> &change) { changeSettings(change); },
            [this] { m_windowState.setWideReaderOpen(false); },
            [this](Field field) { announce(propertyOf(properties, field)); }};
}

// ---- look-ups and titles ----------------------------------------------------------------------

template <>
MailboxTitles::Source MailStore::sourceOf<MailboxTitles>() const
{
    // The current time here comes from the store's clock, while the Membership source reads
    // Timestamp::now.
    return {[this]() -> const MailboxSelection & { return selection(); },
            [this] { return m_navigation.searchActive(); },
            [this](QStringView id) { return label(id); },
            m_collections.smartFolders(),
            [this](const QString &accountID, const QString &rawPath) { return folder(accountID, rawPath); },
            [this]() -> const QList<Account> & { return accounts(); },
            [this](QStringView id) { return account(id); },
            [this] { return m_membership.focusedAccount(); },
            m_scope.workspaceID(),
            m_collections.workspaces(),
            [this]() -> const QList<OutgoingMessage> & { return outgoing(); },
            m_settings,
            [this] { return m_clock->now(); }};
}
