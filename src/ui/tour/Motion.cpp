/*
 * Works out one sticker's state at scene time t. A phase and period derived from its id give a
 * looping drift and rock, with nearer layers swinging wider. Its entry progress comes from its
 * delay, and a sender pill swells briefly after each of its launches.
 */
#include "Motion.h"

#include "MailFlight.h"
#include "Sticker.h"

#include <algorithm>
#include <cmath>
#include <numbers>

Motion::Motion(const Sticker &sticker, double t)
{
    const int i = sticker.id;
    // The period depends on the id: id 7 gives 5.2 + 0.85 × 2 = 6.9 s.
    const double period = 5.2 + 0.85 * (i % 5);
    const double theta = 1.7 * i + 2 * std::numbers::pi * t / period;
    tilt = std::sin(0.8 * theta + 1) * (sticker.kind == Sticker::Kind::pill ? 1.4 : 4);
    const double a = sticker.depth == Sticker::Depth::far ? 3 : sticker.depth == Sticker::Depth::mid ? 5 : 7;
    dx = 0.6 * a * std::sin(0.7 * theta);
    dy = a * std::sin(theta);
    progress = std::clamp((t - sticker.delay) / 0.85, 0.0, 1.0);
    if (sticker.kind != Sticker::Kind::pill)
        return;
    const qsizetype k = Sticker::senders().indexOf(sticker.provider);
    if (k < 0)
        return;
    const double s = MailFlight::secondsSinceLaunch(int(k), t);
    if (s >= 0 && s < 0.45)
        pulse = 1 + 0.07 * std::sin(std::numbers::pi * s / 0.45);
}

double Motion::back(double p)
{
    // Gives 0 at p = 0 and 1 at p = 1; at p = 0.5 it gives 1.0625.
    return 1 + 2.5 * std::pow(p - 1, 3) + 1.5 * std::pow(p - 1, 2);
}
