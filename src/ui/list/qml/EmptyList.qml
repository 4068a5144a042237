import QtQuick
import Wren.Kit

// What fills the list area when it has no rows: why, and what to try.
Item {
    id: root
    property var pal: Kit.light
    property var info: ({})

    objectName: "emptyList"
    Column {
        anchors.centerIn: parent
        width: parent.width
        spacing: 10
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 30; height: 30; size: 30
            name: root.info.icon !== undefined ? root.info.icon : "inbox"
            color: root.pal.text3
            opacity: 0.7
        }
        Text {
            objectName: "emptyTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.info.title !== undefined ? root.info.title : ""
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: Font.Medium
            color: root.pal.text2
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(220, parent.width)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.info.hint !== undefined ? root.info.hint : ""
            textFormat: Text.PlainText
            font.pointSize: 11.5 * 0.75
            color: root.pal.text3
        }
        Text {
            visible: text !== ""
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.info.vipHint !== undefined ? root.info.vipHint : ""
            textFormat: Text.PlainText
            font.pointSize: 11.5 * 0.75
            color: root.pal.text3
        }
    }
}
