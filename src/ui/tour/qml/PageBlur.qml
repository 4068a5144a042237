import QtQuick

// A tour page blurred as it comes or goes: its layer's picture blurred across, and that picture
// blurred down, two passes of one shader. A layer's effect: the layer sets `source`.
ShaderEffect {
    id: across
    property real radius
    readonly property vector2d along: Qt.vector2d(1 / width, 0)
    fragmentShader: "shaders/pageblur.frag.qsb"
    layer.enabled: true
    layer.smooth: true
    layer.effect: ShaderEffect {
        objectName: "pageBlurDown"
        readonly property real radius: across.radius
        readonly property vector2d along: Qt.vector2d(0, 1 / height)
        fragmentShader: across.fragmentShader
    }
}
