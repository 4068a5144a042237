import QtQuick
import Wren.Kit
import Wren.Assistant

// The grammar tab: what it does, "Fixing…" while a fix runs, then the result with Copy.
Column {
    id: root
    property var pal: Kit.light
    required property AssistantPanelModel panel
    spacing: 14

    Text {
        width: parent.width
        text: "Paste or type text below; it comes back with its grammar, spelling and punctuation fixed, in its own language."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pointSize: 12.5 * 0.75
        color: root.pal.text2
    }
    WorkingRow {
        visible: root.panel.working
        pal: root.pal
        text: "Fixing…"
    }
    SelectableText {
        objectName: "grammarOut"
        visible: root.panel.grammarOut !== ""
        width: parent.width
        text: root.panel.grammarOut
        color: root.pal.text
    }
    PlainTextButton {
        objectName: "grammarCopy"
        visible: root.panel.grammarOut !== ""
        text: "Copy"
        weight: Font.Medium
        color: Qt.rgba(63 / 255, 134 / 255, 247 / 255, 1)
        onClicked: root.panel.copyGrammar()
    }
}
