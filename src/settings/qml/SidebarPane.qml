import QtQuick
import Wren.Kit
import Wren.Settings

// What the sidebar and the rail show: the rail, where accounts sit, the smart boxes, the tools, and
// the workspaces for reference.
Column {
    id: root
    required property SettingsController frame
    property var pal: Kit.light
    property bool dark: false

    SidebarPaneController { id: paneRules; frame: root.frame }

    SettingsGroup {
        pal: root.pal
        title: "App rail"
        footer: "A slim strip at the far left holds Mail, Contacts, Notes, Templates, your accounts and the app's controls, so the sidebar keeps only mailboxes."
        SwitchRow {
            pal: root.pal; dark: root.dark
            title: "Show the app rail"
            rules: paneRules; key: "showRail"
        }
    }
    SettingsGroup {
        pal: root.pal
        title: "Accounts"
        footer: "Under All Inboxes keeps the sidebar short: each account sits one step in, beneath the inbox that gathers them."
        PickerRow {
            id: accountsRow
            pal: root.pal; dark: root.dark
            title: "Show accounts"
            pickerWidth: 180
            rules: paneRules; key: "sidebarAccounts"
            choices: [0, 1]
            titleOf: value => paneRules.accountsTitle(value)
            picker.enabled: paneRules.accountsChoosable
            tooltip: paneRules.accountsTooltip
        }
    }
    SettingsGroup {
        pal: root.pal
        title: "Smart boxes"
        footer: "Mail sorts itself into these by what it is about. A box shows only when it has mail in it."
        Repeater {
            model: paneRules.smartBoxes
            SwitchRow {
                required property var modelData
                pal: root.pal; dark: root.dark
                title: modelData.title
                rules: paneRules
                checked: modelData.shown
                onToggled: on => paneRules.showSmartBox(modelData.box, on)
            }
        }
    }
    SettingsGroup {
        pal: root.pal
        title: "Tools in the sidebar"
        SwitchRow { pal: root.pal; dark: root.dark; title: "Contacts"; rules: paneRules; key: "railShowsContacts" }
        SwitchRow { pal: root.pal; dark: root.dark; title: "Notes"; rules: paneRules; key: "railShowsNotes" }
        SwitchRow { pal: root.pal; dark: root.dark; title: "Templates"; rules: paneRules; key: "railShowsTemplates" }
    }
    SettingsGroup {
        pal: root.pal
        title: "Workspaces"
        footer: "Workspaces group accounts, so work and home stay apart. Pick or edit one from the menu at the top of the sidebar."
        Repeater {
            model: paneRules.workspaces
            Item {
                id: line
                required property var modelData
                objectName: "workspace:" + modelData.id
                width: parent.width
                height: Math.max(name.height, 16)
                Rectangle {
                    id: dot
                    anchors.verticalCenter: parent.verticalCenter
                    width: 10; height: 10; radius: 5
                    color: line.modelData.tint
                }
                Text {
                    id: name
                    x: dot.width + 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: line.modelData.name
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: root.pal.text
                }
                Text {
                    objectName: "workspaceAccounts"
                    // The room after the name, whatever the text's own width: a width taken from the
                    // text's measure can settle at nothing while the pane is laid out.
                    anchors.left: name.right
                    anchors.leftMargin: 16
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    horizontalAlignment: Text.AlignRight
                    elide: Text.ElideRight
                    text: line.modelData.accounts
                    textFormat: Text.PlainText
                    font.pointSize: 11.5 * 0.75
                    color: root.pal.text2
                }
            }
        }
    }
}
