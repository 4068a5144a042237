import QtQuick
import Wren.Kit

// One option of a page: a drawn picture on a card, the check on its corner when chosen, the name
// and a one-line detail below. A click or Space chooses it.
Item {
    id: root
    property string title
    property string detail
    property real pictureWidth: 150
    property real pictureHeight: 100
    property bool selected: false
    property bool dark
    property color accent
    default property alias picture: pictureBox.data
    signal chosen()

    readonly property SetupInk ink: SetupInk { dark: root.dark }
    readonly property bool hover: area.containsMouse

    implicitWidth: pictureWidth
    implicitHeight: column.implicitHeight
    activeFocusOnTab: true
    Keys.onSpacePressed: chosen()
    Accessible.role: Accessible.RadioButton
    Accessible.name: title
    Accessible.description: detail
    Accessible.checked: selected
    Accessible.onPressAction: chosen()

    Column {
        id: column
        width: root.pictureWidth
        spacing: 10
        Item {
            width: root.pictureWidth
            height: root.pictureHeight
            SetupCardFace {
                id: face
                anchors.fill: parent
                dark: root.dark
                chosen: root.selected
                hover: root.hover
                accent: root.accent
            }
            Item {
                id: pictureBox
                anchors.fill: parent
                anchors.margins: face.border.width
                clip: true
            }
            // The border again over the picture, which the face lies under.
            Rectangle {
                anchors.fill: parent
                radius: face.radius
                color: "transparent"
                border.width: face.border.width
                border.color: face.border.color
            }
            // On the corner, clear of the picture: the sketches run to 14 points from the edge.
            SetupCheck {
                objectName: "cardCheck"
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: -6
                accent: root.accent
                side: 18
                scale: root.selected ? 1 : 0.5
                opacity: root.selected ? 1 : 0
                Behavior on scale { NumberAnimation { duration: Kit.springMs(0.3, 0.75); easing: Kit.springEasing(0.3, 0.75) } }
                Behavior on opacity { NumberAnimation { duration: Kit.springMs(0.3, 0.75) } }
            }
        }
        Column {
            width: root.pictureWidth
            spacing: 2
            Text {
                width: parent.width
                text: root.title
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                font.pointSize: 12.5 * 0.75
                font.weight: Font.DemiBold
                color: root.ink.primary
            }
            Text {
                width: parent.width
                text: root.detail
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font.pointSize: 11 * 0.75
                color: root.ink.secondary
            }
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.chosen()
    }
    FocusRing { cornerRadius: 12 }
}
