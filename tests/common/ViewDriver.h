#pragma once

#include "DropModel.h"
#include "Dropdown.h"
#include "ViewGrab.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QMimeData>
#include <QPoint>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTest>
#include <QVariantMap>

#include <algorithm>
#include <memory>

// The view tests' hands: a window made from QML text and shown offscreen, and a pointer that finds
// items by object name, clicks them, drops data on them and chooses rows of the open drop-down.
namespace ViewDriver {

// The window `qml` makes with `properties`, shown and drawn; null, with the component's errors
// logged, when it cannot be made.
inline std::unique_ptr<QQuickWindow> show(QQmlEngine &engine, const QByteArray &qml, const QVariantMap &properties)
{
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(u"qrc:/view-test.qml"_qs));
    QObject *made = component.isReady() ? component.createWithInitialProperties(properties) : nullptr;
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(made));
    if (!window) {
        delete made;
        qWarning("%s", qPrintable(component.errorString()));
        return nullptr;
    }
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    ViewGrab::drawn(*window);
    return window;
}

// The keys that press a focused button, as a data table of one column, "key".
inline void pressKeyRows()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
}

// The first item of the window with that object name; null without one.
inline QQuickItem *item(QQuickWindow &window, QStringView name)
{
    return ViewGrab::named(window.contentItem(), name);
}

// The centre of an item, in its window's coordinates.
inline QPoint centre(const QQuickItem &item)
{
    return item.mapToScene(QPointF(item.width() / 2, item.height() / 2)).toPoint();
}

// The centre of the first item with that object name under `root`; (-1, -1) without one.
inline QPoint centre(QQuickItem *root, QStringView name)
{
    const QQuickItem *found = root ? ViewGrab::named(root, name) : nullptr;
    return found ? centre(*found) : QPoint(-1, -1);
}

inline QPoint centre(QQuickWindow &window, QStringView name)
{
    return centre(window.contentItem(), name);
}

// A click in the middle of the first item with that object name; false, with nothing clicked,
// without one.
inline bool click(QQuickWindow &window, QStringView name, Qt::MouseButton button = Qt::LeftButton)
{
    const QPoint at = centre(window, name);
    if (at.x() < 0)
        return false;
    QTest::mouseClick(&window, button, {}, at);
    return true;
}

// A click in the middle of `item`, in its own window.
inline void click(QQuickItem &item, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(item.window(), button, {}, centre(item));
}

// The visible top-level window with that object name (a popover, a sheet); null without one.
inline QQuickWindow *shownWindow(QStringView name)
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->objectName() == name && window->isVisible())
            return qobject_cast<QQuickWindow *>(window);
    }
    return nullptr;
}

// A drag of `mime` that enters at `at` and moves there, still held.
inline void dragOver(QQuickWindow &window, QPoint at, const QMimeData &mime, Qt::DropActions actions)
{
    QDragEnterEvent enter(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    QDragMoveEvent move(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &move);
}

// A drag of `mime` that enters at `at`, moves there and drops.
inline void drop(QQuickWindow &window, QPoint at, const QMimeData &mime, Qt::DropActions actions)
{
    dragOver(window, at, mime, actions);
    QDropEvent dropped(QPointF(at), actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &dropped);
}

// The shared drop-down is open on screen.
inline bool menuShown()
{
    return Dropdown::shared().panel() && Dropdown::shared().panel()->isVisible();
}

// The titles of the open drop-down's rows; empty while none is open.
inline QStringList menuTitles()
{
    QStringList titles;
    if (const DropModel *model = Dropdown::shared().model()) {
        for (const DropItem &row : model->currentRows())
            titles.append(row.title);
    }
    return titles;
}

// Whether every item holding the drop-down's model (the panel, its card) has ended its fade and growth.
inline bool cardAppeared(const QQuickItem &item)
{
    if (item.metaObject()->indexOfProperty("dropModel") >= 0 && (item.opacity() != 1 || item.scale() != 1))
        return false;
    const QList<QQuickItem *> children = item.childItems();
    return std::all_of(children.cbegin(), children.cend(), [](const QQuickItem *child) { return cardAppeared(*child); });
}

// A picture of the open drop-down once its card has faded in and two grabs agree (two grabs within one
// frame of the fade agree too, so the card's own opacity and scale are waited for); a null image while
// none is open or when it never settles.
inline QImage menuPicture()
{
    auto *panel = qobject_cast<QQuickWindow *>(Dropdown::shared().panel());
    if (!panel || !QTest::qWaitFor([panel] { return cardAppeared(*panel->contentItem()); }))
        return {};
    const auto flat = [](const QImage &grab) {
        const int y = grab.height() / 2;
        for (int x = 0; x < grab.width(); ++x)
            if (grab.pixel(x, y) != grab.pixel(0, y))
                return false;
        return true;
    };
    QImage shot = ViewGrab::settled(*panel);
    const bool settled =
        QTest::qWaitFor([&] { return std::exchange(shot, ViewGrab::settled(*panel)) == shot && !flat(shot); });
    return settled ? shot : QImage();
}

// Chooses the open drop-down's row with that title, as a click on it would; false without one.
inline bool choose(QStringView title)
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
