#include "MailStore.h"

#include "TestModes.h"

// ---- selection and focus ----------------------------------------------------------------------

Navigation::Outlet MailStore::navigationOutlet()
{
    return {
        [this](Navigation::Field field) {
            switch (field) {
            case Navigation::Field::selection:
                announce(Property::selection);
                return;
            case Navigation::Field::selectedIDs:
                announce(Property::selectedIDs);
                return;
            case Navigation::Field::focusedID:
                announce(Property::focusedID);
                return;
            case Navigation::Field::searchText:
                announce(Property::searchText);
                return;
            }
        },
        [this]() -> const QList<ListItem> & { return listItems(); },
        [this](const MessageSummary &message) {
            return m_membership.matches(message, selection(), m_membership.matchContext());
        },
        [this](const QSet<QString> &ids) {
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
            m_windowState.setWideReaderOpen(false);
            m_scope.mailboxShown(kind);
        },
        [this] { m_scope.showMail(); },
        [this](InboxCategory tab) { m_scope.setCategory(tab); },
        [this] {
            setInlineReply(std::nullopt);
            m_windowState.setShowSummaryFor(std::nullopt);
        },
        [this] { m_windowState.setWideReaderOpen(false); },
        [this] {
            if (m_settings.readerHidden && !FeatureTest::isActive())
                changeSettings([](AppSettings &settings) { settings.readerHidden = false; });
        },
        [this](const QString &id) { setSeen({id}, true, false); },
        [this](const QString &id) { loadBody(id, false); },
        [this](const QString &address) {
            m_knownSenders.insert(address);
            announce(Property::knownSenders);
        }};
}

ListScope::Outlet MailStore::listScopeOutlet()
{
    return {[this](ListScope::Field field) {
                switch (field) {
                case ListScope::Field::rail:
                    announce(Property::rail);
                    return;
                case ListScope::Field::workspaceID:
                    announce(Property::workspaceID);
                    return;
                case ListScope::Field::focusedAccountID:
                    announce(Property::focusedAccountID);
                    return;
                case ListScope::Field::category:
                    announce(Property::category);
                    return;
                case ListScope::Field::allTabs:
                    announce(Property::allTabs);
                    return;
                case ListScope::Field::filter:
                    announce(Property::filter);
                    return;
                case ListScope::Field::vipFilter:
                    announce(Property::vipFilter);
                    return;
                }
            },
            [this] { ++m_dataRev; },
            [this] { ++m_lookupsRev; }};
}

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
    if (!focusedID())
        return nullptr;
    const auto found = m_messages.constFind(*focusedID());
    return found == m_messages.cend() ? nullptr : &*found;
}

// ---- window layout ----------------------------------------------------------------------------

WindowState::Outlet MailStore::windowStateOutlet()
{
    return {[this](WindowState::Field field) { announce(windowStateProperty(field)); }};
}

MailStore::Property MailStore::windowStateProperty(WindowState::Field field)
{
    switch (field) {
    case WindowState::Field::wideReaderOpen:
        return Property::wideReaderOpen;
    case WindowState::Field::inlineReply:
        return Property::inlineReply;
    case WindowState::Field::showPalette:
        return Property::showPalette;
    case WindowState::Field::paletteStartsWithCommands:
        return Property::paletteStartsWithCommands;
    case WindowState::Field::showAssistant:
        return Property::showAssistant;
    case WindowState::Field::requestedSettingsPane:
        return Property::requestedSettingsPane;
    case WindowState::Field::showActivity:
        return Property::showActivity;
    case WindowState::Field::showAddAccount:
        return Property::showAddAccount;
    case WindowState::Field::showSummaryFor:
        return Property::showSummaryFor;
    case WindowState::Field::collapsedSections:
        return Property::collapsedSections;
    case WindowState::Field::expandedAccounts:
        break;
    }
    return Property::expandedAccounts;
}

WindowColumns::Outlet MailStore::columnsOutlet()
{
    return {[this](const std::function<void(AppSettings &)> &change) { changeSettings(change); },
            [this] { m_windowState.setWideReaderOpen(false); },
            [this](WindowColumns::Field field) { announce(columnsProperty(field)); }};
}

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

MailboxTitles::Source MailStore::titlesSource() const
{
    return {[this]() -> const MailboxSelection & { return selection(); },
            [this] { return m_navigation.searchActive(); },
            [this](QStringView id) { return label(id); },
            m_smartFolders,
            [this](const QString &accountID, const QString &rawPath) { return folder(accountID, rawPath); },
            [this]() -> const QList<Account> & { return accounts(); },
            [this](QStringView id) { return account(id); },
            [this] { return m_membership.focusedAccount(); },
            m_scope.workspaceID(),
            m_workspaces,
            [this]() -> const QList<OutgoingMessage> & { return outgoing(); },
            m_settings,
            [this] { return m_clock->now(); }};
}
