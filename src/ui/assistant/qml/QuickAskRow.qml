import QtQuick
import Wren.Kit

// One suggested question: its symbol in its colour and the question; a click asks it.
Item {
    id: root
    property var pal: Kit.light
    property string text
    property string symbol
    property color symbolColor
    signal clicked()

    implicitHeight: 30
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: clicked()
    Keys.onSpacePressed: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: Qt.rgba(root.pal.text.r, root.pal.text.g, root.pal.text.b, area.containsMouse ? 0.05 : 0)
    }
    Row {
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 9
        Item {
            width: 18; height: 18
            Icon {
                anchors.centerIn: parent
                width: 12; height: 12; size: 12
                weight: 2
                symbol: true
                name: root.symbol
                color: root.symbolColor
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            textFormat: Text.PlainText
            font.pointSize: 12.5 * 0.75
            color: root.pal.text
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
    }
    FocusRing { cornerRadius: 8 }
}
