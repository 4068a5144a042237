import QtQuick
import Wren.Kit
import Wren.Settings

// How the main window looks: appearance, accent, text, layout and the message rows.
Column {
    id: root
    required property SettingsController frame
    property var pal: Kit.light
    property bool dark: false

    AppearanceController { id: paneRules; frame: root.frame }

    SettingsGroup {
        pal: root.pal
        title: "Look"
        SettingsRow {
            pal: root.pal
            title: "Appearance"
            Segmented {
                objectName: "appearance"
                Accessible.name: "Appearance"
                width: 220
                pal: root.pal
                dark: root.dark
                labels: paneRules.appearances
                current: paneRules.values.appearance
                onChosen: index => paneRules.setValue("appearance", index)
            }
        }
        SettingsRow {
            pal: root.pal
            title: "Accent"
            Row {
                spacing: 6
                Repeater {
                    id: swatches
                    model: paneRules.swatches
                    Rectangle {
                        id: swatch
                        required property var modelData
                        required property int index
                        objectName: "swatch" + index
                        width: 18; height: 18
                        radius: 9
                        color: modelData.colour
                        activeFocusOnTab: true
                        Keys.onSpacePressed: paneRules.setAccent(modelData.hex)
                        Keys.onReturnPressed: paneRules.setAccent(modelData.hex)
                        // The arrows move along the colours and choose, as in a group of radio buttons.
                        Keys.onLeftPressed: step(-1)
                        Keys.onRightPressed: step(1)
                        // The swatches may be made anew by the choice; the one at the new place takes the focus.
                        function step(by) {
                            const to = index + by
                            if (to < 0 || to >= swatches.count)
                                return
                            paneRules.setAccent(swatches.itemAt(to).modelData.hex)
                            swatches.itemAt(to).forceActiveFocus(by > 0 ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                        }
                        Accessible.role: Accessible.RadioButton
                        Accessible.name: String(modelData.colour)
                        Accessible.checked: paneRules.ringedSwatch === index
                        Rectangle {
                            objectName: "swatchRing"
                            visible: paneRules.ringedSwatch === swatch.index
                            anchors.fill: parent
                            anchors.margins: 2
                            radius: width / 2
                            color: "transparent"
                            border.width: 2
                            border.color: "white"
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: paneRules.setAccent(swatch.modelData.hex)
                        }
                        FocusRing { cornerRadius: 9 }
                    }
                }
            }
        }
        SwitchRow {
            pal: root.pal; dark: root.dark
            title: "Custom colours"
            detail: "The sidebar and the rail take a pale wash of the accent."
            rules: paneRules; key: "customColours"
        }
        PickerRow {
            pal: root.pal; dark: root.dark
            title: "Text size"
            rules: paneRules; key: "textSize"
            choices: [0, 1, 2, 3]
            titleOf: value => paneRules.textSizeTitle(value)
        }
        PickerRow {
            pal: root.pal; dark: root.dark
            title: "Font"
            rules: paneRules; key: "roundedFont"
            choices: [false, true]
            titleOf: value => paneRules.fontTitle(value)
        }
    }
    SettingsGroup {
        pal: root.pal
        title: "Layout"
        LayoutChoices {
            width: parent.width
            pal: root.pal
            dark: root.dark
            picker: paneRules.layouts
        }
    }
    SettingsGroup {
        pal: root.pal
        title: "List"
        SwitchRow {
            pal: root.pal; dark: root.dark
            title: "Compact mode"
            detail: "Two lines a row, so more fit."
            rules: paneRules; key: "compactMode"
        }
        PickerRow {
            pal: root.pal; dark: root.dark
            title: "Unread mail"
            pickerWidth: 260
            rules: paneRules; key: "unreadStyle"
            choices: [0, 1, 2]
            titleOf: value => paneRules.unreadTitle(value)
        }
        SwitchRow {
            pal: root.pal; dark: root.dark
            title: "Account name under each row"
            rules: paneRules; key: "showAccountInList"
        }
        SwitchRow {
            pal: root.pal; dark: root.dark
            title: "Labels in the list"
            rules: paneRules; key: "showLabelsInList"
        }
        SwitchRow {
            pal: root.pal; dark: root.dark
            title: "Group conversations"
            rules: paneRules; key: "groupConversations"
        }
    }
}
