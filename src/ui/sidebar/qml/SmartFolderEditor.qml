import QtQuick
import QtQuick.Window
import Wren.Kit
import Wren.Sidebar

// The sheet that creates or edits a smart folder: a name, all or any of the rules, and the rules.
// It edits the editor's copy; only Save writes the store.
Window {
    id: root
    required property SmartFolderEditorModel editor
    property var pal: Kit.light
    signal closed()

    objectName: "smartFolderEditor"
    title: editor.title
    modality: Qt.ApplicationModal
    flags: Qt.Dialog
    width: 560
    height: content.implicitHeight + 44
    color: pal.card
    visible: true
    onClosing: root.closed()

    function save() {
        if (root.editor.save())
            root.closed()
    }

    Shortcut { sequences: [StandardKey.Cancel]; onActivated: root.closed() }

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
        Rectangle {
            width: parent.width
            height: 28
            radius: 6
            color: "transparent"
            border.width: 1
            border.color: root.pal.outline
            TextInput {
                id: nameField
                objectName: "smartFolderName"
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                verticalAlignment: TextInput.AlignVCenter
                font.pixelSize: 13
                color: root.pal.text
                clip: true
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
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Mail that matches"
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: root.pal.text
            }
            DropPicker {
                anchors.verticalCenter: parent.verticalCenter
                pal: root.pal
                dark: root.pal.isDark
                groups: [[true, false]]
                selection: root.editor.matchAll
                title: value => value ? "all" : "any"
                onChosen: value => root.editor.matchAll = value
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "of these:"
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: root.pal.text
            }
        }
        Column {
            width: parent.width
            spacing: 8
            Repeater {
                model: root.editor.rules
                delegate: Row {
                    id: rule
                    required property var modelData
                    spacing: 8
                    height: 28
                    DropPicker {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 130
                        pal: root.pal
                        dark: root.pal.isDark
                        groups: [root.editor.fields]
                        selection: rule.modelData.field
                        title: value => root.editor.fieldTitle(value)
                        onChosen: value => root.editor.setRuleField(rule.modelData.id, value)
                    }
                    DropPicker {
                        visible: rule.modelData.takesValue
                        anchors.verticalCenter: parent.verticalCenter
                        width: 140
                        pal: root.pal
                        dark: root.pal.isDark
                        groups: [root.editor.ops]
                        selection: rule.modelData.op
                        title: value => root.editor.opTitle(value)
                        onChosen: value => root.editor.setRuleOp(rule.modelData.id, value)
                    }
                    Rectangle {
                        visible: rule.modelData.takesValue
                        width: content.width - 130 - 140 - 24 - 3 * 8
                        height: 28
                        radius: 6
                        color: "transparent"
                        border.width: 1
                        border.color: root.pal.outline
                        TextInput {
                            id: valueField
                            anchors.fill: parent
                            anchors.leftMargin: 8
                            anchors.rightMargin: 8
                            verticalAlignment: TextInput.AlignVCenter
                            font.pixelSize: 13
                            color: root.pal.text
                            clip: true
                            text: rule.modelData.value
                            onTextEdited: root.editor.setRuleValue(rule.modelData.id, text)
                            Text {
                                visible: valueField.text === ""
                                anchors.verticalCenter: parent.verticalCenter
                                text: rule.modelData.placeholder
                                textFormat: Text.PlainText
                                font.pixelSize: 13
                                color: root.pal.text3
                            }
                        }
                    }
                    Item {
                        visible: !rule.modelData.takesValue
                        width: content.width - 130 - 24 - 2 * 8
                        height: 28
                    }
                    Item {
                        width: 24; height: 28
                        opacity: root.editor.canRemoveRule ? 1 : 0.35
                        Icon {
                            anchors.centerIn: parent
                            width: 13; height: 13; size: 13
                            weight: 1
                            name: "cancel-01"
                            color: root.pal.text2
                        }
                        MouseArea {
                            anchors.fill: parent
                            enabled: root.editor.canRemoveRule
                            onClicked: root.editor.removeRule(rule.modelData.id)
                        }
                    }
                }
            }
        }
        Item {
            width: addRow.implicitWidth
            height: 20
            Row {
                id: addRow
                spacing: 6
                anchors.verticalCenter: parent.verticalCenter
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 13; height: 13; size: 13
                    weight: 1
                    name: "plus-sign"
                    color: Kit.unreadBlue
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Add Rule"
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: Kit.unreadBlue
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: root.editor.addRule()
            }
        }
        Item {
            width: parent.width
            height: 28
            Row {
                anchors.right: parent.right
                spacing: 8
                SecondaryButton {
                    text: "Cancel"
                    pal: root.pal
                    onClicked: root.closed()
                }
                ProminentButton {
                    objectName: "smartFolderSave"
                    text: "Save"
                    buttonHeight: 28
                    enabled: root.editor.canSave
                    onClicked: root.save()
                }
            }
        }
    }
}
