import QtQuick
import Wren.Kit
import Wren.Settings

// What the assistant writes: drafts in the user's own style, instructions for writing, and the kind
// of summary with its own instructions. Text is stored as typed, keystroke by keystroke.
Column {
    id: root
    required property var rules
    property var pal: Kit.light
    property bool dark: false

    width: parent ? parent.width : 0

    SettingsGroup {
        pal: root.pal
        title: "Writing"
        SwitchRow {
            pal: root.pal; dark: root.dark
            title: "Write in my style"
            detail: "Up to three of your recent sent emails are given as examples. Nothing is kept."
            rules: root.rules; key: "writeInMyStyle"
        }
        Column {
            width: parent.width
            spacing: 4
            Text {
                text: "Writing instructions"
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: root.pal.text
            }
            Rectangle {
                id: box
                width: parent.width
                // Two to four lines, then it scrolls.
                height: Math.min(Math.max(instructions.contentHeight, 2 * lineHeight), 4 * lineHeight) + 12
                readonly property real lineHeight: metrics.height
                radius: 6
                color: root.pal.card
                border.width: 1
                border.color: instructions.activeFocus ? Qt.rgba(63 / 255, 134 / 255, 247 / 255, 0.7) : root.pal.outline
                FontMetrics { id: metrics; font.pixelSize: 13 }
                Flickable {
                    id: scroller
                    anchors.fill: parent
                    anchors.margins: 6
                    anchors.leftMargin: 7
                    anchors.rightMargin: 7
                    contentHeight: instructions.contentHeight
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    TextEdit {
                        id: instructions
                        objectName: "field:Writing instructions"
                        Accessible.role: Accessible.EditableText
                        Accessible.name: "Writing instructions"
                        width: scroller.width
                        text: root.rules.values.writingInstructions
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.Wrap
                        font.pixelSize: 13
                        color: root.pal.text
                        selectByMouse: true
                        activeFocusOnTab: true
                        // Tab leaves the field instead of typing a tab.
                        Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                        Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                        onTextChanged: if (text !== root.rules.values.writingInstructions)
                            root.rules.setValue("writingInstructions", text)
                        onCursorRectangleChanged: {
                            if (cursorRectangle.y < scroller.contentY)
                                scroller.contentY = cursorRectangle.y
                            else if (cursorRectangle.y + cursorRectangle.height > scroller.contentY + scroller.height)
                                scroller.contentY = cursorRectangle.y + cursorRectangle.height - scroller.height
                        }
                    }
                    Text {
                        visible: instructions.text.length === 0
                        width: scroller.width
                        text: "Keep it short and friendly. Sign with my first name."
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 13
                        color: root.pal.text3
                    }
                }
                FocusRing {
                    cornerRadius: box.radius
                    visible: instructions.activeFocus
                }
            }
        }
    }
    SettingsGroup {
        pal: root.pal
        title: "Summaries"
        PickerRow {
            pal: root.pal; dark: root.dark
            title: "Kind of summary"
            pickerWidth: 180
            rules: root.rules; key: "summaryKind"
            choices: [0, 1, 2]
            titleOf: value => root.rules.summaryKindTitle(value)
        }
        SheetField {
            objectName: "field:Summary instructions"
            width: parent.width
            pal: root.pal
            placeholder: "What to look for, or what to leave out"
            text: root.rules.values.summaryInstructions
            onEdited: text => root.rules.setValue("summaryInstructions", text)
        }
    }
}
