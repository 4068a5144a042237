import QtQuick
import Wren.Kit

// A tooltip and accessibility label for the item it fills, only when `text` is given. The tip
// draws its own plain text: a Controls ToolTip reads markup and would fetch what the text names.
Item {
    id: root
    property string text
    property var pal: Kit.light
    property int delay: Kit.tooltipDelay
    // While set (its button's menu is open) the tip stays away: it would cover the menu's first row.
    property bool suppressed: false
    onSuppressedChanged: if (suppressed) tip.visible = false
    anchors.fill: parent
    Accessible.name: text
    Accessible.ignored: text === ""

    HoverHandler {
        id: hover
        enabled: root.text !== ""
        onHoveredChanged: if (!hovered) tip.visible = false
    }
    Timer {
        interval: root.delay
        running: hover.hovered && root.text !== "" && !root.suppressed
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
