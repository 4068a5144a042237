import QtQuick
import Wren.Kit
import Wren.Menus

// "New Label": a name, then the label goes on the mail the prompt was asked for.
MenuAlert {
    id: root
    required property LabelPrompt prompt
    objectName: "labelPrompt"
    visible: prompt.open
    title: "New Label"
    detail: "The label is put on the selected mail."
    action: "Add"
    onAccepted: prompt.add(field.text)
    onCancelled: prompt.cancel()
    onVisibleChanged: {
        field.text = ""
        if (visible)
            field.input.forceActiveFocus()
    }

    AlertField {
        id: field
        pal: root.pal
        placeholder: "Label name"
        onAccepted: root.accepted()
        onCancelled: root.cancelled()
    }
}
