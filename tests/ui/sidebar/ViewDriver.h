#pragma once

#include <QByteArray>
#include <QPoint>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class QMimeData;
class QQmlEngine;
class QQuickWindow;

// The view tests' hands: a window made from QML text, shown offscreen, and a pointer that finds
// items by object name and drops data on them.
namespace ViewDriver {

// The window `qml` makes with `properties`, shown and drawn; null, with the component's errors
// logged, when it cannot be made.
std::unique_ptr<QQuickWindow> show(QQmlEngine &engine, const QByteArray &qml, const QVariantMap &properties);
// The centre of the first item with that object name, in window coordinates; (-1, -1) without one.
QPoint centre(QQuickWindow &window, QStringView name);
// A drag of `mime` that enters at `at`, moves there and drops.
void drop(QQuickWindow &window, QPoint at, const QMimeData &mime, Qt::DropActions actions);
// The titles of the open drop-down's rows; empty while none is open.
QStringList menuTitles();
// Chooses the open drop-down's row with that title, as a click on it would; false without one.
bool choose(QStringView title);

} // namespace ViewDriver
