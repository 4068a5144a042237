import QtQuick
import QtQuick.Controls
import Wren.Kit

// A plain text button in the link blue, with an optional tooltip and trailing arrow.
Item {
    id: root
    property string text
    property string tooltip
    property real fontSize: 12
    property int weight: Font.Normal
    property bool arrow: false
    signal clicked()

    activeFocusOnTab: enabled
    Keys.onSpacePressed: clicked()

    implicitWidth: row.implicitWidth
    implicitHeight: Math.max(row.implicitHeight, 20)
    Accessible.role: Accessible.Link
    Accessible.name: text
    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Text {
            text: root.text
            textFormat: Text.PlainText
            font.pixelSize: root.fontSize
            font.weight: root.weight
            color: Qt.rgba(63 / 255, 134 / 255, 247 / 255, area.pressed ? 0.6 : 1)
        }
        Icon {
            visible: root.arrow
            anchors.verticalCenter: parent.verticalCenter
            symbol: true
            name: "arrow.up.right"
            size: 9
            weight: 1.15
            color: Qt.rgba(63 / 255, 134 / 255, 247 / 255, 1)
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
    FocusRing { cornerRadius: 3 }
    ToolTip.visible: tooltip !== "" && area.containsMouse
    ToolTip.delay: Kit.tooltipDelay
    ToolTip.text: tooltip
}
