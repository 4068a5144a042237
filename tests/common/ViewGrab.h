#pragma once

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <cstdlib>

// Pictures of offscreen windows for the view tests (software backend).
namespace ViewGrab {

// The first item under `root` (itself included) with that object name, depth first; null when none.
inline QQuickItem *named(QQuickItem *root, QStringView name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = named(child, name))
            return found;
    }
    return nullptr;
}

// Waits until the window has drawn twice after the last change; a window that draws no frame fails the
// test function, as its picture would show an earlier state.
inline void drawn(QQuickWindow &window)
{
    for (int i = 0; i < 2; ++i) {
        QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
        window.update();
        if (!swapped.wait(60'000)) {
            QTest::qFail("the window drew no frame", __FILE__, __LINE__);
            return;
        }
    }
}

// Waits until the window has drawn twice after the last change, then grabs it.
inline QImage settled(QQuickWindow &window)
{
    drawn(window);
    return window.grabWindow();
}

// Colours equal within `tolerance` per channel (antialiasing and blending round differently).
inline bool near(QColor a, QColor b, int tolerance = 2)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace ViewGrab
