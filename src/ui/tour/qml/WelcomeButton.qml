import QtQuick
import Wren.Kit

// The welcome page's start button: a capsule that inverts with the appearance, lifting a little
// under the pointer and shrinking while pressed.
Item {
    id: root
    property bool dark
    signal clicked()

    readonly property bool hover: area.containsMouse
    readonly property bool down: area.pressed && area.containsPress
    readonly property color ink: dark ? "#0B0B0F" : "white"

    implicitWidth: Math.max(196, label.implicitWidth + 60)
    implicitHeight: 46
    width: implicitWidth
    height: implicitHeight
    activeFocusOnTab: true
    Keys.onSpacePressed: clicked()
    Accessible.role: Accessible.Button
    Accessible.name: "Get Started"
    Accessible.onPressAction: clicked()
    scale: down ? 0.97 : hover ? 1.02 : 1
    opacity: down ? 0.9 : 1
    Behavior on scale { NumberAnimation { duration: Kit.springMs(0.3, 0.7); easing: Kit.springEasing(0.3, 0.7) } }
    Behavior on opacity { NumberAnimation { duration: Kit.springMs(0.2, 0.8) } }

    SoftShadow {
        cornerRadius: height / 2
        blur: root.hover ? 22 : 14
        offsetY: root.dark ? 0 : 7
        color: root.dark ? "white" : "black"
        strength: root.dark ? (root.hover ? 0.22 : 0.12) : (root.hover ? 0.26 : 0.18)
    }
    Rectangle {
        objectName: "welcomeStartFill"
        anchors.fill: parent
        radius: height / 2
        color: root.dark ? "white" : "#141417"
    }
    // The rim, drawn as a slightly smaller capsule over a gradient one.
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        gradient: Gradient {
            GradientStop { position: 0; color: root.dark ? "white" : Qt.rgba(1, 1, 1, 0.22) }
            GradientStop { position: 1; color: root.dark ? Qt.rgba(0.82, 0.82, 0.82, 1) : Qt.rgba(1, 1, 1, 0) }
        }
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: 1
        radius: height / 2
        color: root.dark ? "white" : "#141417"
    }
    Row {
        id: label
        anchors.centerIn: parent
        spacing: 8
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Get Started"
            textFormat: Text.PlainText
            font.pointSize: 15 * 0.75
            font.weight: Font.DemiBold
            font.letterSpacing: -0.2
            color: root.ink
        }
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "arrow-right-01"
            size: 15
            weight: 1.35
            color: root.ink
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onPressed: mouse => mouse.accepted = Kit.inCapsule(mouse.x, mouse.y, width, height)
        onClicked: root.clicked()
    }
    FocusRing { cornerRadius: root.height / 2 }
}
