import QtQuick
import Wren.Kit

// What a side panel's second card says while nothing is chosen: a large icon over one line.
Column {
    id: root
    property var pal: Kit.light
    property string icon
    property string text
    default property alias extra: more.data

    anchors.centerIn: parent
    spacing: 10
    Icon {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 32; height: 32; size: 32
        weight: 1
        name: root.icon
        color: root.pal.text3
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.text
        textFormat: Text.PlainText
        font.pointSize: 13 * 0.75
        color: root.pal.text2
    }
    Item {
        id: more
        anchors.horizontalCenter: parent.horizontalCenter
        width: childrenRect.width
        height: childrenRect.height
        visible: children.length > 0
    }
}
