import QtQuick
import Wren.Kit
import Wren.Settings

// Undo send, send and archive, the quick reply's defaults and the size of new mail.
Column {
    id: root
    required property SettingsController frame
    property var pal: Kit.light
    property bool dark: false

    ReadingController { id: paneRules; frame: root.frame }

    SettingsGroup {
        pal: root.pal
        title: "Sending"
        PickerRow {
            pal: root.pal; dark: root.dark
            title: "Undo Send"
            detail: "Seconds to take a message back after Send."
            pickerWidth: 100
            rules: paneRules; key: "undoSendSeconds"
            choices: [0, 5, 10, 20, 30]
            titleOf: value => paneRules.undoSendTitle(value)
        }
        SwitchRow {
            pal: root.pal; dark: root.dark
            title: "Send & Archive"
            detail: "A reply takes its conversation out of the inbox."
            rules: paneRules; key: "sendAndArchive"
        }
    }
    SettingsGroup {
        pal: root.pal
        title: "Quick Reply"
        PickerRow {
            pal: root.pal; dark: root.dark
            title: "Answers"
            pickerWidth: 200
            rules: paneRules; key: "quickReplyTarget"
            choices: [0, 1]
            titleOf: value => paneRules.quickReplyTitle(value)
        }
        SwitchRow {
            pal: root.pal; dark: root.dark
            title: "Return sends"
            rules: paneRules; key: "quickReplyReturnSends"
        }
    }
    SettingsGroup {
        pal: root.pal
        title: "Font"
        SettingsRow {
            pal: root.pal
            title: "Size for new mail"
            SettingsStepper {
                objectName: "stepper:Size for new mail"
                pal: root.pal
                label: paneRules.stepperLabel("composeFontSize", paneRules.composeFontSize)
                canLower: paneRules.composeFontSize > paneRules.stepperLow("composeFontSize")
                canRaise: paneRules.composeFontSize < paneRules.stepperHigh("composeFontSize")
                onStepped: steps => paneRules.step("composeFontSize", steps)
            }
        }
    }
}
