/*
 * Static helpers behind the Kit QML singleton. Each one forwards to the avatar, tint or spring
 * code, or computes a small colour or hit-test result. The only state is the tooltip delay held in
 * this file, which the CONSTANT property reads, so it has to be set before QML first reads it.
 */
#include "Kit.h"

#include "AvatarInitials.h"
#include "AvatarToneColors.h"
#include "Spring.h"
#include "WorkspaceTintColors.h"

#include <QCoreApplication>
#include <QVariantMap>

#include <cmath>

QVariantList Kit::toneColors(const QString &name, const QString &email)
{
    // The colour key from the name and address picks a tone, and that tone's first two colours are
    // returned as [upper, lower].
    const auto colors = AvatarToneColors::colors(AvatarToneColors::forKey(AvatarInitials::colourKey(name, email)));
    return {colors[0], colors[1]};
}

QString Kit::initials(const QString &name, const QString &email)
{
    return AvatarInitials::of(name, email);
}

double Kit::initialsSize(double avatarSize, bool soft)
{
    if (soft)
        return avatarSize * 0.36;
    // Example: a 32-point avatar gets 12.448-point initials, and a 28-point one gets 10.976-point
    // initials.
    return avatarSize * (avatarSize > 30 ? 0.389 : 0.392);
}

QColor Kit::tintInk(int tint)
{
    // Out-of-range tints clamp to 0..8 before the cast, so 12 draws as 8 and -1 as 0.
    return WorkspaceTintColors::ink(WorkspaceTint(std::clamp(tint, 0, 8)));
}

QColor Kit::tintGround(int tint, bool dark)
{
    return WorkspaceTintColors::ground(WorkspaceTint(std::clamp(tint, 0, 8)), dark);
}

QColor Kit::saturated(const QColor &color, double factor)
{
    // Saturation as a mix with the colour's luminance (Rec. 709 weights), as colour filters do.
    const QColor c = color.toRgb();
    const double luma = 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF();
    // A factor of 0 gives the grey at the luminance and 1 leaves the colour unchanged. Factors
    // above 1 push channels away from it, clamped to 0..1.
    const auto mix = [&](double channel) { return float(std::clamp(luma + (channel - luma) * factor, 0.0, 1.0)); };
    return QColor::fromRgbF(mix(c.redF()), mix(c.greenF()), mix(c.blueF()), c.alphaF());
}

QColor Kit::faded(const QColor &color, double factor)
{
    QColor c = color;
    // Example: alpha 0.6 with factor 2 would be 1.2 and is capped at 1.
    c.setAlphaF(float(std::min(1.0, c.alphaF() * factor)));
    return c;
}

QVariantMap Kit::spring(double response, double dampingFraction)
{
    const Spring s = Spring::from(response, dampingFraction);
    return {{u"spring"_qs, s.spring}, {u"damping"_qs, s.damping}, {u"mass"_qs, s.mass}};
}

QEasingCurve Kit::springEasing(double response, double dampingFraction)
{
    return Spring::easing(response, dampingFraction);
}

int Kit::springMs(double response, double dampingFraction)
{
    // The settle time in seconds is rounded to whole milliseconds, so 0.4126 s gives 413.
    return int(std::lround(Spring::settleSeconds(response, dampingFraction) * 1000));
}

QString Kit::sidebarHeadTooltip(const QString &title, bool collapsible, bool collapsed)
{
    if (!collapsible)
        return QString();
    return (collapsed ? QCoreApplication::translate("SidebarHead", "Show %1")
                      : QCoreApplication::translate("SidebarHead", "Hide %1"))
        .arg(title);
}

bool Kit::inCapsule(double x, double y, double w, double h)
{
    // The point is compared with the nearest point on the capsule's middle segment. Example: for w
    // 100 and h 40, r is 20. The point (5, 5) lies at squared distance 450 from (20, 20), more
    // than 400, so it is outside. The point (50, 5) lies at 225 from (50, 20), so it is inside.
    const double r = std::min(w, h) / 2;
    const double cx = std::clamp(x, r, std::max(r, w - r));
    const double cy = std::clamp(y, r, std::max(r, h - r));
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

bool Kit::inCircle(double x, double y, double w, double h)
{
    const double r = std::min(w, h) / 2;
    return (x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2) <= r * r;
}

namespace {
int tooltipDelayMs = 400;
}

int Kit::tooltipDelay()
{
    return tooltipDelayMs;
}

void Kit::setTooltipDelay(int milliseconds)
{
    // Negative delays clamp to 0.
    tooltipDelayMs = std::max(milliseconds, 0);
}
