import QtQuick
import Wren.Kit

// The list's search, shown rather than typed: a click opens the command palette for searching; the
// clear button ends the search.
Item {
    id: root
    property var pal: Kit.light
    property var card
    readonly property bool hover: area.containsMouse

    objectName: "searchField"
    implicitHeight: 30
    Accessible.role: Accessible.Button
    Accessible.onPressAction: root.card.openSearch()
    Rectangle {
        anchors.fill: parent
        radius: 9
        color: root.hover ? root.pal.selection : root.pal.pill
        Behavior on color { ColorAnimation { duration: 140; easing.type: Easing.OutQuad } }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.card.openSearch()
    }
    OptionalHelp { text: CommandKeys.text("Search all your mail, people and commands (⌘K)"); pal: root.pal }
    Icon {
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 14; height: 14; size: 14
        name: "search-01"
        color: root.pal.text3
    }
    Text {
        objectName: "searchText"
        x: 10 + 14 + 8
        width: trailing.x - 8 - x
        anchors.verticalCenter: parent.verticalCenter
        text: root.card.searchShown
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pointSize: 12.5 * 0.75
        color: root.card.searchActive ? root.pal.text : root.pal.text3
    }
    Item {
        id: trailing
        x: root.width - 6 - width
        anchors.verticalCenter: parent.verticalCenter
        width: root.card.searchActive ? 14 : key.width
        height: 16
        Icon {
            objectName: "clearSearch"
            visible: root.card.searchActive
            anchors.centerIn: parent
            width: 14; height: 14; size: 14
            name: "cancel-circle"
            color: root.pal.text3
            Accessible.role: Accessible.Button
            Accessible.onPressAction: root.card.clearSearch()
            MouseArea { anchors.fill: parent; anchors.margins: -4; onClicked: root.card.clearSearch() }
            OptionalHelp { text: "Clear the search"; pal: root.pal }
        }
        Keycap {
            id: key
            visible: !root.card.searchActive
            anchors.centerIn: parent
            pal: root.pal
            text: CommandKeys.text("⌘K")
            keyHeight: 16
            fontSize: 10
        }
    }
}
