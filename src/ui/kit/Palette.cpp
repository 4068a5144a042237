#include "Palette.h"

#include "AppSettings.h"

namespace {

QColor rgb(int r, int g, int b, qreal a = 1.0)
{
    return QColor::fromRgbF(r / 255.0f, g / 255.0f, b / 255.0f, float(a));
}

QColor white(qreal a = 1.0) { return rgb(255, 255, 255, a); }
QColor black(qreal a = 1.0) { return rgb(0, 0, 0, a); }

QColor mix(const QColor &base, const QColor &accent, double t)
{
    const QColor b = base.isValid() ? base.toRgb() : white();
    return QColor::fromRgbF(float((1 - t) * b.redF() + t * accent.redF()),
                            float((1 - t) * b.greenF() + t * accent.greenF()),
                            float((1 - t) * b.blueF() + t * accent.blueF()), 1.0f);
}

} // namespace

QColor colorFromHex(quint32 hex, qreal alpha)
{
    return rgb(int((hex >> 16) & 0xFF), int((hex >> 8) & 0xFF), int(hex & 0xFF), alpha);
}

const Palette &Palette::light()
{
    static const Palette palette{
        rgb(255, 255, 255), rgb(243, 243, 244), rgb(234, 234, 236), rgb(230, 230, 232), rgb(29, 29, 31),
        rgb(99, 99, 104),   rgb(255, 255, 255), rgb(227, 227, 229), rgb(237, 237, 237), rgb(227, 227, 227),
        rgb(243, 243, 243), rgb(92, 92, 92),    rgb(23, 23, 23),    rgb(87, 87, 87),    rgb(111, 111, 111),
        rgb(238, 240, 243), rgb(246, 246, 247), rgb(233, 233, 233), rgb(40, 40, 40),    rgb(255, 255, 255),
        white(0.78),        black(0.12),        white(0.95),        black(0.03),        black(0.04),
        black(0.12),        rgb(234, 234, 236, 0.55), black(0.12),  white(),            false};
    return palette;
}

const Palette &Palette::dark()
{
    static const Palette palette{
        rgb(20, 20, 20),    rgb(14, 14, 14),    rgb(42, 42, 42),    rgb(36, 36, 36),    rgb(237, 237, 237),
        rgb(154, 154, 154), rgb(26, 26, 26),    rgb(42, 42, 42),    rgb(39, 39, 39),    rgb(54, 54, 54),
        rgb(40, 40, 40),    rgb(196, 196, 196), rgb(240, 240, 240), rgb(181, 181, 181), rgb(142, 142, 142),
        rgb(44, 44, 44),    rgb(34, 34, 34),    rgb(37, 37, 37),    rgb(232, 232, 232), rgb(23, 23, 23),
        rgb(44, 44, 44, 0.6), white(0.16),      white(0.10),        black(0.15),        white(0.07),
        white(0.14),        white(0.07),        white(0.16),        rgb(90, 90, 90),    true};
    return palette;
}

Palette Palette::tinted(const QColor &accent) const
{
    // The platform's system blue stands in for an accent that is no colour at all.
    const QColor a = accent.isValid() ? accent.toRgb() : rgb(0, 122, 255);
    Palette result = *this;
    result.frame = mix(frame, a, isDark ? 0.10 : 0.06);
    result.rail = mix(rail, a, isDark ? 0.14 : 0.10);
    result.frameSelection = mix(frameSelection, a, isDark ? 0.22 : 0.16);
    return result;
}

Palette Palette::forSettings(const AppSettings &settings, bool systemDark)
{
    const bool dark = settings.appearance == AppearanceMode::dark
        || (settings.appearance == AppearanceMode::system && systemDark);
    const Palette &base = dark ? Palette::dark() : Palette::light();
    return settings.customColours ? base.tinted(colorFromHex(settings.accentHex)) : base;
}
