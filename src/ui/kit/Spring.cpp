/*
 * Turns a spring given as response time and damping fraction into the stiffness and damping that a
 * fixed-step spring stepper needs. It also gives a settle time, and a piecewise cubic easing curve
 * that follows the spring's analytic step response for transitions of fixed length. easing takes
 * its length from settleSeconds and samples response at eleven evenly spaced knots.
 */
#include "Spring.h"

#include <QPointF>

#include <cmath>

namespace {

// SpringAnimation's fixed step.
constexpr double step = 0.016;
// Each segment is one cubic between two knots, so the curve samples the response easingSegments +
// 1 times.
constexpr int easingSegments = 10;

// The analytic unit step response of the spring x'' + 2ζωx' + ω²x = ω² and its slope.
std::pair<double, double> response(double omega, double zeta, double t)
{
    // Underdamped case, with damped frequency wd. The other branch is the critically damped
    // response, and easing also reaches it for any fraction of 1 or more, because it clamps zeta
    // to 1 before calling.
    if (zeta < 1) {
        const double wd = omega * std::sqrt(1 - zeta * zeta);
        const double e = std::exp(-zeta * omega * t);
        const double x = 1 - e * (std::cos(wd * t) + zeta * omega / wd * std::sin(wd * t));
        const double v = e * (omega * omega / wd) * std::sin(wd * t);
        return {x, v};
    }
    const double e = std::exp(-omega * t);
    return {1 - e * (1 + omega * t), e * omega * omega * t};
}

} // namespace

// Example: response 0.5 s and fraction 1 give ω ≈ 12.57, a = exp(−0.201) ≈ 0.818 and turn 1, so
// damping ≈ 1 − 0.669 = 0.331 and spring ≈ (1 + 0.669 − 1.636) / 0.016 ≈ 2.07.
Spring Spring::from(double responseSeconds, double dampingFraction)
{
    const double omega = 2 * M_PI / responseSeconds;
    // a is how far the envelope decays over one step; turn is the cosine of one step's rotation,
    // its hyperbolic counterpart when overdamped, and 1 at critical damping.
    const double a = std::exp(-dampingFraction * omega * step);
    double turn = 1;
    if (dampingFraction < 1)
        turn = std::cos(omega * std::sqrt(1 - dampingFraction * dampingFraction) * step);
    else if (dampingFraction > 1)
        turn = std::cosh(omega * std::sqrt(dampingFraction * dampingFraction - 1) * step);
    // Damping is 1 − a², and a stays below 1 for any positive fraction and response, so the
    // damping never reaches 1.0. Mass is fixed at 1.
    return {(1 + a * a - 2 * a * turn) / step, 1 - a * a, 1};
}

double Spring::settleSeconds(double responseSeconds, double dampingFraction)
{
    const double omega = 2 * M_PI / responseSeconds;
    // Clamped just below 1 so the square root stays positive, so critically damped and overdamped
    // springs get the settle time of ζ = 0.999.
    const double zeta = std::min(dampingFraction, 0.999);
    // The time for the envelope e^(−ζωt)/√(1−ζ²) to fall to 1/1000. Example: response 0.5 s and ζ
    // 0.8 give ln(1000/0.6) ≈ 7.42 and ζω ≈ 10.05, so about 0.74 s.
    return std::log(1000 / std::sqrt(1 - zeta * zeta)) / (zeta * omega);
}

QEasingCurve Spring::easing(double responseSeconds, double dampingFraction)
{
    const double omega = 2 * M_PI / responseSeconds;
    const double zeta = std::min(dampingFraction, 1.0);
    // Gets the unclamped fraction: settleSeconds does its own clamping below 1.
    const double total = settleSeconds(responseSeconds, dampingFraction);
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // Cubic Hermite pieces of the analytic curve: value and slope at each knot, controls at ±h/3.
    const double h = 1.0 / easingSegments;
    for (int i = 0; i < easingSegments; ++i) {
        const double t0 = i * h, t1 = (i + 1) * h;
        // Curve time t in [0, 1] stands for t·total seconds, which is why the slopes below are the
        // velocities multiplied by total.
        const auto [x0, v0] = response(omega, zeta, t0 * total);
        const auto [x1, v1] = response(omega, zeta, t1 * total);
        const double s0 = v0 * total, s1 = v1 * total;
        // The analytic value at the settle time is only within 0.1 % of 1, so the last knot is
        // forced to exactly 1. Its incoming control still uses the analytic slope.
        const double end = i == easingSegments - 1 ? 1.0 : x1;
        // Each segment starts where the previous one ended; the first starts at (0, 0), where the
        // response is also 0.
        curve.addCubicBezierSegment(QPointF(t0 + h / 3, x0 + s0 * h / 3), QPointF(t1 - h / 3, end - s1 * h / 3),
                                    QPointF(t1, end));
    }
    return curve;
}
