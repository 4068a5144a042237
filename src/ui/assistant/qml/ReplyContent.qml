import QtQuick
import Wren.Kit
import Wren.Assistant

// The reply tab: the answer about the open message, and which message a reply would answer.
Column {
    id: root
    property var pal: Kit.light
    required property AssistantPanelModel panel
    spacing: 14

    WorkingRow {
        visible: root.panel.working
        pal: root.pal
    }
    SelectableText {
        objectName: "replyGuidance"
        visible: root.panel.replyGuidance !== ""
        width: parent.width
        text: root.panel.replyGuidance
        color: root.pal.text
    }
    Text {
        objectName: "replyingTo"
        visible: text !== ""
        width: parent.width
        text: root.panel.replyingTo
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pointSize: 12.5 * 0.75
        color: root.pal.text2
    }
    Text {
        objectName: "replyHint"
        width: parent.width
        text: root.panel.replyHint
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pointSize: 12.5 * 0.75
        color: root.pal.text3
    }
}
