import QtQuick
import Wren.Kit
import Wren.Settings

// Which smart-inbox tabs count as unread.
Column {
    id: root
    required property SettingsController frame
    property var pal: Kit.light
    property bool dark: false

    SmartInboxController { id: paneRules; frame: root.frame }

    SettingsGroup {
        pal: root.pal
        title: "Smart Inbox"
        footer: "Mail sorts itself into Primary, Updates, Promotions and Social as it arrives. Gmail's own categories are used for Gmail accounts."
        SettingsRow {
            pal: root.pal
            title: "Count as unread"
            Row {
                spacing: 12
                Repeater {
                    model: ["Primary", "Updates", "Promotions", "Social"]
                    SettingsCheckBox {
                        required property string modelData
                        required property int index
                        objectName: "check:" + modelData
                        anchors.verticalCenter: parent.verticalCenter
                        pal: root.pal
                        dark: root.dark
                        label: modelData
                        // Read again on every settings change.
                        checked: paneRules.values && paneRules.countsAsUnread(index)
                        onToggled: on => paneRules.setCountsAsUnread(index, on)
                    }
                }
            }
        }
    }
}
