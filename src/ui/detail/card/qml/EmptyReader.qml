import QtQuick
import Wren.Kit
import Wren.Card

// The quiet placeholder of the reading area while no message is open: a grey mark, the state and
// the two most useful shortcuts as plain text.
Item {
    id: root
    property string title
    property string hint
    property var pal: Kit.light

    Column {
        anchors.centerIn: parent
        spacing: 12
        GreyAppMark {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 54; height: 54
            opacity: 0.18
        }
        Text {
            objectName: "emptyTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.title
            textFormat: Text.PlainText
            font.pixelSize: 14
            font.weight: Font.Medium
            color: root.pal.text2
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.hint
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: root.pal.text3
        }
    }
}
