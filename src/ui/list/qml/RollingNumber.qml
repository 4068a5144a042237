import QtQuick
import Wren.Kit

// A short text of digits whose changed characters roll upwards: the old one slides up and fades while
// the new one rises from below, one column per character, counted from the right so units stay in
// their place. Columns that come or go grow or shrink to their width.
Item {
    id: root
    property string text
    property font font
    property color color
    // Columns kept ready, enough for the widest badge ("999+"); a longer text adds more, shown at once.
    property int columns: 4
    // The bar's spring carries every roll.
    readonly property int duration: Kit.springMs(0.28, 0.85)
    readonly property var easing: Kit.springEasing(0.28, 0.85)

    // The first text shows at once; only changes roll.
    property bool ready: false
    Component.onCompleted: ready = true

    implicitWidth: strip.width
    implicitHeight: probe.implicitHeight

    Text { id: probe; visible: false; text: "0"; font: root.font }

    Row {
        id: strip
        anchors.right: parent.right
        layoutDirection: Qt.RightToLeft
        Repeater {
            model: Math.max(root.columns, root.text.length)
            delegate: Item {
                id: column
                required property int index
                // This column's character; "" left of the text's first one.
                readonly property string wanted: index < root.text.length ? root.text.charAt(root.text.length - 1 - index) : ""
                property string shown: wanted
                property string leaving: ""
                // 0 when a change starts, 1 once it has rolled in.
                property real progress: 1
                objectName: "digit"
                clip: false
                width: sizer.implicitWidth
                height: probe.implicitHeight
                Behavior on width { NumberAnimation { duration: root.duration; easing: root.easing } }
                onWantedChanged: {
                    if (!root.ready) {
                        shown = wanted
                        return
                    }
                    leaving = shown
                    shown = wanted
                    roll.restart()
                }
                NumberAnimation {
                    id: roll
                    target: column
                    property: "progress"
                    from: 0; to: 1
                    duration: root.duration
                    easing: root.easing
                }
                Text { id: sizer; visible: false; text: column.shown; font: root.font }
                Text {
                    objectName: "digitShown"
                    text: column.shown
                    textFormat: Text.PlainText
                    font: root.font
                    color: root.color
                    y: (1 - column.progress) * height * 0.7
                    opacity: column.progress
                }
                Text {
                    visible: column.progress < 1
                    text: column.leaving
                    textFormat: Text.PlainText
                    font: root.font
                    color: root.color
                    y: -column.progress * height * 0.7
                    opacity: 1 - column.progress
                }
            }
        }
    }
}
