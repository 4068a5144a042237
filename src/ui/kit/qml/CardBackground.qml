import QtQuick
import Wren.Kit

// The rounded card behind panels and lists; it takes the size of what it stands behind.
Rectangle {
    property var pal: Kit.light
    radius: 13
    color: pal.card
    border.width: 1
    border.color: pal.edge
}
