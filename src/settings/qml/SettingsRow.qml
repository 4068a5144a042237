import QtQuick
import Wren.Kit

// A labelled line of a settings group: the title with an optional explanation under it, and the
// control against the trailing edge.
Item {
    id: root
    property var pal: Kit.light
    property string title
    property string detail
    // A tip for the whole row, shown under the pointer; none when empty.
    property string tooltip
    default property alias control: holder.data

    width: parent ? parent.width : 0
    implicitHeight: Math.max(labels.height, holder.height)
    height: implicitHeight

    Column {
        id: labels
        width: root.width - holder.width - 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3
        Text {
            width: parent.width
            text: root.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: root.pal.text
        }
        Text {
            visible: root.detail !== ""
            width: parent.width
            text: root.detail
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 11
            color: root.pal.text2
        }
    }
    OptionalHelp {
        text: root.tooltip
        pal: root.pal
    }
    Item {
        id: holder
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
}
