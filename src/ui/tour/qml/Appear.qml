import QtQuick

// The tour's entrance: its content fades in and rises `rise` points into place over half a second,
// `delay` seconds after it is first shown; with reduced motion it only fades. The wait is an
// animation too, so a picture taken when every animation has settled sees the content in place.
Item {
    id: root
    property real delay: 0
    property real rise: 8
    property bool still: false
    property int duration: 500
    default property alias content: box.data

    implicitWidth: box.childrenRect.width
    implicitHeight: box.childrenRect.height
    Item {
        id: box
        width: root.width
        height: root.height
        opacity: 0
        y: root.still ? 0 : root.rise
    }
    SequentialAnimation {
        running: true
        PauseAnimation { duration: root.delay * 1000 }
        ParallelAnimation {
            NumberAnimation { target: box; property: "opacity"; to: 1; duration: root.duration; easing.type: Easing.OutQuad }
            NumberAnimation { target: box; property: "y"; to: 0; duration: root.duration; easing.type: Easing.OutQuad }
        }
    }
}
