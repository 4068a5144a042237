import QtQuick
import Wren.Kit

// The frame of every tour page after the first: a symbol, a centred title and text, and the page's
// controls below, the column centred in the room and arriving part by part.
Item {
    id: root
    property bool dark
    property bool still: false
    property string symbol
    // When set, the symbol is drawn in this tint instead of the ink.
    property color symbolTint: "transparent"
    property string title
    property string text
    default property alias content: contentBox.data

    property bool compact: false
    readonly property SetupInk ink: SetupInk { dark: root.dark }

    Column {
        id: column
        anchors.centerIn: parent
        width: root.width - 80
        spacing: 0
        Appear {
            visible: root.symbol !== ""
            anchors.horizontalCenter: parent.horizontalCenter
            width: symbolIcon.width
            height: visible ? symbolIcon.height + (root.compact ? 14 : 20) : 0
            delay: 0; rise: 6; still: root.still
            Icon {
                id: symbolIcon
                objectName: "pageSymbol"
                symbol: true
                name: root.symbol
                size: root.compact ? 36 : 44
                width: size; height: size
                weight: 1.1
                color: root.symbolTint.a > 0 ? root.symbolTint : root.ink.primary
            }
        }
        Appear {
            width: parent.width
            height: titleText.implicitHeight
            delay: 0.04; rise: 8; still: root.still
            Text {
                id: titleText
                objectName: "pageTitle"
                width: parent.width
                text: root.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font.pointSize: (root.compact ? 22 : 25) * 0.75
                font.weight: Font.DemiBold
                font.letterSpacing: -0.4
                color: root.ink.primary
                Accessible.role: Accessible.Heading
            }
        }
        Appear {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(370, parent.width)
            height: bodyText.implicitHeight + 8
            delay: 0.08; rise: 8; still: root.still
            Text {
                id: bodyText
                objectName: "pageText"
                y: 8
                width: parent.width
                text: root.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font.pointSize: 13 * 0.75
                lineHeightMode: Text.FixedHeight
                lineHeight: 19
                color: root.ink.secondary
            }
        }
        Appear {
            anchors.horizontalCenter: parent.horizontalCenter
            width: contentBox.childrenRect.width
            height: contentBox.childrenRect.height + (root.compact ? 18 : 26)
            delay: 0.12; rise: 10; still: root.still
            Item {
                id: contentBox
                y: root.compact ? 18 : 26
                width: childrenRect.width
                height: childrenRect.height
            }
        }
    }
}
