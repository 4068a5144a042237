import QtQuick
import Wren.Kit
import Wren.Settings

// The scheme of single-key list shortcuts, and every keyboard shortcut of the command table.
Column {
    id: root
    required property SettingsController frame
    property var pal: Kit.light
    property bool dark: false

    ShortcutsController { id: paneRules; frame: root.frame }

    SettingsGroup {
        pal: root.pal
        title: "Keys"
        PickerRow {
            pal: root.pal; dark: root.dark
            title: "Single-key shortcuts"
            detail: "Gmail's keys: j/k to move, e archive, # delete, r reply, a reply all, f forward, s star, c compose, b snooze."
            pickerWidth: 160
            rules: paneRules; key: "shortcutScheme"
            choices: [0, 1]
            titleOf: value => paneRules.schemeTitle(value)
        }
    }
    SettingsGroup {
        pal: root.pal
        title: "All Shortcuts"
        Repeater {
            model: paneRules.shortcuts
            Item {
                required property var modelData
                objectName: "shortcut:" + modelData.id
                width: parent.width
                height: Math.max(name.implicitHeight, keys.implicitHeight)
                Text {
                    id: name
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - keys.implicitWidth - 16
                    elide: Text.ElideRight
                    text: parent.modelData.title
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: root.pal.text
                }
                Text {
                    id: keys
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: parent.modelData.keys
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: root.pal.text2
                }
            }
        }
    }
}
