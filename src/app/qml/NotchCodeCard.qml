import QtQuick
import Wren.Kit
import Wren.App

// The open alert: who sent the code, four quick actions, the code itself and its copy button.
Column {
    id: card
    required property NotchModel model
    property NotchPanels panels: null
    readonly property color green: Qt.rgba(48 / 255, 209 / 255, 88 / 255, 1)
    readonly property bool copiedState: model.copied || model.autoCopied
    readonly property var copySpring: Kit.spring(0.3, 0.75)

    spacing: 14

    Row {
        width: parent.width
        spacing: 12

        Item {
            width: 40; height: 40
            anchors.verticalCenter: parent.verticalCenter
            Avatar {
                name: card.model.senderName
                email: card.model.senderEmail
                size: 40
            }
            // The disc's corner 4 right of and 3 below the picture's; the item reaches beyond the
            // disc by its ring and shadow. It keeps the light palette the alert leaves untouched.
            ProviderBadge {
                id: badge
                objectName: "notchBadge"
                visible: card.model.badgeProvider !== ""
                size: 15
                provider: card.model.badgeProvider === "" ? "imap" : card.model.badgeProvider
                colorIndex: card.model.badgeColorIndex
                accountName: card.model.badgeAccountName
                x: 40 + 4 - size - (width - size) / 2
                y: 40 + 3 - size - (height - size) / 2
            }
        }

        Column {
            id: texts
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 40 - actions.width - 2 * 12 - 8
            spacing: 2
            Text {
                objectName: "notchTitle"
                width: parent.width
                text: card.model.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: "white"
            }
            Text {
                objectName: "notchSubject"
                width: parent.width
                text: card.model.subject
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pointSize: 12.5 * 0.75 // 12.5 pixels at 96 dpi
                color: Qt.rgba(1, 1, 1, 0.7)
            }
            TapHandler {
                onTapped: if (card.panels) card.panels.openMessage()
            }
        }

        Row {
            id: actions
            anchors.verticalCenter: parent.verticalCenter
            x: parent.width - width
            spacing: 6
            NotchRoundButton { objectName: "notchMarkRead"; icon: "mail-open-01"; help: "Mark as Read"; onClicked: if (card.panels) card.panels.markRead() }
            NotchRoundButton { objectName: "notchArchive"; icon: "archive-03"; help: "Archive"; onClicked: if (card.panels) card.panels.archive() }
            NotchRoundButton { objectName: "notchDelete"; icon: "delete-02"; help: "Delete"; onClicked: if (card.panels) card.panels.trash() }
            NotchRoundButton { objectName: "notchClose"; icon: "cancel-01"; help: "Close"; onClicked: if (card.panels) card.panels.hide() }
        }
    }

    Rectangle {
        id: codeRow
        objectName: "notchCodeRow"
        width: parent.width
        height: 50
        radius: height / 2
        color: Qt.rgba(1, 1, 1, 0.09)

        TapHandler {
            onTapped: if (card.panels) card.panels.copy()
        }

        Row {
            anchors.left: parent.left
            anchors.leftMargin: 18
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                width: 16; height: 16; size: 16
                weight: 1
                name: "key-01"
                color: Qt.rgba(1, 1, 1, 0.55)
            }
            Text {
                objectName: "notchCode"
                anchors.verticalCenter: parent.verticalCenter
                text: card.model.code
                textFormat: Text.PlainText
                font.pixelSize: 24
                font.weight: Font.Bold
                font.letterSpacing: 1
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 24 * 0.6
                color: card.model.copied ? card.green : "white"
                Behavior on color { ColorAnimation { duration: 250 } }
            }
            Text {
                objectName: "notchCopiedNote"
                anchors.verticalCenter: parent.verticalCenter
                visible: opacity > 0
                opacity: card.copiedState ? 1 : 0
                text: qsTr("Copied \u00b7 Ctrl+V to paste")
                font.pointSize: 12.5 * 0.75 // 12.5 pixels at 96 dpi
                color: Qt.rgba(1, 1, 1, 0.55)
                Behavior on opacity { NumberAnimation { duration: 200 } }
            }
        }

        Rectangle {
            id: copyButton
            objectName: "notchCopy"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: copyLabel.width + 32
            height: 32
            radius: height / 2
            color: card.model.copied ? card.green : Qt.rgba(1, 1, 1, copyHover.hovered ? 0.22 : 0.14)
            scale: copyTap.pressed ? 0.97 : 1
            Behavior on scale { SpringAnimation { spring: Kit.spring(0.2, 0.7).spring; damping: Kit.spring(0.2, 0.7).damping; epsilon: 0.001 } }
            Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }

            Row {
                id: copyLabel
                anchors.centerIn: parent
                spacing: 5
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: card.model.copied
                    width: 13; height: 13; size: 13
                    weight: 1.6
                    name: "tick-02"
                    color: "black"
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.model.copied ? qsTr("Copied") : qsTr("Copy")
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: card.model.copied ? "black" : "white"
                }
            }
            HoverHandler { id: copyHover }
            TapHandler {
                id: copyTap
                onTapped: if (card.panels) card.panels.copy()
            }
            OptionalHelp { text: qsTr("Copy") + " " + card.model.code; pal: Kit.dark }
        }
    }
}
