/*
 * Hosts the alert as one QML window per chosen screen. screens lists every screen the application
 * sees and marks as main the focused window's screen, or the primary one. build deletes the
 * previous windows, loads NotchPanel.qml once per screen and places each at its panel frame. raise
 * and orderOut show or hide them all. Without translucency each window is masked to its outline
 * item, and the mask follows that item as it resizes or moves. Windows are held by QPointer, so
 * those already destroyed are skipped.
 */
#include "NotchWindows.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRegion>
#include <QScreen>

namespace {

// The window shows the outline's rectangle only, as it grows and shrinks.
void maskToOutline(QQuickWindow &window)
{
    // The outline is found by object name; without one the window stays unmasked.
    auto *outline = window.findChild<QQuickItem *>(u"notchOutline"_qs);
    if (!outline)
        return;
    // The window is captured weakly, so a call after it is gone does nothing.
    const auto follow = [target = QPointer(&window), outline] {
        if (target)
            target->setMask(QRegion(outline->mapRectToScene(QRectF(0, 0, outline->width(), outline->height())).toAlignedRect()));
    };
    // The mask is in scene coordinates, so the outline's move and its parent's move both change
    // it.
    for (const auto signal : {&QQuickItem::widthChanged, &QQuickItem::heightChanged, &QQuickItem::xChanged})
        QObject::connect(outline, signal, &window, follow);
    if (QQuickItem *stack = outline->parentItem())
        QObject::connect(stack, &QQuickItem::xChanged, &window, follow);
    // Applied once now, before any change has fired.
    follow();
}

} // namespace

NotchWindows::NotchWindows(QQmlEngine &engine, bool translucent) : m_engine(engine), m_translucent(translucent) {}

NotchWindows::~NotchWindows()
{
    for (const QPointer<QQuickWindow> &window : std::as_const(m_windows))
        delete window.data();
}

QList<NotchPanels::Screen> NotchWindows::screens() const
{
    // The screen of the focused window is the main one; without one, the primary screen.
    const QWindow *focused = QGuiApplication::focusWindow();
    const QScreen *main = focused ? focused->screen() : QGuiApplication::primaryScreen();
    QList<NotchPanels::Screen> result;
    for (QScreen *screen : QGuiApplication::screens())
        result.append({screen, screen->geometry(), screen->availableGeometry(), 0, screen == main});
    return result;
}

void NotchWindows::build(const QList<NotchPanels::Screen> &screens, NotchPanels &panels)
{
    for (const QPointer<QQuickWindow> &window : std::as_const(m_windows))
        delete window.data();
    m_windows.clear();
    QQmlComponent component(&m_engine, QUrl(u"qrc:/Wren/App/NotchPanel.qml"_qs));
    for (const NotchPanels::Screen &screen : screens) {
        QObject *made = component.createWithInitialProperties(
            {{u"panels"_qs, QVariant::fromValue(&panels)},
             {u"notchWidth"_qs, 0},
             {u"notchHeight"_qs, NotchPanels::notchHeight(screen)},
             {u"square"_qs, !m_translucent}});
        auto *window = qobject_cast<QQuickWindow *>(made);
        if (!window) {
            qWarning("notch: the panel did not load: %s", qPrintable(component.errorString()));
            delete made;
            // A failed screen is skipped while the others still get windows, so m_windows can be
            // shorter than screens.
            continue;
        }
        window->setScreen(screen.screen);
        window->setGeometry(NotchPanels::panelFrame(screen));
        if (!m_translucent)
            maskToOutline(*window);
        m_windows.append(window);
    }
}

void NotchWindows::raise()
{
    for (const QPointer<QQuickWindow> &window : std::as_const(m_windows)) {
        if (window) {
            window->show();
            window->raise();
        }
    }
}

void NotchWindows::orderOut()
{
    for (const QPointer<QQuickWindow> &window : std::as_const(m_windows)) {
        // A window destroyed elsewhere reads null and is passed over.
        if (window)
            window->hide();
    }
}
