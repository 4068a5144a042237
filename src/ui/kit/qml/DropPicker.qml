import QtQuick
import Wren.Kit

// A compact pop-up button showing the current value; a press opens the values, grouped, with the
// current one checked. Without a set width it hugs its content, never narrower than 80 points.
Item {
    id: root
    property var pal: Kit.light
    property bool dark: false
    // Lists of values, one per group.
    property var groups: []
    property var selection
    // value -> text; the optional ones give "" or nothing for none.
    property var title
    property var detail
    property var flag
    // value -> AIProvider raw value ("openAI"), or nothing.
    property var aiProvider
    signal chosen(var value)

    readonly property bool hover: area.containsMouse
    implicitHeight: 24
    height: 24
    implicitWidth: Math.max(80, 9 + line.natural + 7)
    opacity: enabled ? 1 : 0.5
    Accessible.role: Accessible.Button
    Accessible.name: picker.title
    Accessible.onPressAction: picker.open(root)
    activeFocusOnTab: enabled
    Keys.onSpacePressed: picker.open(root)

    DropPickerState {
        id: picker
        objectName: "pickerState"
        groups: root.groups
        selection: root.selection
        titleOf: root.title
        detailOf: root.detail
        flagOf: root.flag
        providerOf: root.aiProvider
        onChosen: value => {
            root.selection = value
            root.chosen(value)
        }
    }

    // The pre-drawn shadow: 0.5 points down, none sideways.
    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 0.5
        anchors.bottomMargin: -0.5
        radius: 6
        color: root.dark ? "transparent" : Qt.rgba(0, 0, 0, 0.10)
    }
    Rectangle {
        objectName: "pickerFill"
        anchors.fill: parent
        radius: 6
        color: root.dark ? Qt.rgba(1, 1, 1, root.hover ? 0.14 : 0.10) : Qt.rgba(1, 1, 1, root.hover ? 0.85 : 1)
        border.width: 0.5
        border.color: root.dark ? Qt.rgba(1, 1, 1, 0.10) : Qt.rgba(0, 0, 0, 0.11)
        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutQuad } }
    }
    Row {
        id: line
        x: 9
        width: root.width - 9 - 7
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        readonly property real lead: (mark.visible ? mark.width + spacing : 0) + (flagText.visible ? flagText.implicitWidth + spacing : 0)
        // Mark or flag, title, at least 4 points of space, chevron.
        readonly property real natural: lead + titleText.implicitWidth + spacing + 4 + spacing + chevron.width

        AIProviderMark {
            id: mark
            visible: picker.provider !== ""
            anchors.verticalCenter: parent.verticalCenter
            width: 18; height: 18
            provider: visible ? picker.provider : "off"
            dark: root.dark
        }
        Text {
            id: flagText
            visible: !mark.visible && picker.flag !== ""
            anchors.verticalCenter: parent.verticalCenter
            text: picker.flag
            textFormat: Text.PlainText
            font.pixelSize: 13
        }
        Text {
            id: titleText
            objectName: "pickerTitle"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, line.width - line.lead - line.spacing * 2 - 4 - chevron.width)
            text: picker.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 13
            color: root.pal.text
        }
        Item {
            width: Math.max(4, line.width - line.lead - titleText.width - line.spacing * 2 - chevron.width)
            height: 1
        }
        Icon {
            id: chevron
            anchors.verticalCenter: parent.verticalCenter
            width: 11; height: 11; size: 11; weight: 1.3
            symbol: true; name: "chevron.up.chevron.down"
            color: root.pal.text2
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        // Opens on the press, once per press.
        onPressed: picker.open(root)
    }
    FocusRing {}
    Timer {
        // The snapshot mode's picture of the AI provider picker shows its drop-down open.
        interval: 300
        running: picker.opensForSnapshot && root.visible && root.enabled
        onTriggered: picker.open(root)
    }
}
