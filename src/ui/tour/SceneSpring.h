#pragma once

// A value that follows its target like a spring given as (response in seconds, damping fraction up
// to 1), stepped by the frame clock. A new target takes over from the current place and speed, so a
// pointer that moves on mid-way turns the motion smoothly.
struct SceneSpring {
    double value = 0;
    double velocity = 0;

    // Where the value stands `seconds` later on its way to `target`.
    SceneSpring after(double target, double response, double dampingFraction, double seconds) const;
    // Close enough to `target`, and slow enough, to stop.
    bool settled(double target) const;
};
