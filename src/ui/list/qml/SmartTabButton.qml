import QtQuick
import Wren.Kit

// One smart-inbox tab: icon, title and unread badge on a 28-point cell; the bar draws the moving
// highlight behind the tab that is on.
Item {
    id: root
    property var pal: Kit.light
    property var tab
    property bool icons: true
    property bool narrow: false
    property real pad: 8
    readonly property bool on: tab.on
    readonly property bool hover: area.containsMouse
    readonly property color blue: "#3f86f7"
    signal clicked()

    implicitWidth: content.implicitWidth + 2 * pad
    implicitHeight: 28
    Accessible.role: Accessible.PageTab
    Accessible.name: tab.accessibleName
    Accessible.selected: on

    Rectangle {
        visible: root.hover && !root.on
        anchors.fill: parent
        radius: 7.5
        color: root.pal.isDark ? Qt.rgba(1, 1, 1, 0.04) : Qt.rgba(0, 0, 0, 0.035)
    }
    Row {
        id: content
        anchors.centerIn: parent
        spacing: 5
        Icon {
            visible: root.icons
            anchors.verticalCenter: parent.verticalCenter
            width: 13; height: 13; size: 13
            name: root.tab.icon
            color: root.on ? root.blue : root.hover ? root.pal.text2 : root.pal.text3
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.narrow ? root.tab.shortTitle : root.tab.title
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.weight: root.on ? Font.DemiBold : Font.Medium
            color: root.on || root.hover ? root.pal.text : root.pal.text2
        }
        Rectangle {
            visible: root.tab.count >= 1
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(18, badge.implicitWidth + 10)
            height: 16
            radius: 8
            clip: true
            color: root.on ? Qt.rgba(root.blue.r, root.blue.g, root.blue.b, root.pal.isDark ? 0.2 : 0.12)
                           : root.pal.isDark ? Qt.rgba(1, 1, 1, 0.07) : Qt.rgba(0, 0, 0, 0.05)
            RollingNumber {
                id: badge
                objectName: "badge"
                anchors.centerIn: parent
                text: root.tab.badge
                font.pixelSize: 10
                font.weight: Font.DemiBold
                font.family: "Noto Sans" // tabular digits
                color: root.on ? root.blue : root.pal.text3
            }
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
    }
}
