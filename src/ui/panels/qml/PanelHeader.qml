import QtQuick
import Wren.Kit

// The head of a side panel's list card, 58 high: the show-sidebar button while the sidebar is
// hidden, the title over its line, and an optional tool button at the trailing side.
Item {
    id: root
    property var pal: Kit.light
    property bool sidebarHidden: false
    property string title
    property string subtitle
    // The tool button's icon and help; no button when empty.
    property string tool
    property string toolHelp
    property string toolName
    signal showSidebar()
    signal toolClicked()

    height: 58
    Row {
        x: 14.5
        y: 11
        width: parent.width - 14.5 - 14
        spacing: 8
        Item {
            visible: root.sidebarHidden
            width: 62 + sidebarGroup.width
            height: sidebarGroup.height
            GlassGroup {
                id: sidebarGroup
                x: 62
                pal: root.pal
                ToolIconButton {
                    objectName: "showSidebar"
                    pal: root.pal
                    icon: "sidebar-left"
                    help: "Show Sidebar"
                    Keys.onReturnPressed: clicked()
                    onClicked: root.showSidebar()
                }
            }
        }
        Column {
            id: titles
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - x - (toolGroup.visible ? toolGroup.width + 8 : 0)
            spacing: 1
            Text {
                width: parent.width
                text: root.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pointSize: 17 * 0.75
                font.weight: Font.DemiBold
                font.letterSpacing: -0.2
                color: root.pal.text
            }
            Text {
                objectName: "subtitle"
                width: parent.width
                text: root.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pointSize: 11 * 0.75
                color: root.pal.text3
            }
        }
    }
    GlassGroup {
        id: toolGroup
        visible: root.tool !== ""
        x: parent.width - 14 - width
        y: 11
        pal: root.pal
        ToolIconButton {
            objectName: root.toolName
            pal: root.pal
            icon: root.tool
            help: root.toolHelp
            Keys.onReturnPressed: clicked()
            onClicked: root.toolClicked()
        }
    }
}
