// What the store's upkeep (the Upkeep part holds its rules) reaches in the store.

#include "MailStore.h"
#include "MailStoreWiring.h"
#include "Persistence.h"

template <>
Upkeep::Source MailStore::sourceOf<Upkeep>() const
{
    // The holdings are built only when Upkeep calls for them, from the accounts at that moment,
    // with demo accounts left out of the real ones.
    return {m_settings, m_messages, [this](const MessageSummary &message) { return role(message); }, [this] {
                Upkeep::Holdings holdings;
                for (const Account &account : accounts()) {
                    if (!account.isDemo)
                        holdings.realAccounts.insert(account.id);
                }
                // The init-capture copies the roles, so this lookup answers from the roles as they
                // were when the holdings were made.
                holdings.role = [roles = m_membership.roles()](const MessageSummary &message) {
                    return Membership::roleIn(roles, message);
                };
                return holdings;
            },
            m_reach};
}

template <>
Upkeep::Outlet MailStore::outletOf<Upkeep>()
{
    return {[this] { announce(Property::signInCodes); },
            [this](const MessageSummary &message) { setMessage(message); },
            [this](const std::function<void(AppSettings &)> &change) { changeSettings(change); },
            [this] { ++m_dataRev; },
            [this] { scheduleSave(); },
            [this](const QList<QString> &ids) {
                // Loaded bodies are dropped only where they are present, but the stored downloads
                // are removed for every id.
                for (const QString &id : ids) {
                    if (bodies().contains(id))
                        m_messageBodies.remove(id);
                }
                m_persistence->removeDownloads(ids);
            }};
}
