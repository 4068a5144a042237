#pragma once

#include "NotchAlert.h"

#include <QString>

#include <functional>
#include <optional>

// The sign-in code alert at the top of the screen. It keeps the alert it was last asked to show,
// which the console checks read, and hands it to the screen side when one is installed: the
// application's windows outside the test modes, a windowless one in the feature checks.
class NotchController {
public:
    struct Shown {
        QString id;
        std::optional<QString> headline;

        friend bool operator==(const Shown &, const Shown &) = default;
    };
    using Presenter = std::function<void(const NotchAlert &alert, const std::optional<QString> &headline)>;

    // Records the alert's message and headline as the last shown (never cleared), then presents it.
    void show(const NotchAlert &alert, const std::optional<QString> &headline);
    const std::optional<Shown> &lastShown() const { return m_lastShown; }

    void setPresenter(Presenter presenter) { m_presenter = std::move(presenter); }

private:
    std::optional<Shown> m_lastShown;
    Presenter m_presenter;
};
