import QtQuick
import Wren.Kit
import Wren.Reply

// The quick reply's strip of formatting controls over its editor: toggles, menus and actions, all
// run on the reply's text by the model, which gives the text the keyboard back afterwards.
Rectangle {
    id: root
    required property FormatBarModel model
    property var pal: Kit.light
    property color accent: "#007AFF"
    signal linkWanted()
    signal pictureWanted()

    height: 36
    radius: 10
    color: pal.pill

    // Menu rows from the model, each choice handed back to it by the row's position.
    function menu(name) {
        const attach = rows => rows.map(row => {
            if (row.kind === "action") {
                const path = row.path
                row.action = () => root.model.choose(name, path)
            }
            return row
        })
        return () => attach(root.model.rows(name))
    }

    Connections {
        target: root.model
        function onLinkWanted() { root.linkWanted() }
        function onPictureWanted() { root.pictureWanted() }
    }

    component Divider: Item {
        width: 7
        height: 16
        anchors.verticalCenter: parent.verticalCenter
        Rectangle { x: 3; width: 1; height: 16; color: root.pal.outline }
    }
    component IconMenu: DropMenu {
        id: iconMenu
        property string symbol
        anchors.verticalCenter: parent.verticalCenter
        pal: root.pal
        alignment: "leading"
        minWidth: 0
        matchWidth: false
        Accessible.name: help
        Item {
            width: 28; height: 28
            Icon {
                anchors.centerIn: parent
                width: 13; height: 13; size: 13
                symbol: true
                weight: 1.1
                name: iconMenu.symbol
                color: root.pal.text
            }
        }
    }

    Row {
        x: 6
        height: parent.height
        spacing: 2

        FormatBarButton {
            objectName: "formatBold"
            anchors.verticalCenter: parent.verticalCenter
            pal: root.pal; accent: root.accent
            symbol: "bold"; help: "Bold (Ctrl+B)"; on: root.model.bold
            onClicked: root.model.toggleBold()
        }
        FormatBarButton {
            objectName: "formatItalic"
            anchors.verticalCenter: parent.verticalCenter
            pal: root.pal; accent: root.accent
            symbol: "italic"; help: "Italic (Ctrl+I)"; on: root.model.italic
            onClicked: root.model.toggleItalic()
        }
        FormatBarButton {
            objectName: "formatUnderline"
            anchors.verticalCenter: parent.verticalCenter
            pal: root.pal; accent: root.accent
            symbol: "underline"; help: "Underline (Ctrl+U)"; on: root.model.underline
            onClicked: root.model.toggleUnderline()
        }
        FormatBarButton {
            objectName: "formatStrike"
            anchors.verticalCenter: parent.verticalCenter
            pal: root.pal; accent: root.accent
            symbol: "strikethrough"; help: "Strikethrough"; on: root.model.strike
            onClicked: root.model.toggleStrike()
        }
        Divider {}
        IconMenu { objectName: "formatColour"; symbol: "paintpalette"; help: "Text Colour"; items: root.menu("colour") }
        IconMenu { objectName: "formatHighlight"; symbol: "highlighter"; help: "Highlight"; items: root.menu("highlight") }
        DropMenu {
            objectName: "formatFont"
            anchors.verticalCenter: parent.verticalCenter
            pal: root.pal
            help: "Font"
            alignment: "leading"
            minWidth: 0
            matchWidth: false
            items: root.menu("font")
            Item {
                width: fontLabel.implicitWidth + 14
                height: 28
                Row {
                    id: fontLabel
                    x: 7
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 3
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.model.familyTitle
                        textFormat: Text.PlainText
                        font.pointSize: 12.5 * 0.75
                        font.weight: Font.Medium
                        color: root.pal.text
                    }
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 9; height: 9; size: 8.5
                        symbol: true
                        weight: 1.25
                        name: "chevron.down"
                        color: root.pal.text3
                    }
                }
            }
        }
        IconMenu { objectName: "formatSize"; symbol: "textformat.size"; help: "Text Size"; items: root.menu("size") }
        Divider {}
        IconMenu {
            objectName: "formatAlignment"
            symbol: root.model.alignmentSymbol
            help: "Alignment"
            items: root.menu("alignment")
        }
        FormatBarButton {
            objectName: "formatBullets"
            anchors.verticalCenter: parent.verticalCenter
            pal: root.pal; accent: root.accent
            symbol: "list.bullet"; help: "Bulleted List"
            onClicked: root.model.bulletList()
        }
        FormatBarButton {
            objectName: "formatNumbers"
            anchors.verticalCenter: parent.verticalCenter
            pal: root.pal; accent: root.accent
            symbol: "list.number"; help: "Numbered List"
            onClicked: root.model.numberedList()
        }
        FormatBarButton {
            objectName: "formatLink"
            anchors.verticalCenter: parent.verticalCenter
            pal: root.pal; accent: root.accent
            symbol: "link"; help: "Add Link"
            onClicked: root.linkWanted()
        }
        IconMenu { objectName: "formatMore"; symbol: "ellipsis"; help: "More"; items: root.menu("more") }
    }
}
