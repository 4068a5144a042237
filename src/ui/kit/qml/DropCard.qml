import QtQuick
import Wren.Kit

// The visible surface of an open drop-down: the current page of a DropModel as a column of rows
// on a rounded menu card. It keeps no menu state; the pointer reports to the model.
Item {
    id: card
    required property DropModel dropModel
    // Over a translucent window: rounded, shadowed and fading. Alone in an opaque window the card
    // fills it: square, opaque and shown at once.
    property bool shadowed: true
    readonly property bool dark: dropModel.dark
    // The platform's semantic colours in each appearance.
    readonly property color labelColor: dark ? Qt.rgba(1, 1, 1, 0.85) : Qt.rgba(0, 0, 0, 0.85)
    readonly property color secondaryColor: dark ? Qt.rgba(1, 1, 1, 0.55) : Qt.rgba(0, 0, 0, 0.5)
    readonly property color separatorColor: dark ? Qt.rgba(1, 1, 1, 0.1) : Qt.rgba(0, 0, 0, 0.1)
    readonly property color redColor: dark ? "#FF453A" : "#FF3B30"
    readonly property real materialAlpha: shadowed ? 0.97 : 1
    readonly property color material: dark ? Qt.rgba(0.16, 0.16, 0.17, materialAlpha) : Qt.rgba(0.965, 0.965, 0.965, materialAlpha)

    width: dropModel.pageSize.width
    height: dropModel.pageSize.height
    readonly property bool shown: !shadowed || (dropModel.appeared && !dropModel.closing)
    opacity: shown ? 1 : 0
    scale: shown ? 1 : 0.95
    transformOrigin: dropModel.above ? (dropModel.trailing ? Item.BottomRight : Item.BottomLeft)
                                     : (dropModel.trailing ? Item.TopRight : Item.TopLeft)
    Behavior on opacity { NumberAnimation { duration: 100; easing.type: Easing.OutQuad } }
    Behavior on scale { NumberAnimation { duration: 100; easing.type: Easing.OutQuad } }

    SoftShadow {
        visible: card.shadowed
        blur: 14; offsetY: 7; cornerRadius: 11
        strength: card.dark ? 0.42 : 0.16
    }
    SoftShadow {
        visible: card.shadowed
        blur: 1.5; offsetY: 0.5; cornerRadius: 11
        strength: card.dark ? 0.25 : 0.06
    }
    Rectangle {
        anchors.fill: parent
        radius: card.shadowed ? 11 : 0
        color: card.material
        border.width: 0.5
        border.color: card.dark ? Qt.rgba(1, 1, 1, 0.13) : Qt.rgba(0, 0, 0, 0.09)
    }
    Flickable {
        id: flick
        anchors.fill: parent
        clip: true
        interactive: card.dropModel.scrolls
        contentHeight: column.height + 10
        Column {
            id: column
            y: 5
            width: card.width
            Repeater {
                model: card.dropModel.rows
                delegate: Item {
                    id: rowItem
                    required property var modelData
                    required property int index
                    readonly property var row: modelData
                    readonly property bool selectable: row.enabled && (row.kind === "action" || row.kind === "submenu" || row.kind === "back")
                    readonly property bool lit: selectable && card.dropModel.highlighted === index
                    readonly property color ink: lit ? "white" : (row.destructive ? card.redColor : card.labelColor)
                    readonly property color quiet: lit ? Qt.rgba(1, 1, 1, 0.78) : card.secondaryColor
                    width: column.width
                    height: row.kind === "header" ? 25 : row.kind === "divider" ? 9 : 26

                    Text {
                        visible: rowItem.row.kind === "header"
                        x: 13; width: parent.width - 26
                        anchors.bottom: parent.bottom; anchors.bottomMargin: 3
                        text: rowItem.row.title
                        textFormat: Text.PlainText
                        font.pointSize: 11.5 * 0.75 // 11.5 pixels at 96 dpi
                        font.weight: Font.DemiBold
                        color: card.secondaryColor
                        elide: Text.ElideRight
                    }
                    Rectangle {
                        visible: rowItem.row.kind === "divider"
                        x: 10; width: parent.width - 20; height: 1
                        anchors.verticalCenter: parent.verticalCenter
                        color: card.separatorColor
                    }
                    Item {
                        id: line
                        visible: rowItem.row.kind !== "header" && rowItem.row.kind !== "divider"
                        x: 5; width: parent.width - 10; height: 26
                        opacity: rowItem.row.enabled ? 1 : 0.38
                        // What the title and detail share: the line less its paddings, the columns
                        // before them, the 10-point gap and the trailing elements.
                        readonly property real textRoom: Math.max(0, width - 2 * lead.x - 10 - trail.width
                                                                    - (rowItem.row.hasCheck ? 18 : 0)
                                                                    - (rowItem.row.kind === "back" || rowItem.row.hasGlyph ? 24 : 0))
                        Rectangle {
                            anchors.fill: parent
                            visible: rowItem.lit
                            radius: 6
                            color: card.dropModel.accent
                            opacity: card.dropModel.pressed ? 0.7 : 1
                        }
                        Row {
                            id: lead
                            x: 8
                            anchors.verticalCenter: parent.verticalCenter
                            Item {
                                visible: rowItem.row.hasCheck
                                width: 18; height: 26
                                Icon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 12; height: 12; size: 12; weight: 1.6
                                    symbol: true; name: "checkmark"
                                    color: rowItem.ink
                                    opacity: rowItem.row.checked ? 1 : 0
                                }
                            }
                            Item {
                                visible: rowItem.row.kind === "back"
                                width: 24; height: 26
                                Icon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 12; height: 12; size: 12; weight: 1.4
                                    symbol: true; name: "chevron.left"
                                    color: rowItem.ink
                                }
                            }
                            Item {
                                visible: rowItem.row.kind !== "back" && rowItem.row.hasGlyph
                                width: 24; height: 26
                                Icon {
                                    visible: rowItem.row.glyphKind === "icon" || rowItem.row.glyphKind === "symbol"
                                             || (rowItem.row.glyphKind === "swatch" && rowItem.row.glyphColor === undefined)
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: rowItem.row.glyphKind === "icon" ? 15 : 13
                                    height: width; size: width
                                    symbol: rowItem.row.glyphKind !== "icon"
                                    name: rowItem.row.glyphKind === "swatch" ? "circle.slash" : rowItem.row.glyphName
                                    color: rowItem.ink
                                }
                                AIProviderMark {
                                    visible: rowItem.row.glyphKind === "aiProvider"
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 18; height: 18
                                    provider: rowItem.row.glyphProvider
                                    dark: card.dark
                                }
                                Text {
                                    visible: rowItem.row.glyphKind === "flag"
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: rowItem.row.glyphName
                                    textFormat: Text.PlainText
                                    font.pixelSize: 15
                                }
                                Rectangle {
                                    visible: rowItem.row.glyphKind === "swatch" && rowItem.row.glyphColor !== undefined
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 12; height: 12; radius: 6
                                    color: rowItem.row.glyphColor === undefined ? "transparent" : rowItem.row.glyphColor
                                    border.width: rowItem.lit ? 1.5 : 0.5
                                    border.color: rowItem.lit ? Qt.rgba(1, 1, 1, 0.9) : Qt.rgba(0, 0, 0, 0.12)
                                }
                            }
                            Text {
                                id: title
                                objectName: "dropTitle"
                                anchors.verticalCenter: parent.verticalCenter
                                // A short detail keeps its room (up to half the line): it may be what tells
                                // equal titles apart, as account names do under one sender's name.
                                width: Math.min(implicitWidth, line.textRoom - (detail.visible ? Math.min(detail.implicitWidth, line.textRoom / 2) : 0))
                                text: rowItem.row.title
                                textFormat: Text.PlainText
                                font.pixelSize: 13
                                font.weight: rowItem.row.kind === "back" ? Font.DemiBold : Font.Normal
                                color: rowItem.ink
                                elide: Text.ElideRight
                            }
                            // A long detail gives up the rest of its room before the title does.
                            Text {
                                id: detail
                                visible: rowItem.row.detail !== ""
                                anchors.verticalCenter: parent.verticalCenter
                                width: Math.min(implicitWidth, Math.max(0, line.textRoom - title.width))
                                leftPadding: 8
                                text: rowItem.row.detail
                                textFormat: Text.PlainText
                                font.pixelSize: 12
                                color: rowItem.quiet
                                elide: Text.ElideRight
                            }
                        }
                        Row {
                            id: trail
                            anchors.right: parent.right; anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 4
                            Text {
                                visible: rowItem.row.shortcut !== ""
                                anchors.verticalCenter: parent.verticalCenter
                                text: rowItem.row.shortcut
                                textFormat: Text.PlainText
                                font.pixelSize: 12
                                color: rowItem.quiet
                            }
                            Icon {
                                visible: rowItem.row.kind === "submenu"
                                anchors.verticalCenter: parent.verticalCenter
                                width: 11; height: 11; size: 11; weight: 1.4
                                symbol: true; name: "chevron.right"
                                color: rowItem.lit ? "white" : card.secondaryColor
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            hoverEnabled: true
                            onEntered: card.dropModel.hover(rowItem.index)
                            onExited: card.dropModel.leave(rowItem.index)
                            onClicked: card.dropModel.click(rowItem.index)
                        }
                    }
                }
            }
        }
    }
}
