#pragma once

#include "MessageSummary.h"

#include <QString>

#include <optional>

// What the store hands the desktop when mail needs the user's attention: a message's notification,
// the new-mail sound and a sign-in code for the clipboard. The application shell implements it and
// installs it on the store; without one nothing reaches the desktop, and tests install a recorder.
class MailAlerts {
public:
    virtual ~MailAlerts() = default;
    // One notification for the message; `headline` takes the sender's place as its title.
    virtual void post(const MessageSummary &message, const std::optional<QString> &headline) = 0;
    virtual void playNewMailSound() = 0;
    virtual void copyToClipboard(const QString &text) = 0;
};
