import QtQuick
import QtQuick.Window
import Wren.Kit
import Wren.Settings

// The settings window: frameless like every window of the app, its buttons and title in a 28-point
// band that moves the window, over a fixed 780 × 560 content of the settings view.
Window {
    id: window
    required property SettingsController controller
    readonly property int band: 28

    objectName: "settings"
    title: "Settings"
    width: 780; height: 560 + band
    minimumWidth: width; maximumWidth: width
    minimumHeight: height; maximumHeight: height
    flags: Qt.Window | Qt.FramelessWindowHint
    color: view.pal.card

    // The band carries on the sidebar's and the header's fills, as a hidden title bar would; drawn, not
    // left to the window's colour, so a picture of the content shows it too.
    Rectangle {
        objectName: "settingsBand"
        width: parent.width; height: window.band
        color: view.pal.card
        Rectangle {
            width: 190; height: parent.height
            color: view.pal.pill
        }
    }
    WindowDragArea {
        width: parent.width; height: window.band
        target: window
    }
    Text {
        objectName: "windowTitle"
        anchors.horizontalCenter: parent.horizontalCenter
        height: window.band
        verticalAlignment: Text.AlignVCenter
        text: window.title
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: view.pal.text2
    }
    WindowButtons {
        target: window
        bandHeight: window.band
        onCloseClicked: window.close()
    }
    SettingsView {
        id: view
        y: window.band
        width: parent.width; height: parent.height - y
        controller: window.controller
        live: window.visible
    }
    // Closing only hides the window; the pane views go with it.
    Shortcut {
        sequence: "Escape"
        onActivated: window.close()
    }
}
