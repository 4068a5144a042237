#pragma once

#include <cstdint>

// The first-run tour over the main window. Until its view lands it holds only its first page.
class OnboardingView {
public:
    // The page the tour opens on next; a number that is no page opens the welcome page.
    static std::int64_t startPage;
};
