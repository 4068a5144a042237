import QtQuick
import Wren.Kit
import Wren.Setup

// One provider of the chooser: a featured card or a compact row; a click chooses it.
Item {
    id: root
    required property AddAccountController controller
    property var pal: Kit.light
    property string kind
    property string title
    property string hint
    property bool featured: false

    readonly property bool hovered: controller.hoveredProvider === kind
    readonly property color blue: Qt.rgba(63 / 255, 134 / 255, 247 / 255, 1)
    readonly property bool card: featured || kind === "imap"

    objectName: "tile-" + kind
    // Insets at the sides only: a featured card grows past 94 only for a taller face.
    implicitHeight: featured ? Math.max(94, face.implicitHeight) : 44
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: hint
    Accessible.onPressAction: controller.choose(kind, "signIn")
    // The chooser has no default button: Return chooses the focused provider, as Space does.
    activeFocusOnTab: true
    Keys.onSpacePressed: controller.choose(kind, "signIn")
    Keys.onReturnPressed: controller.choose(kind, "signIn")
    Keys.onEnterPressed: controller.choose(kind, "signIn")

    Rectangle {
        objectName: "tileFill"
        anchors.fill: parent
        radius: 12
        color: root.hovered ? Qt.rgba(63 / 255, 134 / 255, 247 / 255, 0.09) : root.card ? root.pal.pill : "transparent"
        border.width: 1
        border.color: root.hovered ? Qt.rgba(63 / 255, 134 / 255, 247 / 255, 0.4) : root.card ? root.pal.outline : "transparent"
    }
    Column {
        id: face
        visible: root.featured
        x: 12
        width: root.width - 24
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        Item {
            width: parent.width
            height: 35
            Rectangle {
                width: 35; height: 35
                radius: 9
                color: root.pal.card
                ProviderLogo { anchors.centerIn: parent; kind: root.kind; size: 25; width: 25; height: 25; secondary: root.pal.text2 }
            }
            Icon {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                symbol: true; name: "chevron.right"; size: 9; weight: 1.25
                color: root.hovered ? root.blue : root.pal.text3
            }
        }
        ProviderLabel { width: parent.width; pal: root.pal; title: root.title; hint: root.hint }
    }
    Row {
        visible: !root.featured
        x: 10
        width: root.width - 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        Item {
            width: 26; height: 26
            anchors.verticalCenter: parent.verticalCenter
            ProviderLogo {
                anchors.centerIn: parent
                kind: root.kind
                size: root.kind === "imap" ? 21 : 19
                width: size; height: size
                secondary: root.pal.text2
            }
        }
        ProviderLabel {
            width: parent.width - 26 - 10 - 10 - 9 - 4
            anchors.verticalCenter: parent.verticalCenter
            pal: root.pal; title: root.title; hint: root.hint
        }
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            symbol: true; name: "chevron.right"; size: 9; weight: 1.25
            color: root.hovered ? root.blue : root.pal.text3
        }
    }
    HoverHandler {
        onHoveredChanged: root.controller.hover(root.kind, hovered)
    }
    TapHandler {
        onTapped: root.controller.choose(root.kind, "signIn")
    }
    FocusRing { cornerRadius: 12 }
}
