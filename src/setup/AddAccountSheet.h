#pragma once

#include "ProviderKind.h"

#include <optional>

// Where the next add-account sheet opens: callers that want a provider set it before they raise the
// store's flag, and the sheet reads and clears it when it is shown.
class AddAccountSheet {
public:
    static std::optional<ProviderKind> startOn;
};
