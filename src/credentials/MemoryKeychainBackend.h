#pragma once

#include "KeychainBackend.h"

#include <QHash>
#include <QPair>

// A secret store in memory for unit tests and test modes. It plays the parts of a real store that
// the callers depend on: a lock that needs the user, a prompt the user accepts or declines, a store
// that never answers, and write failures.
class MemoryKeychainBackend : public KeychainBackend {
public:
    struct Item {
        QByteArray data;
        QString label;
    };
    enum class PromptAnswer { unlock, decline };

    QCoro::Task<KeychainRead> read(QString service, QString key, bool allowsInteraction) override;
    QCoro::Task<std::int32_t> write(QString service, QString key, QByteArray data, QString label,
                                    bool allowsInteraction) override;
    QCoro::Task<std::int32_t> remove(QString service, QString key) override;

    // Test controls.
    bool locked = false;
    PromptAnswer promptAnswer = PromptAnswer::unlock;
    // Every operation waits forever (a prompt nobody answers).
    bool hangs = false;
    // The next writes fail with this status (0: they succeed).
    std::int32_t failWrites = KeychainStatus::success;

    // What happened.
    int prompts = 0;
    int reads = 0;
    int writes = 0;
    int removes = 0;

    QHash<QPair<QString, QString>, Item> items;

private:
    QCoro::Task<bool> unlockForOperation(bool allowsInteraction);
    QCoro::Task<> hang();
};
