import QtQuick

// A blurred shadow of a rounded rectangle for the software backend, which has no blur: translucent
// copies from half the blur inside the edge to half the blur outside, so the middle reaches
// `strength` and the edge fades over the blur's width. Fills its parent; place it behind the shape.
Item {
    id: shadow
    property real blur: 14
    property real offsetY: 0
    property real cornerRadius: 0
    property real strength: 0.2
    property color color: "black"
    // About one copy per two points of blur.
    readonly property int layers: Math.max(1, Math.round(blur / 2))
    readonly property real layerOpacity: 1 - Math.pow(1 - strength, 1 / layers)

    anchors.fill: parent
    Repeater {
        model: shadow.layers
        Rectangle {
            required property int index
            readonly property real grow: shadow.layers === 1 ? 0 : -shadow.blur / 2 + shadow.blur * index / (shadow.layers - 1)
            x: -grow
            y: shadow.offsetY - grow
            width: Math.max(0, shadow.width + 2 * grow)
            height: Math.max(0, shadow.height + 2 * grow)
            radius: Math.max(0, Math.min(height / 2, shadow.cornerRadius + grow))
            color: Qt.rgba(shadow.color.r, shadow.color.g, shadow.color.b, shadow.layerOpacity)
        }
    }
}
