#pragma once

#include "NotchPanels.h"

#include <QList>
#include <QPointer>
#include <QQuickWindow>

#include <memory>

class QQmlEngine;

// The alert's panels as windows of their own: frameless, on top of everything, never taking the
// focus, at the top centre of their screens. Where the compositor places windows itself (Wayland)
// NotchOverlay stands in. On a desktop that cannot blend translucent windows the transparent room
// round the alert would be drawn black: there the alert is square and the window shows its outline
// alone.
class NotchWindows final : public NotchPanels::Host {
public:
    explicit NotchWindows(QQmlEngine &engine, bool translucent);
    ~NotchWindows() override;

    QList<NotchPanels::Screen> screens() const override;
    void build(const QList<NotchPanels::Screen> &screens, NotchPanels &panels) override;
    void raise() override;
    void orderOut() override;

private:
    QQmlEngine &m_engine;
    bool m_translucent;
    QList<QPointer<QQuickWindow>> m_windows;
};
