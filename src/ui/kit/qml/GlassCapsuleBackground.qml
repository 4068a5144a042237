import QtQuick
import Wren.Kit

// The translucent capsule behind groups of toolbar buttons. Without a GPU there is no blur: the
// fill, the hairline and two offset shadows in the glass shadow colour.
Item {
    id: root
    property var pal: Kit.light
    Rectangle {
        y: 2; width: parent.width; height: parent.height
        radius: height / 2
        color: root.pal.glassShadow
    }
    Rectangle {
        y: 1; width: parent.width; height: parent.height
        radius: height / 2
        color: root.pal.glassShadow
    }
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: root.pal.glassFill
        border.width: 0.5
        border.color: root.pal.glassStroke
    }
}
