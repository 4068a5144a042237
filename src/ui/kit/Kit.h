#pragma once

#include "Palette.h"

#include <QColor>
#include <QEasingCurve>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// What the kit's QML reads from C++: the palettes, avatar colours and initials, workspace tints,
// springs and small text rules. Stateless; one instance per engine.
class Kit : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Palette light READ light CONSTANT)
    Q_PROPERTY(Palette dark READ dark CONSTANT)
    // Fixed accents, the same in every appearance.
    Q_PROPERTY(QColor unreadBlue READ unreadBlue CONSTANT)
    Q_PROPERTY(QColor toastActionBlue READ toastActionBlue CONSTANT)
    // Milliseconds before a tooltip shows; fixed at launch, before the first view is made.
    Q_PROPERTY(int tooltipDelay READ tooltipDelay CONSTANT)

public:
    using QObject::QObject;

    Palette light() const { return Palette::light(); }
    Palette dark() const { return Palette::dark(); }
    static QColor unreadBlue() { return QColor(63, 134, 247); }
    static QColor toastActionBlue() { return QColor(106, 167, 255); }
    static int tooltipDelay();
    static void setTooltipDelay(int milliseconds);

    // [upper, lower]: the avatar's two tone colours for a name and address.
    Q_INVOKABLE static QVariantList toneColors(const QString &name, const QString &email);
    Q_INVOKABLE static QString initials(const QString &name, const QString &email);
    // The initials' size in the full look: the factor changes above 30 points.
    Q_INVOKABLE static double initialsSize(double avatarSize, bool soft);
    Q_INVOKABLE static QColor tintInk(int tint);
    Q_INVOKABLE static QColor tintGround(int tint, bool dark);
    // A colour with its saturation scaled (0.3 for the disabled look); the software backend
    // draws no colour filters, so the kit desaturates its own fills.
    Q_INVOKABLE static QColor saturated(const QColor &color, double factor);
    // A colour with its opacity multiplied, at most opaque.
    Q_INVOKABLE static QColor faded(const QColor &color, double factor);
    // {spring, damping, mass} for SpringAnimation from (response, damping fraction).
    Q_INVOKABLE static QVariantMap spring(double response, double dampingFraction);
    Q_INVOKABLE static QEasingCurve springEasing(double response, double dampingFraction);
    Q_INVOKABLE static int springMs(double response, double dampingFraction);
    // Whether a point lies in the capsule (semicircular ends) filling a w x h box: the corners
    // outside it take no clicks.
    Q_INVOKABLE static bool inCapsule(double x, double y, double w, double h);
    // The same for the circle inscribed in the box.
    Q_INVOKABLE static bool inCircle(double x, double y, double w, double h);
    // "Show Labels" / "Hide Labels" for a collapsible sidebar header; "" otherwise.
    Q_INVOKABLE static QString sidebarHeadTooltip(const QString &title, bool collapsible, bool collapsed);
};
