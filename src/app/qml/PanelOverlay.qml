import QtQuick
import Wren.Kit

// One panel over the whole window: an invisible catcher that takes every click and wheel turn, a
// click closing the panel, and the panel's card at `frame`, which keeps the keyboard while it is open. The panel enters and leaves on a spring,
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
    // The card's edge: the kit card's by default; a card may ask for a finer one in another colour.
    property real edgeWidth: 1
    property color edgeColor: pal.edge
    property real shadowBlur: 0
    property real shadowOffset: 0
    property real shadowStrength: 0
    // The panel's view inside the card, made anew each time the panel is shown; the card alone while
    // there is none.
    property Component content: null
    // Or a view drawing its own card instead of the frame's, as tall as it needs, `frame` being its
    // largest size.
    property Component panel: null
    // False while the panel's model is gone (closing).
    property bool panelReady: true
    signal close()

    // Where the keyboard was when the panel opened, to go back to when it closes.
    property Item focusBefore: null
    onOpenChanged: {
        if (open) {
            focusBefore = Window.activeFocusItem
            if (content.item)
                content.item.forceActiveFocus()
        } else if (focusBefore) {
            focusBefore.forceActiveFocus()
            focusBefore = null
        }
    }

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
            // The window beyond the card, no control of its own; Escape closes the panel too.
            Accessible.ignored: true
            acceptedButtons: Qt.AllButtons
            // Rows beneath show no hover either.
            hoverEnabled: true
            onClicked: group.close()
            onWheel: (wheel) => wheel.accepted = true
        }
    }

    // The window's area, which scales about its `origin` and slides as a whole. While the panel is
    // open it holds the keyboard: Tab comes round inside the card and never reaches the window behind.
    FocusTrap {
        objectName: group.cardName + "Trap"
        anchors.fill: parent
        active: group.open
        scale: group.open ? 1 : group.closedScale
        transformOrigin: group.origin
        transform: Translate {
            y: group.open || !group.slides ? 0 : -(group.frame.y + group.frame.height + group.shadowBlur)
            Behavior on y { NumberAnimation { duration: group.springMs; easing: group.springEasing } }
        }
        Behavior on scale { NumberAnimation { duration: group.springMs; easing: group.springEasing } }

        Item {
            x: group.frame.x; y: group.frame.y
            width: group.frame.width; height: group.frame.height
            visible: group.panel === null
            Item {
                anchors.fill: parent
                SoftShadow {
                    blur: group.shadowBlur
                    offsetY: group.shadowOffset
                    cornerRadius: group.cornerRadius
                    strength: group.shadowStrength
                }
            }
            // A click on the card is the panel's, so it does not reach the catcher.
            CardBackground {
                objectName: group.panel === null ? group.cardName : ""
                anchors.fill: parent
                pal: group.pal
                radius: group.cornerRadius
                border.width: group.edgeWidth
                border.color: group.edgeColor
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.AllButtons
                    onWheel: (wheel) => wheel.accepted = true
                }
                Loader {
                    id: content
                    objectName: group.cardName + "Content"
                    anchors.fill: parent
                    active: group.content !== null && group.visible
                    sourceComponent: group.content
                    focus: true
                    onLoaded: if (group.open) item.forceActiveFocus()
                }
            }
        }
        Loader {
            objectName: group.panel !== null ? group.cardName : ""
            x: group.frame.x; y: group.frame.y
            width: group.frame.width
            height: item ? Math.min(item.implicitHeight, group.frame.height) : 0
            sourceComponent: group.panel
            active: group.panel !== null && group.open && group.panelReady
            focus: true
        }
    }
}
