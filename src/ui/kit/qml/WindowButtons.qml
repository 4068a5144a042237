import QtQuick
import QtQuick.Window

// Close, minimise and zoom, where the system's buttons would stand: x 16, 36 and 56, centred in
// the window's top band. Close only reports the click: each window decides what closing means (the
// main window hides, a composer asks whether to keep a draft).
Item {
    id: buttons
    required property Window target
    property real bandHeight: 50
    signal closeClicked()
    x: 0; y: 0; width: 76; height: bandHeight
    z: 2
    readonly property bool hover: hoverArea.containsMouse

    MouseArea { id: hoverArea; anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.NoButton }

    Repeater {
        model: [
            { name: "close", title: "Close", x: 16, fill: "#ff5f57", ink: "#4d0000" },
            { name: "minimise", title: "Minimize", x: 36, fill: "#febc2e", ink: "#995700" },
            { name: "zoom", title: "Zoom", x: 56, fill: "#28c840", ink: "#006500" }
        ]
        delegate: Rectangle {
            required property var modelData
            objectName: "windowButton-" + modelData.name
            Accessible.role: Accessible.Button
            Accessible.name: modelData.title
            x: modelData.x
            y: (buttons.height - height) / 2
            width: 12; height: 12; radius: 6
            color: buttons.target.active || buttons.hover ? modelData.fill : "#c8c8c8"
            border.width: 0.5
            border.color: Qt.darker(color, 1.15)
            Text {
                anchors.centerIn: parent
                visible: buttons.hover
                textFormat: Text.PlainText
                font.pixelSize: 9
                color: parent.modelData.ink
                text: parent.modelData.name === "close" ? "×" : parent.modelData.name === "minimise" ? "−" : "+"
            }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    const w = buttons.target
                    if (parent.modelData.name === "close")
                        buttons.closeClicked()
                    else if (parent.modelData.name === "minimise")
                        w.showMinimized()
                    else if (w.visibility === Window.Maximized)
                        w.showNormal()
                    else
                        w.showMaximized()
                }
            }
        }
    }
}
