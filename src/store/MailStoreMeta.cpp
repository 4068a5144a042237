#include "MailStore.h"

LocalState::Outlet MailStore::localStateOutlet()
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
