#pragma once

#include "ProviderKind.h"

#include <optional>

// The add-account sheet. Until its view lands it holds only where it opens next.
class AddAccountSheet {
public:
    // The provider the sheet opens on next; the sheet reads and clears it when it is shown.
    static std::optional<ProviderKind> startOn;
};
