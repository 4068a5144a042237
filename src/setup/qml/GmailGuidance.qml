import QtQuick
import Wren.Kit
import Wren.Setup

// The Gmail credentials block and, 4 below, the card of steps to an app password.
Column {
    id: root
    required property AddAccountController controller
    property var pal: Kit.light
    spacing: 4

    Column {
        width: root.width
        spacing: 12
        GmailField {
            objectName: "gmailEmail"
            width: root.width
            pal: root.pal
            title: "Email address"
            // Only on Gmail's form, where this block shows.
            initialFocus: root.visible
            text: root.controller.email
            placeholder: "name@example.com"
            onEdited: value => root.controller.email = value
        }
        GmailField {
            objectName: "gmailPassword"
            width: root.width
            pal: root.pal
            title: "App password"
            secret: true
            text: root.controller.password
            placeholder: "xxxx xxxx xxxx xxxx"
            onEdited: value => root.controller.password = value
        }
        Row {
            objectName: "gmailHint"
            visible: root.controller.showGmailHint
            spacing: 5
            readonly property color ink: root.pal.isDark ? Qt.rgba(249 / 255, 190 / 255, 107 / 255, 1)
                                                         : Qt.rgba(148 / 255, 80 / 255, 22 / 255, 1)
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                symbol: true; name: "exclamationmark.circle"; size: 12; weight: 1
                color: parent.ink
            }
            Text {
                text: "Google app passwords have 16 characters, excluding spaces."
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: parent.ink
            }
        }
    }
    Rectangle {
        objectName: "gmailSteps"
        width: root.width
        height: steps.height + 28
        radius: 12
        color: root.pal.pill
        border.width: 1
        border.color: root.pal.outline
        Column {
            id: steps
            x: 14; y: 14
            width: parent.width - 28
            spacing: 10
            Row {
                spacing: 6
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: true; name: "key"; size: 14; weight: 1.2
                    color: root.pal.text
                }
                Text {
                    text: "Get a Google app password"
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: root.pal.text
                    Accessible.role: Accessible.Heading
                }
            }
            Column {
                width: parent.width
                spacing: 8
                GmailStep {
                    width: parent.width; pal: root.pal; number: 1
                    text: "Turn on 2-Step Verification."; link: "Open settings"
                    onOpen: root.controller.openLink("twoStep")
                }
                GmailStep {
                    width: parent.width; pal: root.pal; number: 2
                    text: "Create an app password named Wrenfield."; link: "Open App Passwords"
                    onOpen: root.controller.openLink("appPasswords")
                }
                GmailStep {
                    width: parent.width; pal: root.pal; number: 3
                    text: "Paste the 16-character password above. Spaces are optional."
                }
            }
            Rectangle { width: parent.width; height: 1; color: root.pal.hair }
            SheetText {
                width: parent.width
                text: "For work or school accounts, your administrator may disable app passwords."
                font.pixelSize: 11
                color: root.pal.text2
            }
        }
    }
}
