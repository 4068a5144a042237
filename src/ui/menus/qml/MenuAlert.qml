import QtQuick
import Wren.Kit

// A small modal alert over its parent: a title, an explaining line, an accessory (a field), the main
// action and Cancel. Clicks outside the card are swallowed; Return and Escape are the field's to send.
Rectangle {
    id: root
    property var pal: Kit.light
    property string title
    property string detail
    property string action
    property bool actionEnabled: true
    default property alias accessory: accessorySlot.data
    signal accepted()
    signal cancelled()

    anchors.fill: parent
    color: Qt.rgba(0, 0, 0, 0.25)
    MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; onWheel: (wheel) => wheel.accepted = true }

    Rectangle {
        objectName: "alertCard"
        anchors.centerIn: parent
        width: 300
        height: column.implicitHeight + 36
        radius: 13
        color: root.pal.card
        border.color: root.pal.hair

        Column {
            id: column
            x: 18; y: 18
            width: parent.width - 36
            spacing: 10
            Text {
                width: parent.width
                text: root.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: root.pal.text
            }
            Text {
                width: parent.width
                visible: root.detail !== ""
                text: root.detail
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: root.pal.text2
            }
            Item {
                id: accessorySlot
                width: parent.width
                height: childrenRect.height
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                SecondaryButton {
                    objectName: "alertCancel"
                    text: "Cancel"
                    pal: root.pal
                    onClicked: root.cancelled()
                }
                ProminentButton {
                    objectName: "alertAction"
                    text: root.action
                    enabled: root.actionEnabled
                    onClicked: root.accepted()
                }
            }
        }
    }
}
