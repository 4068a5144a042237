/*
 * Opens windows on a message's raw source from a QML component, made in the engine that setEngine
 * installs along with a palette supplier. showMessage either starts a coroutine that fetches a
 * source only the server holds, or builds the model at once through RawSourceModel::forMessage.
 * Both paths end in open, which gives the model to the window as its child. The open windows are
 * kept as guarded pointers so that setEngine can delete them before the engine changes. Each
 * window deletes itself later once it is hidden.
 */
#include "RawSourceWindow.h"

#include "MailStore.h"
#include "RawSourceModel.h"
#include "StoreLog.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>

#include <utility>

namespace {

// A guarded pointer: if the engine is destroyed it reads as null, and open then makes nothing.
QPointer<QQmlEngine> windowEngine;
std::function<Palette()> windowPalette;
// The open windows, so that they go before the engine they were made in.
QList<QPointer<QQuickWindow>> openWindows;

} // namespace

namespace RawSourceWindow {

void setEngine(QQmlEngine *engine, std::function<Palette()> palette)
{
    // The list is emptied before the deletes run. A window that already deleted itself is a null
    // pointer here, and deleting null does nothing.
    for (const QPointer<QQuickWindow> &window : std::exchange(openWindows, {}))
        delete window.data();
    windowEngine = engine;
    windowPalette = std::move(palette);
}

void show(MailStore &store)
{
    showMessage(store, store.focusedID());
}

namespace {

QQuickWindow *open(std::unique_ptr<RawSourceModel> model);

// The store is guarded and the id is taken by value because the coroutine resumes after the fetch,
// when the caller's objects may be gone.
QCoro::Task<void> openFetched(QPointer<MailStore> store, QString id)
{
    const QString subject = store->messages().value(id).subject;
    const std::optional<QByteArray> source = co_await store->messageBodies().fetchRawSource(id);
    // After the await the store may have been destroyed; a failed fetch (nullopt) opens nothing.
    if (store && source)
        open(std::make_unique<RawSourceModel>(subject, *source));
}

QQuickWindow *open(std::unique_ptr<RawSourceModel> model)
{
    if (!model || !windowEngine)
        return nullptr;
    QQmlComponent component(windowEngine, QUrl(u"qrc:/Wren/Menus/RawSourceView.qml"_qs));
    // Qt 6.4 crashes when a component that did not load is given initial properties.
    if (!component.isReady()) {
        qCWarning(lcStore) << "raw source: the window did not load:" << component.errorString();
        return nullptr;
    }
    QObject *made = component.createWithInitialProperties(
        {{u"source"_qs, QVariant::fromValue(model.get())},
         {u"pal"_qs, QVariant::fromValue(windowPalette ? windowPalette() : Palette::light())}});
    auto *window = qobject_cast<QQuickWindow *>(made);
    if (!window) {
        qCWarning(lcStore) << "raw source: the window did not load:" << component.errorString();
        delete made;
        return nullptr;
    }
    // The model is released only once the window exists, so on every earlier return the unique_ptr
    // still owns and deletes it; from here the window owns it.
    model.release()->setParent(window);
    // Nothing keeps the window once shown: closing it is its end.
    QObject::connect(window, &QWindow::visibleChanged, window, [window](bool visible) {
        if (!visible)
            window->deleteLater();
    });
    // Drops windows that have already deleted themselves, so the list does not grow across
    // openings.
    openWindows.removeIf([](const QPointer<QQuickWindow> &open) { return open.isNull(); });
    openWindows.append(window);
    // Centres on the screen's free area: a centre of (960, 540) and an 800×600 window give a
    // position of (560, 240).
    if (QScreen *screen = window->screen())
        window->setPosition(screen->availableGeometry().center() - QPoint(window->width() / 2, window->height() / 2));
    window->show();
    window->raise();
    window->requestActivate();
    return window;
}

} // namespace

QQuickWindow *showMessage(MailStore &store, const std::optional<QString> &id)
{
    // Null is returned because the window opens only when the fetch completes, or never if it
    // fails.
    if (id && store.messageBodies().rawSourceOnServer(*id)) {
        openFetched(QPointer<MailStore>(&store), *id);
        return nullptr;
    }
    return open(RawSourceModel::forMessage(store, id));
}

} // namespace RawSourceWindow
