#pragma once

#include "MailStore.h"

#include <QTemporaryDir>

// A store holding the sample mailbox in a temporary data root, with an in-memory keychain.
class SampleMailbox {
public:
    SampleMailbox();

    QTemporaryDir root;
    MailStore store;
};
