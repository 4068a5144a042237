import QtQuick
import Wren.Kit
import Wren.Assistant

// The header's drop-down that switches the AI: "· " and the provider's name with a small chevron.
DropMenu {
    id: root
    property AIProviderMenuModel menu
    objectName: "aiProviderMenu"
    help: "Choose the AI"
    alignment: "leading"
    minWidth: 230
    items: () => root.menu.menuRows().map((row, i) => Object.assign({}, row, {
        action: () => root.menu.choose(i)
    }))
    Component.onCompleted: root.menu.refreshAgents()

    Connections {
        target: root.menu
        function onRowsChanged() { root.refresh() }
    }

    Row {
        spacing: 3
        Text {
            objectName: "aiProviderLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: "· " + root.menu.label
            textFormat: Text.PlainText
            font.pointSize: 12 * 0.75
            color: root.pal.text3
        }
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            width: 8; height: 8; size: 8
            weight: 2
            symbol: true
            name: "chevron.down"
            color: root.pal.text3
        }
    }
}
