import QtQuick
import Wren.Kit
import Wren.Tour

// The ninth page: what works from the start. An introduction on the left, a grid of ten feature
// tiles on the right running down under the tour's buttons.
Item {
    id: root
    property bool dark
    property bool still: false
    property bool compact: false

    readonly property SetupInk ink: SetupInk { dark: root.dark }
    readonly property real intro: Math.min(Math.max(width * 0.34, 230), 360)
    readonly property real grid: Math.max(width - intro - 48 - 36 - 22, 300)
    readonly property real column: (grid - 12) * 0.5
    readonly property real tile: compact ? 104 : 118
    readonly property var hues: ({
        blue: ["#6CB8FF", "#1C6FF0"], indigo: ["#818CF8", "#4338CA"], magenta: ["#F5A3FF", "#C026D3"],
        cyan: ["#67E8F9", "#0891B2"], rose: ["#FF8FA3", "#E11D48"], pink: ["#F9A8D4", "#DB2777"],
        orange: ["#FDBA74", "#EA580C"], amber: ["#FCD34D", "#D97706"], emerald: ["#6EE7B7", "#059669"],
        green: ["#86EFAC", "#16A34A"] })
    readonly property var features: [
        { symbol: "magnifyingglass", hue: "blue", title: "Search and Commands", preview: "search" },
        { symbol: "sparkles", hue: "magenta", title: "Ask WrenfieldAI", preview: "ask" },
        { symbol: "arrowshape.turn.up.left.fill", hue: "rose", title: "Quick Replies", preview: "replies" },
        { symbol: "text.quote", hue: "cyan", title: "Summaries", preview: "summary" },
        { symbol: "clock.fill", hue: "orange", title: "Snooze and Send Later", preview: "snooze" },
        { symbol: "number", hue: "amber", title: "Sign-in Codes", preview: "codes" },
        { symbol: "bell.fill", hue: "pink", title: "Notch and System Tray", preview: "notch" },
        { symbol: "tray.full.fill", hue: "green", title: "Inbox Tabs", preview: "tabs" },
        { symbol: "character.bubble.fill", hue: "indigo", title: "Translate", preview: "translate" },
        { symbol: "hand.raised.fill", hue: "emerald", title: "Tracker Blocking", preview: "trackers" }]

    objectName: "featuresPage"

    Column {
        x: 48
        width: root.intro
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: -25
        Appear {
            width: badge.width; height: badge.height
            delay: 0; rise: 8; still: root.still
            Rectangle {
                id: badge
                width: badgeText.implicitWidth + 16
                height: 20
                radius: 5
                color: root.ink.chip
                Text {
                    id: badgeText
                    anchors.centerIn: parent
                    text: "Built in"
                    textFormat: Text.PlainText
                    font.pointSize: 11 * 0.75
                    font.weight: Font.Medium
                    color: root.ink.secondary
                }
            }
        }
        Appear {
            width: parent.width; height: introTitle.implicitHeight + 14
            delay: 0.04; rise: 8; still: root.still
            Text {
                id: introTitle
                y: 14
                width: parent.width
                text: "Ready from the start"
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pointSize: (root.compact ? 26 : 30) * 0.75
                font.weight: Font.Medium
                font.letterSpacing: -0.6
                color: root.ink.primary
                Accessible.role: Accessible.Heading
            }
        }
        Appear {
            width: parent.width; height: paragraph.implicitHeight
            delay: 0.08; rise: 8; still: root.still
            Column {
                id: paragraph
                width: parent.width
                Text {
                    topPadding: 12
                    width: parent.width
                    text: "Wrenfield comes with all of this switched on. Search everything with " + CommandKeys.text("\u2318K")
                          + ", ask WrenfieldAI about your mail, reply in a click and put mail off until later."
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pointSize: 13 * 0.75
                    lineHeightMode: Text.FixedHeight
                    lineHeight: 19
                    color: root.ink.secondary
                }
                Text {
                    topPadding: 10
                    width: parent.width
                    text: "Each one has its own place in Settings if you'd like it to work differently."
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pointSize: 13 * 0.75
                    lineHeightMode: Text.FixedHeight
                    lineHeight: 19
                    color: root.ink.secondary
                }
            }
        }
    }
    Flickable {
        objectName: "featureGrid"
        x: 48 + root.intro + 36
        width: root.grid
        height: root.height
        contentHeight: gridBox.height + 6 + 96
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Grid {
            id: gridBox
            y: 6
            columns: 2
            columnSpacing: 12
            rowSpacing: 12
            Repeater {
                model: root.features
                Appear {
                    required property var modelData
                    required property int index
                    width: root.column
                    height: root.tile
                    delay: 0.1 + 0.04 * index; rise: 10; still: root.still
                    FeatureTile {
                        width: root.column
                        height: root.tile
                        feature: modelData
                        hue: root.hues[modelData.hue]
                        dark: root.dark
                    }
                }
            }
        }
    }
    // Tiles fade out under the top edge and over the lowest fifth, on the page's own background.
    Rectangle {
        x: 48 + root.intro + 36
        width: root.grid
        height: root.height * 0.22
        anchors.bottom: parent.bottom
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(root.dark ? 0 : 1, root.dark ? 0 : 1, root.dark ? 0 : 1, 0) }
            GradientStop { position: 1; color: root.dark ? "black" : "white" }
        }
    }
}
