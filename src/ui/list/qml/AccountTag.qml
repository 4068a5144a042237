import QtQuick
import Wren.Kit

// The account a row belongs to: its provider's mark and its short name in the account's ink.
Item {
    id: root
    property var tag
    property var pal: Kit.light
    property real s: 1
    // The stacked row's tag names the provider and address; the wide row's does not.
    property bool withHelp: false

    implicitWidth: content.implicitWidth
    implicitHeight: content.implicitHeight
    width: implicitWidth
    height: implicitHeight
  Row {
    id: content
    spacing: 4
    ProviderLogo {
        objectName: "providerGlyph"
        anchors.verticalCenter: parent.verticalCenter
        width: 11 * root.s; height: width
        size: width
        kind: root.tag ? root.tag.provider : "imap"
        secondary: root.tag ? root.tag.glyphInk : "transparent"
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: root.tag ? root.tag.shortName : ""
        textFormat: Text.PlainText
        font.pointSize: 11 * root.s * 0.75
        font.weight: Font.DemiBold
        color: root.tag ? root.tag.ink : "transparent"
    }
  }
    LazyHelp { text: root.withHelp && root.tag ? root.tag.tooltip : ""; pal: root.pal }
}
