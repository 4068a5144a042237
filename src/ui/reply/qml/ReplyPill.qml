import QtQuick
import Wren.Kit

// A capsule of the quick reply's pill row: an icon with an optional word; the primary one filled with
// the accent, the others on the card with an outline. It shrinks a little while pressed.
Item {
    id: root
    property var pal: Kit.light
    property color accent: "#007AFF"
    property string icon
    property string title
    property string help
    property bool primary: false
    signal clicked()

    readonly property bool hover: area.containsMouse
    readonly property bool titled: title !== ""
    activeFocusOnTab: true
    Keys.onSpacePressed: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Accessible.role: Accessible.Button
    Accessible.name: titled ? title : help
    Accessible.onPressAction: clicked()

    implicitHeight: 36
    implicitWidth: Math.max(36, content.implicitWidth + (titled ? 32 : 0))
    scale: area.pressed ? 0.9 : 1
    Behavior on scale { SpringAnimation { spring: Kit.spring(0.22, 0.6).spring; damping: Kit.spring(0.22, 0.6).damping; epsilon: 0.001 } }

    Rectangle {
        objectName: "pillFill"
        anchors.fill: parent
        radius: height / 2
        color: root.primary ? Qt.rgba(root.accent.r, root.accent.g, root.accent.b, root.hover ? 0.88 : 1)
                            : root.hover ? Qt.rgba(root.pal.text.r, root.pal.text.g, root.pal.text.b, 0.06)
                                         : root.pal.card
        border.width: root.primary ? 0 : 1
        border.color: root.pal.outline
        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutQuad } }
    }
    Row {
        id: content
        anchors.centerIn: parent
        spacing: 6
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            width: 14; height: 14; size: 14
            weight: 1
            name: root.icon
            color: root.primary ? "white" : root.pal.text
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.titled
            text: root.title
            textFormat: Text.PlainText
            font.pointSize: 13.5 * 0.75 // 13.5 pixels at 96 dpi: pixel sizes are whole numbers
            font.weight: Font.Medium
            color: root.primary ? "white" : root.pal.text
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onPressed: mouse => mouse.accepted = Kit.inCapsule(mouse.x, mouse.y, width, height)
        onClicked: root.clicked()
    }
    OptionalHelp { text: root.help; pal: root.pal }
    FocusRing { cornerRadius: root.height / 2 }
}
