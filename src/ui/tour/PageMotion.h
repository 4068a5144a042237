#pragma once

#include <QtQml/qqmlregistration.h>

// Where a tour page stands while the tour moves between pages: the new page comes in from 28 points
// on the side it was reached from while the old one leaves 28 points the other way, both fading,
// in one spring (0.45 s response, no bounce), the new one sharpening from a 4-point blur as the old
// one blurs to it. With reduced motion the pages only cross-fade, sharp.
class PageMotion {
    Q_GADGET
    QML_VALUE_TYPE(pageMotion)
    Q_PROPERTY(double shift READ shift CONSTANT)
    Q_PROPERTY(double opacity READ opacity CONSTANT)
    Q_PROPERTY(double blur READ blur CONSTANT)

public:
    static constexpr double response = 0.45;
    static constexpr double dampingFraction = 1;
    static constexpr double distance = 28;
    static constexpr double blurRadius = 4;

    // How long the change lasts: until the spring is within 0.1 % of its end.
    static double seconds();
    // The page `seconds` into a change; `forward` when the change went to a higher page.
    static PageMotion at(double seconds, bool forward, bool entering, bool still);
    // How far past its edges a blurred page spreads: three times the radius, a Gaussian's reach.
    static constexpr double blurReach() { return 3 * blurRadius; }

    PageMotion() = default;
    double shift() const { return m_shift; }
    double opacity() const { return m_opacity; }
    // The blur's radius in points; 0 when the page should draw as it is.
    double blur() const { return m_blur; }

private:
    PageMotion(double shift, double opacity, double blur) : m_shift(shift), m_opacity(opacity), m_blur(blur) {}

    double m_shift = 0;
    double m_opacity = 1;
    double m_blur = 0;
};
