/*
 * Puts the alert inside the main window as one QML item instead of windows of its own. forPlatform
 * picks this host or NotchWindows by the platform name. screens reports the visible main window's
 * rectangle as the only screen. build loads NotchInset.qml into that window's content item, and
 * raise and orderOut only toggle the item's visibility. The view is held through a QPointer, so it
 * reads null once the item has gone with its window.
 */
#include "NotchOverlay.h"

#include "NotchWindows.h"
#include "WindowCompositing.h"

#include <QQmlComponent>
#include <QQmlEngine>

NotchOverlay::NotchOverlay(QQmlEngine &engine, WindowSource mainWindow)
    : m_engine(engine), m_mainWindow(std::move(mainWindow))
{
}

NotchOverlay::~NotchOverlay()
{
    // If the item has already gone with its window, the pointer reads null and the delete does
    // nothing.
    delete m_view.data();
}

std::unique_ptr<NotchPanels::Host> NotchOverlay::forPlatform(const QString &platformName, QQmlEngine &engine,
                                                             WindowSource mainWindow)
{
    // Any name starting with "wayland" qualifies, "wayland-egl" as well as "wayland"; "xcb" falls
    // through to NotchWindows.
    if (platformName.startsWith(u"wayland"))
        return std::make_unique<NotchOverlay>(engine, std::move(mainWindow));
    return std::make_unique<NotchWindows>(engine, WindowCompositing::active());
}

QList<NotchPanels::Screen> NotchOverlay::screens() const
{
    QQuickWindow *window = m_mainWindow();
    if (!window || !window->isVisible())
        return {};
    // The window stands for a screen without a notch: the alert hangs from its top edge.
    const QRect frame(window->position(), window->size());
    // Frame and available area are the same rectangle, so notchHeight gets a strip of 0 and rises
    // to its minimum of 24.
    return {{window->screen(), frame, frame, 0, true}};
}

void NotchOverlay::build(const QList<NotchPanels::Screen> &screens, NotchPanels &panels)
{
    // The old view goes first, so an empty screen list or a missing window leaves no alert at all.
    delete m_view.data();
    QQuickWindow *window = m_mainWindow();
    if (screens.isEmpty() || !window)
        return;
    QQmlComponent component(&m_engine, QUrl(u"qrc:/Wren/App/NotchInset.qml"_qs));
    QObject *made = component.createWithInitialProperties({{u"model"_qs, QVariant::fromValue(panels.modelObject())},
                                                           {u"panels"_qs, QVariant::fromValue(&panels)},
                                                           {u"notchWidth"_qs, 0},
                                                           {u"notchHeight"_qs, NotchPanels::notchHeight(screens.first())}});
    m_view = qobject_cast<QQuickItem *>(made);
    // A failed load, or an object that is not an item, is reported and deleted, which leaves
    // m_view null.
    if (!m_view) {
        qWarning("notch: the alert did not load: %s", qPrintable(component.errorString()));
        delete made;
        return;
    }
    // Goes with the window.
    m_view->setParent(window->contentItem());
    // The visual parent draws the item in the window's scene; the QObject parent above ties its
    // lifetime.
    m_view->setParentItem(window->contentItem());
}

void NotchOverlay::raise()
{
    if (m_view)
        m_view->setVisible(true);
}

void NotchOverlay::orderOut()
{
    if (m_view)
        m_view->setVisible(false);
}
