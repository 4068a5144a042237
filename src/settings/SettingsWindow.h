#pragma once

#include "SettingsController.h"

#include <QPointer>
#include <QQuickWindow>

#include <functional>
#include <memory>

class MailStore;
class QQmlEngine;

// The one settings window of the process: made in the given engine on first open, shown, raised and
// activated on every open. Closing only hides it; its pane views go with it and start afresh.
class SettingsWindow {
public:
    // The 780 × 560 content under the 28-point band of the window's buttons and title.
    static constexpr QSize size{780, 588};

    // The engine must outlive this object.
    SettingsWindow(MailStore &store, QQmlEngine &engine,
                   SettingsController::Services services = SettingsController::desktopServices());
    ~SettingsWindow();
    SettingsWindow(const SettingsWindow &) = delete;
    SettingsWindow &operator=(const SettingsWindow &) = delete;

    // The window, shown and in front; null when its view does not load.
    QQuickWindow *open();
    QQuickWindow *window() const { return m_window; }
    SettingsController &controller() { return m_controller; }

    static QUrl url();

private:
    QQmlEngine &m_engine;
    SettingsController m_controller;
    QPointer<QQuickWindow> m_window;
};
