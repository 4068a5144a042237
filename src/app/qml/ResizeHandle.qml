import QtQuick
import Wren.Kit

// The strip over a pane's trailing edge: a drag resizes the pane live, a double click restores the
// usual width. The drag is measured in window coordinates, since the strip moves with its pane.
Item {
    id: handle
    property rect rect
    signal dragged(real translation)
    signal released()
    signal reset()

    x: rect.x; y: rect.y; width: rect.width; height: rect.height
    z: 1
    Accessible.role: Accessible.Separator
    Accessible.name: "Drag to resize · double-click for the usual width"
    readonly property bool active: area.containsMouse || area.dragging

    Rectangle {
        objectName: "grip"
        anchors.centerIn: parent
        width: 3; height: 44
        radius: 1.5
        color: Qt.rgba(63 / 255, 134 / 255, 247 / 255, 1)
        opacity: handle.active ? 0.55 : 0
        Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.SplitHCursor
        property real startX: 0
        property bool dragging: false
        onPressed: (mouse) => { startX = mapToItem(null, mouse.x, 0).x; dragging = false }
        onPositionChanged: (mouse) => {
            if (!pressed)
                return
            const translation = mapToItem(null, mouse.x, 0).x - startX
            // A drag starts after one point of movement; a click changes nothing.
            if (!dragging && Math.abs(translation) < 1)
                return
            dragging = true
            handle.dragged(translation)
        }
        onReleased: if (dragging) { dragging = false; handle.released() }
        onDoubleClicked: handle.reset()
    }
    OptionalHelp { text: handle.Accessible.name }
}
