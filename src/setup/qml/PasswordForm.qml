import QtQuick
import Wren.Kit
import Wren.Setup

// The password and server form of every account that signs in with a password.
Column {
    id: root
    required property AddAccountController controller
    property var pal: Kit.light
    readonly property bool gmail: controller.provider === "gmail"
    spacing: 10

    // Not while the sheet's Loader is still making this pane out of the controller's change: the
    // controller's answer is a change of its own, which would run the pane's binding again in the
    // middle of its evaluation. The timer goes with the pane, so a pane gone at once asks nothing.
    Timer {
        running: true
        interval: 0
        onTriggered: root.controller.formShown()
    }

    GmailGuidance {
        visible: root.gmail
        width: root.width
        controller: root.controller
        pal: root.pal
    }
    LabeledRow {
        visible: !root.gmail
        width: root.width
        pal: root.pal
        title: "Email address"
        SheetField {
            objectName: "emailField"
            width: parent.width
            initialFocus: !root.gmail
            pal: root.pal
            text: root.controller.email
            placeholder: "name@example.com"
            onEdited: value => root.controller.email = value
        }
    }
    LabeledRow {
        visible: !root.gmail
        width: root.width
        pal: root.pal
        title: root.controller.passwordTitle
        SheetField {
            objectName: "passwordField"
            width: parent.width
            pal: root.pal
            secret: true
            text: root.controller.password
            onEdited: value => root.controller.password = value
        }
    }
    Item {
        visible: !root.gmail && root.controller.passwordHelp !== ""
        width: root.width
        height: Math.max(help.implicitHeight, helpButton.visible ? 28 : 0)
        SheetText {
            id: help
            x: 116
            width: root.width - 116 - (helpButton.visible ? helpButton.width + 8 : 0)
            text: root.controller.passwordHelp
            font.pixelSize: 11
            color: root.pal.text2
        }
        SecondaryButton {
            id: helpButton
            anchors.right: parent.right
            visible: root.controller.helpButtonTitle !== ""
            pal: root.pal
            text: root.controller.helpButtonTitle
            buttonHeight: 28
            onClicked: root.controller.openLink("passwordHelp")
        }
    }
    // The disclosure with the names and servers.
    Column {
        width: root.width
        spacing: 8
        topPadding: 6
        Item {
            width: disclosure.width
            height: 18
            Row {
                id: disclosure
                anchors.verticalCenter: parent.verticalCenter
                spacing: 5
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: true
                    name: root.controller.showAdvanced ? "chevron.down" : "chevron.right"
                    size: 10; weight: 1.2
                    color: root.pal.text2
                }
                Text {
                    text: root.controller.advancedTitle
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: root.pal.text2
                }
            }
            TapHandler { onTapped: root.controller.showAdvanced = !root.controller.showAdvanced }
            activeFocusOnTab: true
            Keys.onSpacePressed: root.controller.showAdvanced = !root.controller.showAdvanced
            FocusRing { cornerRadius: 4 }
            Accessible.role: Accessible.Button
            Accessible.name: root.controller.advancedTitle
        }
        Column {
            visible: root.controller.showAdvanced
            width: root.width
            spacing: 8
            LabeledRow {
                width: root.width; pal: root.pal; title: "Your name"
                SheetField {
                    width: parent.width; pal: root.pal
                    objectName: "senderNameField"
                    text: root.controller.senderName
                    placeholder: "Jane Appleseed"
                    onEdited: value => root.controller.senderName = value
                }
            }
            LabeledRow {
                width: root.width; pal: root.pal; title: "Name in sidebar"
                SheetField {
                    width: parent.width; pal: root.pal
                    text: root.controller.name
                    placeholder: root.controller.namePlaceholder
                    onEdited: value => root.controller.name = value
                }
            }
            LabeledRow {
                width: root.width; pal: root.pal; title: "User name"
                SheetField {
                    width: parent.width; pal: root.pal
                    objectName: "usernameField"
                    text: root.controller.username
                    placeholder: root.controller.email
                    onEdited: value => root.controller.username = value
                }
            }
            ServerRow {
                width: root.width; pal: root.pal; title: "IMAP server"
                controller: root.controller
                host: root.controller.imapHost
                port: root.controller.imapPort
                security: root.controller.imapSec
                onHostEdited: value => root.controller.imapHost = value
                onPortEdited: value => root.controller.imapPort = value
                onSecurityChosen: raw => root.controller.imapSec = raw
            }
            ServerRow {
                width: root.width; pal: root.pal; title: "SMTP server"
                controller: root.controller
                host: root.controller.smtpHost
                port: root.controller.smtpPort
                security: root.controller.smtpSec
                onHostEdited: value => root.controller.smtpHost = value
                onPortEdited: value => root.controller.smtpPort = value
                onSecurityChosen: raw => root.controller.smtpSec = raw
            }
        }
    }
    ErrorBox {
        visible: root.controller.hasError
        width: root.width
        message: root.controller.error
    }
    Rectangle { visible: root.gmail; width: root.width; height: 1; color: root.pal.hair }
    Item {
        width: root.width
        height: 32
        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            SecondaryButton {
                visible: !root.gmail
                pal: root.pal
                text: "Back"
                buttonHeight: 32
                onClicked: root.controller.back()
            }
            // Gmail's Back carries a leading chevron.
            SecondaryButton {
                visible: root.gmail
                pal: root.pal
                buttonHeight: 32
                implicitWidth: backLabel.width + 28
                onClicked: root.controller.back()
                Row {
                    id: backLabel
                    anchors.centerIn: parent
                    spacing: 3
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: true; name: "chevron.left"; size: 10; weight: 1.2
                        color: root.pal.text
                    }
                    Text {
                        text: "Back"
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        color: root.pal.text
                    }
                }
            }
            // The link stands 8 further off than the row's spacing.
            Item { visible: signInInstead.visible; width: 0; height: 1 }
            LinkButton {
                id: signInInstead
                anchors.verticalCenter: parent.verticalCenter
                visible: root.controller.signInInsteadTitle !== ""
                text: root.controller.signInInsteadTitle
                onClicked: root.controller.signInInstead()
            }
        }
        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            Spinner { visible: root.controller.working; anchors.verticalCenter: parent.verticalCenter }
            Text {
                visible: root.controller.working
                anchors.verticalCenter: parent.verticalCenter
                text: root.controller.status
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: root.pal.text2
            }
            SecondaryButton {
                pal: root.pal; text: "Cancel"; buttonHeight: 32
                onClicked: root.controller.dismiss()
            }
            ProminentButton {
                objectName: "signInPassword"
                text: "Sign In"
                color: Qt.rgba(0, 122 / 255, 1, 1)
                enabled: root.controller.canSubmitPassword
                onClicked: root.controller.signInWithPassword()
            }
        }
    }
}
