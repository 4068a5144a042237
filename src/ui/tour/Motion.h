#pragma once

struct Sticker;

// Where a sticker is in its life at scene time `t`: how far its flight out of the mark has come,
// its idle drift and rock around its place, and a pill's swell as an envelope leaves it.
struct Motion {
    Motion(const Sticker &sticker, double t);

    // 0 at the mark … 1 at its place.
    double progress = 0;
    double dx = 0;
    double dy = 0;
    // Degrees, added to the resting rotation.
    double tilt = 0;
    // A scale factor, 1 without a swell.
    double pulse = 1;

    // The overshooting ease-out the stickers and the mark grow with: above 1 before it settles at 1.
    static double back(double p);
};
