#pragma once

#include "SceneSpring.h"

#include <QObject>
#include <QPointF>
#include <QtQml/qqmlregistration.h>

// The welcome page's pointer parallax: where the pointer is over the page, −1 … 1 from its centre
// on each axis, followed by a soft spring (1.1 s response, 0.86 damping); each layer moves against
// it, the nearer ones more. With reduced motion (`still`) the pointer is not followed at all.
class Parallax : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool still READ still WRITE setStill NOTIFY stillChanged)
    // The sprung pointer, which the layers' shifts follow.
    Q_PROPERTY(QPointF pointer READ pointer NOTIFY moved)
    // Whether the spring is still on its way, so the frame clock must run.
    Q_PROPERTY(bool moving READ moving NOTIFY moved)

public:
    static constexpr double response = 1.1;
    static constexpr double dampingFraction = 0.86;

    // Back to front; the backdrop and the texts do not move.
    enum Layer { Ghost, FarStickers, Flight, MidStickers, NearStickers };
    Q_ENUM(Layer)

    // How far `layer` is moved for a pointer at `pointer`.
    Q_INVOKABLE static QPointF shift(int layer, QPointF pointer);

    using QObject::QObject;

    bool still() const { return m_still; }
    void setStill(bool still);
    QPointF pointer() const { return {m_x.value, m_y.value}; }
    QPointF target() const { return m_target; }
    bool moving() const { return !m_x.settled(m_target.x()) || !m_y.settled(m_target.y()); }

    // The pointer at (x, y) over a page `width` × `height`.
    Q_INVOKABLE void hover(double x, double y, double width, double height);
    // The pointer left the page: everything springs back.
    Q_INVOKABLE void leave();
    // One frame of the spring.
    Q_INVOKABLE void advance(double seconds);

signals:
    void stillChanged();
    void moved();

private:
    bool m_still = false;
    QPointF m_target;
    SceneSpring m_x;
    SceneSpring m_y;
};
