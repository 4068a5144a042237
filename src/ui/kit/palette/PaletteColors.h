#pragma once

#include <QColor>

// The 29 colours of the two fixed palettes, in the palette's field order, and whether the set is the dark
// one. A plain record without Qt Quick so that code drawing outside the windows (the reader's page, the
// deep run, the fuzz targets) reads the very values the views draw with.
struct PaletteColors {
    QColor frame, rail, frameSelection, frameHair, frameText, frameMuted, card, edge, hair, outline, pill,
        pillText, text, text2, text3, selection, hover, deep, toast, toastInk, glassFill, glassStroke,
        glassHighlight, glassShadow, roundGlassFill, roundGlassStroke, searchFill, keycapStroke, knob;
    bool isDark = false;

    static const PaletteColors &light();
    static const PaletteColors &dark();

    friend bool operator==(const PaletteColors &, const PaletteColors &) = default;
};
