import QtQuick
import Wren.Kit

// The card naming the account focused in the account rail, with the button that ends the focus.
Item {
    id: root
    property var pal
    property string title
    property string subtitle
    property string initials
    property int tint: 0
    signal closeClicked()

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: Kit.faded(Kit.tintInk(root.tint), root.pal.isDark ? 0.16 : 0.08)
    }
    Rectangle {
        id: tile
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 30; height: 30
        radius: 8
        color: Kit.tintInk(root.tint)
        Text {
            anchors.centerIn: parent
            text: root.initials
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: "white"
        }
    }
    Column {
        anchors.left: tile.right
        anchors.leftMargin: 12
        anchors.right: close.left
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1
        Text {
            width: parent.width
            text: root.title
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: root.pal.frameText
            elide: Text.ElideRight
        }
        Text {
            width: parent.width
            text: root.subtitle
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: root.pal.frameMuted
            elide: Text.ElideMiddle
        }
    }
    Item {
        id: close
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 22; height: 22
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: closeArea.containsMouse ? root.pal.frameSelection : "transparent"
        }
        Icon {
            anchors.centerIn: parent
            width: 12; height: 12; size: 12
            weight: 1
            name: "cancel-01"
            color: root.pal.frameMuted
        }
        MouseArea {
            id: closeArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: root.closeClicked()
        }
        OptionalHelp { text: "Show all accounts"; pal: root.pal }
    }
}
