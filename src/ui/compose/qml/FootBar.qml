import QtQuick
import Wren.Kit
import Wren.Compose

// The composer's foot: the assistant's prompt, its note, the saving row, the notice line, and the
// controls with Send at the right. Rows with nothing to show take no space.
Column {
    id: root
    required property ComposerSession session
    required property FormatMenu format
    property var pal: Kit.light
    readonly property color accent: Qt.rgba(63 / 255, 134 / 255, 247 / 255, 1)
    // The prompt field, for the window's format keys.
    property alias prompt: prompt
    property var formatKey: (event, claim) => false
    // Opens the attach panel.
    signal attachRequested()
    readonly property alias sendButton: send

    spacing: 8

    FootBarLogic {
        id: bar
        session: root.session
    }

    // The rows of a menu with each action row running its number through `run`.
    function withActions(rows, run) {
        return rows.map((row, index) => Object.assign({}, row,
            row.children ? { children: root.withActions(row.children, run) } : {},
            row.kind === "submenu" || row.kind === "divider" || row.enabled === false ? {}
                : { action: () => run(row.command !== undefined ? row.command : index) }))
    }

    component Spinner: Icon {
        id: spinner
        property bool spinning: false
        visible: spinning
        weight: 1
        name: "loading-03"
        color: root.pal.text2
        RotationAnimator on rotation {
            running: spinner.spinning
            from: 0; to: 360
            duration: 900
            loops: Animation.Infinite
        }
    }

    Rectangle {
        objectName: "promptBar"
        width: parent.width
        height: Math.max(40, promptRow.height + 12)
        radius: 20
        color: root.pal.card
        border.width: 1
        border.color: root.pal.outline

        Row {
            id: promptRow
            x: 10
            width: parent.width - 20
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 26; height: 26
                radius: 8
                color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.12)
                Icon {
                    anchors.centerIn: parent
                    width: 15; height: 15; size: 15
                    weight: 1
                    name: "ai-mail"
                    color: root.accent
                }
            }
            Flickable {
                id: promptScroll
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 34 - (working.visible ? working.width + 8 : 0)
                // One line to three, then it scrolls.
                height: Math.min(prompt.implicitHeight, prompt.lineHeight * 3)
                contentHeight: prompt.implicitHeight
                contentWidth: width
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                TextEdit {
                    id: prompt
                    objectName: "aiPrompt"
                    readonly property real lineHeight: Math.ceil(fontMetrics.height)
                    width: promptScroll.width
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    font.pixelSize: 13
                    color: root.pal.text
                    selectionColor: root.pal.selection
                    selectedTextColor: root.pal.text
                    selectByMouse: true
                    activeFocusOnTab: true
                    Accessible.role: Accessible.EditableText
                    Accessible.name: bar.placeholder
                    // Tab moves on rather than typing a tab.
                    Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                    Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                    text: bar.aiPrompt
                    onTextChanged: if (text !== bar.aiPrompt) bar.aiPrompt = text
                    onCursorRectangleChanged: {
                        if (cursorRectangle.y + cursorRectangle.height > promptScroll.contentY + promptScroll.height)
                            promptScroll.contentY = cursorRectangle.y + cursorRectangle.height - promptScroll.height
                        else if (cursorRectangle.y < promptScroll.contentY)
                            promptScroll.contentY = cursorRectangle.y
                    }
                    Keys.onShortcutOverride: (event) => event.accepted = root.formatKey(event, true)
                    Keys.onPressed: (event) => {
                        if (root.formatKey(event, false)) {
                            event.accepted = true
                        } else if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                                   && (event.modifiers & (Qt.ShiftModifier | Qt.ControlModifier)) === 0) {
                            event.accepted = true
                            bar.runAI()
                        }
                    }
                    FontMetrics { id: fontMetrics; font: prompt.font }
                    Text {
                        visible: prompt.text === ""
                        width: parent.width
                        elide: Text.ElideRight
                        text: bar.placeholder
                        textFormat: Text.PlainText
                        font: prompt.font
                        color: root.pal.text3
                    }
                    FocusRing { cornerRadius: 6 }
                }
            }
            Spinner {
                id: working
                anchors.verticalCenter: parent.verticalCenter
                spinning: bar.aiWorking
                width: 16; height: 16; size: 16
            }
        }
    }

    TextEdit {
        objectName: "aiGuidance"
        visible: bar.aiGuidance !== ""
        width: parent.width
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        textFormat: TextEdit.PlainText
        text: bar.aiGuidance
        font.pixelSize: 12
        color: root.pal.text2
        selectionColor: root.pal.selection
        selectedTextColor: root.pal.text
    }

    Row {
        objectName: "savingDraft"
        visible: root.session.savingDraft
        width: parent.width
        spacing: 6
        Spinner {
            anchors.verticalCenter: parent.verticalCenter
            spinning: parent.visible
            width: 11; height: 11; size: 11
        }
        Text {
            text: "Saving draft…"
            textFormat: Text.PlainText
            font.pointSize: 11.5 * 0.75
            color: root.pal.text2
        }
    }

    Text {
        objectName: "errorLine"
        visible: root.session.notice !== ""
        width: parent.width
        text: root.session.notice
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pointSize: 11.5 * 0.75
        color: Qt.rgba(239 / 255, 68 / 255, 68 / 255, 1)
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
        MouseArea { anchors.fill: parent; onClicked: root.session.clearNotice() }
    }

    Item {
        width: parent.width
        height: Math.max(controls.height, send.height)
        Row {
            id: controls
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            GlassGroup {
                objectName: "formatGroup"
                anchors.verticalCenter: parent.verticalCenter
                pal: root.pal
                ToolIconButton {
                    objectName: "attachFiles"
                    pal: root.pal
                    icon: "attachment-02"
                    help: "Attach Files… (Ctrl+Shift+A)"
                    onClicked: root.attachRequested()
                    Keys.onReturnPressed: root.attachRequested()
                }
                ToolbarMenuButton {
                    objectName: "formatMenu"
                    pal: root.pal
                    icon: "text-font"
                    help: "Format"
                    alignment: "leading"
                    rows: () => root.withActions(root.format.rows(), root.format.run)
                }
                ToolbarMenuButton {
                    objectName: "signatureMenu"
                    pal: root.pal
                    icon: "signature"
                    help: "Signature"
                    rows: () => root.withActions(bar.signatureRows(), bar.chooseSignature)
                }
                ToolbarMenuButton {
                    objectName: "templateMenu"
                    pal: root.pal
                    icon: "bookmark-02"
                    help: "Templates"
                    rows: () => root.withActions(bar.templateRows(), bar.chooseTemplate)
                }
            }
            GlassGroup {
                anchors.verticalCenter: parent.verticalCenter
                pal: root.pal
                ToolIconButton {
                    objectName: "fixGrammar"
                    pal: root.pal
                    icon: "spell-check"
                    help: "Fix Grammar"
                    onClicked: bar.fixGrammar()
                    Keys.onReturnPressed: bar.fixGrammar()
                }
                DictationButton {
                    objectName: "dictation"
                    pal: root.pal
                    editor: root.format.editor
                }
            }
            Item {
                objectName: "remindIfNoReply"
                anchors.verticalCenter: parent.verticalCenter
                width: remind.width + 8
                height: 24
                activeFocusOnTab: true
                Accessible.role: Accessible.CheckBox
                Accessible.name: "Remind me if no reply"
                Accessible.checked: bar.remindIfNoReply
                Keys.onSpacePressed: bar.remindIfNoReply = !bar.remindIfNoReply
                Row {
                    id: remind
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 14; height: 14
                        radius: 4
                        color: bar.remindIfNoReply ? Qt.rgba(0, 122 / 255, 1, 1) : root.pal.card
                        border.width: bar.remindIfNoReply ? 0 : 1
                        border.color: root.pal.outline
                        Icon {
                            anchors.centerIn: parent
                            visible: bar.remindIfNoReply
                            width: 10; height: 10; size: 10
                            weight: 2
                            name: "tick-02"
                            color: "white"
                        }
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Remind me if no reply"
                        textFormat: Text.PlainText
                        font.pointSize: 11.5 * 0.75
                        color: root.pal.text2
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: bar.remindIfNoReply = !bar.remindIfNoReply
                }
                OptionalHelp {
                    text: "A reminder in three days if nobody answers"
                    pal: root.pal
                }
                FocusRing { cornerRadius: 6 }
            }
        }
        SendButton {
            id: send
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            session: root.session
            pal: root.pal
        }
    }
}
