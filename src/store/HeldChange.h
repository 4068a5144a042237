#pragma once

#include "MessageSummary.h"

#include <optional>

// A single change made while a warm-up runs, made again on its result when that is taken over.
struct HeldChange {
    std::optional<MessageSummary> before;
    std::optional<MessageSummary> after;
};
