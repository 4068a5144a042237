import QtQuick
import Wren.Kit

// The translucent capsule behind groups of toolbar buttons. Without a GPU there is no blur: the
// fill, the hairline and two pre-drawn shadows in the glass shadow colour.
Item {
    id: root
    property var pal: Kit.light
    SoftShadow {
        blur: 3; offsetY: 2; cornerRadius: root.height / 2
        color: root.pal.glassShadow; strength: root.pal.glassShadow.a
    }
    SoftShadow {
        blur: 0.5; offsetY: 1; cornerRadius: root.height / 2
        color: root.pal.glassShadow; strength: root.pal.glassShadow.a
    }
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: root.pal.glassFill
        border.width: 0.5
        border.color: root.pal.glassStroke
    }
}
