import QtQuick
import QtQuick.Dialogs
import Wren.Compose
import Wren.Kit
import Wren.Menus
import Wren.Reply

// The reply written under an open message: whom it goes to, the format bar, the editor, the file
// chips, the assistant field and its answer, the error line and the footer with Send, the tool
// icons and Discard. Escape with nothing typed closes it, and goes no further. Pastes and drops go
// through the composer's importer; files dropped on the card become chips.
Item {
    id: root
    required property InlineReplyController reply
    property var pal: Kit.light
    property color accent: "#007AFF"
    // Reduced motion: the bar, the chips and the assistant field come and go at once.
    property bool still: false
    readonly property bool moves: !still
    readonly property int toolMs: Kit.springMs(0.2, 0.85)
    readonly property var toolEasing: Kit.springEasing(0.2, 0.85)
    // The chips already shown, so only a new one fades in when the list changes.
    property var shownChips: ({})
    // The rounded card itself, without its shadow and margins.
    readonly property Item face: card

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
        border.width: importer.dragOver ? 2 : 1
        border.color: importer.dragOver ? root.accent : root.pal.outline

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

            // Fades in coming down from the slot's top edge.
            Item {
                id: formatSlot
                readonly property real full: 8 + formatBar.height
                visible: height > 0
                width: parent.width
                height: root.reply.showFormat ? full : 0
                opacity: root.reply.showFormat ? 1 : 0
                clip: height < full
                Behavior on height { enabled: root.moves; NumberAnimation { duration: root.toolMs; easing: root.toolEasing } }
                Behavior on opacity { enabled: root.moves; NumberAnimation { duration: root.toolMs; easing: root.toolEasing } }
                FormatBar {
                    id: formatBar
                    objectName: "formatBar"
                    x: 12; y: formatSlot.height - height
                    width: parent.width - 24
                    model: root.reply.formatBar
                    pal: root.pal
                    accent: root.accent
                    onLinkWanted: linkAlert.visible = true
                    onPictureWanted: pictureDialog.open()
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
                    height: root.reply.editor.height
                    Text {
                        x: 5; y: 2
                        visible: root.reply.text === ""
                        text: "Write your reply…"
                        textFormat: Text.PlainText
                        font.pointSize: root.reply.editor.fontSize * 0.75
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
                            textFormat: TextEdit.RichText
                            wrapMode: TextEdit.Wrap
                            selectByMouse: true
                            persistentSelection: true
                            font.pointSize: root.reply.editor.fontSize * 0.75
                            // Text without a colour of its own takes the palette's, in light and dark.
                            color: root.pal.text
                            selectionColor: root.pal.selection
                            selectedTextColor: root.pal.text
                            Accessible.role: Accessible.EditableText
                            Accessible.name: "Reply"
                            onSelectionStartChanged: root.reply.editor.select(selectionStart, selectionEnd)
                            onSelectionEndChanged: root.reply.editor.select(selectionStart, selectionEnd)
                            onCursorPositionChanged: root.reply.editor.select(selectionStart, selectionEnd)
                            onCursorRectangleChanged: {
                                if (cursorRectangle.y < flick.contentY)
                                    flick.contentY = cursorRectangle.y
                                else if (cursorRectangle.y + cursorRectangle.height > flick.contentY + flick.height)
                                    flick.contentY = cursorRectangle.y + cursorRectangle.height - flick.height + 4
                            }
                            Keys.onShortcutOverride: event => event.accepted = root.formatKey(event, true)
                            Keys.onPressed: event => {
                                event.accepted = root.formatKey(event, false)
                                    || importer.pasteKey(event.key, event.modifiers)
                                    || ((event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier)) === 0
                                        && root.reply.editor.type(event.text))
                            }
                            Keys.onReturnPressed: event => event.accepted = root.reply.editor.returnKey(event.modifiers)
                            Keys.onEnterPressed: event => event.accepted = root.reply.editor.returnKey(event.modifiers)
                            Keys.onEscapePressed: event => event.accepted = root.reply.editor.escapeKey()
                            Connections {
                                target: root.reply.editor
                                function onSelectionMoved() {
                                    const moved = root.reply.editor
                                    if (editor.selectionStart !== moved.selectionStart || editor.selectionEnd !== moved.selectionEnd)
                                        editor.select(moved.selectionStart, moved.selectionEnd)
                                }
                                function onFocusWanted() { editor.forceActiveFocus() }
                            }
                            Component.onCompleted: {
                                root.reply.editor.attach(textDocument)
                                cursorPosition = length
                                Qt.callLater(forceActiveFocus)
                            }
                        }
                    }
                    // The X11 middle-click paste goes through the importer, at the clicked place.
                    MouseArea {
                        anchors.fill: flick
                        // A way of pasting into the editor, which is the control.
                        Accessible.ignored: true
                        acceptedButtons: Qt.MiddleButton
                        onClicked: mouse => {
                            const at = mapToItem(editor, mouse.x, mouse.y)
                            editor.cursorPosition = editor.positionAt(at.x, at.y)
                            importer.pasteSelection()
                        }
                    }
                }
            }

            Flickable {
                id: chipStrip
                objectName: "fileChips"
                readonly property bool shown: root.reply.files.length > 0
                visible: height > 0
                x: 14
                width: parent.width - 28
                height: shown ? 8 + 28 : 0
                opacity: shown ? 1 : 0
                Behavior on height { enabled: root.moves; NumberAnimation { duration: root.toolMs; easing: root.toolEasing } }
                Behavior on opacity { enabled: root.moves; NumberAnimation { duration: root.toolMs; easing: root.toolEasing } }
                contentWidth: chips.implicitWidth
                contentHeight: height
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                Row {
                    id: chips
                    y: 8
                    spacing: 6
                    Repeater {
                        model: root.reply.files
                        Rectangle {
                            id: chip
                            required property var modelData
                            objectName: "fileChip"
                            width: chipRow.implicitWidth + 13
                            height: 28
                            radius: 14
                            color: root.pal.pill
                            Behavior on opacity { enabled: root.moves; NumberAnimation { duration: root.toolMs; easing: root.toolEasing } }
                            Behavior on scale { enabled: root.moves; NumberAnimation { duration: root.toolMs; easing: root.toolEasing } }
                            // A chip new to the card starts small and clear; one shown before starts shown.
                            opacity: root.shownChips[modelData.id] ? 1 : 0
                            scale: root.shownChips[modelData.id] ? 1 : 0.9
                            Component.onCompleted: {
                                root.shownChips[modelData.id] = true
                                opacity = 1
                                scale = 1
                            }
                            // A removed chip fades out and shrinks before its file goes.
                            function leave() {
                                if (!root.moves)
                                    root.reply.remove(modelData.id)
                                else if (!leaving.running)
                                    leaving.start()
                            }
                            SequentialAnimation {
                                id: leaving
                                ParallelAnimation {
                                    NumberAnimation { target: chip; property: "opacity"; to: 0; duration: root.toolMs; easing: root.toolEasing }
                                    NumberAnimation { target: chip; property: "scale"; to: 0.9; duration: root.toolMs; easing: root.toolEasing }
                                }
                                ScriptAction { script: root.reply.remove(chip.modelData.id) }
                            }
                            Row {
                                id: chipRow
                                x: 9
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 6
                                Icon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 13; height: 13; size: 13
                                    weight: 1
                                    name: chip.modelData.icon
                                    color: root.pal.text2
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: Math.min(implicitWidth, 180)
                                    text: chip.modelData.filename
                                    textFormat: Text.PlainText
                                    elide: Text.ElideMiddle
                                    maximumLineCount: 1
                                    font.pixelSize: 12
                                    color: root.pal.text
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: chip.modelData.size
                                    textFormat: Text.PlainText
                                    font.pixelSize: 11
                                    color: root.pal.text3
                                }
                                Item {
                                    objectName: "removeFile"
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 16; height: 16
                                    activeFocusOnTab: true
                                    Accessible.role: Accessible.Button
                                    Accessible.name: chip.modelData.removeHelp
                                    Accessible.onPressAction: chip.leave()
                                    Keys.onSpacePressed: chip.leave()
                                    Keys.onReturnPressed: chip.leave()
                                    Icon {
                                        anchors.centerIn: parent
                                        width: 10; height: 10; size: 10
                                        weight: 1
                                        name: "cancel-01"
                                        color: root.pal.text2
                                    }
                                    MouseArea {
                                        anchors.fill: parent
                                        onClicked: chip.leave()
                                    }
                                    OptionalHelp { text: chip.modelData.removeHelp; pal: root.pal }
                                    FocusRing { cornerRadius: 8 }
                                }
                            }
                        }
                    }
                }
            }

            // Fades in coming up from the slot's bottom edge.
            Item {
                id: aiSlot
                readonly property real full: 8 + 38
                visible: height > 0
                width: parent.width
                height: root.reply.aiOpen ? full : 0
                opacity: root.reply.aiOpen ? 1 : 0
                clip: height < full
                Behavior on height { enabled: root.moves; NumberAnimation { duration: root.toolMs; easing: root.toolEasing } }
                Behavior on opacity { enabled: root.moves; NumberAnimation { duration: root.toolMs; easing: root.toolEasing } }
                Rectangle {
                    objectName: "replyAssistantField"
                    x: 14; y: 8 + aiSlot.full - aiSlot.height
                    width: parent.width - 28
                    height: 38
                    radius: 19
                    color: root.pal.pill
                    Icon {
                        id: wand
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        width: 14; height: 14; size: 14
                        weight: 1
                        name: "magic-wand-01"
                        color: Qt.rgba(139 / 255, 92 / 255, 246 / 255, 1)
                    }
                    Text {
                        anchors.fill: promptInput
                        verticalAlignment: Text.AlignVCenter
                        visible: promptInput.text === ""
                        text: root.reply.promptPlaceholder
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 13
                        color: root.pal.text3
                    }
                    TextInput {
                        id: promptInput
                        objectName: "replyAssistantPrompt"
                        x: wand.x + wand.width + 8
                        width: askSlot.x - 8 - x
                        height: parent.height
                        verticalAlignment: TextInput.AlignVCenter
                        clip: true
                        font.pixelSize: 13
                        color: root.pal.text
                        selectionColor: root.pal.selection
                        selectedTextColor: root.pal.text
                        selectByMouse: true
                        text: root.reply.prompt
                        onTextEdited: root.reply.prompt = text
                        onAccepted: root.reply.write()
                        Connections {
                            target: root.reply
                            function onPromptFocusWanted() { Qt.callLater(promptInput.forceActiveFocus) }
                        }
                    }
                    Item {
                        id: askSlot
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        width: root.reply.working ? 14 : askButton.visible ? askButton.width : 0
                        height: 26
                        Icon {
                            anchors.centerIn: parent
                            visible: root.reply.working
                            width: 14; height: 14; size: 14
                            weight: 1
                            name: "loading-03"
                            color: root.pal.text2
                            RotationAnimator on rotation {
                                running: root.reply.working && root.visible
                                from: 0; to: 360
                                duration: 900
                                loops: Animation.Infinite
                            }
                        }
                        SecondaryButton {
                            id: askButton
                            objectName: "askAI"
                            visible: !root.reply.working && root.reply.prompt.trim() !== ""
                            pal: root.pal
                            text: "Ask AI"
                            buttonHeight: 26
                            onClicked: root.reply.write()
                        }
                    }
                }
            }

            Item {
                visible: root.reply.showsGuidance
                width: parent.width
                height: visible ? 8 + guidanceText.implicitHeight : 0
                TextEdit {
                    id: guidanceText
                    objectName: "assistantAnswer"
                    x: 16; y: 8
                    width: parent.width - 32
                    text: root.reply.guidance
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    readOnly: true
                    selectByMouse: true
                    font.pixelSize: 12
                    color: root.pal.text2
                    selectionColor: root.pal.selection
                    selectedTextColor: root.pal.text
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
                    text: "Send"
                    showsText: false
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
                Row {
                    anchors.left: send.right
                    anchors.leftMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    FooterIcon {
                        objectName: "assistantToggle"
                        visible: root.reply.offersAssistant
                        icon: "magic-wand-01"
                        help: "Help me write with WrenfieldAI"
                        on: root.reply.aiOpen
                        pal: root.pal
                        onClicked: root.reply.toggleAssistant()
                    }
                    FooterIcon {
                        objectName: "formatToggle"
                        icon: "text-font"
                        help: root.reply.formatHelp
                        on: root.reply.showFormat
                        pal: root.pal
                        onClicked: root.reply.toggleFormat()
                    }
                    FooterIcon {
                        objectName: "attachFiles"
                        icon: "attachment-02"
                        help: "Attach Files"
                        pal: root.pal
                        onClicked: filesDialog.open()
                    }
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
    // Over the whole card: drops anywhere on it (on the editor, where they were dropped), and the paste
    // keys of the editor.
    BodyImporter {
        id: importer
        objectName: "replyImporter"
        anchors.fill: card
        editor: root.reply.editor.binding
        body: editor
        onFilesWanted: files => root.reply.add(files)
    }
    FileDialog {
        id: filesDialog
        objectName: "attachFilesDialog"
        title: "Attach Files"
        acceptLabel: "Attach"
        fileMode: FileDialog.OpenFiles
        onAccepted: root.reply.add(selectedFiles)
    }
    FileDialog {
        id: pictureDialog
        objectName: "insertPictureDialog"
        title: "Insert Picture"
        fileMode: FileDialog.OpenFile
        nameFilters: ["Pictures (*.png *.jpg *.jpeg *.gif *.bmp *.webp)"]
        onAccepted: root.reply.formatBar.insertPicture(selectedFile)
    }
    MenuAlert {
        id: linkAlert
        objectName: "linkAlert"
        visible: false
        pal: root.pal
        title: "Add Link"
        action: "Add"
        onAccepted: {
            visible = false
            root.reply.formatBar.addLink(linkField.text)
        }
        onCancelled: {
            visible = false
            root.reply.editor.focusWanted()
        }
        onVisibleChanged: {
            linkField.text = ""
            if (visible)
                linkField.input.forceActiveFocus()
        }
        AlertField {
            id: linkField
            pal: root.pal
            placeholder: "https://"
            onAccepted: linkAlert.accepted()
            onCancelled: linkAlert.cancelled()
        }
    }
    // A window shortcut: it acts only while the keyboard is inside the card, so Ctrl+Return typed in
    // the assistant's or the palette's field stays theirs.
    readonly property bool holdsFocus: {
        for (let item = root.Window.activeFocusItem; item; item = item.parent) {
            if (item === root)
                return true
        }
        return false
    }
    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: root.reply.canSend && root.holdsFocus
        onActivated: root.reply.send()
    }

    // Ctrl+B, Ctrl+I and Ctrl+U format the reply; `probe` only claims the key before shortcuts see it.
    function formatKey(event, probe) {
        if ((event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier)) !== Qt.ControlModifier)
            return false
        const run = event.key === Qt.Key_B ? () => root.reply.formatBar.toggleBold()
                  : event.key === Qt.Key_I ? () => root.reply.formatBar.toggleItalic()
                  : event.key === Qt.Key_U ? () => root.reply.formatBar.toggleUnderline() : null
        if (run && !probe)
            run()
        return run !== null
    }
}
