/*
 * Schedules and draws the welcome scene's mail using scene time alone. letters() puts each
 * envelope on a quadratic arc from a sender pill's place to just above the mark, landings() gives
 * the ages of recent arrivals, and secondsSinceLaunch() tells a pill when it last sent. Launches
 * begin at 1.5 s and repeat every 3 s, with the senders taken in turn. paint() draws one cached
 * envelope image for each letter, then the mark over them, fed with the landing ages.
 */
#include "MailFlight.h"

#include "HeroMark.h"
#include "SoftShadow.h"
#include "Sticker.h"
#include "WelcomeLayout.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Seconds: the first launch, the gap between launches, the flight time, and how long a landing is
// reported.
constexpr double firstLaunch = 1.5;
constexpr double launchEvery = 3;
constexpr double flight = 1.25;
constexpr double ringLife = 1.6;
constexpr QSizeF letterSize(26, 18);
// Room round the envelope for its shadow.
constexpr double letterPad = 12;

} // namespace

QList<MailFlight::Letter> MailFlight::letters(const WelcomeLayout &layout, const QHash<int, QPointF> &places, double t)
{
    QList<Letter> list;
    if (t < firstLaunch)
        return list;
    const double x = t - firstLaunch;
    // Launch i starts at firstLaunch + 3i, and n is the latest so far. For example, at t = 5: x =
    // 3.5 and n = 1. Launch 0 has b = 2.8 and is skipped, while launch 1 has b = 0.4 and is in
    // flight.
    const int n = int(x / launchEvery);
    const QPointF mark = layout.markCentre();
    const QPointF end(mark.x(), mark.y() - 0.05 * layout.markSide());
    for (int i = std::max(n - 1, 0); i <= n; ++i) {
        const double b = (x - launchEvery * i) / flight;
        if (b < 0 || b >= 1)
            continue;
        // Launches cycle through the senders in order, so launch 1 comes from the second sender
        // and launch 4 from the first again.
        const Sticker *pill = Sticker::pill(Sticker::senders().at(i % Sticker::senders().size()));
        if (!pill || !places.contains(pill->id))
            continue;
        const QPointF start = places.value(pill->id);
        // The arc bulges above the higher end by 0.32 of the horizontal gap, at least 60. For
        // example, from (100, 300) to (400, 200) the control point is (250, 104).
        const QPointF control((start.x() + end.x()) / 2,
                              std::min(start.y(), end.y()) - std::max(0.32 * std::abs(end.x() - start.x()), 60.0));
        // Cubic ease-in-out: ease(0.25) = 0.0625 and ease(0.5) = 0.5, so the envelope is slow
        // leaving the pill and slow arriving.
        const auto ease = [](double p) { return p < 0.5 ? 4 * p * p * p : 1 - std::pow(2 - 2 * p, 3) / 2; };
        const auto at = [&](double w) {
            return (1 - w) * (1 - w) * start + 2 * w * (1 - w) * control + w * w * end;
        };
        const double w = ease(b);
        const QPointF here = at(w);
        const QPointF ahead = at(std::min(w + 0.02, 1.0));
        const double heading = std::atan2(ahead.y() - here.y(), ahead.x() - here.x()) * 180 / std::numbers::pi;
        Letter letter;
        letter.k = i;
        letter.point = here;
        // Only 0.22 of the heading is kept, so the envelope just leans. Leftward flights subtract
        // 180° first so it is never upside down.
        letter.angle = 0.22 * (start.x() < end.x() ? heading : heading - 180);
        // The envelope shrinks to 0.55 of its size by the landing.
        letter.scale = 1 - 0.45 * w * w;
        // The envelope fades in over the first 12 % of the flight and out over the last 14 %; for
        // example, b = 0.06 gives 0.5.
        letter.opacity = b < 0.12 ? b / 0.12 : b > 0.86 ? std::max(0.0, (1 - b) / 0.14) : 1;
        list.append(letter);
    }
    return list;
}

QList<double> MailFlight::landings(double t)
{
    QList<double> ages;
    const double firstLanding = firstLaunch + flight;
    if (t < firstLanding)
        return ages;
    // Landing j comes 1.25 s after launch j, at 2.75 + 3j. At t = 6, landing 0 is 3.25 s old and
    // dropped, and landing 1 is 0.25 s old, giving [0.25].
    const int n = int((t - firstLanding) / launchEvery);
    for (int j = std::max(n - 1, 0); j <= n; ++j) {
        const double e = t - (launchEvery * j + firstLanding);
        if (e >= 0 && e < ringLife)
            ages.append(e);
    }
    return ages;
}

double MailFlight::secondsSinceLaunch(int k, double t)
{
    if (t < firstLaunch)
        return -1;
    const int n = int((t - firstLaunch) / launchEvery);
    const int senders = int(Sticker::senders().size());
    // Walks back from the latest launch to the newest one whose number maps to sender k; at t = 5,
    // sender 0 gets 5 − 1.5 = 3.5. A k not below the sender count never matches and gives −1.
    for (int m = n; m >= 0; --m) {
        if (m % senders == k)
            return t - (firstLaunch + launchEvery * m);
    }
    return -1;
}

const QImage &MailFlight::letterImage(double ratio)
{
    // The image is rebuilt only when the theme or the device pixel ratio changes.
    if (!m_letter.isNull() && m_letterDark == dark() && m_letter.devicePixelRatio() == ratio)
        return m_letter;
    // The 26 × 18 envelope plus 12 on each side makes 50 × 42 points, which is 100 × 84 pixels at
    // ratio 2.
    const QSizeF extent = letterSize + QSizeF(2 * letterPad, 2 * letterPad);
    m_letter = QImage((extent * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    m_letter.setDevicePixelRatio(ratio);
    m_letter.fill(Qt::transparent);
    m_letterDark = dark();
    QPainter p(&m_letter);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(QPointF(letterPad, letterPad), letterSize);
    QPainterPath face;
    face.addRoundedRect(box, 4, 4);
    SoftShadow::paint(p, face, QColor(0, 0, 0, dark() ? 115 : 46), 6, QPointF(0, 3));
    p.fillPath(face, Qt::white);
    QPainterPath flap;
    flap.moveTo(box.left() + 4.5, box.top() + 4.5);
    flap.lineTo(box.center().x(), box.center().y() + 1.5);
    flap.lineTo(box.right() - 4.5, box.top() + 4.5);
    p.strokePath(flap, QPen(QColor(0x2F, 0x6B, 0xFF, 204), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (!dark()) {
        QPainterPath edge;
        edge.addRoundedRect(box.adjusted(0.25, 0.25, -0.25, -0.25), 3.75, 3.75);
        p.strokePath(edge, QPen(QColor(0, 0, 0, 20), 0.5));
    }
    return m_letter;
}

void MailFlight::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const WelcomeLayout layout(size());
    const double t = sceneTime();
    if (!still()) {
        const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1;
        const QImage &image = letterImage(ratio);
        const QSizeF extent = image.deviceIndependentSize();
        for (const Letter &letter : letters(layout, places(), t)) {
            painter->save();
            painter->translate(letter.point);
            painter->rotate(letter.angle);
            painter->scale(letter.scale, letter.scale);
            painter->setOpacity(letter.opacity);
            // The image is drawn centred on the origin, so rotation and scale turn about the
            // envelope's middle.
            painter->drawImage(QRectF(QPointF(-extent.width() / 2, -extent.height() / 2), extent), image);
            painter->restore();
        }
    }
    // The mark is drawn last so it covers envelopes as they land; when still, it gets no landings.
    HeroMark::paint(*painter, layout.markCentre(), layout.markSide(), t, dark(), still() ? QList<double>() : landings(t));
}
