import QtQuick
import QtQuick.Controls
import Wren.Kit
import Wren.Compose

// The quoted message under the body: a pill toggle, and while it is open the quote as selectable
// plain text in a box at most 140 high that scrolls.
Column {
    id: root
    required property ComposerQuote quote
    property var pal: Kit.light

    objectName: "quoteView"
    visible: quote.present
    spacing: 6
    bottomPadding: 6

    Item {
        width: root.width
        height: 22
        Rectangle {
            id: toggle
            objectName: "quoteToggle"
            x: 20
            width: toggleContent.width + 20
            height: 22
            radius: 11
            color: root.pal.pill
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: root.quote.toggleText
            Accessible.onPressAction: root.quote.open = !root.quote.open
            Keys.onSpacePressed: root.quote.open = !root.quote.open
            Keys.onReturnPressed: root.quote.open = !root.quote.open
            Keys.onEnterPressed: root.quote.open = !root.quote.open
            Row {
                id: toggleContent
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "more-horizontal"
                    size: 14
                    weight: 1
                    color: root.pal.text3
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.quote.toggleText
                    textFormat: Text.PlainText
                    font.pointSize: 11.5 * 0.75
                    color: root.pal.text3
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.quote.open = !root.quote.open
            }
            FocusRing { cornerRadius: 11 }
        }
    }
    Flickable {
        objectName: "quoteText"
        visible: root.quote.open
        x: 24
        width: root.width - 48
        height: Math.min(140, quoteText.implicitHeight)
        contentHeight: quoteText.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        TextEdit {
            id: quoteText
            width: parent.width
            readOnly: true
            selectByMouse: true
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            text: root.quote.text
            font.pixelSize: 12
            color: root.pal.text2
            selectionColor: root.pal.selection
            selectedTextColor: root.pal.text
        }
    }
}
