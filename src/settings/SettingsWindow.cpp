/*
 * Owns the settings controller and creates the QML settings window on first open, passing the
 * controller as its initial property. Later opens reuse the same window and only show, raise and
 * activate it; the destructor deletes it.
 */
#include "SettingsWindow.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QScreen>

#include <cstdio>

SettingsWindow::SettingsWindow(MailStore &store, QQmlEngine &engine, SettingsController::Services services)
    : m_engine(engine), m_controller(store, std::move(services))
{
}

SettingsWindow::~SettingsWindow()
{
    delete m_window;
}

QUrl SettingsWindow::url()
{
    return QUrl(u"qrc:/Wren/Settings/SettingsWindow.qml"_qs);
}

QQuickWindow *SettingsWindow::open()
{
    if (!m_window) {
        QQmlComponent component(&m_engine, url());
        // Qt 6.4 crashes when a component that did not load is asked for its required properties.
        QObject *made = component.isReady()
            ? component.createWithInitialProperties({{u"controller"_qs, QVariant::fromValue(&m_controller)}})
            : nullptr;
        // `qobject_cast` gives null both when nothing was made and when the root object is not a
        // window; both count as a load failure.
        m_window = qobject_cast<QQuickWindow *>(made);
        if (!m_window) {
            std::fprintf(stderr, "wrenfield: the settings window did not load: %s\n",
                         qPrintable(component.errorString()));
            // Deletes a root object that is not a window; deleting null does nothing.
            delete made;
            return nullptr;
        }
        // Centres the fixed size in the screen's available area, only when the window is first
        // made. For example, an area 1440 wide centred at x 720 puts the left edge at 720 − 390 =
        // 330.
        if (const QScreen *screen = m_window->screen())
            m_window->setPosition(screen->availableGeometry().center() - QPoint(size.width() / 2, size.height() / 2));
    }
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
    return m_window;
}
