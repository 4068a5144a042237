import QtQuick
import Wren.Kit

// A small turning mark beside an optional line ("Thinking…", "Fixing…") while a request runs.
Row {
    id: root
    property var pal: Kit.light
    property string text
    spacing: 8
    Icon {
        anchors.verticalCenter: parent.verticalCenter
        width: 12; height: 12; size: 12
        weight: 1.5
        name: "loading-03"
        color: root.pal.text3
        RotationAnimator on rotation {
            running: root.visible
            from: 0; to: 360
            duration: 900
            loops: Animation.Infinite
        }
    }
    Text {
        visible: root.text !== ""
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        textFormat: Text.PlainText
        font.pointSize: 12.5 * 0.75
        color: root.pal.text3
    }
}
