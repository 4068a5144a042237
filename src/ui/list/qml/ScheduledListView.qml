import QtQuick
import QtQuick.Controls
import Wren.Kit

// The outbox's later and failed messages in place of rows: send now (or retry), edit, cancel; a held
// message also "It arrived".
ListView {
    id: root
    property var pal: Kit.light
    property var scheduled
    readonly property color red: "#ef4444"
    readonly property color blue: "#3f86f7"

    objectName: "scheduledList"
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    model: scheduled.rows
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
    delegate: Item {
        id: entry
        required property var modelData
        width: ListView.view.width
        height: body.height + 24
        Avatar {
            x: 23.5; y: 12
            pal: root.pal
            name: entry.modelData.avatarName
            email: entry.modelData.avatarEmail
            size: 24
        }
        Column {
            id: body
            x: 23.5 + 24 + 10; y: 12
            width: entry.width - x - 23.5
            spacing: 3
            Item {
                width: parent.width
                height: Math.max(recipients.implicitHeight, status.implicitHeight)
                Text {
                    id: recipients
                    width: parent.width - status.width - 8
                    text: entry.modelData.recipients
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: root.pal.text
                }
                Text {
                    id: status
                    anchors.right: parent.right
                    text: entry.modelData.status
                    textFormat: Text.PlainText
                    font.pointSize: 11.5 * 0.75
                    color: entry.modelData.statusKind === "sending" ? root.pal.text2
                         : entry.modelData.statusKind === "failed" ? root.red : root.blue
                }
            }
            Text {
                width: parent.width
                text: entry.modelData.subject
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 13
                color: root.pal.text
            }
            Text {
                width: parent.width
                text: entry.modelData.preview
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 12
                color: root.pal.text2
            }
            Text {
                visible: entry.modelData.error !== ""
                width: parent.width
                text: entry.modelData.error
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pointSize: 11.5 * 0.75
                color: root.red
            }
            Item { width: 1; height: 4 }
            Row {
                spacing: 8
                enabled: entry.modelData.enabled
                SecondaryButton {
                    objectName: "scheduledArrived:" + entry.modelData.id
                    visible: entry.modelData.held
                    pal: root.pal; buttonHeight: 24
                    text: "It arrived"
                    onClicked: root.scheduled.confirmSent(entry.modelData.id)
                }
                SecondaryButton {
                    objectName: "scheduledSend:" + entry.modelData.id
                    pal: root.pal; buttonHeight: 24
                    text: entry.modelData.firstButton
                    onClicked: root.scheduled.sendNow(entry.modelData.id)
                }
                SecondaryButton {
                    pal: root.pal; buttonHeight: 24
                    text: "Edit"
                    onClicked: root.scheduled.edit(entry.modelData.id)
                }
                SecondaryButton {
                    pal: root.pal; buttonHeight: 24
                    text: "Cancel"
                    onClicked: root.scheduled.cancel(entry.modelData.id)
                }
            }
        }
        Hairline {
            x: 24.5
            width: entry.width - 49
            anchors.bottom: parent.bottom
            pal: root.pal
        }
    }
}
