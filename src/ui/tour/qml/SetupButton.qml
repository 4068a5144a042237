import QtQuick
import Wren.Kit

// The tour's buttons in their four looks: "primary" (the forward capsule), "circle" (back),
// "small" (a grey capsule in a row) and "link" (plain text). Labels are drawn as plain text.
Item {
    id: root
    property string look: "primary"
    property string text
    // A kit symbol before the text, or alone in the circle.
    property string symbol
    property real symbolSize: 10
    property bool dark
    property string accessibleName: text
    signal clicked()

    readonly property bool hover: area.containsMouse
    readonly property bool down: area.pressed && area.containsPress
    readonly property SetupInk ink: SetupInk { dark: root.dark }
    readonly property real labelSize: look === "primary" ? 13.5 : look === "small" ? 12 : 12.5
    readonly property color labelColor: look === "primary" ? (dark ? "black" : "white")
                                      : look === "link" && !hover ? ink.secondary : ink.primary
    readonly property color hoverFill: dark ? Qt.rgba(58 / 255, 58 / 255, 61 / 255, 1) : Qt.rgba(220 / 255, 220 / 255, 226 / 255, 1)

    activeFocusOnTab: enabled
    Keys.onSpacePressed: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.onPressAction: clicked()

    implicitHeight: look === "primary" || look === "circle" ? 36 : 24
    implicitWidth: look === "circle" ? 36
                 : look === "primary" ? Math.max(132, label.implicitWidth + 48)
                 : look === "small" ? Math.max(52, label.implicitWidth + 24)
                 : label.implicitWidth + 16
    opacity: look === "primary" ? (enabled ? 1 : 0.3)
           : look === "small" ? (!enabled ? 0.4 : down ? 0.75 : 1)
           : look === "link" && down ? 0.7 : 1
    scale: down ? (look === "primary" ? 0.97 : look === "circle" ? 0.94 : 1) : 1
    Behavior on scale { NumberAnimation { duration: Kit.springMs(0.2, 0.8); easing: Kit.springEasing(0.2, 0.8) } }

    Rectangle {
        objectName: "buttonFill"
        anchors.fill: parent
        visible: root.look !== "link"
        radius: height / 2
        color: root.look === "primary" ? (root.dark ? "white" : Qt.rgba(29 / 255, 29 / 255, 31 / 255, 1))
             : root.hover && root.enabled ? root.hoverFill : root.ink.chip
        Behavior on color { ColorAnimation { duration: root.look === "small" ? 120 : 150; easing.type: Easing.OutQuad } }
    }
    // The primary capsule brightens (light) or darkens (dark) a little under the pointer.
    Rectangle {
        anchors.fill: parent
        visible: root.look === "primary"
        radius: height / 2
        color: root.dark ? "black" : "white"
        opacity: root.hover && root.enabled ? (root.dark ? 0.06 : 0.08) : 0
        Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
    }
    Row {
        id: label
        anchors.centerIn: parent
        spacing: 5
        Icon {
            visible: root.symbol !== ""
            anchors.verticalCenter: parent.verticalCenter
            symbol: true
            name: root.symbol
            size: root.symbolSize
            weight: 1.6
            color: root.labelColor
        }
        Text {
            visible: root.text !== ""
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            textFormat: Text.PlainText
            font.pointSize: (root.labelSize) * 0.75
            font.weight: root.look === "primary" ? Font.DemiBold : Font.Medium
            color: root.labelColor
            Behavior on color { ColorAnimation { duration: 120 } }
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        enabled: root.enabled
        cursorShape: Qt.PointingHandCursor
        onPressed: mouse => mouse.accepted = root.look === "link" || Kit.inCapsule(mouse.x, mouse.y, width, height)
        onClicked: root.clicked()
    }
    FocusRing { cornerRadius: root.look === "link" ? 4 : root.height / 2 }
}
