#pragma once

#include "NotchAlert.h"

#include <QString>

#include <optional>

// The sign-in code alert under the screen's notch. It keeps the alert it was last asked to show,
// which the console checks read in place of a screen; the panel itself is not built yet.
class NotchController {
public:
    struct Shown {
        QString id;
        std::optional<QString> headline;

        friend bool operator==(const Shown &, const Shown &) = default;
    };

    // Records the alert's message and headline as the last shown; never cleared.
    void show(const NotchAlert &alert, const std::optional<QString> &headline);
    const std::optional<Shown> &lastShown() const { return m_lastShown; }

private:
    std::optional<Shown> m_lastShown;
};
