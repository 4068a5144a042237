#pragma once

#include "DropItem.h"
#include "DropModel.h"
#include "DropPlacement.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWindow>

#include <functional>
#include <memory>

class QQmlEngine;
class QQuickView;

// Shows the application's drop-downs: one at a time in the whole process. The panel is a
// frameless window that never takes the focus; the window the drop-down belongs to keeps the
// keyboard, and an application-wide event filter routes keys to the model and closes the
// drop-down on a click outside the card or in another application, a scroll elsewhere,
// deactivation, or a move or resize of its window. Main thread only.
class Dropdown : public QObject {
    Q_OBJECT

public:
    static Dropdown &shared();

    // The engine the panels are made in (it must import Wren.Kit); set once by the application.
    void setEngine(QQmlEngine *engine) { m_engine = engine; }
    // The highlight colour; by default the user's accent setting.
    std::function<QColor()> accent;
    // Whether the drop-down draws dark; by default the appearance setting, with the platform's
    // palette for the desktop's scheme. The main window's model answers with the look it draws in.
    std::function<bool()> dark;
    // Whether a mouse button is held anywhere, other applications included; by default asked of
    // the window system. A deactivation with a button held is a click in another application.
    std::function<bool()> buttonHeld;
    // Whether the desktop blends translucent windows; by default asked of the window system.
    // Without blending the panel is the card alone, with square corners and no shadow margin.
    std::function<bool()> translucent;

    // Opens a drop-down beside `anchor` (global coordinates), closing an open one first. Rows that
    // tidy to nothing open nothing.
    void show(const QList<DropItem> &rows, const QRectF &anchor, QWindow *from, double minWidth,
              DropPlacement::Alignment alignment, std::function<void()> onClose = {});
    // Closes the open drop-down, then runs its opener's close handler, then `then`.
    void close(bool animated, std::function<void()> then = {});

    DropModel *model() const { return m_model.get(); }
    QWindow *panel() const;
    // With "--keep-dropdowns-open" a drop-down survives deactivation and changes of its window.
    bool keepOpen() const { return m_keepOpen; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Dropdown();
    ~Dropdown() override;
    // True when the key was consumed.
    bool key(int key, Qt::KeyboardModifiers modifiers, const QString &text);
    bool cardContains(QWindow *window, QPointF position) const;
    void finish(const DropItem &row);
    // Where the card of the current page stands in the panel.
    QRectF cardRect() const;
    // Without a shadow margin the panel follows the card's page size, its anchored corner fixed.
    void fitPanelToCard();

    QQmlEngine *m_engine = nullptr;
    // Declared before the panel, so that the panel, whose bindings read the model, goes first.
    std::unique_ptr<DropModel> m_model;
    std::unique_ptr<QQuickView> m_panel;
    QPointer<QWindow> m_anchorWindow;
    std::function<void()> m_onClose;
    QRectF m_panelFrame;
    double m_margin = DropPlacement::margin;
    bool m_keepOpen;
};
