import QtQuick
import QtQuick.Window
import Wren.Kit
import Wren.Compose

// One composer in a frameless window of its own on the card colour: the window's buttons in a
// 28-point band that moves the window, the header rows, the body and the foot bar. Every user close
// (the close button, Ctrl+W, the window manager) asks the session, which may raise the keep-as-draft
// sheet. While a draft uploads nothing reacts and the body is read-only.
Window {
    id: window
    required property ComposerSession session
    required property var pal

    objectName: "composer"
    title: session.title
    width: 680
    height: 600
    minimumWidth: 520
    minimumHeight: 420
    flags: Qt.Window | Qt.FramelessWindowHint
    color: pal.card

    onClosing: (close) => {
        close.accepted = false
        window.session.requestClose()
    }
    Shortcut {
        sequence: "Ctrl+W"
        onActivated: window.session.requestClose()
    }
    Shortcut {
        sequence: "Ctrl+,"
        onActivated: window.session.openSettings()
    }
    Shortcut {
        sequence: "Ctrl+Q"
        onActivated: window.session.quit()
    }

    // The format keys act on the body from every field of the window; Qt's X11 key scheme would
    // otherwise give Ctrl+K and Ctrl+U to line deletion. `claim` only says whether the key is one of them.
    function formatKey(event, claim) {
        return format.formatKey(event.key, event.modifiers, claim)
    }

    // The card under everything, title band included: a picture of the content shows it too.
    Rectangle {
        anchors.fill: parent
        color: window.pal.card
    }
    WindowDragArea {
        x: 0; y: 0; width: parent.width; height: 28
        target: window
    }
    // The title where a title bar shows it: centred in the band, the subject or "New Message".
    Text {
        objectName: "windowTitle"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, parent.width - 2 * 90)
        height: 28
        verticalAlignment: Text.AlignVCenter
        text: window.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: window.pal.text2
    }
    WindowButtons {
        target: window
        bandHeight: 28
        onCloseClicked: window.session.requestClose()
    }

    Column {
        id: fields
        objectName: "composerFields"
        x: 20; y: 28
        width: parent.width - 40
        z: 2
        enabled: !window.session.savingDraft

        component FieldRow: Item {
            id: fieldRow
            property string label
            default property alias content: slot.data
            width: fields.width
            implicitHeight: Math.max(36, slot.childrenRect.height) + 1
            Text {
                width: 56
                y: 0; height: Math.min(parent.height - 1, 36)
                verticalAlignment: Text.AlignVCenter
                text: fieldRow.label
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: window.pal.text3
            }
            Item {
                id: slot
                x: 66
                width: parent.width - 66
                height: parent.height - 1
            }
            Hairline { y: parent.height - 1; width: parent.width; pal: window.pal }
        }

        FieldRow {
            label: "From"
            FromMenu { session: window.session; pal: window.pal }
        }
        FieldRow {
            label: "To"
            z: window.session.listOpen === "to" ? 5 : 0
            RecipientField {
                id: toField
                width: parent.width - (ccBccButton.visible ? ccBccButton.width + 10 : 0)
                session: window.session
                row: "to"
                pal: window.pal
                autofocus: window.session.startsInTo
                formatKey: window.formatKey
            }
            PlainTextButton {
                id: ccBccButton
                objectName: "ccBccButton"
                visible: !window.session.showCcBcc
                x: parent.width - width
                y: (36 - height) / 2
                text: "Cc/Bcc"
                color: window.pal.text3
                // The button goes with the rows it shows: the keyboard moves on to the first of them.
                onClicked: {
                    window.session.showCcBcc = true
                    ccField.input.forceActiveFocus(Qt.TabFocusReason)
                }
            }
        }
        FieldRow {
            label: "Cc"
            visible: window.session.showCcBcc
            z: window.session.listOpen === "cc" ? 5 : 0
            RecipientField {
                id: ccField
                width: parent.width
                session: window.session
                row: "cc"
                pal: window.pal
                formatKey: window.formatKey
            }
        }
        FieldRow {
            label: "Bcc"
            visible: window.session.showCcBcc
            z: window.session.listOpen === "bcc" ? 5 : 0
            RecipientField {
                width: parent.width
                session: window.session
                row: "bcc"
                pal: window.pal
                formatKey: window.formatKey
            }
        }
        FieldRow {
            label: "Subject"
            TextInput {
                id: subject
                objectName: "subjectField"
                Accessible.role: Accessible.EditableText
                Accessible.name: "Subject"
                width: parent.width
                height: 36
                verticalAlignment: TextInput.AlignVCenter
                font.pixelSize: 13
                font.weight: Font.Medium
                color: window.pal.text
                selectionColor: window.pal.selection
                selectedTextColor: window.pal.text
                selectByMouse: true
                activeFocusOnTab: true
                clip: true
                text: window.session.subject
                onTextEdited: window.session.subject = text
                Keys.onShortcutOverride: (event) => event.accepted = window.formatKey(event, true)
                Keys.onPressed: (event) => event.accepted = window.formatKey(event, false)
            }
        }
    }
    Hairline {
        x: 20; y: fields.y + fields.height
        width: parent.width - 40
        pal: window.pal
    }

    Flickable {
        id: bodyScroll
        objectName: "bodyScroll"
        x: 0; y: fields.y + fields.height + 1
        width: parent.width
        height: extras.y - y
        contentWidth: width
        contentHeight: body.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        enabled: !window.session.savingDraft

        TextEdit {
            id: body
            objectName: "body"
            Accessible.role: Accessible.EditableText
            Accessible.name: "Message"
            // The body's own inset: 18 points at the sides, 14 above and below its text.
            x: 18
            width: bodyScroll.width - 36
            height: Math.max(implicitHeight, bodyScroll.height)
            topPadding: 14
            bottomPadding: 14
            textFormat: TextEdit.RichText
            wrapMode: TextEdit.Wrap
            // Text without a colour of its own takes the palette's, in light and dark.
            color: window.pal.text
            selectionColor: window.pal.selection
            selectedTextColor: window.pal.text
            // Points, as the body keeps every size of its text.
            font.pointSize: editor.fontSize * 0.75
            selectByMouse: true
            persistentSelection: true
            readOnly: window.session.savingDraft
            focus: !window.session.startsInTo
            // Tab moves on to the foot's controls rather than typing a tab.
            activeFocusOnTab: true
            Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
            Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
            onSelectionStartChanged: editor.select(selectionStart, selectionEnd)
            onSelectionEndChanged: editor.select(selectionStart, selectionEnd)
            onCursorPositionChanged: editor.select(selectionStart, selectionEnd)
            onCursorRectangleChanged: {
                const bottom = cursorRectangle.y + cursorRectangle.height + bottomPadding
                if (bottom > bodyScroll.contentY + bodyScroll.height)
                    bodyScroll.contentY = bottom - bodyScroll.height
                else if (cursorRectangle.y < bodyScroll.contentY)
                    bodyScroll.contentY = cursorRectangle.y
            }
            Keys.onShortcutOverride: (event) => event.accepted = window.formatKey(event, true)
            Keys.onPressed: (event) => {
                event.accepted = window.formatKey(event, false)
                    || importer.pasteKey(event.key, event.modifiers)
                    || ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                        && (event.modifiers & ~Qt.KeypadModifier) === 0 && editor.newParagraph())
                    || ((event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier)) === 0
                        && editor.type(event.text))
            }
            // Completing the edit sets its text: the body goes in after that.
            Component.onCompleted: editor.textDocument = body.textDocument
        }
        // The X11 middle-click paste goes through the importer, at the clicked place.
        MouseArea {
            anchors.fill: body
            // A way of pasting into the body, which is the control.
            Accessible.ignored: true
            acceptedButtons: Qt.MiddleButton
            onClicked: (mouse) => {
                body.cursorPosition = body.positionAt(mouse.x, mouse.y)
                importer.pasteSelection()
            }
        }
    }
    // The quote and the attached files, between the body and the foot bar.
    Column {
        id: extras
        width: parent.width
        y: foot.y - 8 - height
        enabled: !window.session.savingDraft
        QuoteView { width: parent.width; quote: ComposerQuote { session: window.session } pal: window.pal }
        AttachmentStrip { width: parent.width; attachments: attachments; pal: window.pal }
    }
    ComposerAttachments {
        id: attachments
        session: window.session
    }
    // The foot bar's "Attach Files…" and Ctrl+Shift+A call this.
    function attachFiles() { attachPanel.open() }
    AttachPanel { id: attachPanel; attachments: attachments; pal: window.pal }

    FootBar {
        id: foot
        objectName: "footBar"
        x: 16
        width: parent.width - 32
        y: parent.height - 14 - height
        enabled: !window.session.savingDraft
        session: window.session
        format: format
        pal: window.pal
        formatKey: window.formatKey
        onAttachRequested: window.attachFiles()
    }

    ComposerEditor {
        id: editor
        session: window.session
        onSelectionMoved: {
            if (body.selectionStart !== selectionStart || body.selectionEnd !== selectionEnd)
                body.select(selectionStart, selectionEnd)
        }
    }

    SendLaterPopover {
        control: foot.sendButton.control
        anchorItem: foot.sendButton
        pal: window.pal
    }
    FormatMenu {
        id: format
        editor: editor
        onRan: body.forceActiveFocus()
    }
    FormatDialogs {
        menu: format
        pal: window.pal
    }
    BodyImporter {
        id: importer
        objectName: "bodyImporter"
        anchors.fill: parent
        session: window.session
        editor: editor
        body: body
    }

    // Brought forward to a waiting question (a quit asked again): its default button has the keyboard.
    Connections {
        target: window.session
        function onForwardWanted() {
            if (keepDraftSheet.shown)
                keepDraftSheet.focusFirst()
        }
    }
    ComposerSheet {
        id: keepDraftSheet
        sheetName: "keepDraftSheet"
        pal: window.pal
        shown: window.session.askingKeepDraft
        title: "Keep this message as a draft?"
        detail: "You can finish it later from Drafts."
        buttons: [{ name: "keepDraftSave", text: "Save Draft" }, { name: "keepDraftDelete", text: "Delete" },
                  { name: "keepDraftCancel", text: "Cancel" }]
        cancel: "keepDraftCancel"
        onAnswered: (name) => window.session.answer(name === "keepDraftSave" ? ComposerSession.SaveDraft
                                                    : name === "keepDraftDelete" ? ComposerSession.Discard
                                                    : ComposerSession.Cancel)
    }
    ComposerSheet {
        sheetName: "noAttachmentSheet"
        pal: window.pal
        shown: window.session.askingNoAttachment
        title: "Send without an attachment?"
        detail: "The message talks about an attachment, but nothing is attached."
        buttons: [{ name: "sendAnyway", text: "Send Anyway" }, { name: "sendCancel", text: "Cancel" }]
        cancel: "sendCancel"
        onAnswered: (name) => name === "sendAnyway" ? window.session.sendAnyway() : window.session.keepEditing()
    }

    WindowEdges {
        anchors.fill: parent
        target: window
    }
}
