import QtQuick
import Wren.Kit
import Wren.Panels

// The templates section: the templates in their stored order beside the editor of the open one.
Item {
    id: root
    required property TemplatesModel templates
    required property RailPanels panels
    property var pal: Kit.light

    objectName: "templatesSection"

    PanelCard {
        id: listCard
        objectName: "templatesList"
        z: 1
        width: root.panels.listWidth
        height: parent.height
        pal: root.pal

        PanelHeader {
            id: header
            width: parent.width
            pal: root.pal
            sidebarHidden: root.panels.sidebarHidden
            title: "Templates"
            subtitle: "Mail you write often"
            tool: "plus-sign"
            toolHelp: "New Template"
            toolName: "newTemplate"
            onShowSidebar: root.panels.showSidebar()
            onToolClicked: root.templates.create()
        }
        Hairline {
            id: line
            y: header.height
            width: parent.width
            pal: root.pal
        }
        PanelList {
            id: rows
            objectName: "templateRows"
            y: line.y + 1
            width: parent.width
            height: parent.height - y
            model: root.templates
            choose: (index) => root.templates.select(rows.itemAtIndex(index).templateID)
            openMenu: (index, item, x, y) => root.templates.openMenu(item.templateID, item, x, y)
            delegate: Item {
                id: row
                required property int index
                required property string templateID
                required property string name
                required property string body
                required property bool selected
                objectName: "template:" + name
                width: ListView.view.width
                height: lines.height + 22
                Rectangle {
                    anchors.fill: parent
                    color: row.selected ? root.pal.selection : "transparent"
                }
                Column {
                    id: lines
                    x: 18; y: 11
                    width: parent.width - 36
                    spacing: 3
                    Text {
                        width: parent.width
                        text: row.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pointSize: 13 * 0.75
                        font.weight: Font.DemiBold
                        color: root.pal.text
                    }
                    Text {
                        width: parent.width
                        text: row.body
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                        maximumLineCount: 2
                        font.pointSize: 12 * 0.75
                        color: root.pal.text2
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    onClicked: (mouse) => {
                        rows.currentIndex = row.index
                        if (mouse.button === Qt.RightButton)
                            root.templates.openMenu(row.templateID, row, mouse.x, mouse.y)
                        else
                            root.templates.select(row.templateID)
                    }
                }
            }
        }
    }
    PanelCard {
        id: editorCard
        objectName: "templateCard"
        x: listCard.width + 6
        width: parent.width - x
        height: parent.height
        pal: root.pal

        // A fresh editor for each template opened; typing never rebuilds it.
        Repeater {
            model: root.templates.editorID !== "" ? [root.templates.editorID] : []
            delegate: TemplateEditor {
                required property string modelData
                width: editorCard.width
                height: editorCard.height
                templates: root.templates
                templateID: modelData
                pal: root.pal
            }
        }
        EmptyNote {
            visible: root.templates.editorID === ""
            pal: root.pal
            icon: "bookmark-02"
            text: "Templates fill in a message for you"
        }
    }
}
