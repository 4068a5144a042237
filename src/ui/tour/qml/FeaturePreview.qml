import QtQuick

// A static miniature of a feature at work: a chip or two and one-line texts.
Item {
    id: root
    property string kind
    property bool dark

    readonly property SetupInk ink: SetupInk { dark: root.dark }
    // [kind, text]: "chip", "line" or "strong", per kind.
    readonly property var parts: ({
        search: [["chip", "\u2315  Search mail and commands"], ["line", "Mark all as read"], ["line", "Go to Sent"]],
        ask: [["chip", "When is the dentist?"], ["line", "Thursday at 4:30. They sent a reminder."]],
        replies: [["chip", "Sounds good, see you then!"], ["chip", "Can we move it to Monday?"]],
        summary: [["strong", "Q3 plan"], ["line", "\u2022  Budget approved"], ["line", "\u2022  Launch moves to May"]],
        snooze: [["line", "Later today"], ["line", "Tomorrow morning"], ["line", "Next week"]],
        codes: [["strong", "Your code is 482 913"], ["chip", "Copy"]],
        notch: [["chip", "Iris Dunn \u00B7 Lunch on Friday?"]],
        tabs: [["chip", "Primary"], ["chip", "Updates"], ["chip", "Promotions"]],
        translate: [["line", "\u00BFNos vemos ma\u00F1ana?"], ["strong", "\u2192  See you tomorrow?"]],
        trackers: [["line", "Tracker blocked in a newsletter"], ["line", "Tracker blocked in a receipt"]] })
    readonly property bool across: kind === "codes" || kind === "tabs" || kind === "notch"

    implicitHeight: across ? row.implicitHeight : column.implicitHeight

    Column {
        id: column
        visible: !root.across
        width: root.width
        spacing: root.kind === "search" || root.kind === "ask" ? 5 : 4
        Repeater {
            model: root.across ? [] : root.parts[root.kind]
            PreviewPiece {
                required property var modelData
                anchors.right: root.kind === "ask" ? parent.right : undefined
                part: modelData
                room: root.width
                ink: root.ink
            }
        }
    }
    Row {
        id: row
        visible: root.across
        anchors.horizontalCenter: root.kind === "notch" ? parent.horizontalCenter : undefined
        spacing: root.kind === "codes" ? 6 : 4
        Repeater {
            model: root.across ? root.parts[root.kind] : []
            PreviewPiece {
                required property var modelData
                anchors.verticalCenter: parent.verticalCenter
                part: modelData
                room: root.width
                ink: root.ink
            }
        }
    }
}
