#pragma once

#include <QtQml/qqmlregistration.h>

// Where a tour page stands while the tour moves between pages: the new page comes in from 28 points
// on the side it was reached from while the old one leaves 28 points the other way, both fading,
// in one spring (0.45 s response, no bounce). With reduced motion the pages only cross-fade.
class PageMotion {
    Q_GADGET
    QML_VALUE_TYPE(pageMotion)
    Q_PROPERTY(double shift READ shift CONSTANT)
    Q_PROPERTY(double opacity READ opacity CONSTANT)

public:
    static constexpr double response = 0.45;
    static constexpr double dampingFraction = 1;
    static constexpr double distance = 28;

    // How long the change lasts: until the spring is within 0.1 % of its end.
    static double seconds();
    // The page `seconds` into a change; `forward` when the change went to a higher page.
    static PageMotion at(double seconds, bool forward, bool entering, bool still);

    PageMotion() = default;
    double shift() const { return m_shift; }
    double opacity() const { return m_opacity; }

private:
    PageMotion(double shift, double opacity) : m_shift(shift), m_opacity(opacity) {}

    double m_shift = 0;
    double m_opacity = 1;
};
