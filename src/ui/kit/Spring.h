#pragma once

#include <QEasingCurve>

// A spring given as (response in seconds, damping fraction) in the terms of QML's SpringAnimation,
// which steps a fixed 16 ms at a time. The mapping makes one such step decay and turn like the
// continuous spring over 16 ms, so the damping never reaches the 1.0 that SpringAnimation clamps.
struct Spring {
    double spring = 0;
    double damping = 0;
    double mass = 1;

    static Spring from(double response, double dampingFraction);

    // Time for the spring to settle within 0.1 %, and an easing curve that follows it, for
    // transitions of fixed length. At most 10 segments: Qt 6.4 corrupts the heap when it copies a
    // longer BezierSpline curve.
    static double settleSeconds(double response, double dampingFraction);
    static QEasingCurve easing(double response, double dampingFraction);
};
