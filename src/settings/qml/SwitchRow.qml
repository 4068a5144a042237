import QtQuick
import Wren.Kit
import Wren.Settings

// A settings row whose control is a switch named by the row's title.
SettingsRow {
    id: root
    property bool dark: false
    // A pane controller and the name of the field the switch edits; without them the switch shows
    // `checked` and only reports `toggled`.
    property var rules: null
    property string key
    property bool checked: rules && key !== "" ? rules.values[key] : false
    signal toggled(bool on)
    onToggled: on => {
        if (rules && key !== "")
            rules.setValue(key, on)
    }

    SettingsSwitch {
        objectName: "switch:" + root.title
        pal: root.pal
        dark: root.dark
        checked: root.checked
        label: root.title
        onToggled: on => root.toggled(on)
    }
}
