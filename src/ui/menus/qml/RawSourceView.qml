import QtQuick
import QtQuick.Controls
import Wren.Kit
import Wren.Menus

// A message's source in a window of its own: titled, closable and resizable, without a minimise
// button. The text is plain, read-only and selectable; each piece of the source is one text block,
// laid out only when it scrolls into view. The selection is the model's, so it may run across
// pieces: a press starts it, a drag or a shift-press moves its end, and each piece shows its part.
Window {
    id: root
    objectName: "rawSource"
    required property RawSourceModel source
    required property var pal

    width: 760
    height: 560
    minimumWidth: 240
    minimumHeight: 160
    flags: Qt.Window | Qt.CustomizeWindowHint | Qt.WindowTitleHint | Qt.WindowCloseButtonHint
           | Qt.WindowMaximizeButtonHint
    title: root.source.title
    color: root.pal.card

    Shortcut { sequences: [StandardKey.Copy]; onActivated: root.source.copy() }
    Shortcut { sequences: [StandardKey.SelectAll]; onActivated: root.source.selectAll() }

    ListView {
        id: pieces
        objectName: "rawSourceText"
        anchors.fill: parent
        topMargin: 12
        bottomMargin: 12
        clip: true
        focus: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.source
        ScrollBar.vertical: ScrollBar { id: bar; policy: ScrollBar.AsNeeded }

        // The keys scroll; there is no cursor to move.
        Keys.onPressed: (event) => {
            const page = height - 40
            const step = event.key === Qt.Key_Down ? 40 : event.key === Qt.Key_Up ? -40
                       : event.key === Qt.Key_PageDown || event.key === Qt.Key_Space ? page
                       : event.key === Qt.Key_PageUp ? -page
                       : event.key === Qt.Key_Home ? -contentHeight : event.key === Qt.Key_End ? contentHeight : 0
            if (step === 0)
                return
            contentY = Math.max(originY - topMargin,
                                Math.min(contentY + step, originY + contentHeight + bottomMargin - height))
            event.accepted = true
        }

        delegate: TextEdit {
            id: block
            required property string piece
            required property int index
            width: ListView.view.width
            leftPadding: 12
            rightPadding: 12
            text: piece
            textFormat: TextEdit.PlainText
            readOnly: true
            // The view gives its current piece the focus; a piece must never take the keys, which copy
            // and select the whole source.
            enabled: false
            wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
            font: root.source.font
            color: root.pal.text
            selectionColor: root.pal.selection
            selectedTextColor: root.pal.text

            function showSelection() {
                select(root.source.selectionStart(index), root.source.selectionEnd(index))
            }
            Component.onCompleted: showSelection()
            Connections {
                target: root.source
                function onSelectionChanged() { block.showSelection() }
            }
        }
    }

    // Over the pieces (left of the scroll bar): where the pointer is, as a piece and a position in it.
    MouseArea {
        id: pointer
        parent: pieces
        anchors.fill: parent
        anchors.rightMargin: bar.visible ? bar.width : 0
        z: 1
        preventStealing: true
        cursorShape: Qt.IBeamCursor

        function at(x, y) {
            const contentX = x + pieces.contentX, contentY = y + pieces.contentY
            const block = pieces.itemAt(contentX, contentY)
            if (block)
                return { piece: block.index, position: block.positionAt(x - block.x + pieces.contentX, contentY - block.y) }
            // Above the first piece or below the last.
            return contentY < 0 ? { piece: 0, position: 0 } : { piece: pieces.count, position: 0 }
        }
        onPressed: (mouse) => {
            pieces.forceActiveFocus()
            const point = at(mouse.x, mouse.y)
            root.source.press(point.piece, point.position, (mouse.modifiers & Qt.ShiftModifier) !== 0)
        }
        onPositionChanged: (mouse) => {
            const point = at(mouse.x, mouse.y)
            root.source.drag(point.piece, point.position)
        }
    }
}
