import QtQuick
import Wren.Kit

// One labelled row of the form: the title right-aligned in a 104-wide column, then the content.
Item {
    id: root
    property var pal: Kit.light
    property string title
    default property alias content: holder.data

    implicitHeight: Math.max(label.implicitHeight, holder.childrenRect.height)
    Text {
        id: label
        width: 104
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignRight
        text: root.title
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: root.pal.text2
    }
    Item {
        id: holder
        x: 116
        width: root.width - 116
        height: childrenRect.height
        anchors.verticalCenter: parent.verticalCenter
    }
}
