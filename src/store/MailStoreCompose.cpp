// The store's side of drafting: what the Drafter reads and where its composers open.

#include "ComposerWindows.h"
#include "MailStore.h"
#include "MailStoreWiring.h"
#include "Persistence.h"

void MailStore::replyInline(bool all)
{
    const MessageSummary *message = focused();
    if (!message)
        return;
    const bool readerShows = !m_settings.readerHidden && m_scope.rail() == RailSection::mail;
    if (std::optional<InlineReplyRequest> card = m_drafter.reply(*message, all, readerShows, inlineReply()))
        m_windowState.setInlineReply(std::move(*card));
}

void MailStore::openComposer(const ComposeRequest &request, const std::optional<OutgoingMessage> &restoring)
{
    if (m_composerWindows)
        m_composerWindows->open(request, *this, restoring);
}

template <>
Drafter::Outlet MailStore::outletOf<Drafter>()
{
    return {
        [this]() -> const MessageTable & { return m_messages; },
        [this]() -> const QList<Account> & { return accounts(); },
        [this](const QString &accountID) { return account(accountID); },
        [this](const MessageSummary &message) { return role(message); },
        [this](const MessageSummary &message) -> quint32 {
            const std::optional<Folder> found = folder(message.accountID, message.folderRawPath);
            return found ? found->uidValidity : 0;
        },
        [this](const MailAddress &address) { return m_directory.isMine(address); },
        [this]() -> std::optional<QString> {
            if (selection().kind() == MailboxSelection::Case::folder
                || selection().kind() == MailboxSelection::Case::accountInbox)
                return selection().accountID();
            return std::nullopt;
        },
        [this] { return m_membership.focusedAccount(); },
        [this]() -> QList<QString> {
            if (m_scope.workspaceID()) {
                for (const Workspace &workspace : m_collections.workspaces()) {
                    if (workspace.id == *m_scope.workspaceID())
                        return workspace.accountIDs;
                }
            }
            return {};
        },
        [this](const QString &id) -> const MessageBody * {
            const auto held = bodies().constFind(id);
            return held == bodies().cend() ? nullptr : &*held;
        },
        [this](const QString &id) { return m_persistence->loadBody(id); },
        [this](const QString &id, const MessageBody &body) { setBody(id, body); },
        [this](const QString &accountID) { return m_engineRoster.engine(accountID) != nullptr; },
        [this](const QString &id) { return m_messageBodies.ensure(id); },
        [this] { return m_clock->now(); },
        [this](const ComposeRequest &request, const std::optional<OutgoingMessage> &restoring) {
            openComposer(request, restoring);
        },
        [this](const QString &message, const QString &icon, double seconds) {
            showToast(message, icon, std::nullopt, seconds);
        }};
}
