/*
 * Steps a damped spring in closed form, so any frame length gives the exact state. The critically
 * damped and underdamped cases are solved separately.
 */
#include "SceneSpring.h"

#include <algorithm>
#include <cmath>

SceneSpring SceneSpring::after(double target, double response, double dampingFraction, double seconds) const
{
    // The free motion of x'' + 2ζωx' + ω²x = 0 from the displacement d and speed v.
    const double omega = 2 * M_PI / response;
    // A damping fraction above 1 is treated as exactly 1.
    const double zeta = std::min(dampingFraction, 1.0);
    const double a = zeta * omega;
    const double d = value - target;
    const double e = std::exp(-a * seconds);
    if (zeta >= 1) {
        const double b = velocity + a * d;
        return {target + e * (d + b * seconds), e * (velocity - a * b * seconds)};
    }
    const double wd = omega * std::sqrt(1 - zeta * zeta);
    const double c = std::cos(wd * seconds);
    const double s = std::sin(wd * seconds);
    return {target + e * (d * c + (velocity + a * d) / wd * s),
            e * (velocity * c - (omega * omega * d + a * velocity) / wd * s)};
}

bool SceneSpring::settled(double target) const
{
    // Settled means within 0.001 of the target and slower than 0.01 per second.
    return std::abs(value - target) < 1e-3 && std::abs(velocity) < 1e-2;
}
