#pragma once

#include "ProviderKind.h"

#include <cstdint>
#include <optional>

// What the main window opens on. A console mode that pictures the window (the snapshot mode) chooses
// it before the window is made; a plain start opens the tour on its welcome page and the add-account
// sheet on its chooser.
struct WindowOpening {
    // The tour's first page; a number that is no page opens the welcome page.
    std::int64_t tourPage = 0;
    // The provider whose form the first add-account sheet opens on.
    std::optional<ProviderKind> addAccountOn;
};
