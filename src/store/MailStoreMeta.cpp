#include "MailStore.h"
#include "MailStoreWiring.h"

template <>
LocalState::Outlet MailStore::outletOf<LocalState>()
{
    return {
        [this](LocalState::Field field) {
            announce(field == LocalState::Field::entries ? Property::localMetaStore : Property::pendingLocalIDs);
        },
        [this](const QString &accountID, const QString &messageID) {
            return messageIndex().copies.value({accountID, messageID});
        },
        [this](const MessageSummary &message) { setMessage(message); },
        [this] { scheduleSave(); },
    };
}
