import QtQuick
import Wren.Kit
import Wren.Setup

// Browser and device-code sign-in for Google and Microsoft, with the recovery view and the card
// shown when this build has no sign-in for the provider.
Column {
    id: root
    required property AddAccountController controller
    property var pal: Kit.light
    readonly property string content: controller.signInContent
    readonly property color blue: Qt.rgba(63 / 255, 134 / 255, 247 / 255, 1)
    spacing: 14

    // The sign-in button, and the address row once the provider did not say which address.
    Column {
        visible: root.content === "button" || root.content === "pending"
        width: root.width
        spacing: 14
        Item {
            objectName: "signInButton"
            width: root.width
            height: 44
            enabled: !root.controller.working && root.content === "button"
            opacity: enabled ? 1 : 0.5
            Rectangle {
                anchors.fill: parent
                anchors.topMargin: 1
                anchors.bottomMargin: -1
                radius: 12
                color: Qt.rgba(0, 0, 0, 0.05)
            }
            Rectangle {
                anchors.fill: parent
                radius: 12
                color: root.pal.card
                border.width: 1
                border.color: root.pal.outline
            }
            Row {
                anchors.centerIn: parent
                spacing: 10
                ProviderLogo {
                    anchors.verticalCenter: parent.verticalCenter
                    kind: root.controller.provider; size: 18; width: 18; height: 18
                    secondary: root.pal.text2
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Sign in with " + root.controller.oauthName
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: root.pal.text
                }
            }
            TapHandler { onTapped: root.controller.startSignIn() }
            focus: true
            activeFocusOnTab: enabled
            Keys.onSpacePressed: root.controller.startSignIn()
            FocusRing { cornerRadius: 12 }
            Accessible.role: Accessible.Button
            Accessible.name: "Sign in with " + root.controller.oauthName
        }
        LabeledRow {
            visible: root.controller.askEmail
            width: root.width
            pal: root.pal
            title: "Email address"
            SheetField {
                width: parent.width
                pal: root.pal
                text: root.controller.typedEmail
                placeholder: "name@example.com"
                onEdited: value => root.controller.typedEmail = value
            }
        }
    }
    CardBox {
        objectName: "waitingPanel"
        visible: root.content === "waiting"
        width: root.width
        pal: root.pal
        Row {
            width: parent.width
            spacing: 12
            Spinner { anchors.verticalCenter: parent.verticalCenter }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 30
                spacing: 2
                SheetText {
                    width: parent.width
                    text: root.controller.waitingHeadline
                    font.weight: Font.Medium
                    color: root.pal.text
                }
                SheetText {
                    visible: text !== ""
                    width: parent.width
                    text: root.controller.waitingDetail
                    font.pixelSize: 11
                    color: root.pal.text2
                }
            }
        }
    }
    CardBox {
        objectName: "deviceCodeCard"
        visible: root.content === "deviceCode"
        width: root.width
        pal: root.pal
        Column {
            width: parent.width
            spacing: 10
            SheetText { width: parent.width; text: root.controller.deviceCodePrompt; color: root.pal.text }
            Item {
                width: parent.width
                height: 32
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    SelectableText {
                        anchors.verticalCenter: parent.verticalCenter
                        wrapMode: TextEdit.NoWrap
                        text: root.controller.deviceUserCode
                        font.family: "monospace"
                        font.pixelSize: 24
                        font.weight: Font.DemiBold
                        color: root.pal.text
                    }
                    SecondaryButton {
                        anchors.verticalCenter: parent.verticalCenter
                        pal: root.pal; text: "Copy"; buttonHeight: 28
                        onClicked: root.controller.copyCode()
                    }
                    SecondaryButton {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: root.controller.canOpenVerificationPage
                        pal: root.pal; text: "Open the Page"; buttonHeight: 28
                        onClicked: root.controller.openVerificationPage()
                    }
                }
                Spinner { anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter }
            }
            SheetText {
                width: parent.width
                text: "This works from any device. Wrenfield carries on by itself once you've signed in."
                font.pixelSize: 11
                color: root.pal.text2
            }
        }
    }
    CardBox {
        objectName: "recoveryView"
        visible: root.content === "recovery"
        width: root.width
        pal: root.pal
        Column {
            width: parent.width
            spacing: 12
            SheetText {
                width: parent.width
                text: "Outlook mailbox access is blocked"
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: root.pal.text
            }
            SelectableText {
                width: parent.width
                text: root.controller.pendingDiagnostic
                font.pixelSize: 12
                color: root.pal.text
            }
            SheetText {
                width: parent.width
                text: root.controller.recoverySteps
                font.pixelSize: 12
                color: root.pal.text2
            }
            Row {
                visible: root.controller.pendingKind === "outlook"
                spacing: 16
                LinkButton {
                    text: "Open Outlook IMAP Settings"; weight: Font.Medium
                    onClicked: root.controller.openLink("outlookSettings")
                }
                LinkButton {
                    text: "Check Recent Activity"; weight: Font.Medium
                    onClicked: root.controller.openLink("recentActivity")
                }
            }
            Item {
                width: parent.width
                height: 32
                ProminentButton {
                    objectName: "retryButton"
                    anchors.right: parent.right
                    text: "Retry Connection"
                    color: Qt.rgba(0, 122 / 255, 1, 1)
                    enabled: !root.controller.working
                    onClicked: root.controller.retryMailboxConnection()
                }
            }
        }
    }
    CardBox {
        objectName: "unavailableCard"
        visible: root.content === "unavailable"
        width: root.width
        pal: root.pal
        Column {
            width: parent.width
            spacing: 10
            Row {
                width: parent.width
                spacing: 8
                Icon { name: "information-circle"; size: 16; weight: 1; color: root.blue }
                Column {
                    width: parent.width - 24
                    spacing: 4
                    SheetText {
                        width: parent.width
                        text: root.controller.unavailableTitle
                        font.weight: Font.DemiBold
                        color: root.pal.text
                    }
                    SheetText {
                        width: parent.width
                        text: root.controller.unavailableDetail
                        font.pixelSize: 11
                        color: root.pal.text2
                    }
                }
            }
            Item {
                visible: root.controller.oauthName === "Google"
                width: parent.width
                height: 32
                ProminentButton {
                    anchors.right: parent.right
                    text: "Continue"
                    color: Qt.rgba(0, 122 / 255, 1, 1)
                    onClicked: root.controller.continueWithPassword()
                }
            }
        }
    }
    ErrorBox {
        visible: root.controller.hasError
        width: root.width
        message: root.controller.error
    }
    Item {
        width: root.width
        height: 32
        Row {
            spacing: 14
            SecondaryButton {
                pal: root.pal; text: "Back"; buttonHeight: 32
                onClicked: root.controller.back()
            }
            SecondaryButton {
                visible: root.controller.working
                pal: root.pal; text: "Cancel Sign-in"; buttonHeight: 32
                onClicked: root.controller.cancelSignIn()
            }
        }
        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 14
            LinkButton {
                visible: root.controller.showUseCode
                text: "Use a code instead"
                tooltip: "For when the browser can't come back to this computer"
                onClicked: root.controller.startDeviceCode()
            }
            LinkButton {
                visible: root.controller.showUseAppPassword
                text: "Use an app password"
                onClicked: root.controller.useAppPassword()
            }
        }
    }
}
