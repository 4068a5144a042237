#pragma once

#include <QColor>
#include <QString>

// The colours the reader page takes from the interface palette, and whether it is the dark one. A plain
// input so that the palette of the interface kit can fill it; `light` and `dark` hold the palette's
// standard values.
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

    static ReaderPageColors light();
    static ReaderPageColors dark();

    // A colour as CSS: "#RRGGBB" when opaque (alpha at least 0.999), else "rgba(r,g,b,a.aaa)".
    static QString hexString(const QColor &colour);
    // Every colour and the darkness, so that a palette change rebuilds the page.
    QString key() const;

    friend bool operator==(const ReaderPageColors &, const ReaderPageColors &) = default;
};
