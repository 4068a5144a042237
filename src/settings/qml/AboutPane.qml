import QtQuick
import Wren.Kit
import Wren.Settings

// The product mark, name, version, tagline and credits.
Column {
    id: root
    required property SettingsController frame
    property var pal: Kit.light
    property bool dark: false

    AboutController { id: about }

    width: parent ? parent.width : 0
    topPadding: 40
    spacing: 12

    AppMark {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 72; height: 72
        Accessible.ignored: true
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Wrenfield"
        textFormat: Text.PlainText
        font.pixelSize: 22
        font.bold: true
        color: root.pal.text
    }
    Text {
        objectName: "version"
        anchors.horizontalCenter: parent.horizontalCenter
        text: about.version
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: root.pal.text2
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Native, fast, smart email. Out of your way."
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: root.pal.text2
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Icons: Hugeicons free set (MIT). Provider marks belong to their owners."
        textFormat: Text.PlainText
        font.pixelSize: 11
        color: root.pal.text3
    }
}
