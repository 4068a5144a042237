import QtQuick
import Wren.Kit

// One feature of the features page: a dimmed miniature of it at work behind a glossy symbol tile
// and its title.
Item {
    id: root
    property var feature
    property var hue
    property bool dark

    readonly property SetupInk ink: SetupInk { dark: root.dark }
    readonly property bool hover: area.containsMouse
    readonly property real symbolSide: Math.round(height * 0.36)

    Accessible.role: Accessible.StaticText
    Accessible.name: feature.title

    SetupCardFace { anchors.fill: parent; radius: 14; dark: root.dark; hover: root.hover }
    FeaturePreview {
        x: 12; y: 12
        width: parent.width - 24
        kind: root.feature.preview
        dark: root.dark
        opacity: root.hover ? 0.8 : 0.5
        Behavior on opacity { NumberAnimation { duration: Kit.springMs(0.3, 0.75) } }
    }
    // The miniature fades downwards into the card.
    Rectangle {
        anchors.fill: parent
        anchors.margins: 1
        radius: 13
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0) }
            GradientStop { position: 1; color: root.dark ? Qt.rgba(21 / 255, 21 / 255, 22 / 255, 0.85) : Qt.rgba(245 / 255, 245 / 255, 247 / 255, 0.85) }
        }
    }
    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.height * 0.16
        spacing: 8
        SetupTile {
            anchors.horizontalCenter: parent.horizontalCenter
            side: root.symbolSide
            symbol: root.feature.symbol
            light: root.hue[0]
            deep: root.hue[1]
            scale: root.hover ? 1.06 : 1
            Behavior on scale { NumberAnimation { duration: Kit.springMs(0.3, 0.75); easing: Kit.springEasing(0.3, 0.75) } }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, root.width - 24)
            text: root.feature.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            fontSizeMode: Text.HorizontalFit
            minimumPointSize: 10.6 * 0.75
            font.pointSize: 12.5 * 0.75
            font.weight: Font.DemiBold
            color: root.ink.primary
        }
    }
    MouseArea { id: area; anchors.fill: parent; hoverEnabled: true }
}
