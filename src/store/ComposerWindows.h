#pragma once

#include "ComposeRequest.h"
#include "OutgoingMessage.h"

#include <optional>

class MailStore;

// Where the store opens composer windows. The composer layer implements it with its window registry
// and installs it on the store; tests install a recorder.
class ComposerWindows {
public:
    virtual ~ComposerWindows() = default;
    // Opens a window for the request; `restoring` is a message taken back from the outbox whose
    // fields the new composer takes over.
    virtual void open(const ComposeRequest &request, MailStore &store,
                      const std::optional<OutgoingMessage> &restoring) = 0;
};
