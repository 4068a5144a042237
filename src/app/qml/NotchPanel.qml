import QtQuick
import QtQuick.Window
import Wren.App

// One screen's alert panel: a frameless window above everything that never takes the focus.
Window {
    id: panel
    required property NotchPanels panels
    required property real notchWidth
    required property real notchHeight
    // Drawn opaque and square, for a desktop that cannot blend translucent windows.
    required property bool square

    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.WindowDoesNotAcceptFocus
           | Qt.X11BypassWindowManagerHint
    color: "transparent"
    width: 520
    height: 210

    NotchView {
        anchors.fill: parent
        model: panel.panels.model
        panels: panel.panels
        notchWidth: panel.notchWidth
        notchHeight: panel.notchHeight
        square: panel.square
    }
}
