#pragma once

#include <QString>

// The inline reply card under the focused message; none in the store means the card is closed.
struct InlineReplyRequest {
    bool all = false;
    QString text;

    friend bool operator==(const InlineReplyRequest &, const InlineReplyRequest &) = default;
};
