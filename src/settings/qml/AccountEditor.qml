import QtQuick
import QtQuick.Dialogs
import Wren.Kit
import Wren.Settings

// The account editor: a modal window over the settings window that edits a copy of one account and
// stores it only on Save. Return saves, Escape cancels.
Window {
    id: window
    required property SettingsController frame
    required property string accountID
    // Opened from a failed sign-in: the new-password field takes the keyboard, scrolled into view.
    property bool passwordFirst: false
    property var pal: Kit.light
    property bool dark: false
    signal done()

    objectName: "accountEditor"
    title: editor.title
    flags: Qt.Dialog
    modality: Qt.ApplicationModal
    width: 520; height: 600
    minimumWidth: 520; maximumWidth: 520
    minimumHeight: 600; maximumHeight: 600
    color: pal.card

    // Once the form is laid out, so the field scrolls into view as it takes the keyboard.
    Component.onCompleted: if (passwordFirst && !editor.oauth) Qt.callLater(passwordField.takeFocus)

    AccountEditorController {
        id: editor
        frame: window.frame
        accountID: window.accountID
        // The window goes after the call that finished it has returned.
        onFinished: Qt.callLater(window.done)
    }

    FileDialog {
        id: photoDialog
        objectName: "accountEditorPhotoDialog"
        title: "Choose Profile Photo"
        fileMode: FileDialog.OpenFile
        nameFilters: ["Images (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.heic *.tif *.tiff)"]
        onAccepted: editor.choosePhoto(selectedFile)
    }

    FocusScope {
        id: content
        anchors.fill: parent
        anchors.margins: 20
        focus: true
        Keys.onReturnPressed: editor.save()
        Keys.onEnterPressed: editor.save()
        Keys.onEscapePressed: window.done()

        Text {
            id: heading
            width: parent.width
            text: editor.title
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: window.pal.text
            Accessible.role: Accessible.Heading
        }

        Flickable {
            id: flick
            y: heading.height + 12
            width: parent.width
            height: foot.y - 12 - y
            contentHeight: form.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            // Keeps the focused control in sight while Tab walks through the form.
            FocusScroller { flickable: flick; margin: 8 }

            Column {
                id: form
                width: flick.width

                SettingsGroup {
                    pal: window.pal
                    Item {
                        width: parent.width
                        height: 38
                        Item {
                            id: photo
                            objectName: "editorPhoto"
                            width: 38; height: 38
                            Image {
                                objectName: "editorPhotoImage"
                                anchors.fill: parent
                                visible: editor.photo !== ""
                                source: editor.photo
                                fillMode: Image.PreserveAspectCrop
                                smooth: true
                            }
                            Icon {
                                anchors.centerIn: parent
                                visible: editor.photo === ""
                                width: 36; height: 36; size: 36
                                symbol: true; name: "person.crop.circle"
                                color: window.pal.text2
                            }
                            OptionalHelp {
                                text: editor.photoTip
                                pal: window.pal
                            }
                        }
                        Row {
                            x: photo.width + 12
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 12
                            SecondaryButton {
                                objectName: "choosePhoto"
                                buttonHeight: 24
                                pal: window.pal
                                text: editor.hasPhoto ? "Change Photo…" : "Choose Profile Photo…"
                                onClicked: photoDialog.open()
                            }
                            SecondaryButton {
                                objectName: "removePhoto"
                                visible: editor.hasPhoto
                                buttonHeight: 24
                                pal: window.pal
                                text: "Remove Photo"
                                onClicked: editor.removePhoto()
                            }
                        }
                    }
                    EditorField {
                        objectName: "editorName"
                        pal: window.pal
                        title: "Name in sidebar"
                        text: editor.name
                        onEdited: text => editor.name = text
                    }
                    EditorField {
                        objectName: "editorSenderName"
                        pal: window.pal
                        title: "Your name"
                        text: editor.senderName
                        onEdited: text => editor.senderName = text
                    }
                    EditorField {
                        objectName: "editorAliases"
                        pal: window.pal
                        title: "Also send as (Name <address>, …)"
                        text: editor.aliases
                        onEdited: text => editor.aliases = text
                    }
                    SwitchRow {
                        pal: window.pal
                        dark: window.dark
                        title: "Show in All Inboxes"
                        checked: editor.inAllInboxes
                        onToggled: on => editor.inAllInboxes = on
                    }
                    SettingsRow {
                        pal: window.pal
                        title: "Signature"
                        DropPicker {
                            objectName: "picker:Signature"
                            pal: window.pal
                            dark: window.dark
                            groups: [editor.signatureChoices]
                            selection: editor.signature
                            title: id => editor.signatureTitle(id)
                            onChosen: id => editor.signature = id
                        }
                    }
                }

                SettingsGroup {
                    pal: window.pal
                    title: "Folders"
                    Repeater {
                        model: editor.roles
                        SettingsRow {
                            id: roleRow
                            required property var modelData
                            pal: window.pal
                            title: modelData.title
                            DropPicker {
                                objectName: "role:" + roleRow.modelData.role
                                pal: window.pal
                                dark: window.dark
                                groups: [roleRow.modelData.choices]
                                selection: roleRow.modelData.selection
                                title: raw => editor.folderTitle(raw)
                                onChosen: raw => editor.setRole(roleRow.modelData.role, raw)
                            }
                        }
                    }
                }

                SettingsGroup {
                    pal: window.pal
                    title: "Servers"
                    EditorField {
                        objectName: "imapHost"
                        pal: window.pal
                        title: "IMAP host"
                        text: editor.imapHost
                        readOnly: editor.oauth
                        onEdited: text => editor.imapHost = text
                    }
                    EditorField {
                        objectName: "imapPort"
                        pal: window.pal
                        title: "IMAP port"
                        port: true
                        text: editor.imapPort
                        onEdited: text => editor.imapPort = parseInt(text)
                    }
                    EditorField {
                        objectName: "smtpHost"
                        pal: window.pal
                        title: "SMTP host"
                        text: editor.smtpHost
                        readOnly: editor.oauth
                        onEdited: text => editor.smtpHost = text
                    }
                    EditorField {
                        objectName: "smtpPort"
                        pal: window.pal
                        title: "SMTP port"
                        port: true
                        text: editor.smtpPort
                        onEdited: text => editor.smtpPort = parseInt(text)
                    }
                    EditorField {
                        objectName: "editorUsername"
                        pal: window.pal
                        title: "User name"
                        text: editor.username
                        onEdited: text => editor.username = text
                    }
                    Text {
                        objectName: "oauthLine"
                        visible: editor.oauth
                        width: parent.width
                        text: editor.oauthLine
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 13
                        color: window.pal.text2
                    }
                    EditorField {
                        id: passwordField
                        objectName: "editorPassword"
                        visible: !editor.oauth
                        pal: window.pal
                        title: "New password (leave empty to keep)"
                        secret: true
                        text: editor.password
                        onEdited: text => editor.password = text
                    }
                }
            }
        }

        Column {
            id: foot
            anchors.bottom: parent.bottom
            width: parent.width
            spacing: 12
            SelectableText {
                objectName: "editorError"
                visible: editor.error !== ""
                width: parent.width
                text: editor.error
                font.pointSize: 11.5 * 0.75
                color: Qt.rgba(239 / 255, 68 / 255, 68 / 255, 1)
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                SecondaryButton {
                    objectName: "editorCancel"
                    pal: window.pal
                    text: "Cancel"
                    onClicked: window.done()
                }
                ProminentButton {
                    objectName: "editorSave"
                    buttonHeight: 28
                    enabled: !editor.saving
                    text: "Save"
                    onClicked: editor.save()
                }
            }
        }
    }
}
