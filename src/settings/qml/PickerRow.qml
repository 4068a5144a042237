import QtQuick
import Wren.Kit
import Wren.Settings

// A settings row whose control is a drop-down over one field of the settings: of its fixed width, or
// wider where the chosen value's words need it.
SettingsRow {
    id: root
    property bool dark: false
    required property var rules
    required property string key
    property real pickerWidth: 140
    property var choices: []
    // value -> title.
    property var titleOf
    property alias picker: picker

    DropPicker {
        id: picker
        objectName: "picker:" + root.title
        width: Math.max(root.pickerWidth, implicitWidth)
        pal: root.pal
        dark: root.dark
        groups: [root.choices]
        selection: root.rules.values[root.key]
        title: root.titleOf
        onChosen: value => root.rules.setValue(root.key, value)
    }
}
