#pragma once

#include <QColor>
#include <QMetaType>
#include <QtQml/qqmlregistration.h>

struct AppSettings;

// The colour set every view draws with. Two fixed variants exist; the user's accent can be mixed
// into three frame colours. Equality compares every colour, so re-publishing an equal palette to
// QML changes nothing.
struct Palette {
    Q_GADGET
    QML_VALUE_TYPE(kitPalette)
    Q_PROPERTY(QColor frame MEMBER frame CONSTANT)
    Q_PROPERTY(QColor rail MEMBER rail CONSTANT)
    Q_PROPERTY(QColor frameSelection MEMBER frameSelection CONSTANT)
    Q_PROPERTY(QColor frameHair MEMBER frameHair CONSTANT)
    Q_PROPERTY(QColor frameText MEMBER frameText CONSTANT)
    Q_PROPERTY(QColor frameMuted MEMBER frameMuted CONSTANT)
    Q_PROPERTY(QColor card MEMBER card CONSTANT)
    Q_PROPERTY(QColor edge MEMBER edge CONSTANT)
    Q_PROPERTY(QColor hair MEMBER hair CONSTANT)
    Q_PROPERTY(QColor outline MEMBER outline CONSTANT)
    Q_PROPERTY(QColor pill MEMBER pill CONSTANT)
    Q_PROPERTY(QColor pillText MEMBER pillText CONSTANT)
    Q_PROPERTY(QColor text MEMBER text CONSTANT)
    Q_PROPERTY(QColor text2 MEMBER text2 CONSTANT)
    Q_PROPERTY(QColor text3 MEMBER text3 CONSTANT)
    Q_PROPERTY(QColor selection MEMBER selection CONSTANT)
    Q_PROPERTY(QColor hover MEMBER hover CONSTANT)
    Q_PROPERTY(QColor deep MEMBER deep CONSTANT)
    Q_PROPERTY(QColor toast MEMBER toast CONSTANT)
    Q_PROPERTY(QColor toastInk MEMBER toastInk CONSTANT)
    Q_PROPERTY(QColor glassFill MEMBER glassFill CONSTANT)
    Q_PROPERTY(QColor glassStroke MEMBER glassStroke CONSTANT)
    Q_PROPERTY(QColor glassHighlight MEMBER glassHighlight CONSTANT)
    Q_PROPERTY(QColor glassShadow MEMBER glassShadow CONSTANT)
    Q_PROPERTY(QColor roundGlassFill MEMBER roundGlassFill CONSTANT)
    Q_PROPERTY(QColor roundGlassStroke MEMBER roundGlassStroke CONSTANT)
    Q_PROPERTY(QColor searchFill MEMBER searchFill CONSTANT)
    Q_PROPERTY(QColor keycapStroke MEMBER keycapStroke CONSTANT)
    Q_PROPERTY(QColor knob MEMBER knob CONSTANT)
    Q_PROPERTY(bool isDark MEMBER isDark CONSTANT)

public:
    QColor frame, rail, frameSelection, frameHair, frameText, frameMuted, card, edge, hair, outline, pill,
        pillText, text, text2, text3, selection, hover, deep, toast, toastInk, glassFill, glassStroke,
        glassHighlight, glassShadow, roundGlassFill, roundGlassStroke, searchFill, keycapStroke, knob;
    bool isDark = false;

    static const Palette &light();
    static const Palette &dark();

    // A copy with `frame`, `rail` and `frameSelection` mixed towards the accent (opaque results).
    Palette tinted(const QColor &accent) const;

    // The palette the window draws with: the appearance setting (or the system's scheme when it
    // says "system"), tinted with the accent when custom colours are on.
    static Palette forSettings(const AppSettings &settings, bool systemDark);

    friend bool operator==(const Palette &, const Palette &) = default;
};

Q_DECLARE_METATYPE(Palette)

// A colour from a 24-bit 0xRRGGBB number.
QColor colorFromHex(quint32 hex, qreal alpha = 1.0);
