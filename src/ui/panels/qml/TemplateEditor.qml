import QtQuick
import Wren.Kit
import Wren.Panels

// The editor of one template: name, recipients, subject and text over its two buttons. The fields
// read the template once and write back only what the user types.
Item {
    id: root
    required property TemplatesModel templates
    required property string templateID
    property var pal: Kit.light

    objectName: "templateEditor"

    // Inline components see no ids of this file: what they need comes in through properties.
    component Field: TextInput {
        id: input
        required property TemplatesModel templates
        required property string templateID
        required property int field
        property var pal: Kit.light
        property string placeholder
        clip: true
        activeFocusOnTab: true
        selectByMouse: true
        color: pal.text
        selectionColor: pal.selection
        selectedTextColor: pal.text
        Component.onCompleted: text = templates.field(templateID, field)
        onTextEdited: templates.setField(templateID, field, text)
        Text {
            visible: input.text === ""
            text: input.placeholder
            textFormat: Text.PlainText
            font: input.font
            color: input.pal.text3
        }
        FocusRing { visible: input.activeFocus }
    }
    component LabelledField: Row {
        id: labelled
        required property TemplatesModel templates
        required property string templateID
        required property int field
        required property string label
        property var pal: Kit.light
        spacing: 8
        Text {
            width: 60
            anchors.verticalCenter: parent.verticalCenter
            text: labelled.label
            textFormat: Text.PlainText
            font.pointSize: 13 * 0.75
            color: labelled.pal.text3
        }
        Field {
            objectName: "template" + labelled.label
            width: labelled.width - 68
            anchors.verticalCenter: parent.verticalCenter
            templates: labelled.templates
            templateID: labelled.templateID
            field: labelled.field
            pal: labelled.pal
            placeholder: "Optional"
            font.pointSize: 13 * 0.75
        }
    }

    Column {
        id: fields
        x: 40; y: 30
        width: parent.width - 80
        spacing: 12
        Field {
            objectName: "templateName"
            width: parent.width
            templates: root.templates
            templateID: root.templateID
            pal: root.pal
            field: TemplatesModel.NameField
            placeholder: "Name"
            font.pointSize: 22 * 0.75
            font.weight: Font.DemiBold
        }
        LabelledField {
            width: parent.width
            templates: root.templates; templateID: root.templateID; pal: root.pal
            label: "To"; field: TemplatesModel.ToField
        }
        LabelledField {
            width: parent.width
            templates: root.templates; templateID: root.templateID; pal: root.pal
            label: "Subject"; field: TemplatesModel.SubjectField
        }
        Hairline {
            width: parent.width
            pal: root.pal
        }
    }
    PlainTextEditor {
        objectName: "templateBody"
        x: 40 - 5
        y: fields.y + fields.height + 12
        width: parent.width - 80 + 5
        height: buttons.y - 12 - y
        pal: root.pal
        initialText: root.templates.field(root.templateID, TemplatesModel.BodyField)
        onEdited: (text) => root.templates.setField(root.templateID, TemplatesModel.BodyField, text)
    }
    Item {
        id: buttons
        x: 40
        y: parent.height - 30 - height
        width: parent.width - 80
        height: 32
        SecondaryButton {
            objectName: "deleteTemplate"
            anchors.verticalCenter: parent.verticalCenter
            pal: root.pal
            text: "Delete Template"
            buttonHeight: 32
            Keys.onReturnPressed: clicked()
            onClicked: root.templates.removeOpen()
        }
        ProminentButton {
            objectName: "startFromTemplate"
            x: parent.width - width
            anchors.verticalCenter: parent.verticalCenter
            text: "New Message from Template"
            color: Qt.rgba(0, 122 / 255, 1, 1)
            buttonHeight: 32
            Keys.onReturnPressed: clicked()
            onClicked: root.templates.startMessage(root.templateID)
        }
    }
}
