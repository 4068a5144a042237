#pragma once

#include <QPainterPath>

// One drawing element of an icon, in grid units (24 x 24, y down).
struct IconElement {
    QPainterPath path;
    bool fill = false;
    bool stroke = false;
    double width = 1.5;
    double opacity = 1;
};
