#pragma once

#include "KeychainStatus.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>

struct KeychainRead {
    std::int32_t status = KeychainStatus::success;
    // Present only with success.
    std::optional<QByteArray> data;
};

// One platform secret store of generic passwords, named by (service, key).
// With `allowsInteraction` false an operation never prompts: where the store would have to ask
// the user (a locked collection) it answers `interactionNotAllowed` instead.
// Every operation ends: a store that does not answer gives `timedOut`.
class KeychainBackend {
public:
    virtual ~KeychainBackend() = default;

    virtual QCoro::Task<KeychainRead> read(QString service, QString key, bool allowsInteraction) = 0;
    // Update in place, else add with `label`; the label of an existing item is left alone.
    virtual QCoro::Task<std::int32_t> write(QString service, QString key, QByteArray data, QString label,
                                            bool allowsInteraction) = 0;
    // Deleting a missing item is success.
    virtual QCoro::Task<std::int32_t> remove(QString service, QString key) = 0;
};
