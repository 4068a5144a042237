import QtQuick
import QtQuick.Window
import Wren.Kit
import Wren.Rail

// The sheet that creates or edits a workspace: a name, one of the nine tints and the accounts it
// shows. It edits the editor's copy; only Save writes the store.
Window {
    id: root
    required property WorkspaceEditorModel editor
    property var pal: Kit.light

    objectName: "workspaceEditor"
    title: editor.title
    modality: Qt.ApplicationModal
    flags: Qt.Dialog
    width: 440
    height: content.implicitHeight + 44
    color: pal.card
    visible: true
    onClosing: root.editor.cancel()

    function save() {
        if (root.editor.canSave)
            root.editor.save()
    }

    Shortcut { sequences: [StandardKey.Cancel]; onActivated: root.editor.cancel() }

    Column {
        id: content
        x: 22; y: 22
        width: root.width - 44
        spacing: 16
        Text {
            text: root.editor.title
            textFormat: Text.PlainText
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: root.pal.text
        }
        Text {
            width: parent.width
            text: "A workspace shows only its accounts: work and home kept apart."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: root.pal.text2
        }
        Rectangle {
            width: parent.width
            height: 28
            radius: 6
            color: "transparent"
            border.width: 1
            border.color: root.pal.outline
            TextInput {
                id: nameField
                objectName: "workspaceName"
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                verticalAlignment: TextInput.AlignVCenter
                font.pixelSize: 13
                color: root.pal.text
                clip: true
                focus: true
                text: root.editor.name
                onTextEdited: root.editor.name = text
                Keys.onReturnPressed: root.save()
                Keys.onEnterPressed: root.save()
                Text {
                    visible: nameField.text === ""
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Name"
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: root.pal.text3
                }
            }
        }
        Row {
            spacing: 8
            Repeater {
                model: 9
                delegate: Item {
                    id: swatch
                    required property int index
                    readonly property bool chosen: root.editor.tint === index
                    objectName: "tint:" + index
                    width: 20; height: 20
                    Rectangle {
                        anchors.fill: parent
                        radius: 10
                        color: Kit.tintInk(swatch.index)
                        border.width: swatch.chosen ? 1 : 0
                        border.color: Kit.tintInk(swatch.index)
                    }
                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: 2
                        radius: width / 2
                        color: "transparent"
                        border.width: swatch.chosen ? 2 : 0
                        border.color: "white"
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.editor.tint = swatch.index
                    }
                }
            }
        }
        Column {
            spacing: 6
            Repeater {
                model: root.editor.accounts
                delegate: Item {
                    id: account
                    required property var modelData
                    objectName: "include:" + modelData.id
                    width: line.width
                    height: 18
                    Row {
                        id: line
                        spacing: 8
                        anchors.verticalCenter: parent.verticalCenter
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 14; height: 14
                            radius: 3
                            color: account.modelData.included ? Kit.unreadBlue : "transparent"
                            border.width: account.modelData.included ? 0 : 1
                            border.color: root.pal.outline
                            Icon {
                                anchors.centerIn: parent
                                visible: account.modelData.included
                                width: 10; height: 10; size: 10
                                weight: 1.6
                                name: "tick-02"
                                color: "white"
                            }
                        }
                        Row {
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 8
                            ProviderLogo {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 14; height: 14
                                size: 14
                                kind: account.modelData.provider
                                secondary: root.pal.text2
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: account.modelData.label
                                textFormat: Text.PlainText
                                font.pointSize: 12.5 * 0.75 // 12.5 pixels at 96 dpi
                                color: root.pal.text
                            }
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.editor.setIncluded(account.modelData.id, !account.modelData.included)
                    }
                }
            }
        }
        Item {
            width: parent.width
            height: 28
            Row {
                anchors.right: parent.right
                spacing: 8
                SecondaryButton {
                    objectName: "workspaceCancel"
                    text: "Cancel"
                    pal: root.pal
                    onClicked: root.editor.cancel()
                }
                ProminentButton {
                    objectName: "workspaceSave"
                    text: "Save"
                    buttonHeight: 28
                    enabled: root.editor.canSave
                    onClicked: root.save()
                }
            }
        }
    }
}
