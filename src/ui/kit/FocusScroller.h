#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Scrolls a Flickable so that the control holding the keyboard inside it shows: Tab and the arrow
// keys may move the focus to a control below the fold, and a ring nobody sees helps no one. It
// follows the view's height too, so a control focused before its window was laid out shows.
class FocusScroller : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *flickable READ flickable WRITE setFlickable NOTIFY flickableChanged)
    // Room kept between the control and the view's edge.
    Q_PROPERTY(double margin MEMBER m_margin NOTIFY marginChanged)

public:
    using QObject::QObject;

    QQuickItem *flickable() const { return m_flickable; }
    void setFlickable(QQuickItem *flickable);

    // The content offset that shows [top, bottom) (content coordinates) in a view `viewHeight` high
    // over `contentHeight` of content, moving as little as it can from `contentY`; a control taller
    // than the view shows its top.
    static double offsetShowing(double contentY, double viewHeight, double contentHeight, double top, double bottom,
                                double margin);

signals:
    void flickableChanged();
    void marginChanged();

private slots:
    void reveal();

private:
    void watchWindow();

    QPointer<QQuickItem> m_flickable;
    QMetaObject::Connection m_windowFocus;
    double m_margin = 12;
};
