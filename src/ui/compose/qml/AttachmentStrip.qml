import QtQuick
import Wren.Kit
import Wren.Compose

// The composer's attached files, one pill chip each in the composer's order, scrolling sideways
// without indicators; a chip's cross takes its file off the message. Shows only with files.
Flickable {
    id: root
    required property ComposerAttachments attachments
    property var pal: Kit.light

    objectName: "attachmentStrip"
    visible: attachments.chips.length > 0
    height: visible ? 52 : 0
    contentWidth: chips.width + 40
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Row {
        id: chips
        x: 20; y: 6
        spacing: 8
        Repeater {
            model: root.attachments.chips
            Rectangle {
                id: chip
                required property var modelData
                objectName: "attachment:" + modelData.name
                width: content.width + 20
                height: 40
                radius: 10
                color: root.pal.pill
                Row {
                    id: content
                    x: 10
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: chip.modelData.icon
                        size: 15
                        weight: 1
                        color: root.pal.text2
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        Text {
                            text: chip.modelData.name
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            color: root.pal.text
                        }
                        Text {
                            text: chip.modelData.size
                            textFormat: Text.PlainText
                            font.pointSize: 10.5 * 0.75
                            color: root.pal.text3
                        }
                    }
                    Item {
                        objectName: "removeAttachment:" + chip.modelData.name
                        anchors.verticalCenter: parent.verticalCenter
                        width: 15; height: 15
                        activeFocusOnTab: true
                        Accessible.role: Accessible.Button
                        Accessible.name: "Remove " + chip.modelData.name
                        Accessible.onPressAction: root.attachments.remove(chip.modelData.id)
                        Keys.onSpacePressed: root.attachments.remove(chip.modelData.id)
                        Keys.onReturnPressed: root.attachments.remove(chip.modelData.id)
                        Keys.onEnterPressed: root.attachments.remove(chip.modelData.id)
                        Icon {
                            anchors.centerIn: parent
                            name: "cancel-01"
                            size: 11
                            weight: 1
                            color: root.pal.text3
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: root.attachments.remove(chip.modelData.id)
                        }
                        FocusRing { cornerRadius: 4 }
                    }
                }
            }
        }
    }
}
