#pragma once

#include <QAccessible>
#include <QObject>
#include <QQuickItem>
#include <QStringList>

#include <functional>

// The controls of a loaded scene a screen reader could not announce.
namespace AccessibleNames {

// How many handlers a signal has, QML's included: QObject keeps the count to itself and its
// subclasses, and a pointer to the member taken through one of them reads it.
struct SignalHandlers : QObject {
    static int of(const QObject &object, const char *signal) { return (object.*(&SignalHandlers::receivers))(signal); }
};

// The Accessible attached object of `object`, a child of it; null where QML set none.
inline const QObject *attached(const QObject *object)
{
    for (const QObject *child : object ? object->children() : QObjectList())
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return child;
    return nullptr;
}

// Marked as no control (Accessible.ignored, as a panel's catcher of outside clicks is).
inline bool ignored(const QObject *object)
{
    const QObject *properties = attached(object);
    return properties && properties->property("ignored").toBool();
}

// What a screen reader says of `item`: its role and name, or nothing where it has no name or only
// the role of a plain area.
inline bool announced(const QQuickItem *item)
{
    QAccessibleInterface *face = item ? QAccessible::queryAccessibleInterface(const_cast<QQuickItem *>(item)) : nullptr;
    return face && !face->text(QAccessible::Name).trimmed().isEmpty() && face->role() != QAccessible::NoRole
        && face->role() != QAccessible::Client;
}

// What a click reaches: a MouseArea or a TapHandler that does something on a press or a click.
inline bool clickable(const QObject &object)
{
    int handlers = 0;
    if (object.inherits("QQuickMouseArea")) {
        for (const char *signal : {SIGNAL(clicked(QQuickMouseEvent *)), SIGNAL(pressed(QQuickMouseEvent *)),
                                   SIGNAL(released(QQuickMouseEvent *)), SIGNAL(doubleClicked(QQuickMouseEvent *))})
            handlers += SignalHandlers::of(object, signal);
    } else if (object.inherits("QQuickTapHandler")) {
        for (const char *signal : {SIGNAL(tapped(QEventPoint, Qt::MouseButton)), SIGNAL(singleTapped(QEventPoint, Qt::MouseButton)),
                                   SIGNAL(doubleTapped(QEventPoint, Qt::MouseButton)), SIGNAL(pressedChanged())})
            handlers += SignalHandlers::of(object, signal);
    }
    return handlers > 0;
}

// What the keyboard reaches: an item in the Tab chain, or a field one can type in.
inline bool typedTo(const QQuickItem &item)
{
    if (item.activeFocusOnTab())
        return true;
    return (item.inherits("QQuickTextInput") || item.inherits("QQuickTextEdit")) && !item.property("readOnly").toBool();
}

// The controls under `root` a click or the keyboard reaches which a screen reader could not
// announce, each as the path of object names to it and its type: neither it nor the item it stands
// in (its parent) has both a role of a control and a name, and neither is marked as no control.
inline QStringList missing(const QQuickItem &root)
{
    // Along the items' tree, not their owners': a view's delegates and a popup's content are owned
    // elsewhere. A pointer handler is owned by its item.
    QList<QObject *> objects;
    const std::function<void(const QQuickItem &)> gather = [&](const QQuickItem &parent) {
        for (QQuickItem *child : parent.childItems()) {
            // The web view's page gives the screen reader its own tree.
            if (child->inherits("QQuickWebEngineView"))
                continue;
            objects.append(child);
            for (QObject *owned : child->children())
                if (owned->inherits("QQuickPointerHandler"))
                    objects.append(owned);
            gather(*child);
        }
    };
    gather(root);
    QStringList unnamed;
    for (QObject *object : objects) {
        auto *item = qobject_cast<QQuickItem *>(object);
        QQuickItem *at = item ? item : qobject_cast<QQuickItem *>(object->parent());
        if (!at || !at->isVisible() || !at->isEnabled() || (!item && !object->property("enabled").toBool()))
            continue;
        if (!(item ? (item->inherits("QQuickMouseArea") ? clickable(*item) : typedTo(*item)) : clickable(*object)))
            continue;
        QQuickItem *stand = item ? at->parentItem() : at;
        if (ignored(object) || ignored(at) || ignored(stand) || (item && announced(item)) || announced(stand))
            continue;
        QStringList path;
        for (const QQuickItem *step = at; step && step != &root; step = step->parentItem())
            if (!step->objectName().isEmpty())
                path.prepend(step->objectName());
        unnamed.append(path.join(u'/') + u" in "_qs + QString::fromLatin1((stand ? stand : at)->metaObject()->className())
                       + u" ("_qs + QString::fromLatin1(object->metaObject()->className()) + u')');
    }
    return unnamed;
}

} // namespace AccessibleNames
