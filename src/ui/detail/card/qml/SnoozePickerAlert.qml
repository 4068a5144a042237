import QtQuick
import Wren.Kit
import Wren.Menus
import Wren.Card

// "Snooze Until": a date and time with a stepper, never before the moment the alert opened.
MenuAlert {
    id: root
    required property SnoozePicker picker
    objectName: "snoozePicker"
    visible: picker.open
    title: "Snooze Until"
    action: "Snooze"
    actionEnabled: picker.valid
    onAccepted: picker.confirm()
    onCancelled: picker.cancel()
    onVisibleChanged: if (visible) field.input.forceActiveFocus()

    Column {
        spacing: 4
        Row {
            spacing: 6
            AlertField {
                id: field
                width: 240 - 6 - stepper.width; height: 28
                pal: root.pal
                text: root.picker.text
                onTextChanged: root.picker.text = text
                onAccepted: root.accepted()
                onCancelled: root.cancelled()
                input.Keys.onUpPressed: root.picker.step(15)
                input.Keys.onDownPressed: root.picker.step(-15)
            }
            Column {
                id: stepper
                width: 18; height: 28
                Repeater {
                    model: [{ icon: "arrow-up-01", minutes: 15 }, { icon: "arrow-down-01", minutes: -15 }]
                    Rectangle {
                        required property var modelData
                        objectName: modelData.minutes > 0 ? "stepUp" : "stepDown"
                        width: 18; height: 14
                        radius: 4
                        color: area.pressed ? root.pal.selection : root.pal.card
                        border.width: 1
                        border.color: root.pal.outline
                        Icon {
                            anchors.centerIn: parent
                            width: 10; height: 10; size: 10
                            weight: 1
                            name: parent.modelData.icon
                            color: root.pal.text2
                        }
                        MouseArea {
                            id: area
                            anchors.fill: parent
                            onClicked: root.picker.step(parent.modelData.minutes)
                        }
                    }
                }
            }
        }
        // Shown while the text is no time or one before the opening.
        Text {
            visible: !root.picker.valid
            width: 240
            text: "Choose a time from now on, written as year-month-day hour:minute."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 11
            color: root.pal.text2
        }
    }
}
