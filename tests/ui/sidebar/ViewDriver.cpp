/*
 * Drives QML views in tests. It loads a window and waits until it is exposed and drawn, finds an
 * item's scene centre, and sends a drag-and-drop sequence. It also reads and clicks rows of the
 * shared dropdown's current menu.
 */
#include "ViewDriver.h"

#include "DropModel.h"
#include "Dropdown.h"
#include "ViewGrab.h"

#include <QMimeData>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

namespace ViewDriver {

std::unique_ptr<QQuickWindow> show(QQmlEngine &engine, const QByteArray &qml, const QVariantMap &properties)
{
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(u"qrc:/view-test.qml"_qs));
    // The component is only instantiated when it is ready. An object that is not a window is
    // deleted below.
    QObject *made = component.isReady() ? component.createWithInitialProperties(properties) : nullptr;
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(made));
    if (!window) {
        delete made;
        qWarning("%s", qPrintable(component.errorString()));
        return nullptr;
    }
    window->show();
    // If the window never becomes exposed, the unique_ptr destroys it and the caller gets null.
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    ViewGrab::drawn(*window);
    return window;
}

QPoint centre(QQuickWindow &window, QStringView name)
{
    QQuickItem *found = ViewGrab::named(window.contentItem(), name);
    // The result is the item's centre in scene coordinates, or (-1, -1) when no item has that
    // name.
    return found ? found->mapToScene(QPointF(found->width() / 2, found->height() / 2)).toPoint() : QPoint(-1, -1);
}

void drop(QQuickWindow &window, QPoint at, const QMimeData &mime, Qt::DropActions actions)
{
    // Enter, move and drop are sent synchronously in the order a real drag delivers them, all at
    // the same point.
    QDragEnterEvent enter(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    QDragMoveEvent move(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &move);
    QDropEvent dropped(QPointF(at), actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &dropped);
}

QStringList menuTitles()
{
    QStringList titles;
    if (const DropModel *model = Dropdown::shared().model()) {
        for (const DropItem &row : model->currentRows())
            titles.append(row.title);
    }
    return titles;
}

// Clicks the first row whose title matches. It returns false when no menu is open or no row
// matches.
bool choose(QStringView title)
{
    DropModel *model = Dropdown::shared().model();
    if (!model)
        return false;
    const QList<DropItem> rows = model->currentRows();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).title == title) {
            model->click(i);
            return true;
        }
    }
    return false;
}

} // namespace ViewDriver
