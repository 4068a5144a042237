/*
 * Wires LocalState into the store. Field changes become property announcements, copies of a
 * message are looked up in the message index by account and message ID, changed summaries go back
 * through setMessage, and saves are scheduled.
 */
#include "MailStore.h"
#include "MailStoreWiring.h"

template <>
LocalState::Outlet MailStore::outletOf<LocalState>()
{
    using Field = LocalState::Field;
    static constexpr FieldProperties<Field> properties{{
        {Field::entries, Property::localMetaStore},
        {Field::pendingIDs, Property::pendingLocalIDs},
    }};
    static_assert(inFieldOrder(properties));
    return {
        [this](Field field) { announce(propertyOf(properties, field)); },
        [this](const QString &accountID, const QString &messageID) {
            // A pair missing from the index yields a default-constructed value.
            return m_lists.messageIndex().copies.value({accountID, messageID});
        },
        [this](const MessageSummary &message) { setMessage(message); },
        [this] { scheduleSave(); },
    };
}
