/*
 * Opens a QML window for each composer id the registry announces, and hides and deletes it when
 * the registry closes that id. The windows are kept by id in m_windows. Each window owns its
 * ComposerSession through parenting, so a window's session goes when the window does.
 */
#include "ComposerWindowHost.h"

#include "ComposerPlacement.h"
#include "ComposerRegistry.h"
#include "ComposerSession.h"
#include "StoreLog.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScreen>

ComposerWindowHost::ComposerWindowHost(ComposerRegistry &registry, QQmlEngine &engine, std::function<Palette()> palette,
                                       std::function<QQuickWindow *()> mainWindow, QObject *parent)
    : QObject(parent), m_registry(registry), m_engine(engine), m_palette(std::move(palette)),
      m_mainWindow(std::move(mainWindow))
{
    connect(&registry, &ComposerRegistry::opened, this, &ComposerWindowHost::open);
    connect(&registry, &ComposerRegistry::closed, this, &ComposerWindowHost::close);
}

ComposerWindowHost::~ComposerWindowHost()
{
    // The windows were made in an engine that may go next.
    for (const QPointer<QQuickWindow> &window : std::as_const(m_windows))
        delete window.data();
}

QUrl ComposerWindowHost::windowUrl()
{
    return QUrl(u"qrc:/Wren/Compose/ComposerWindow.qml"_qs);
}

void ComposerWindowHost::open(const QString &id)
{
    QQmlComponent component(&m_engine, windowUrl());
    // Qt 6.4 crashes when a component that did not load is given initial properties.
    if (!component.isReady()) {
        qCWarning(lcStore) << "composer: the window did not load:" << component.errorString();
        return;
    }
    // The session stays owned here until a window exists, so each failure path below frees it. It
    // is released only once the window can become its parent.
    auto session = std::make_unique<ComposerSession>(m_registry, id);
    QObject *made = component.createWithInitialProperties(
        {{u"session"_qs, QVariant::fromValue(session.get())},
         {u"pal"_qs, QVariant::fromValue(m_palette ? m_palette() : Palette::light())}});
    auto *window = qobject_cast<QQuickWindow *>(made);
    if (!window) {
        qCWarning(lcStore) << "composer: the window did not load:" << component.errorString();
        delete made;
        return;
    }
    ComposerSession *composer = session.release();
    composer->setParent(window);
    QObject::connect(composer, &ComposerSession::forwardWanted, window, [window] {
        if (window->visibility() == QWindow::Minimized)
            window->showNormal();
        window->raise();
        window->requestActivate();
    });

    // The main window's frame counts only while it is visible. The screen comes from the main
    // window, else the primary screen, else a 1280 by 800 area. The number of windows already open
    // is passed in before this one is added.
    const QQuickWindow *main = m_mainWindow ? m_mainWindow() : nullptr;
    const std::optional<QRectF> mainFrame =
        main && main->isVisible() ? std::optional<QRectF>(main->frameGeometry()) : std::nullopt;
    const QScreen *screen = main ? main->screen() : QGuiApplication::primaryScreen();
    const QRectF area = screen ? QRectF(screen->availableGeometry()) : QRectF(0, 0, 1280, 800);
    window->setPosition(ComposerPlacement::topLeft(mainFrame, area, int(m_windows.size())).toPoint());
    // Registered before the callback runs, so the callback can already reach this window through
    // window(id).
    m_windows.insert(id, window);
    if (m_onOpened)
        m_onOpened(*composer);
    window->show();
    window->raise();
    window->requestActivate();
}

void ComposerWindowHost::close(const QString &id)
{
    // Later: the sheet's answer that closed it is still on the stack.
    if (const QPointer<QQuickWindow> window = m_windows.take(id)) {
        window->hide();
        window->deleteLater();
    }
}
