#include "PageMotion.h"

#include "SceneSpring.h"
#include "Spring.h"

#include <algorithm>

double PageMotion::seconds()
{
    return Spring::settleSeconds(response, dampingFraction);
}

PageMotion PageMotion::at(double seconds, bool forward, bool entering, bool still)
{
    const double done = seconds >= PageMotion::seconds()
        ? 1
        : std::clamp(SceneSpring{}.after(1, response, dampingFraction, std::max(seconds, 0.0)).value, 0.0, 1.0);
    // Forward, pages travel to the left: the new one from the right, the old one out to the left.
    const double towards = forward ? -distance : distance;
    const double shift = still ? 0 : entering ? -towards * (1 - done) : towards * done;
    const double shown = entering ? done : 1 - done;
    return {shift, shown, still ? 0 : blurRadius * (1 - shown)};
}
