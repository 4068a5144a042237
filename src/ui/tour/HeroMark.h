#pragma once

#include <QImage>
#include <QList>
#include <QPointF>

class QPainter;

// The product mark at the heart of the welcome page, dressed as a lit object: a breathing halo, a
// floor shadow, sheen, shade, rim and shadows, a light band sweeping across it every 7.5 s, a
// gentle bob, its entrance, and a ring of light and a small bounce for every landing. A pure
// function of its side, the scene time, the appearance and the ages of recent landings.
class HeroMark {
public:
    // Vertical float, ±4 with a period of 5.6 s; positive moves down.
    static double bob(double t);
    // Entrance progress, 0 at 0.12 s … 1 at 1.02 s.
    static double entrance(double t);
    static double entranceScale(double t);
    static double entranceOpacity(double t);
    // The damped wobble of the landings of the given ages.
    static double bump(const QList<double> &landed);
    // The sweeping band: horizontal offset and opacity, for a mark `side` wide.
    struct Gleam {
        double offset = 0;
        double opacity = 0;
    };
    static Gleam gleam(double t, double side);
    // A landing ring `age` seconds old: how far it has grown (0 … 1) and its strength (1 … 0).
    struct Ring {
        double grown = 1;
        double strength = 0;
    };
    static Ring ring(double age);

    // Draws the mark of side `side` centred at `centre`.
    static void paint(QPainter &painter, QPointF centre, double side, double t, bool dark, const QList<double> &landed);

private:
    // The mark with its sheen, shade, rim and shadows, which change with neither time nor landings.
    static const QImage &body(double side, bool dark, double ratio);
};
