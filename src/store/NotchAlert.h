#pragma once

#include "MessageSummary.h"

#include <QString>

#include <optional>

// A sign-in code worth showing at the top of the screen: the message and the code found in it.
struct NotchAlert {
    MessageSummary message;
    QString code;

    // The code as a verification message states it: in the subject with the body text, or with the
    // preview while the body is not at hand. A message whose summary found no code needs its body.
    // Nothing when the search finds no code.
    static std::optional<NotchAlert> make(const MessageSummary &message, const std::optional<QString> &body);
};
