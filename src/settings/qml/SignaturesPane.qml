import QtQuick
import Wren.Kit
import Wren.Settings

// The signatures: a list to choose from, add and delete, and an editor for the chosen one.
Column {
    id: root
    required property SettingsController frame
    property var pal: Kit.light
    property bool dark: false

    SignaturesController { id: paneRules; frame: root.frame }
    SystemPalette { id: desktop }

    SettingsGroup {
        pal: root.pal
        title: "Signatures"
        Row {
            width: parent.width
            spacing: 12
            Column {
                width: 150
                spacing: 4
                Repeater {
                    model: paneRules.rows
                    Rectangle {
                        id: entry
                        required property var modelData
                        objectName: "signature:" + modelData.name
                        width: Math.min(150, label.implicitWidth + 16)
                        height: label.implicitHeight + 8
                        radius: 6
                        color: modelData.selected ? Qt.rgba(desktop.highlight.r, desktop.highlight.g, desktop.highlight.b, 0.2)
                                                  : "transparent"
                        activeFocusOnTab: true
                        Keys.onSpacePressed: paneRules.select(modelData.id)
                        Keys.onReturnPressed: paneRules.select(modelData.id)
                        Accessible.role: Accessible.ListItem
                        Accessible.name: modelData.name
                        Accessible.selected: modelData.selected
                        Text {
                            id: label
                            x: 8; y: 4
                            width: Math.min(implicitWidth, 134)
                            elide: Text.ElideRight
                            text: entry.modelData.name
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            color: root.pal.text
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: paneRules.select(entry.modelData.id)
                        }
                        FocusRing { cornerRadius: 6 }
                    }
                }
                Row {
                    topPadding: 2
                    spacing: 6
                    SecondaryButton {
                        objectName: "addSignature"
                        buttonHeight: 24
                        pal: root.pal
                        symbol: "plus"
                        Accessible.name: "Add"
                        onClicked: paneRules.add()
                    }
                    SecondaryButton {
                        objectName: "deleteSignature"
                        buttonHeight: 24
                        enabled: paneRules.selected !== ""
                        pal: root.pal
                        symbol: "minus"
                        Accessible.name: "Delete"
                        onClicked: paneRules.deleteSelected()
                    }
                }
            }
            Item {
                width: parent.width - 162
                height: paneRules.editing ? editor.height : placeholder.height
                Text {
                    id: placeholder
                    visible: !paneRules.editing
                    text: "Choose a signature to edit it."
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: root.pal.text2
                }
                Column {
                    id: editor
                    visible: paneRules.editing
                    width: parent.width
                    spacing: 8
                    SheetField {
                        objectName: "signatureName"
                        width: parent.width
                        pal: root.pal
                        placeholder: "Name"
                        text: paneRules.name
                        onEdited: text => paneRules.setName(text)
                    }
                    SettingsCheckBox {
                        objectName: "signatureHTML"
                        pal: root.pal
                        dark: root.dark
                        label: "HTML"
                        checked: paneRules.isHTML
                        onToggled: on => paneRules.setHTML(on)
                    }
                    Rectangle {
                        width: parent.width
                        height: Math.max(140, body.contentHeight + 12)
                        radius: 6
                        color: root.pal.card
                        border.width: 1
                        border.color: Qt.rgba(root.pal.text.r, root.pal.text.g, root.pal.text.b, 0.1)
                        TextEdit {
                            id: body
                            objectName: "signatureText"
                            Accessible.role: Accessible.EditableText
                            Accessible.name: "Signature"
                            anchors.fill: parent
                            anchors.margins: 6
                            textFormat: TextEdit.PlainText
                            wrapMode: TextEdit.Wrap
                            selectByMouse: true
                            activeFocusOnTab: true
                            font.pixelSize: 13
                            font.family: paneRules.isHTML ? "Noto Sans Mono" : Qt.application.font.family
                            color: root.pal.text
                            text: paneRules.text
                            onTextChanged: if (text !== paneRules.text) paneRules.setText(text)
                        }
                        FocusRing { cornerRadius: 6; visible: body.activeFocus }
                    }
                    SecondaryButton {
                        objectName: "useForEveryAccount"
                        buttonHeight: 24
                        pal: root.pal
                        text: "Use for Every Account"
                        onClicked: paneRules.useForEveryAccount()
                    }
                }
            }
        }
    }
}
