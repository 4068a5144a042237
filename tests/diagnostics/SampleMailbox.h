#pragma once

#include "MailStore.h"

#include <QTemporaryDir>

#include <functional>

// A store holding the sample mailbox in a temporary data root, with an in-memory keychain.
class SampleMailbox {
public:
    enum class Use { plain, deepRun };

    // `deepRun`: the store set up as the deep run sets it up before its groups.
    explicit SampleMailbox(Use use = Use::plain);

    // Lets `edit` change each message; the ones it answers false for leave the store.
    void editMessages(const std::function<bool(MessageSummary &)> &edit);

    QTemporaryDir root;
    MailStore store;
};
