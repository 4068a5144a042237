import QtQuick
import Wren.Kit

// The round new-message button at the top of the icon rail; files dropped on it are attached.
Item {
    id: root
    property var pal
    property color accent
    signal clicked()
    signal filesDropped(var urls)

    width: 40
    height: 40
    scale: area.pressed ? 0.94 : 1
    Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
    Accessible.role: Accessible.Button
    Accessible.name: "New Message"
    Accessible.onPressAction: root.clicked()

    // The shadow stays system blue whatever the disc's colour.
    SoftShadow {
        blur: 4
        offsetY: 2
        cornerRadius: 20
        strength: 0.3
        color: Qt.rgba(0, 122 / 255, 1, 1)
    }
    Rectangle {
        objectName: "composeDisc"
        width: 40; height: 40
        radius: 20
        color: root.accent
    }
    Icon {
        anchors.centerIn: parent
        width: 16; height: 16; size: 16
        weight: 1
        name: "pencil-edit-02"
        color: "white"
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onPressed: mouse => mouse.accepted = Kit.inCircle(mouse.x, mouse.y, width, height)
        onClicked: root.clicked()
    }
    DropArea {
        anchors.fill: parent
        keys: ["text/uri-list"]
        onDropped: drop => {
            if (!drop.hasUrls)
                return
            root.filesDropped(drop.urls)
            drop.accept(Qt.CopyAction)
        }
    }
    OptionalHelp { text: CommandKeys.text("New Message (⌘N)"); pal: root.pal }
}
