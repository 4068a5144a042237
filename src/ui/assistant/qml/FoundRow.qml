import QtQuick
import Wren.Kit

// A message an answer found: sender picture, name and subject, the reason it was found, and its date.
// An id the store no longer holds draws nothing.
Item {
    id: root
    property var pal: Kit.light
    required property var row
    signal clicked()

    visible: row.present
    implicitHeight: visible ? Math.max(20, texts.implicitHeight) + 10 : 0
    activeFocusOnTab: visible
    Accessible.role: Accessible.Button
    Accessible.name: visible ? row.name + ", " + row.subject : ""
    Accessible.onPressAction: clicked()
    Keys.onSpacePressed: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    Avatar {
        id: avatar
        anchors.verticalCenter: parent.verticalCenter
        pal: root.pal
        size: 20
        width: 20; height: 20
        name: root.visible ? root.row.name : ""
        email: root.visible ? root.row.email : ""
    }
    Column {
        id: texts
        anchors.left: avatar.right
        anchors.leftMargin: 8
        anchors.right: date.left
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3
        Row {
            width: parent.width
            spacing: 6
            clip: true
            Text {
                id: sender
                text: root.visible ? root.row.name : ""
                textFormat: Text.PlainText
                font.pointSize: 12 * 0.75
                font.weight: Font.Medium
                color: root.pal.text
            }
            Text {
                width: Math.max(0, parent.width - sender.width - 6)
                text: root.visible ? root.row.subject : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pointSize: 12 * 0.75
                color: root.pal.text2
            }
        }
        Text {
            visible: text !== ""
            width: parent.width
            text: root.visible ? root.row.reason : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pointSize: 11 * 0.75
            color: root.pal.text2
        }
    }
    Text {
        id: date
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: root.visible ? root.row.date : ""
        textFormat: Text.PlainText
        font.pointSize: 11 * 0.75
        color: root.pal.text3
    }
    MouseArea {
        anchors.fill: parent
        enabled: root.visible
        onClicked: root.clicked()
    }
    FocusRing { cornerRadius: 6 }
}
