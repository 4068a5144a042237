#pragma once

#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

// The welcome page's geometry, all of it derived from the page's size: the ghost window floats in
// the upper middle, the mark sits on its bottom edge, and the texts and the start button stand
// below. The whole block is centred in the band between 44 points from the top and 64 from the
// bottom, and never starts higher than that band.
class WelcomeLayout {
    Q_GADGET
    QML_VALUE_TYPE(welcomeLayout)
    Q_PROPERTY(double headlineSize READ headlineSize CONSTANT)
    Q_PROPERTY(double providerLineSize READ providerLineSize CONSTANT)
    Q_PROPERTY(double buttonGap READ buttonGap CONSTANT)
    Q_PROPERTY(double markSide READ markSide CONSTANT)
    Q_PROPERTY(QRectF ghost READ ghost CONSTANT)
    Q_PROPERTY(QPointF markCentre READ markCentre CONSTANT)
    Q_PROPERTY(double textTop READ textTop CONSTANT)
    Q_PROPERTY(QRectF lights READ lights CONSTANT)

public:
    WelcomeLayout() = default;
    explicit WelcomeLayout(QSizeF size) : m_size(size) {}

    QSizeF size() const { return m_size; }
    // The rectangle kept free for the window's own buttons at the top-left corner.
    static QRectF lights() { return {0, 0, 92, 46}; }

    double headlineSize() const;
    double providerLineSize() const;
    // The space above the start button.
    double buttonGap() const;
    double markSide() const;
    double ghostHeight() const;
    double ghostWidth() const;
    // The block's height as budgeted: one line each of headline and provider line, texts unmeasured.
    double blockHeight() const;
    QRectF ghost() const;
    QPointF markCentre() const;
    double textTop() const;
    // The stickers' scale, the same for every layer.
    double stickerScale() const;

    // Sticker id → centre, for the stickers that find a spot beside the ghost window and the texts:
    // apart from each other, clear of the headline, the provider line and the window's own buttons,
    // inside the window. Optional stickers are dropped when the side bands are narrow. The same size
    // always gives the same table.
    QHash<int, QPointF> placeStickers() const;

private:
    QSizeF m_size;
};
