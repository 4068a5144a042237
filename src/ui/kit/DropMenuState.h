#pragma once

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

// What the DropMenu view does on a press: asks `items` for its rows at that moment and opens the
// drop-down at the label. The rows are written as described in DropItemScript.h.
class DropMenuState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // A function returning the rows; called each time the drop-down opens, never earlier.
    Q_PROPERTY(QJSValue items READ items WRITE setItems NOTIFY changed)
    // "automatic", "leading" or "trailing"; anything else counts as automatic.
    Q_PROPERTY(QString alignment MEMBER m_alignment NOTIFY changed)
    Q_PROPERTY(double minWidth MEMBER m_minWidth NOTIFY changed)
    Q_PROPERTY(bool matchWidth MEMBER m_matchWidth NOTIFY changed)

public:
    using QObject::QObject;

    QJSValue items() const { return m_items; }
    void setItems(const QJSValue &items);

    // False when nothing opened (disabled, not in a window, or no rows).
    Q_INVOKABLE bool open(QQuickItem *label);
    // While this menu's drop-down is open, opens it again with the rows `items` gives now, for rows
    // that depend on something that loaded or changed meanwhile. False when it is not open.
    Q_INVOKABLE bool refresh();

signals:
    void changed();

private:
    QJSValue m_items;
    QString m_alignment = u"automatic"_qs;
    double m_minWidth = 0;
    bool m_matchWidth = false;
    // The label while its drop-down is open. Opening again closes the earlier drop-down, whose close
    // handler then must not clear the new one: each opening has its number.
    QPointer<QQuickItem> m_shownAt;
    int m_openings = 0;
};
