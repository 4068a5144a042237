import QtQuick
import Wren.Kit
import Wren.Settings

// A labelled text field of the account editor. A port field takes only 1 to 65535 and reports only
// such a number; a read-only field shows its text dimmed.
SettingsRow {
    id: root
    property string text
    property bool secret: false
    property bool readOnly: false
    property bool port: false
    signal edited(string text)
    function takeFocus() { field.input.forceActiveFocus(Qt.OtherFocusReason) }

    SheetField {
        id: field
        objectName: root.objectName + ":field"
        width: root.port ? 80 : 260
        pal: root.pal
        secret: root.secret
        text: root.text
        input.readOnly: root.readOnly
        input.activeFocusOnTab: !root.readOnly
        input.color: root.readOnly ? root.pal.text2 : root.pal.text
        input.validator: root.port ? portRange : null
        onEdited: text => {
            if (input.acceptableInput)
                root.edited(text)
        }
        IntValidator { id: portRange; bottom: 1; top: 65535 }
    }
}
