#pragma once

#include <QHash>
#include <QPointF>
#include <QQuickPaintedItem>

// A layer of the welcome page that moves with the scene clock: it fills the scene, and its stickers'
// places follow the scene's size. Under reduced motion the clock stands at `stillTime`.
class SceneLayer : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)
    // Seconds since the scene came on screen.
    Q_PROPERTY(double time READ time WRITE setTime NOTIFY changed)
    Q_PROPERTY(bool still READ still WRITE setStill NOTIFY changed)

public:
    static constexpr double stillTime = 30;

    explicit SceneLayer(QQuickItem *parent = nullptr);

    bool dark() const { return m_dark; }
    void setDark(bool dark);
    double time() const { return m_time; }
    void setTime(double time);
    bool still() const { return m_still; }
    void setStill(bool still);

signals:
    void changed();

protected:
    double sceneTime() const { return m_still ? stillTime : m_time; }
    // The stickers' places for the current size, worked out once per size.
    const QHash<int, QPointF> &places();
    // The layer's pictures drawn ahead depend on the appearance.
    virtual void appearanceChanged() {}

private:
    bool m_dark = false;
    double m_time = 0;
    bool m_still = false;
    QSizeF m_placedFor;
    QHash<int, QPointF> m_places;
};
