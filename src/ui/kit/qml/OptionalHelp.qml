import QtQuick
import Wren.Kit

// A tooltip for the item it fills, only when `text` is given, and that item's accessible name where
// it has none of its own. The tip draws its own plain text: a Controls ToolTip reads markup and would
// fetch what the text names. A press hides it until the pointer has left, so a menu the press opens
// is not covered by it.
Item {
    id: root
    property string text
    property var pal: Kit.light
    property int delay: Kit.tooltipDelay
    anchors.fill: parent
    // The control is what a screen reader announces, not this layer over it.
    Accessible.ignored: true

    // Whether the control came without a name, read once: the name given here would answer later.
    property bool names: false
    Component.onCompleted: names = parent !== null && parent.Accessible.name === ""
    Binding {
        when: root.names
        target: root.parent ? root.parent.Accessible : null
        property: "name"
        value: root.text
    }

    // Pressed since the pointer came.
    property bool pressed: false
    onVisibleChanged: if (!visible) tip.visible = false

    HoverHandler {
        id: hover
        enabled: root.text !== ""
        onHoveredChanged: if (!hovered) { tip.visible = false; root.pressed = false }
    }
    // Watches presses without taking them from the control.
    PointHandler {
        enabled: root.text !== ""
        acceptedButtons: Qt.AllButtons
        onActiveChanged: if (active) { tip.visible = false; root.pressed = true }
    }
    Timer {
        objectName: "helpTimer"
        interval: root.delay
        running: hover.hovered && root.text !== "" && !root.pressed && root.visible
        onTriggered: {
            const p = root.mapToGlobal(hover.point.position.x, root.height + 4)
            tip.x = p.x
            tip.y = p.y
            tip.visible = true
        }
    }
    Window {
        id: tip
        objectName: "helpTip"
        flags: Qt.ToolTip | Qt.FramelessWindowHint | Qt.WindowDoesNotAcceptFocus
        transientParent: root.Window.window
        color: root.pal.card
        width: tipText.width + 12
        height: tipText.height + 6
        Rectangle {
            anchors.fill: parent
            color: "transparent"
            border.width: 1
            border.color: root.pal.outline
        }
        Text {
            id: tipText
            objectName: "helpTipText"
            x: 6; y: 3
            width: Math.min(implicitWidth, 300)
            text: root.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: root.pal.text
        }
    }
}
