import QtQuick
import Wren.Kit
import Wren.App

// The menu-bar extra's popup: the unread count, the newest sign-in codes, the newest primary mail and
// three commands, 320 points wide and as high as its rows.
Column {
    id: root
    required property MenuBarModel model
    // The label colours follow the appearance; the avatars always draw on the light palette.
    property var pal: Kit.light
    readonly property color green: pal.isDark ? Qt.rgba(48 / 255, 209 / 255, 88 / 255, 1)
                                              : Qt.rgba(52 / 255, 199 / 255, 89 / 255, 1)
    readonly property real inset: 14
    readonly property real stackSpacing: 8

    width: 320
    spacing: 0

    component Label: Text {
        textFormat: Text.PlainText
        maximumLineCount: 1
        elide: Text.ElideRight
        color: root.pal.text
    }
    component SectionTitle: Item {
        property alias text: title.text
        width: root.width
        height: 10 + title.height
        Label {
            id: title
            x: root.inset
            y: 10
            width: parent.width - 2 * root.inset
            font.pointSize: 10.5 * 0.75
            font.weight: Font.Medium
            font.letterSpacing: 0.4
            color: root.pal.text2
        }
    }
    component Divider: Item {
        width: root.width
        height: 6 + 1
        Hairline { y: 6; width: parent.width; pal: root.pal }
    }
    component FooterButton: Label {
        id: button
        signal clicked
        font.pointSize: 12 * 0.75
        opacity: tap.pressed ? 0.6 : 1
        TapHandler { id: tap; onTapped: button.clicked() }
    }

    Item {
        objectName: "menuBarHeader"
        width: root.width
        height: 40
        Row {
            x: root.inset
            width: parent.width - 2 * root.inset
            anchors.verticalCenter: parent.verticalCenter
            spacing: root.stackSpacing
            AppMark {
                anchors.verticalCenter: parent.verticalCenter
                width: 18; height: 18
            }
            Label {
                id: productName
                anchors.verticalCenter: parent.verticalCenter
                text: "Wrenfield"
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
        }
        Label {
            objectName: "menuBarUnread"
            anchors.right: parent.right
            anchors.rightMargin: root.inset
            anchors.verticalCenter: parent.verticalCenter
            text: root.model.unreadText
            font.pointSize: 11.5 * 0.75
            color: root.pal.text2
        }
    }
    Hairline { width: root.width; pal: root.pal }

    Column {
        objectName: "menuBarCodes"
        visible: root.model.codes.length > 0
        width: root.width
        SectionTitle { text: "SIGN-IN CODES" }
        Repeater {
            model: root.model.codes
            delegate: Item {
                id: codeRow
                required property var modelData
                objectName: "codeRow:" + modelData.id
                width: root.width
                height: 38
                opacity: codeTap.pressed ? 0.6 : 1
                TapHandler { id: codeTap; onTapped: root.model.activateCode(codeRow.modelData.id) }
                Column {
                    x: root.inset
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 2 * root.inset - trailing.width - root.stackSpacing
                    spacing: 1
                    Label {
                        width: parent.width
                        text: codeRow.modelData.sender
                        font.pointSize: 12.5 * 0.75
                        font.weight: Font.Medium
                    }
                    Label {
                        width: parent.width
                        text: codeRow.modelData.when
                        font.pointSize: 10.5 * 0.75
                        color: root.pal.text2
                    }
                }
                Label {
                    id: trailing
                    objectName: "codeTrailing"
                    anchors.right: parent.right
                    anchors.rightMargin: root.inset
                    anchors.verticalCenter: parent.verticalCenter
                    text: codeRow.modelData.trailing
                    font.family: "monospace"
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: codeRow.modelData.copied ? root.green : root.pal.text
                }
            }
        }
        Divider {}
    }

    SectionTitle { text: "LATEST MAIL" }
    Repeater {
        model: root.model.latest
        delegate: Item {
            id: mailRow
            required property var modelData
            objectName: "mailRow:" + modelData.id
            width: root.width
            height: 40
            opacity: mailTap.pressed ? 0.6 : 1
            TapHandler { id: mailTap; onTapped: root.model.openMessage(mailRow.modelData.id) }
            Avatar {
                id: avatar
                x: root.inset
                anchors.verticalCenter: parent.verticalCenter
                pal: Kit.light
                name: mailRow.modelData.name
                email: mailRow.modelData.email
                size: 22
                unreadDot: mailRow.modelData.unread
            }
            Column {
                x: avatar.x + avatar.width + root.stackSpacing
                anchors.verticalCenter: parent.verticalCenter
                width: date.x - x - root.stackSpacing
                spacing: 1
                Label {
                    objectName: "mailSender"
                    width: parent.width
                    text: mailRow.modelData.name
                    font.pointSize: 12.5 * 0.75
                    font.weight: mailRow.modelData.unread ? Font.DemiBold : Font.Normal
                }
                Label {
                    width: parent.width
                    text: mailRow.modelData.subject
                    font.pointSize: 11.5 * 0.75
                    color: root.pal.text2
                }
            }
            Label {
                id: date
                anchors.right: parent.right
                anchors.rightMargin: root.inset
                anchors.verticalCenter: parent.verticalCenter
                text: mailRow.modelData.date
                font.pointSize: 10.5 * 0.75
                color: root.pal.text2
            }
        }
    }
    Divider {}

    Item {
        width: root.width
        height: 38
        FooterButton {
            objectName: "menuBarOpen"
            x: root.inset
            anchors.verticalCenter: parent.verticalCenter
            text: "Open Wrenfield"
            onClicked: root.model.openMainWindow()
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: root.inset
            anchors.verticalCenter: parent.verticalCenter
            spacing: root.stackSpacing
            FooterButton {
                objectName: "menuBarCheck"
                text: "Check for Mail"
                onClicked: root.model.checkMail()
            }
            FooterButton {
                objectName: "menuBarQuit"
                text: "Quit"
                onClicked: root.model.quit()
            }
        }
    }
}
