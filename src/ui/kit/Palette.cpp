/*
 * Builds the palettes the window draws with. The light and dark sets are copied once from the
 * colour table, tinted copies mix an accent into three frame colours, and forSettings picks the
 * base and applies the tint from the settings.
 */
#include "Palette.h"

#include "AppSettings.h"
#include "PaletteColors.h"

namespace {

QColor rgb(int r, int g, int b, qreal a = 1.0)
{
    // Integer channels of 0..255 become fractions, while alpha already arrives as a fraction.
    return QColor::fromRgbF(r / 255.0f, g / 255.0f, b / 255.0f, float(a));
}

QColor white(qreal a = 1.0) { return rgb(255, 255, 255, a); }

QColor mix(const QColor &base, const QColor &accent, double t)
{
    // An invalid base mixes from white, and the result is always opaque. Example: t 0.1 takes 90%
    // of the base and 10% of the accent in each channel.
    const QColor b = base.isValid() ? base.toRgb() : white();
    return QColor::fromRgbF(float((1 - t) * b.redF() + t * accent.redF()),
                            float((1 - t) * b.greenF() + t * accent.greenF()),
                            float((1 - t) * b.blueF() + t * accent.blueF()), 1.0f);
}

// The values themselves live in the colour table, which code outside the windows links alone.
Palette fromTable(const PaletteColors &c)
{
    // The brace list fills Palette's members by position, so its order must match their
    // declaration order, with isDark last.
    return {c.frame, c.rail, c.frameSelection, c.frameHair, c.frameText, c.frameMuted, c.card, c.edge, c.hair,
            c.outline, c.pill, c.pillText, c.text, c.text2, c.text3, c.selection, c.hover, c.deep, c.toast,
            c.toastInk, c.glassFill, c.glassStroke, c.glassHighlight, c.glassShadow, c.roundGlassFill,
            c.roundGlassStroke, c.searchFill, c.keycapStroke, c.knob, c.isDark};
}

} // namespace

QColor colorFromHex(quint32 hex, qreal alpha)
{
    // Example: 0x112233 gives red 17, green 34 and blue 51.
    return rgb(int((hex >> 16) & 0xFF), int((hex >> 8) & 0xFF), int(hex & 0xFF), alpha);
}

const Palette &Palette::light()
{
    // The palette is built on the first call and shared afterwards, and callers hold a reference
    // to it.
    static const Palette palette = fromTable(PaletteColors::light());
    return palette;
}

const Palette &Palette::dark()
{
    static const Palette palette = fromTable(PaletteColors::dark());
    return palette;
}

Palette Palette::tinted(const QColor &accent) const
{
    // The platform's system blue stands in for an accent that is no colour at all.
    const QColor a = accent.isValid() ? accent.toRgb() : rgb(0, 122, 255);
    Palette result = *this;
    // Dark palettes take more accent: the frame mixes in 10% in dark and 6% in light.
    result.frame = mix(frame, a, isDark ? 0.10 : 0.06);
    result.rail = mix(rail, a, isDark ? 0.14 : 0.10);
    result.frameSelection = mix(frameSelection, a, isDark ? 0.22 : 0.16);
    return result;
}

Palette Palette::forSettings(const AppSettings &settings, bool systemDark)
{
    // The system's scheme counts only when the setting is system, so an explicit light setting
    // ignores it.
    const bool dark = settings.appearance == AppearanceMode::dark
        || (settings.appearance == AppearanceMode::system && systemDark);
    const Palette &base = dark ? Palette::dark() : Palette::light();
    // The accent is read through colorFromHex at full opacity. With custom colours off, the base
    // palette is returned untinted.
    return settings.customColours ? base.tinted(colorFromHex(settings.accentHex)) : base;
}
