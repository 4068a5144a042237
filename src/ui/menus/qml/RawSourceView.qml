import QtQuick
import QtQuick.Controls
import Wren.Kit
import Wren.Menus

// A message's source in a window of its own: titled, closable and resizable, without a minimise
// button. The text is plain, read-only and selectable; each piece of the source is one text block,
// laid out only when it scrolls into view.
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

    ListView {
        id: pieces
        objectName: "rawSourceText"
        anchors.fill: parent
        topMargin: 12
        bottomMargin: 12
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.source
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        delegate: TextEdit {
            required property string piece
            width: ListView.view.width
            leftPadding: 12
            rightPadding: 12
            text: piece
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            selectByKeyboard: true
            wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
            font: root.source.font
            color: root.pal.text
            selectionColor: root.pal.selection
            selectedTextColor: root.pal.text
        }
    }
}
