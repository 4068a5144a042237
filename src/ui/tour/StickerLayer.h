#pragma once

#include "SceneLayer.h"
#include "Sticker.h"

#include <QHash>
#include <QImage>
#include <QtQml/qqmlregistration.h>

class QPainterPath;

// The placed stickers of one depth over the whole welcome page: each flies out of the mark after
// its delay, growing with a small overshoot and fading in, then bobs and rocks around its place;
// pills swell as an envelope leaves them. Each sticker's artwork is drawn once per appearance and
// moved per frame. Under reduced motion every sticker rests as it is at the still time.
class StickerLayer : public SceneLayer {
    Q_OBJECT
    QML_ELEMENT
    // 0 far, 1 mid, 2 near.
    Q_PROPERTY(int depth READ depth WRITE setDepth NOTIFY changed)

public:
    using SceneLayer::SceneLayer;

    int depth() const { return m_depth; }
    void setDepth(int depth);

    void paint(QPainter *painter) override;

    // The outlines of the star and the sparkle in a rectangle.
    static QPainterPath starPath(const QRectF &box);
    static QPainterPath sparklePath(const QRectF &box);
    // A sticker's artwork at its natural size, centred in an image with room for its shadow.
    static QImage artwork(const Sticker &sticker, bool dark, double ratio);

protected:
    void appearanceChanged() override { m_art.clear(); }

private:
    int m_depth = 0;
    QHash<int, QImage> m_art;
};
