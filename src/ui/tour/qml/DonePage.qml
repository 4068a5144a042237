import QtQuick
import Wren.Kit
import Wren.Tour

// The last page: the choices of the earlier pages as a centred flow of chips.
SetupPage {
    id: root
    required property TourController tour

    objectName: "donePage"
    symbol: "checkmark.circle.fill"
    symbolTint: tour.accent
    title: "You're all set"
    text: "Your mail is arriving now. Everything you picked can be changed in Settings."

    ChipFlow {
        objectName: "summaryChips"
        width: Math.min(Math.max(root.width - 80, 320), 520)
        height: implicitHeight
        spacing: 6
        Repeater {
            model: root.tour.summary
            Rectangle {
                required property var modelData
                implicitWidth: chipRow.implicitWidth + 20
                implicitHeight: 26
                radius: 13
                color: root.ink.chip
                Row {
                    id: chipRow
                    anchors.centerIn: parent
                    spacing: 6
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: true
                        name: modelData.symbol
                        size: 12
                        weight: 1.6
                        color: root.ink.secondary
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.text
                        textFormat: Text.PlainText
                        font.pointSize: 11.5 * 0.75
                        font.weight: Font.Medium
                        color: root.ink.primary
                    }
                }
            }
        }
    }
}
