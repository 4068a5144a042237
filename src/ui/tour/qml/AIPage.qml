import QtQuick
import Wren.Kit
import Wren.Tour

// The sixth page: what runs the assistant. First what may already be on this computer, each with
// "Use"; then the hosted services run with the user's own key.
SetupPage {
    id: root
    required property TourController tour

    readonly property real span: Math.min(Math.max(width - 80, 320), 390)
    readonly property real rowHeight: compact ? 36 : 42

    objectName: "aiPage"
    title: "Choose your AI"
    text: "WrenfieldAI drafts replies, sums up long threads and answers questions about your mail. Pick what runs it."

    Component.onCompleted: tour.searchAgents()

    Column {
        width: root.span
        Text {
            x: 2
            bottomPadding: 6
            text: "Use what you already have"
            textFormat: Text.PlainText
            font.pointSize: 11 * 0.75
            font.weight: Font.Medium
            color: root.ink.secondary
        }
        Item {
            width: parent.width
            height: rows.height
            SetupCardFace { anchors.fill: parent; dark: root.dark }
            Column {
                id: rows
                width: parent.width
                Repeater {
                    model: root.tour.aiRows
                    Column {
                        required property var modelData
                        required property int index
                        width: rows.width
                        RowDivider { visible: index > 0; width: parent.width; inset: 45; dark: root.dark }
                        AIRow {
                            width: parent.width
                            height: root.rowHeight
                            objectName: "aiRow-" + modelData.provider
                            provider: modelData.provider
                            title: modelData.title
                            detail: modelData.detail
                            trailing: modelData.trailing
                            dark: root.dark
                            accent: root.tour.accent
                            onUse: root.tour.useProvider(modelData.provider)
                        }
                    }
                }
            }
        }
        Text {
            x: 2
            topPadding: root.compact ? 12 : 16
            bottomPadding: 6
            text: "Or add your own key"
            textFormat: Text.PlainText
            font.pointSize: 11 * 0.75
            font.weight: Font.Medium
            color: root.ink.secondary
        }
        Item {
            width: parent.width
            height: root.rowHeight
            SetupCardFace { anchors.fill: parent; dark: root.dark }
            AIRow {
                id: keyRow
                objectName: "keyRow"
                anchors.fill: parent
                keyTile: true
                title: "API key"
                detail: root.tour.keyDetail
                trailing: root.tour.keyInUse ? "using" : ""
                action: root.tour.keyInUse ? "Change" : "Add Key"
                dark: root.dark
                accent: root.tour.accent
                onAct: root.tour.keyEntry.start()
            }
            // A new form, empty, each time the row's button opens it.
            Loader {
                active: root.tour.keyEntry.open
                sourceComponent: KeyForm {
                    parent: keyRow.actionButton
                    entry: root.tour.keyEntry
                    dark: root.dark
                }
            }
        }
    }
}
