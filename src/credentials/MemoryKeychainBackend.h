#pragma once

#include "Completion.h"
#include "KeychainBackend.h"

#include <QHash>
#include <QPair>

#include <memory>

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
    // Every operation waits (a prompt nobody answers) until releaseHung().
    bool hangs = false;
    // Lets every waiting operation go on, so that none outlives the test.
    void releaseHung();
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

    std::shared_ptr<Completion> m_release = std::make_shared<Completion>();
};
