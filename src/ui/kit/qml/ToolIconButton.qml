import QtQuick
import Wren.Kit

// The toolbar's icon button: a 36-point square (or a labelled capsule), a soft hover highlight,
// an optional blue badge, and a shrink while pressed.
Item {
    id: root
    property var pal: Kit.light
    property string icon
    property string help
    property color tint: "transparent"
    property bool badge: false
    property bool disabled: false
    property real iconSize: 16
    property string label
    signal clicked()

    activeFocusOnTab: !disabled
    Keys.onSpacePressed: if (!disabled) clicked()
    Accessible.role: Accessible.Button
    Accessible.name: labelled ? label : help
    Accessible.onPressAction: if (!disabled) clicked()

    readonly property color ink: tint.a > 0 ? tint : pal.text
    readonly property bool hover: area.containsMouse && !disabled
    readonly property bool labelled: label !== ""
    implicitHeight: 36
    implicitWidth: labelled ? labelRow.implicitWidth + 20 + 6 : 36
    opacity: disabled ? 0.35 : 1
    scale: area.pressed && !disabled ? 0.9 : 1
    Behavior on scale { SpringAnimation { spring: Kit.spring(0.22, 0.6).spring; damping: Kit.spring(0.22, 0.6).damping; epsilon: 0.001 } }

    Rectangle {
        visible: !root.labelled
        anchors.centerIn: parent
        width: 30; height: 30; radius: 15
        color: Qt.rgba(root.pal.text.r, root.pal.text.g, root.pal.text.b, root.hover ? 0.08 : 0)
        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutQuad } }
    }
    Icon {
        visible: !root.labelled
        anchors.centerIn: parent
        width: root.iconSize; height: root.iconSize; size: root.iconSize
        name: root.icon
        color: root.ink
    }
    Rectangle {
        visible: root.badge && !root.labelled
        x: root.width / 2 + 7 - 3; y: root.height / 2 - 7 - 3
        width: 6; height: 6; radius: 3
        color: Kit.unreadBlue
    }
    Rectangle {
        visible: root.labelled
        x: 3; anchors.verticalCenter: parent.verticalCenter
        width: parent.width - 6; height: 30; radius: 15
        color: Qt.rgba(root.pal.text.r, root.pal.text.g, root.pal.text.b, root.hover ? 0.08 : 0)
        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutQuad } }
        Row {
            id: labelRow
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                width: root.iconSize - 1; height: root.iconSize - 1; size: root.iconSize - 1
                name: root.icon
                color: root.ink
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.label
                textFormat: Text.PlainText
                font.pointSize: 12.5 * 0.75 // 12.5 pixels at 96 dpi: pixel sizes are whole numbers
                font.weight: Font.Medium
                color: root.ink
            }
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        enabled: !root.disabled
        onClicked: root.clicked()
    }
    OptionalHelp { text: root.help; pal: root.pal }
    FocusRing { cornerRadius: root.labelled ? 15 : 18 }
}
