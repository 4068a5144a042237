import QtQuick
import QtQuick.Controls
import Wren.Kit

// A scrolling multi-line plain-text field at 14 points. It takes its text once and reports only the
// user's changes.
Flickable {
    id: root
    property var pal: Kit.light
    property string initialText
    readonly property alias editor: edit
    signal edited(string text)

    clip: true
    contentWidth: width
    contentHeight: edit.height
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

    TextEdit {
        id: edit
        objectName: root.objectName + "Text"
        property bool loaded: false
        width: root.width
        // The whole frame takes clicks, not only the lines written so far.
        height: Math.max(implicitHeight, root.height)
        leftPadding: 5
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        selectByMouse: true
        activeFocusOnTab: true
        font.pointSize: 14 * 0.75
        color: root.pal.text
        selectionColor: root.pal.selection
        selectedTextColor: root.pal.text
        Component.onCompleted: {
            text = root.initialText
            loaded = true
        }
        onTextChanged: if (loaded) root.edited(text)
        // Tab moves on rather than typing a tab.
        Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
        Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
        // Keeps the caret in view while typing.
        onCursorRectangleChanged: {
            const r = cursorRectangle
            if (r.y < root.contentY)
                root.contentY = r.y
            else if (r.y + r.height > root.contentY + root.height)
                root.contentY = r.y + r.height - root.height
        }
    }
    FocusRing { visible: edit.activeFocus }
}
