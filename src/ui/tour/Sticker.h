#pragma once

#include "ProviderKind.h"

#include <QList>
#include <QRgb>
#include <QString>

// One of the welcome page's 23 stickers: a glossy tile, a provider pill, a sparkle, a dot or the
// star, with where it lies in its side band, its resting tilt, its depth layer and when it leaves
// the mark.
struct Sticker {
    enum class Kind { tile, pill, sparkle, dot, star };
    // Far at the back; the parallax moves nearer layers more.
    enum class Depth { far, mid, near };

    int id = 0;
    Kind kind = Kind::dot;
    // A tile's symbol and gradient, and whether it is a circle.
    QString symbol;
    QRgb top = 0;
    QRgb bottom = 0;
    bool round = false;
    // A pill's provider.
    ProviderKind provider = ProviderKind::imap;
    // A sparkle's or dot's colour.
    QRgb colour = 0;
    // −1 left of the centre line, 1 right of it.
    int side = -1;
    // Across the side band (may be negative: over the ghost window's side), and down the band from
    // above the ghost window to below the start button.
    double f = 0;
    double v = 0;
    double size = 0;
    double rotation = 0;
    Depth depth = Depth::far;
    // Scene time at which it leaves the mark.
    double delay = 0;
    // Dropped when the side bands are narrow.
    bool optional = false;

    static const QList<Sticker> &all();
    // The providers whose pills send envelopes, in launch order.
    static const QList<ProviderKind> &senders();
    // The first sticker that is the pill of `provider`; null without one.
    static const Sticker *pill(ProviderKind provider);
};
