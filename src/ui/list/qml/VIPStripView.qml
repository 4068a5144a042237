import QtQuick
import Wren.Kit

// The VIPs' pictures above the VIPs mailbox: a click narrows the mailbox to one of them, a second
// click widens it again; each has "Remove from VIPs" in its menu.
Item {
    id: root
    property var pal: Kit.light
    property var strip
    readonly property color blue: "#3f86f7"

    objectName: "vipStrip"
    implicitHeight: 10 + 36 + 4 + 14 + 10
    Flickable {
        anchors.fill: parent
        contentWidth: chips.width + 32
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.HorizontalFlick
        clip: true
        Row {
            id: chips
            x: 16; y: 10
            spacing: 14
            Repeater {
                model: root.strip.chips
                delegate: Item {
                    id: chip
                    required property var modelData
                    objectName: "vip:" + modelData.vip
                    width: chipColumn.width
                    height: chipColumn.height
                  Column {
                    id: chipColumn
                    spacing: 4
                    Item {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 36; height: 36
                        Avatar {
                            pal: root.pal
                            name: chip.modelData.name
                            email: chip.modelData.vip
                            size: 36
                        }
                        Rectangle {
                            x: -3; y: -3
                            width: 42; height: 42; radius: 21
                            color: "transparent"
                            border.width: 2
                            border.color: chip.modelData.chosen ? root.blue : "transparent"
                        }
                    }
                    Text {
                        width: 52
                        horizontalAlignment: Text.AlignHCenter
                        text: chip.modelData.label
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pointSize: 10.5 * 0.75
                        color: root.pal.text2
                    }
                  }
                    DropMenuState {
                        id: menu
                        items: () => [{ title: "Remove from VIPs", action: () => root.strip.remove(chip.modelData.vip) }]
                    }
                    MouseArea {
                        anchors.fill: parent
                        acceptedButtons: Qt.LeftButton | Qt.RightButton
                        onClicked: mouse => {
                            if (mouse.button === Qt.RightButton)
                                menu.open(chip)
                            else
                                root.strip.click(chip.modelData.vip)
                        }
                    }
                }
            }
        }
    }
    Hairline {
        anchors.bottom: parent.bottom
        width: parent.width
        pal: root.pal
    }
}
