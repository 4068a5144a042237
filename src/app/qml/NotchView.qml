import QtQuick
import Wren.Kit
import Wren.App

// The sign-in code alert: a black notch at the top centre that grows into a card while the alert
// is open. It draws in fixed colours on black whatever the appearance; timing is the panels' own.
Item {
    id: root
    required property NotchModel model
    // The card's actions; none in pictures.
    property NotchPanels panels: null
    property real notchWidth: 0
    property real notchHeight: 24
    // No rounded or flared corners: on a desktop that cannot blend translucent windows the window
    // shows the outline's rectangle alone.
    property bool square: false

    readonly property var shape: model.outline(notchWidth, notchHeight, model.expanded)
    // Opening and closing springs differ; the one of the state being entered drives the change.
    readonly property var spring: model.expanded ? Kit.spring(0.42, 0.82) : Kit.spring(0.34, 0.9)

    width: 520
    height: 210

    Item {
        id: stack
        objectName: "notchStack"
        anchors.horizontalCenter: parent.horizontalCenter
        width: outline.width
        height: outline.height

        NotchShape {
            id: outline
            objectName: "notchOutline"
            width: root.shape.width
            height: root.shape.height
            bottomRadius: root.square ? 0 : root.shape.bottomRadius
            ear: root.square ? 0 : 9
            Behavior on width { SpringAnimation { spring: root.spring.spring; damping: root.spring.damping; epsilon: 0.25 } }
            Behavior on height { SpringAnimation { spring: root.spring.spring; damping: root.spring.damping; epsilon: 0.25 } }
            Behavior on bottomRadius { SpringAnimation { spring: root.spring.spring; damping: root.spring.damping; epsilon: 0.05 } }
        }

        HoverHandler {
            onHoveredChanged: root.model.hovering = hovered
        }

        NotchCodeCard {
            objectName: "notchCard"
            anchors.horizontalCenter: parent.horizontalCenter
            y: root.notchHeight + 6
            width: root.shape.cardWidth
            model: root.model
            panels: root.panels
            readonly property bool shown: root.model.expanded && root.model.hasAlert
            visible: opacity > 0
            opacity: shown ? 1 : 0
            scale: shown ? 1 : 0.96
            transformOrigin: Item.Top
            Behavior on opacity { NumberAnimation { duration: 200 } }
            Behavior on scale { NumberAnimation { duration: 200 } }
        }
    }
}
