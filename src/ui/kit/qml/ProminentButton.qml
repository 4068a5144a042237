import QtQuick
import Wren.Kit

// The filled capsule of a main action: white label, a light upper and a dark lower rim, a thin
// blue shadow; it dims and shrinks a little while pressed.
Item {
    id: root
    property string text
    property color color: "#0A84FF"
    property real buttonHeight: 32
    // Off when the button draws its own label (a word and an icon); `text` still names it.
    property bool showsText: true
    signal clicked()

    activeFocusOnTab: enabled
    Keys.onSpacePressed: clicked()
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: clicked()

    readonly property bool down: area.pressed && area.containsPress
    readonly property color fill: Kit.saturated(color, enabled ? 1 : 0.3)
    implicitHeight: buttonHeight
    implicitWidth: label.implicitWidth + 28
    opacity: (enabled ? 1 : 0.4) * (down ? 0.85 : 1)
    scale: down ? 0.97 : 1
    Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
    Behavior on scale { SpringAnimation { spring: Kit.spring(0.25, 0.65).spring; damping: Kit.spring(0.25, 0.65).damping; epsilon: 0.001 } }

    Rectangle {
        y: 1; width: parent.width; height: parent.height
        radius: height / 2
        color: Qt.rgba(0, 40 / 255, 120 / 255, 0.25)
    }
    // The rim: the fill lightened at the top and darkened at the bottom, seen 1 wide around the inner capsule.
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.tint(root.fill, Qt.rgba(1, 1, 1, 0.30)) }
            GradientStop { position: 0.5; color: root.fill }
            GradientStop { position: 1; color: Qt.tint(root.fill, Qt.rgba(0, 0, 0, 0.12)) }
        }
    }
    Rectangle {
        anchors.fill: parent; anchors.margins: 1
        radius: height / 2
        color: root.fill
    }
    Text {
        id: label
        anchors.centerIn: parent
        visible: root.showsText
        text: root.text
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.weight: Font.Medium
        color: "white"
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
