import QtQuick

// Stand-in web views: items with `loading` and `loadProgress`, as the capture finds web views.
Window {
    width: 200
    height: 120
    color: "transparent"
    visible: true

    Rectangle {
        objectName: "page"
        anchors.fill: parent
        color: "#336699"

        Rectangle {
            objectName: "webA"
            property bool loading: false
            property int loadProgress: 100
            // As the reader's view says whether the page it must show is the one loaded.
            property bool pageReady: true
            x: 10; y: 10; width: 80; height: 50
            color: "#ff0000"
        }
        Item {
            x: 100; y: 10; width: 80; height: 50
            Rectangle {
                objectName: "webB"
                property bool loading: false
                property int loadProgress: 100
                anchors.fill: parent
                color: "#00ff00"

                // Not a web view: it has no load progress.
                Item { property bool loading: true }
            }
        }
        Item {
            objectName: "plain"
            x: 0; y: 70; width: 120; height: 50

            Rectangle { width: 60; height: 50; color: "#ffcc00" }
            // Fades in over a while, as a drop-down appears.
            Rectangle {
                objectName: "fader"
                function fadeIn() { opacity = 1 }
                x: 60; width: 60; height: 50
                color: "#9933cc"
                opacity: 0
                Behavior on opacity { NumberAnimation { duration: 800 } }
            }
        }
        // A rounded card on nothing, as the menu bar and the clear notch draw.
        Item {
            objectName: "rounded"
            x: 120; y: 70; width: 80; height: 50

            Rectangle { anchors.fill: parent; radius: 12; color: "white" }
        }
    }
}
