import QtQuick
import Wren.Kit

// A round icon button that opens a drop-down of the rows `rows` gives each time it opens. The whole
// 36-point square takes the click, not only the 30-point circle.
DropMenu {
    id: root
    property string icon
    property bool disabled: false
    property var rows: () => []

    items: root.rows
    focusRadius: 18
    enabled: !disabled
    opacity: disabled ? 0.35 : 1

    Item {
        width: 36; height: 36
        HoverHandler { id: hover }
        Rectangle {
            anchors.centerIn: parent
            width: 30; height: 30; radius: 15
            color: Qt.rgba(root.pal.text.r, root.pal.text.g, root.pal.text.b, hover.hovered && !root.disabled ? 0.08 : 0)
            Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutQuad } }
        }
        Icon {
            anchors.centerIn: parent
            width: 16; height: 16; size: 16
            weight: 1
            name: root.icon
            color: root.pal.text
        }
    }
}
