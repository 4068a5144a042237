import QtQuick
import Wren.Kit

// A separator one point thick, as wide as its parent offers.
Rectangle {
    property var pal: Kit.light
    property color lineColor: "transparent"
    implicitHeight: 1
    height: 1
    color: lineColor.a > 0 ? lineColor : pal.hair
}
