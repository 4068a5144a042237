#pragma once

#include "NotchPanels.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <functional>
#include <memory>

class QQmlEngine;

// The alert inside the main window, for desktops that give a client no say over where its windows
// stand (Wayland): a top-centred window of its own would land wherever the compositor likes. The
// alert takes the top centre of the main window instead, and only while that window is shown.
class NotchOverlay final : public NotchPanels::Host {
public:
    using WindowSource = std::function<QQuickWindow *()>;

    NotchOverlay(QQmlEngine &engine, WindowSource mainWindow);
    ~NotchOverlay() override;

    // This one on Wayland, whatever the compositor's flavour of the platform plugin; windows of
    // their own everywhere else, XWayland included.
    static std::unique_ptr<NotchPanels::Host> forPlatform(const QString &platformName, QQmlEngine &engine,
                                                          WindowSource mainWindow);

    QList<NotchPanels::Screen> screens() const override;
    void build(const QList<NotchPanels::Screen> &screens, NotchPanels &panels) override;
    void raise() override;
    void orderOut() override;

    // The alert's view in the main window; null before the first alert.
    QQuickItem *view() const { return m_view; }

private:
    QQmlEngine &m_engine;
    WindowSource m_mainWindow;
    QPointer<QQuickItem> m_view;
};
