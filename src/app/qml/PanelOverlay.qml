import QtQuick
import Wren.Kit

// One panel over the whole window: an invisible catcher that takes every click and wheel turn, a
// click closing the panel, and the panel's card at `frame`. The panel enters and leaves on a spring,
// fading and either growing from `closedScale` about `origin` of the window or sliding down from
// above the top edge.
Item {
    id: group
    property bool open: false
    property rect frame
    property var pal: Kit.light
    property string cardName
    property real closedScale: 1
    property int origin: Item.Center
    property bool slides: false
    property real cornerRadius: 13
    property real shadowBlur: 0
    property real shadowOffset: 0
    property real shadowStrength: 0
    // The panel's view, drawing its own card; without one an empty card of `frame`'s size stands in.
    // The view is as tall as it needs, `frame` being its largest size.
    property Component content: null
    // False while the view's model is gone (closing).
    property bool contentReady: true
    signal close()

    readonly property int springMs: Kit.springMs(0.2, 0.85)
    readonly property var springEasing: Kit.springEasing(0.2, 0.85)

    objectName: cardName + "Layer"
    anchors.fill: parent
    visible: opacity > 0
    opacity: open ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: group.springMs; easing: group.springEasing } }

    Rectangle {
        objectName: group.cardName + "Catcher"
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.001)
        MouseArea {
            anchors.fill: parent
            enabled: group.open
            acceptedButtons: Qt.AllButtons
            // Rows beneath show no hover either.
            hoverEnabled: true
            onClicked: group.close()
            onWheel: (wheel) => wheel.accepted = true
        }
    }

    // The window's area, which scales about its `origin` and slides as a whole.
    Item {
        anchors.fill: parent
        scale: group.open ? 1 : group.closedScale
        transformOrigin: group.origin
        transform: Translate {
            y: group.open || !group.slides ? 0 : -(group.frame.y + group.frame.height + group.shadowBlur)
            Behavior on y { NumberAnimation { duration: group.springMs; easing: group.springEasing } }
        }
        Behavior on scale { NumberAnimation { duration: group.springMs; easing: group.springEasing } }

        Item {
            visible: group.content === null
            x: group.frame.x; y: group.frame.y
            width: group.frame.width; height: group.frame.height
            Item {
                anchors.fill: parent
                SoftShadow {
                    blur: group.shadowBlur
                    offsetY: group.shadowOffset
                    cornerRadius: group.cornerRadius
                    strength: group.shadowStrength
                }
            }
            // A click on the stand-in card is the panel's, so it does not reach the catcher.
            CardBackground {
                objectName: group.content === null ? group.cardName : ""
                anchors.fill: parent
                pal: group.pal
                radius: group.cornerRadius
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.AllButtons
                    onWheel: (wheel) => wheel.accepted = true
                }
            }
        }
        Loader {
            objectName: group.content !== null ? group.cardName : ""
            x: group.frame.x; y: group.frame.y
            width: group.frame.width
            height: item ? Math.min(item.implicitHeight, group.frame.height) : 0
            sourceComponent: group.content
            active: group.content !== null && group.open && group.contentReady
        }
    }
}
