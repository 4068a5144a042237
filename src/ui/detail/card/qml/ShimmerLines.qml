import QtQuick
import Wren.Kit

// The placeholder of a summary being written: three grey bars under a bright band that sweeps
// from left to right every 1.2 seconds and starts again, never reversing.
Item {
    id: root
    property var pal: Kit.light
    property real phase: -1

    implicitHeight: bars.implicitHeight
    clip: true

    Column {
        id: bars
        width: parent.width
        spacing: 8
        Repeater {
            model: [1.0, 0.92, 0.7]
            Rectangle {
                required property real modelData
                width: bars.width * modelData
                height: 12
                radius: 4
                color: root.pal.pill
            }
        }
    }
    Rectangle {
        width: parent.width; height: parent.height
        x: root.phase * 340
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, root.pal.isDark ? 0.12 : 0.6) }
            GradientStop { position: 1; color: "transparent" }
        }
    }
    NumberAnimation on phase {
        from: -1; to: 1
        duration: 1200
        loops: Animation.Infinite
        running: root.visible
    }
}
