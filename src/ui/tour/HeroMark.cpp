/*
 * Draws the animated product mark as a pure function of time, appearance and landing ages. The
 * small static curves (bob, entrance, bump, gleam, ring) turn scene time or landing age into
 * offsets, scales and opacities. paint() applies the entrance scale and opacity to everything it
 * draws, then paints the halo, one glow per live landing ring, a floor shadow, the body image
 * moved by the bob and scaled by the bump, and finally the gleam clipped to the mark's outline.
 * The body is painted once into one shared cached image and is rebuilt only when the side, the
 * appearance or the pixel ratio changes.
 */
#include "HeroMark.h"

#include "SceneColour.h"
#include "AppMark.h"
#include "Motion.h"
#include "SoftShadow.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace SceneColour;

namespace {

QPainterPath outline(const QRectF &square)
{
    QPainterPath path;
    // The corner radius is 23.5 % of the side.
    const double radius = 0.235 * square.width();
    path.addRoundedRect(square, radius, radius);
    return path;
}

// Room round the body's mark for its shadows.
double pad(double side)
{
    // A margin of half the side on each edge makes the cached image twice the side in each
    // dimension.
    return 0.5 * side;
}

} // namespace

double HeroMark::bob(double t)
{
    // At t = 1.4 s, a quarter of the 5.6 s period, this gives +4, the lowest point.
    return 4 * std::sin(2 * std::numbers::pi * t / 5.6);
}

double HeroMark::entrance(double t)
{
    // The value is 0 up to t = 0.12 and 1 from t = 1.02; t = 0.57 gives 0.5.
    return std::clamp((t - 0.12) / 0.9, 0.0, 1.0);
}

double HeroMark::entranceScale(double t)
{
    // The scale runs from 0.6 at the start to 1 when the entrance is done, shaped by Motion::back.
    return 0.6 + 0.4 * Motion::back(entrance(t));
}

double HeroMark::entranceOpacity(double t)
{
    // This is a cubic ease-out that reaches full opacity when the entrance is two-thirds done (t =
    // 0.72); at a third done it is 1 - 0.5³ = 0.875.
    return 1 - std::pow(1 - std::min(1.5 * entrance(t), 1.0), 3);
}

double HeroMark::bump(const QList<double> &landed)
{
    double sum = 0;
    for (const double e : landed)
        sum += 0.06 * std::exp(-6 * e) * std::sin(16 * e);
    return sum;
}

HeroMark::Gleam HeroMark::gleam(double t, double side)
{
    // fmod keeps the sign of its argument, so before t = 2.2 the phase is negative and no band
    // shows; after that, the band is visible for 1.1 s in every 7.5 s.
    const double ph = std::fmod(t - 2.2, 7.5);
    if (ph >= 0 && ph < 1.1)
        return {2.2 * side * (ph / 1.1) - 1.1 * side, 1};
    // Outside the sweep, the band is parked two sides to the left with zero opacity.
    return {-2 * side, 0};
}

HeroMark::Ring HeroMark::ring(double age)
{
    // Growth is linear over 1.2 s and strength falls quadratically; an age of 0.6 gives grown 0.5
    // and strength 0.25.
    const double b = age / 1.2;
    if (b >= 1)
        return {1, 0};
    return {b, (1 - b) * (1 - b)};
}

const QImage &HeroMark::body(double side, bool dark, double ratio)
{
    // These statics form one cache shared by every caller. The returned reference is to this
    // single image, which the next call with other arguments repaints.
    static QImage image;
    static double madeSide = -1;
    static bool madeDark = false;
    static double madeRatio = 0;
    if (side == madeSide && dark == madeDark && ratio == madeRatio)
        return image;
    const double margin = pad(side);
    const double extent = side + 2 * margin;
    // Rounding up ensures the pixel grid covers the whole extent at this ratio.
    image = QImage(QSize(int(std::ceil(extent * ratio)), int(std::ceil(extent * ratio))), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF square(margin, margin, side, side);
    const QPainterPath r = outline(square);
    // A wide, soft shadow is painted first, then a tight one close under the mark.
    SoftShadow::paint(p, r, rgb(0x1F5BE0, dark ? 0.55 : 0.34), 0.2 * side, QPointF(0, 0.12 * side));
    SoftShadow::paint(p, r, rgb(0x0B1F5C, dark ? 0.5 : 0.16), 0.05 * side, QPointF(0, 0.04 * side));
    AppMark::paint(p, square);
    p.save();
    p.setClipPath(r);
    // The sheen fades from the top edge down to 52 % of the side.
    QLinearGradient sheen(square.left(), square.top(), square.left(), square.top() + 0.52 * side);
    sheen.setColorAt(0, white(0.24));
    sheen.setColorAt(1, white(0));
    p.fillRect(square, sheen);
    // The shade darkens from 62 % of the side down to the bottom edge.
    QLinearGradient shade(square.left(), square.top() + 0.62 * side, square.left(), square.bottom());
    shade.setColorAt(0, rgb(0x0B2A8A, 0));
    shade.setColorAt(1, rgb(0x0B2A8A, 0.22));
    p.fillRect(square, shade);
    p.restore();
    QLinearGradient rim(square.topLeft(), square.bottomLeft());
    rim.setColorAt(0, white(0.55));
    rim.setColorAt(0.5, white(0.05));
    rim.setColorAt(1, white(0.14));
    // Insetting by half a unit keeps the 1-wide rim inside the outline.
    p.strokePath(outline(square.adjusted(0.5, 0.5, -0.5, -0.5)), QPen(QBrush(rim), 1));
    p.end();
    madeSide = side;
    madeDark = dark;
    madeRatio = ratio;
    return image;
}

void HeroMark::paint(QPainter &painter, QPointF centre, double side, double t, bool dark, const QList<double> &landed)
{
    const double b = bob(t);
    painter.save();
    painter.translate(centre);
    painter.scale(entranceScale(t), entranceScale(t));
    // Multiplying preserves any opacity the caller has already set.
    painter.setOpacity(painter.opacity() * entranceOpacity(t));

    // The halo breathes with the bob.
    const double halo = 1.15 * side * (1 + 0.04 * std::sin(2 * std::numbers::pi * t / 5.6));
    QRadialGradient light(QPointF(0, 0), halo);
    light.setColorAt(0, rgb(0x2F6BFF, dark ? 0.5 : 0.26));
    light.setColorAt(1, rgb(0x2F6BFF, 0));
    // A 2.4-side square covers the largest halo radius, about 1.2 sides.
    painter.fillRect(QRectF(-1.2 * side, -1.2 * side, 2.4 * side, 2.4 * side), light);

    for (const double age : landed) {
        const Ring each = ring(age);
        if (each.strength <= 0)
            continue;
        const double outer = (0.8 + 0.4 * each.grown) * side;
        QRadialGradient glow(QPointF(0, b), outer);
        const QRgb colour = dark ? 0x5B8CFF : 0x2F6BFF;
        glow.setColorAt(0, rgb(colour, 0));
        // The peak sits 0.3 sides from the centre whatever the ring's growth; with grown 0, the
        // outer radius is 0.8 sides and the stop is at 0.375. The glow's centre follows the bob.
        glow.setColorAt(0.3 * side / outer, rgb(colour, (dark ? 0.55 : 0.3) * each.strength));
        glow.setColorAt(1, rgb(colour, 0));
        painter.fillRect(QRectF(-1.2 * side, -1.2 * side + b, 2.4 * side, 2.4 * side), glow);
    }

    // The floor shadow: a flat ellipse that grows and darkens as the mark sinks.
    painter.save();
    // The floor shadow stays 0.63 sides below the centre and does not follow the bob.
    painter.translate(0, 0.63 * side);
    painter.scale(1 + b / 60, 0.17 * (1 + b / 60));
    // At b = 4 the shadow widens by 1/15 and its opacity is 0.88 + 4/34 ≈ 0.998; at b = -4 the
    // opacity is about 0.76.
    painter.setOpacity(painter.opacity() * std::clamp(0.88 + b / 34, 0.0, 1.0));
    QRadialGradient floor(QPointF(0, 0), 0.42 * side);
    floor.setColorAt(0, dark ? rgb(0x3B74FF, 0.42) : rgb(0x1C2A55, 0.2));
    floor.setColorAt(1, dark ? rgb(0x3B74FF, 0) : rgb(0x1C2A55, 0));
    painter.fillRect(QRectF(-0.42 * side, -0.42 * side, 0.84 * side, 0.84 * side), floor);
    painter.restore();

    // The body is moved only after the floor shadow is drawn, so the shadow stays put while the
    // mark floats.
    painter.translate(0, b);
    const double grow = 1 + bump(landed);
    painter.scale(grow, grow);
    // The cached image is built at the target device's pixel ratio so that it matches the screen's
    // density.
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const QImage &mark = body(side, dark, ratio);
    const double margin = pad(side);
    painter.drawImage(QRectF(-side / 2 - margin, -side / 2 - margin, side + 2 * margin, side + 2 * margin), mark);

    const Gleam band = gleam(t, side);
    if (band.opacity > 0) {
        const QRectF square(-side / 2, -side / 2, side, side);
        // The clip confines the band to the mark; the final restore() removes it.
        painter.setClipPath(outline(square));
        painter.translate(band.offset, 0);
        // The band is tilted 24 degrees so that it crosses the mark at a slant.
        painter.rotate(24);
        QLinearGradient streak(-0.21 * side, 0, 0.21 * side, 0);
        streak.setColorAt(0, white(0));
        streak.setColorAt(0.5, white(0.34));
        streak.setColorAt(1, white(0));
        painter.fillRect(QRectF(-0.21 * side, -0.9 * side, 0.42 * side, 1.8 * side), streak);
    }
    painter.restore();
}
