import QtQuick
import Wren.Kit

// A row's check box in edit mode: an empty circle, or a filled one with a tick when the row is
// selected. A change swaps the symbols: the old one shrinks and fades as the new one grows in.
Item {
    id: root
    property bool checked: false
    property real size: 16
    property color onColor
    property color offColor
    // 1 when checked; it follows `checked` with the edit switch's spring.
    property real on: checked ? 1 : 0
    Behavior on on { NumberAnimation { duration: Kit.springMs(0.2, 0.85); easing: Kit.springEasing(0.2, 0.85) } }

    implicitWidth: 22
    implicitHeight: 22

    Icon {
        anchors.centerIn: parent
        width: root.size; height: root.size; size: root.size
        symbol: true
        name: "circle"
        color: root.offColor
        visible: root.on < 1
        opacity: 1 - Math.min(1, root.on)
        scale: 1 - 0.4 * root.on
    }
    Icon {
        objectName: "checkmark"
        anchors.centerIn: parent
        width: root.size; height: root.size; size: root.size
        symbol: true
        name: "checkmark.circle.fill"
        color: root.onColor
        visible: root.on > 0
        opacity: Math.min(1, root.on)
        scale: 0.6 + 0.4 * root.on
    }
}
