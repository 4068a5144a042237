#pragma once

#include <QColor>
#include <QImage>
#include <QQuickWindow>
#include <QSignalSpy>

#include <cstdlib>

// Pictures of offscreen windows for the view tests (software backend).
namespace ViewGrab {

// Waits until the window has drawn twice after the last change.
inline void drawn(QQuickWindow &window)
{
    for (int i = 0; i < 2; ++i) {
        QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
        window.update();
        swapped.wait(1000);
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
