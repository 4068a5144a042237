#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// A focus scope that keeps Tab and Shift+Tab among its own controls while it is active and holds the
// keyboard: past its last control the focus comes round to its first, never to the window behind.
// Qt's tab chain runs through the whole window, and an overlay's card is a part of that window.
class FocusTrap : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)

public:
    explicit FocusTrap(QQuickItem *parent = nullptr);

    bool active() const { return m_active; }
    void setActive(bool active);

    // The control Tab (or Shift+Tab when `forward` is false) leads to from `from` without leaving
    // `scope`; null when the scope holds none.
    static QQuickItem *nextInside(const QQuickItem &scope, QQuickItem *from, bool forward);

signals:
    void activeChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void follow();

    bool m_active = false;
    QPointer<QQuickWindow> m_watched;
};
