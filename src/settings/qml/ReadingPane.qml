import QtQuick
import Wren.Kit
import Wren.Settings

// When mail counts as read, new senders, translation, the snooze times and the blocked senders.
Column {
    id: root
    required property SettingsController frame
    property var pal: Kit.light
    property bool dark: false

    ReadingController { id: paneRules; frame: root.frame }

    SettingsGroup {
        pal: root.pal
        title: "Reading"
        PickerRow {
            pal: root.pal; dark: root.dark
            title: "Mark messages as read"
            pickerWidth: 240
            rules: paneRules; key: "markRead"
            choices: [0, 1, 2, 3]
            titleOf: value => paneRules.markReadTitle(value)
        }
        SwitchRow {
            pal: root.pal; dark: root.dark
            title: "Ask about new senders"
            detail: "A yellow line with Block and Accept over a first mail."
            rules: paneRules; key: "askAboutNewSenders"
        }
        SwitchRow {
            pal: root.pal; dark: root.dark
            title: "Snoozed mail stays in the inbox"
            rules: paneRules; key: "showSnoozedInInbox"
        }
    }
    SettingsGroup {
        pal: root.pal
        title: "Translate"
        footer: "Mail is translated by the AI chosen in Settings → AI. You can also pick the language beside Translate on any message."
        SettingsRow {
            pal: root.pal
            title: "Translate into"
            DropPicker {
                objectName: "picker:Translate into"
                width: 220
                pal: root.pal
                dark: root.dark
                readonly property var byCode: {
                    const map = {}
                    for (const choice of paneRules.translationChoices)
                        map[choice.code] = choice
                    return map
                }
                groups: [paneRules.translationChoices.map(choice => choice.code)]
                selection: paneRules.translateTo
                title: code => byCode[code] ? byCode[code].title : code
                detail: code => byCode[code] ? byCode[code].detail : ""
                flag: code => byCode[code] ? byCode[code].flag : ""
                onChosen: code => paneRules.setTranslateTo(code)
            }
        }
        SwitchRow {
            pal: root.pal; dark: root.dark
            title: "Translate automatically"
            rules: paneRules; key: "translateAutomatically"
        }
    }
    SettingsGroup {
        pal: root.pal
        title: "Snooze and Send Later"
        StepperRow { pal: root.pal; title: "Later Today is in"; rules: paneRules; key: "laterTodayHours" }
        StepperRow { pal: root.pal; title: "This Evening"; rules: paneRules; key: "eveningHour" }
        StepperRow { pal: root.pal; title: "Tomorrow Morning"; rules: paneRules; key: "morningHour" }
    }
    SettingsGroup {
        pal: root.pal
        title: "Blocked Senders"
        Text {
            visible: paneRules.blockedSenders.length === 0
            text: "Nobody is blocked."
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: root.pal.text2
        }
        Repeater {
            model: paneRules.blockedSenders
            Item {
                id: blocked
                required property string modelData
                objectName: "blocked:" + modelData
                width: parent.width
                height: unblock.height
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - unblock.width - 16
                    elide: Text.ElideRight
                    text: blocked.modelData
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: root.pal.text
                }
                SecondaryButton {
                    id: unblock
                    objectName: "unblock"
                    anchors.right: parent.right
                    buttonHeight: 24
                    pal: root.pal
                    text: "Unblock"
                    onClicked: paneRules.unblock(blocked.modelData)
                }
            }
        }
    }
}
