import QtQuick
import Wren.Kit
import Wren.Menus
import Wren.Settings

// The accounts with their sign-in state: renewing a sign-in, granting keychain access, removing, and
// adding another through the main window's sheet.
Column {
    id: root
    required property SettingsController frame
    property var pal: Kit.light
    property bool dark: false
    // The account whose editor is open; empty while none is.
    property string editing
    property bool passwordFirst: false
    // A failed sign-in asks for an account's password: its editor opens on the password field.
    function takePasswordRequest() {
        const id = root.frame.takePasswordRequest()
        if (id === "")
            return
        root.editing = ""
        root.passwordFirst = true
        root.editing = id
    }
    Component.onCompleted: takePasswordRequest()
    Connections {
        target: root.frame
        function onPasswordRequested() { root.takePasswordRequest() }
    }

    AccountsController { id: paneRules; frame: root.frame }

    SettingsGroup {
        pal: root.pal
        Repeater {
            model: paneRules.rows
            Column {
                id: row
                required property var modelData
                readonly property string accountID: modelData.id
                width: parent.width
                spacing: 10
                Item {
                    objectName: "account:" + row.accountID
                    width: parent.width
                    height: Math.max(texts.height, controls.height)
                    ProviderLogo {
                        id: logo
                        anchors.verticalCenter: parent.verticalCenter
                        width: 20; height: 20; size: 20
                        kind: row.modelData.provider
                        secondary: root.pal.text2
                    }
                    Column {
                        id: texts
                        x: logo.width + 10
                        width: parent.width - x - controls.width - 10
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 1
                        Text {
                            width: parent.width
                            text: row.modelData.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: 13
                            font.weight: Font.Medium
                            color: root.pal.text
                        }
                        Text {
                            width: parent.width
                            text: row.modelData.line
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pointSize: 11.5 * 0.75
                            color: root.pal.text2
                        }
                        Text {
                            objectName: "attention"
                            visible: text !== ""
                            width: parent.width
                            text: row.modelData.attention
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: 11
                            color: Qt.rgba(217 / 255, 119 / 255, 6 / 255, 1)
                        }
                    }
                    Row {
                        id: controls
                        visible: !row.modelData.sample
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8
                        SecondaryButton {
                            objectName: "allowKeychain"
                            visible: row.modelData.control === "keychain"
                            enabled: !paneRules.working
                            buttonHeight: 24
                            pal: root.pal
                            text: "Allow Keyring Access"
                            onClicked: paneRules.authorizeKeychain(row.accountID)
                        }
                        Spinner {
                            visible: row.modelData.control === "progress"
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        SecondaryButton {
                            objectName: "cancelSignIn"
                            visible: row.modelData.control === "progress"
                            buttonHeight: 24
                            pal: root.pal
                            text: "Cancel"
                            onClicked: paneRules.cancel()
                        }
                        SecondaryButton {
                            objectName: "signInAgain"
                            visible: row.modelData.control === "signIn"
                            enabled: !paneRules.working
                            buttonHeight: 24
                            pal: root.pal
                            text: "Sign In Again"
                            onClicked: paneRules.signInAgain(row.accountID)
                        }
                        SecondaryButton {
                            objectName: "edit"
                            buttonHeight: 24
                            pal: root.pal
                            text: "Edit…"
                            onClicked: root.editing = row.accountID
                        }
                        SecondaryButton {
                            objectName: "remove"
                            buttonHeight: 24
                            destructive: true
                            pal: root.pal
                            text: "Remove"
                            onClicked: paneRules.askToRemove(row.accountID)
                        }
                    }
                }
                SettingsDivider {
                    visible: !row.modelData.last
                    pal: root.pal
                }
            }
        }
        SelectableText {
            objectName: "signInError"
            visible: paneRules.error !== ""
            width: parent.width
            text: paneRules.error
            font.pixelSize: 12
            color: Qt.rgba(239 / 255, 68 / 255, 68 / 255, 1)
        }
        SettingsDivider { pal: root.pal }
        Item {
            width: parent.width
            height: add.height
            SecondaryButton {
                id: add
                objectName: "addAccount"
                anchors.right: parent.right
                pal: root.pal
                symbol: "plus"
                text: "Add Account…"
                onClicked: paneRules.addAccount()
            }
        }
    }

    Loader {
        active: root.editing !== ""
        sourceComponent: AccountEditor {
            frame: root.frame
            accountID: root.editing
            pal: root.pal
            dark: root.dark
            transientParent: root.Window.window
            visible: true
            passwordFirst: root.passwordFirst
            onDone: {
                root.editing = ""
                root.passwordFirst = false
            }
        }
    }

    // The removal question over the whole window; it acts on the account it was opened for.
    Item {
        MenuAlert {
            objectName: "removeAlert"
            parent: root.Window.window ? root.Window.window.contentItem : root
            visible: paneRules.removalQuestion !== ""
            pal: root.pal
            title: paneRules.removalQuestion
            detail: "Its mail and its sign-in are removed from this computer. Nothing is deleted on the server."
            action: "Remove"
            onAccepted: paneRules.confirmRemoval()
            onCancelled: paneRules.dismissRemoval()
            onVisibleChanged: if (visible) keys.forceActiveFocus()
            Item {
                id: keys
                Keys.onShortcutOverride: event => event.accepted = event.key === Qt.Key_Escape
                Keys.onReturnPressed: paneRules.confirmRemoval()
                Keys.onEnterPressed: paneRules.confirmRemoval()
                Keys.onEscapePressed: paneRules.dismissRemoval()
            }
        }
    }
}
