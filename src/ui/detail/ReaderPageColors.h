#pragma once

#include "PaletteColors.h"

#include <QColor>
#include <QString>

// The colours the reader page takes from the interface palette, and whether it is the dark one; `light`
// and `dark` are those of the two fixed palettes.
struct ReaderPageColors {
    bool isDark = false;
    QColor text;
    QColor text2;
    QColor text3;
    QColor hair;
    QColor outline;
    QColor pill;
    QColor pillText;
    QColor card;
    QColor selection;

    // From the colour table or the interface kit's palette, which share the field names.
    template <typename Palette>
    static ReaderPageColors of(const Palette &p)
    {
        return {p.isDark, p.text, p.text2, p.text3, p.hair, p.outline, p.pill, p.pillText, p.card, p.selection};
    }
    static ReaderPageColors light() { return of(PaletteColors::light()); }
    static ReaderPageColors dark() { return of(PaletteColors::dark()); }

    // A colour as CSS: "#RRGGBB" when opaque (alpha at least 0.999), else "rgba(r,g,b,a.aaa)".
    static QString hexString(const QColor &colour);
    // Every colour and the darkness, so that a palette change rebuilds the page.
    QString key() const;

    friend bool operator==(const ReaderPageColors &, const ReaderPageColors &) = default;
};
