import QtQuick
import Wren.Kit
import Wren.Settings

// A settings row whose control steps one number field of the settings inside its bounds.
SettingsRow {
    id: root
    required property ReadingController rules
    required property string key
    property real value: rules.values[key] ?? 0

    SettingsStepper {
        objectName: "stepper:" + root.title
        pal: root.pal
        label: root.rules.stepperLabel(root.key, root.value)
        canLower: root.value > root.rules.stepperLow(root.key)
        canRaise: root.value < root.rules.stepperHigh(root.key)
        onStepped: steps => root.rules.step(root.key, steps)
    }
}
