import QtQuick
import Wren.Settings

// The settings window: a fixed 780 × 560 content of the settings view.
Window {
    id: window
    required property SettingsController controller

    objectName: "settings"
    title: "Settings"
    width: 780; height: 560
    minimumWidth: 780; maximumWidth: 780
    minimumHeight: 560; maximumHeight: 560
    color: view.pal.card

    SettingsView {
        id: view
        anchors.fill: parent
        controller: window.controller
        live: window.visible
    }
    // Closing only hides the window; the pane views go with it.
    Shortcut {
        sequence: "Escape"
        onActivated: window.close()
    }
}
