import QtQuick
import Wren.Kit
import Wren.Tour

// The third page: light, dark or the desktop's appearance on three picture cards, and the accent
// colour from seven swatches; each click is written at once.
SetupPage {
    id: root
    required property TourController tour

    readonly property size card: tour.choiceCard(TourController.Look, width, height)
    readonly property var accents: [
        { name: "Blue", hex: 0x007AFF }, { name: "Purple", hex: 0x8E4FD8 }, { name: "Pink", hex: 0xD6457E },
        { name: "Orange", hex: 0xE8590C }, { name: "Yellow", hex: 0xF2B300 }, { name: "Green", hex: 0x12A150 },
        { name: "Graphite", hex: 0x8E8E93 }]

    objectName: "lookPage"
    title: "Choose a look"
    text: "Light, dark, or the same as your desktop. You can change it any time in Settings."

    Column {
        spacing: root.compact ? 18 : 26
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 14
            Repeater {
                model: [{ mode: 0, title: "Light", detail: "Bright and clear" },
                        { mode: 1, title: "Dark", detail: "Easy on the eyes" },
                        { mode: 2, title: "Auto", detail: "Follows your desktop" }]
                ChoiceCard {
                    required property var modelData
                    objectName: "look-" + modelData.title
                    title: modelData.title
                    detail: modelData.detail
                    pictureWidth: root.card.width
                    pictureHeight: root.card.height
                    selected: root.tour.appearance === modelData.mode
                    dark: root.dark
                    accent: root.tour.accent
                    onChosen: root.tour.chooseAppearance(modelData.mode)
                    AppSketch {
                        anchors.fill: parent
                        anchors.margins: 9
                        mode: modelData.mode
                        accent: root.tour.accent
                    }
                }
            }
        }
        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Accent colour"
                textFormat: Text.PlainText
                font.pointSize: 11 * 0.75
                font.weight: Font.Medium
                color: root.ink.secondary
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 4
                Repeater {
                    model: root.accents
                    AccentSwatch {
                        required property var modelData
                        objectName: "swatch-" + modelData.name
                        name: modelData.name
                        color: Qt.rgba(((modelData.hex >> 16) & 255) / 255, ((modelData.hex >> 8) & 255) / 255, (modelData.hex & 255) / 255, 1)
                        on: Qt.colorEqual(root.tour.accent, color)
                        onClicked: root.tour.chooseAccent(modelData.hex)
                    }
                }
            }
        }
    }
}
