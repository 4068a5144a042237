import QtQuick
import Wren.Kit
import Wren.Reply

// The reply written under an open message: whom it goes to, the editor, the error line and the
// footer with Send and Discard. Escape with nothing typed closes it, and goes no further.
Item {
    id: root
    required property InlineReplyController reply
    property var pal: Kit.light
    property color accent: "#007AFF"

    readonly property color red: Qt.rgba(239 / 255, 68 / 255, 68 / 255, 1)
    implicitHeight: card.height + 14
    Keys.onEscapePressed: event => event.accepted = root.reply.escapePressed()

    SoftShadow {
        anchors.fill: card
        blur: 14
        offsetY: 4
        cornerRadius: 16
        strength: 0.08
    }
    Rectangle {
        id: card
        objectName: "inlineReplyCard"
        x: 18
        width: parent.width - 36
        height: column.implicitHeight
        radius: 16
        color: root.pal.card
        border.width: 1
        border.color: root.pal.outline

        Column {
            id: column
            width: parent.width

            Item {
                width: parent.width
                height: 10 + header.height
                Row {
                    id: header
                    x: 10
                    y: 10
                    width: parent.width - 18
                    height: 28
                    spacing: 8
                    DropMenu {
                        id: kindMenu
                        objectName: "replyKind"
                        anchors.verticalCenter: parent.verticalCenter
                        help: "Reply, Reply All or Forward"
                        pal: root.pal
                        alignment: "leading"
                        minWidth: 0
                        matchWidth: false
                        items: () => [
                            { kind: "action", title: "Reply", icon: "reply", checked: !root.reply.all, action: () => root.reply.all = false },
                            { kind: "action", title: "Reply All", icon: "reply-all", checked: root.reply.all, action: () => root.reply.all = true },
                            { kind: "divider" },
                            { kind: "action", title: "Forward", icon: "arrow-turn-forward", action: () => root.reply.forward() }
                        ]
                        Item {
                            width: kindLabel.implicitWidth + 12
                            height: 26
                            Row {
                                id: kindLabel
                                anchors.centerIn: parent
                                spacing: 3
                                Icon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 15; height: 15; size: 15
                                    weight: 1
                                    name: root.reply.all ? "reply-all" : "reply"
                                    color: root.pal.text
                                }
                                Icon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 10; height: 10; size: 10
                                    weight: 1
                                    name: "arrow-down-01"
                                    color: root.pal.text2
                                }
                            }
                        }
                    }
                    Text {
                        objectName: "recipientLine"
                        anchors.verticalCenter: parent.verticalCenter
                        width: header.width - kindMenu.width - popOut.width - 2 * header.spacing - 6
                        text: root.reply.recipientLine
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 13
                        color: root.pal.text
                    }
                    Item {
                        id: popOut
                        objectName: "popOut"
                        width: 28; height: 28
                        activeFocusOnTab: true
                        Keys.onSpacePressed: root.reply.popOut()
                        Keys.onReturnPressed: root.reply.popOut()
                        Accessible.role: Accessible.Button
                        Accessible.onPressAction: root.reply.popOut()
                        Icon {
                            anchors.centerIn: parent
                            width: 14; height: 14; size: 14
                            weight: 1
                            name: "arrow-expand-01"
                            color: root.pal.text2
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: root.reply.popOut()
                        }
                        OptionalHelp { text: root.reply.popOutHelp; pal: root.pal }
                        FocusRing { cornerRadius: 8 }
                    }
                }
            }

            Item {
                width: parent.width
                height: 6 + editorArea.height
                Item {
                    id: editorArea
                    x: 12
                    y: 6
                    width: parent.width - 24
                    height: Math.max(72, Math.min(200, editor.contentHeight + 8))
                    Text {
                        x: 5; y: 2
                        visible: root.reply.text === ""
                        text: "Write your reply…"
                        textFormat: Text.PlainText
                        font.pointSize: 13.5 * 0.75
                        color: root.pal.text3
                    }
                    Flickable {
                        id: flick
                        anchors.fill: parent
                        contentWidth: width
                        contentHeight: editor.contentHeight + 8
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        TextEdit {
                            id: editor
                            objectName: "replyEditor"
                            x: 5; y: 2
                            width: flick.width - 10
                            textFormat: TextEdit.PlainText
                            wrapMode: TextEdit.Wrap
                            selectByMouse: true
                            persistentSelection: true
                            font.pointSize: 13.5 * 0.75
                            color: root.pal.text
                            selectionColor: root.pal.selection
                            selectedTextColor: root.pal.text
                            text: root.reply.text
                            onTextChanged: if (text !== root.reply.text) root.reply.text = text
                            onCursorRectangleChanged: {
                                if (cursorRectangle.y < flick.contentY)
                                    flick.contentY = cursorRectangle.y
                                else if (cursorRectangle.y + cursorRectangle.height > flick.contentY + flick.height)
                                    flick.contentY = cursorRectangle.y + cursorRectangle.height - flick.height + 4
                            }
                            Keys.onReturnPressed: event => root.returnKey(event)
                            Keys.onEnterPressed: event => root.returnKey(event)
                            Keys.onEscapePressed: event => event.accepted = root.reply.escapePressed()
                            Component.onCompleted: {
                                cursorPosition = length
                                Qt.callLater(forceActiveFocus)
                            }
                        }
                    }
                }
            }

            Item {
                visible: root.reply.showsError
                width: parent.width
                height: visible ? errorText.implicitHeight + 6 : 0
                Text {
                    id: errorText
                    objectName: "inlineReplyError"
                    x: 16
                    y: 6
                    width: parent.width - 32
                    text: root.reply.error
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pointSize: 11.5 * 0.75
                    color: root.red
                }
                TapHandler { onTapped: root.reply.dismissError() }
            }

            Item {
                width: parent.width
                height: 32 + 24
                ProminentButton {
                    id: send
                    objectName: "sendReply"
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    buttonHeight: 32
                    color: root.accent
                    enabled: root.reply.canSend
                    implicitWidth: sendLabel.implicitWidth + 12 + 28
                    onClicked: root.reply.send()
                    Row {
                        id: sendLabel
                        anchors.centerIn: parent
                        spacing: 6
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Send"
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            font.weight: Font.Medium
                            color: "white"
                        }
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 13; height: 13; size: 13
                            weight: 1
                            name: "mail-send-02"
                            color: "white"
                        }
                    }
                    OptionalHelp { text: root.reply.sendHelp; pal: root.pal }
                }
                FooterIcon {
                    objectName: "discardReply"
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "delete-02"
                    help: "Discard"
                    pal: root.pal
                    onClicked: root.reply.close()
                }
            }
        }
    }
    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: root.reply.canSend
        onActivated: root.reply.send()
    }

    // Return sends when the settings say so; with any modifier but Caps Lock and the keypad it
    // breaks the line.
    function returnKey(event) {
        const held = event.modifiers & (Qt.ShiftModifier | Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier)
        if (held === 0 && root.reply.returnPressed()) {
            event.accepted = true
            return
        }
        if (held & Qt.ControlModifier) {
            event.accepted = false
            return
        }
        editor.insert(editor.cursorPosition, "\n")
        event.accepted = true
    }
}
