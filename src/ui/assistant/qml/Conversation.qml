import QtQuick
import Wren.Kit
import Wren.Assistant

// The assistant tab: before the first question a greeting, a hint and the quick asks; then one block
// per turn, oldest first.
Column {
    id: root
    property var pal: Kit.light
    required property AssistantPanelModel panel
    // The card shows the greeting on its own and the turns in its scroll area.
    property bool turnsShown: true
    spacing: 14

    Column {
        visible: root.panel.turns.count === 0
        width: parent.width
        spacing: 10
        Row {
            topPadding: 6
            spacing: 8
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                width: 17; height: 17; size: 17
                weight: 1.5
                symbol: true
                name: "sparkles"
                color: Qt.rgba(63 / 255, 134 / 255, 247 / 255, 1)
            }
            Text {
                objectName: "assistantGreeting"
                anchors.verticalCenter: parent.verticalCenter
                text: root.panel.greeting
                textFormat: Text.PlainText
                font.family: "Noto Serif"
                font.pointSize: 20 * 0.75
                font.weight: Font.DemiBold
                color: root.pal.text
            }
        }
        Text {
            text: "Ask about your mail, or tell me what to do with it."
            textFormat: Text.PlainText
            font.pointSize: 13 * 0.75
            color: root.pal.text2
        }
        Column {
            topPadding: 4
            width: parent.width
            spacing: 2
            Repeater {
                model: root.panel.quickAsks
                QuickAskRow {
                    required property var modelData
                    objectName: "quickAsk:" + modelData.text
                    width: parent.width
                    pal: root.pal
                    text: modelData.text
                    symbol: modelData.symbol
                    symbolColor: modelData.color
                    onClicked: root.panel.quickAsk(modelData.text)
                }
            }
        }
    }
    Repeater {
        model: root.turnsShown ? root.panel.turns : null
        TurnBlock {
            width: root.width
            pal: root.pal
            panel: root.panel
        }
    }
}
