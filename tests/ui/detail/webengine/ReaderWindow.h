#pragma once

#include <QPointF>
#include <QQmlEngine>
#include <QQuickWindow>

#include <memory>

class QQuickItem;
class ReaderViewCoordinator;

// The reader's Qt Quick view in a shown window of its own, around a coordinator, as the windows use it.
// The test imports the Wren.Reader module's plugin.
struct ReaderWindow {
    explicit ReaderWindow(ReaderViewCoordinator &coordinator);

    // The web view inside it.
    QQuickItem *web() const;
    // A user's click at a point of the page's visible area.
    void click(QPointF inPage);

    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
};
