import QtQuick
import Wren.Kit
import Wren.App

// The window the tray icon opens: the menu-bar content on the appearance's card colour with rounded
// corners.
Window {
    id: popup
    required property MenuBarModel model
    property bool dark: false
    readonly property var pal: dark ? Kit.dark : Kit.light

    objectName: "menuBarPopup"
    title: "Wrenfield"
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    color: "transparent"
    width: content.width
    height: content.height

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: popup.pal.card
        border.width: 1
        border.color: popup.pal.edge
    }
    MenuBarContent {
        id: content
        model: popup.model
        pal: popup.pal
    }
}
