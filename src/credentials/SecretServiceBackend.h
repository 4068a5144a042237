#pragma once

#include "KeychainBackend.h"

// The freedesktop Secret Service (gnome-keyring, KWallet's bridge, KeePassXC ...) through qtkeychain,
// with the questions qtkeychain cannot answer asked over D-Bus first: whether a store is there at all,
// and whether the collection or the item is locked. Those questions never prompt, so an operation
// without interaction is refused before qtkeychain could start an unlock prompt.
class SecretServiceBackend : public KeychainBackend {
public:
    QCoro::Task<KeychainRead> read(QString service, QString key, bool allowsInteraction) override;
    QCoro::Task<std::int32_t> write(QString service, QString key, QByteArray data, QString label,
                                    bool allowsInteraction) override;
    QCoro::Task<std::int32_t> remove(QString service, QString key) override;

    // qtkeychain jobs started by this process: a refused read must not have started one.
    static int jobsStarted();

    struct Presence {
        std::int32_t status = KeychainStatus::success;
        bool collectionLocked = false;
        QString unlockedItem;   // object path of the item when it is readable
        bool lockedItem = false;
    };
    // The default collection's lock and where the item is, without any prompt.
    static QCoro::Task<Presence> presence(QString service, QString key);
};
