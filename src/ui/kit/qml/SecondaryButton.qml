import QtQuick
import Wren.Kit

// The quiet capsule of a secondary action in palette colours; the pressed fill is not animated.
Item {
    id: root
    property var pal: Kit.light
    property string text
    // A platform symbol name drawn before the text; none when empty.
    property string symbol
    property real buttonHeight: 28
    // An action that deletes something: its label in the system red.
    property bool destructive: false
    readonly property color ink: destructive ? (pal.isDark ? "#FF453A" : "#FF3B30") : pal.text
    signal clicked()

    activeFocusOnTab: enabled
    Keys.onSpacePressed: clicked()
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: clicked()

    readonly property bool down: area.pressed && area.containsPress
    implicitHeight: buttonHeight
    implicitWidth: content.implicitWidth + 28
    opacity: enabled ? 1 : 0.4
    Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Kit.saturated(root.down ? root.pal.selection : root.pal.card, root.enabled ? 1 : 0.3)
        border.width: 1
        border.color: root.pal.outline
    }
    Row {
        id: content
        anchors.centerIn: parent
        spacing: 6
        Icon {
            visible: root.symbol !== ""
            anchors.verticalCenter: parent.verticalCenter
            width: 13; height: 13; size: 13; weight: 1.3
            symbol: true; name: root.symbol
            color: root.ink
        }
        Text {
            visible: root.text !== ""
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: Font.Medium
            color: root.ink
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        enabled: root.enabled
        onPressed: mouse => mouse.accepted = Kit.inCapsule(mouse.x, mouse.y, width, height)
        onClicked: root.clicked()
    }
    FocusRing { cornerRadius: root.height / 2 }
}
