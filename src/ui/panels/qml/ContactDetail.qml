import QtQuick
import QtQuick.Controls
import Wren.Kit
import Wren.Panels

// The card of one person: who they are, the three actions and their newest messages. Subjects stay
// plain text.
Item {
    id: root
    required property ContactDetailModel detail
    property var pal: Kit.light

    objectName: "contactDetail"

    Row {
        id: head
        x: 44; y: 34
        width: parent.width - 88
        spacing: 16
        Avatar {
            id: avatar
            anchors.verticalCenter: parent.verticalCenter
            size: 56
            pal: root.pal
            name: root.detail.name
            email: root.detail.email
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - avatar.width - 16
            spacing: 4
            Text {
                objectName: "contactName"
                width: parent.width
                text: root.detail.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pointSize: 22 * 0.75
                font.weight: Font.DemiBold
                font.letterSpacing: -0.3
                color: root.pal.text
            }
            Text {
                width: parent.width
                text: root.detail.email
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pointSize: 13 * 0.75
                color: root.pal.text2
            }
            Text {
                objectName: "contactSummary"
                width: parent.width
                text: root.detail.summary
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pointSize: 12 * 0.75
                color: root.pal.text3
            }
        }
    }
    Row {
        id: buttons
        x: 44
        y: head.y + head.height + 18
        spacing: 8
        ProminentButton {
            objectName: "newMessage"
            text: "New Message"
            color: Qt.rgba(0, 122 / 255, 1, 1)
            buttonHeight: 32
            Keys.onReturnPressed: clicked()
            onClicked: root.detail.newMessage()
        }
        SecondaryButton {
            objectName: "vipButton"
            pal: root.pal
            text: root.detail.vipTitle
            buttonHeight: 32
            Keys.onReturnPressed: clicked()
            onClicked: root.detail.toggleVIP()
        }
        SecondaryButton {
            objectName: "searchTheirMail"
            pal: root.pal
            text: "Search Their Mail"
            buttonHeight: 32
            Keys.onReturnPressed: clicked()
            onClicked: root.detail.searchTheirMail()
        }
    }
    Hairline {
        id: line
        x: 44
        y: buttons.y + buttons.height + 22
        width: parent.width - 88
        pal: root.pal
    }
    PanelList {
        id: messages
        objectName: "contactMessages"
        y: line.y + 1
        width: parent.width
        height: parent.height - y
        model: root.detail
        choose: (index) => root.detail.open(messages.itemAtIndex(index).messageID)
        delegate: Item {
            id: row
            required property int index
            required property string messageID
            required property string icon
            required property string subject
            required property string date
            objectName: "message:" + messageID
            width: ListView.view.width
            height: 36
            Icon {
                id: kind
                objectName: "messageIcon"
                x: 44
                anchors.verticalCenter: parent.verticalCenter
                width: 14; height: 14; size: 14
                weight: 1
                name: row.icon
                color: root.pal.text3
            }
            Text {
                x: kind.x + kind.width + 10
                width: dateText.x - 10 - x
                anchors.verticalCenter: parent.verticalCenter
                text: row.subject
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pointSize: 13 * 0.75
                color: root.pal.text
            }
            Text {
                id: dateText
                x: parent.width - 44 - width
                anchors.verticalCenter: parent.verticalCenter
                text: row.date
                textFormat: Text.PlainText
                font.pointSize: 12 * 0.75
                color: root.pal.text3
            }
            MouseArea {
                anchors.fill: parent
                onClicked: root.detail.open(row.messageID)
            }
        }
    }
}
