import QtQuick
import Wren.Kit
import Wren.Panels

// The command palette's card: the search field over the ranked rows and the key help. The field
// keeps the keyboard; the arrows, Return and Escape go to the model.
FocusScope {
    id: root
    required property PaletteModel palette
    property var pal: Kit.light
    readonly property color searchBlue: Qt.rgba(63 / 255, 134 / 255, 247 / 255, 1)

    objectName: "paletteView"
    focus: true
    // From anywhere in the card, not only the field.
    Keys.onEscapePressed: root.palette.close()

    Item {
        id: searchRow
        width: parent.width
        height: 46
        Icon {
            id: glass
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 20; height: 20; size: 20
            weight: 1
            name: "search-01"
            color: root.pal.text2
        }
        TextInput {
            id: field
            objectName: "paletteField"
            x: glass.x + glass.width + 12
            width: trailing.x - 12 - x
            anchors.verticalCenter: parent.verticalCenter
            focus: true
            // Tab comes back to the field from the account filter.
            activeFocusOnTab: true
            Accessible.role: Accessible.EditableText
            Accessible.name: root.palette.placeholder
            clip: true
            text: root.palette.query
            font.pointSize: 17 * 0.75
            color: root.pal.text
            selectionColor: root.pal.selection
            selectedTextColor: root.pal.text
            onTextEdited: root.palette.query = text
            Keys.onUpPressed: root.palette.moveUp()
            Keys.onDownPressed: root.palette.moveDown()
            Keys.onReturnPressed: root.palette.runHighlighted()
            Keys.onEnterPressed: root.palette.runHighlighted()
            Keys.onEscapePressed: root.palette.close()
            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: field.text.length === 0
                text: root.palette.placeholder
                textFormat: Text.PlainText
                font: field.font
                color: root.pal.text3
            }
        }
        Row {
            id: trailing
            x: parent.width - 16 - width
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
            DropMenu {
                objectName: "accountMenu"
                visible: root.palette.showsAccountMenu
                Accessible.name: root.palette.accountTitle
                anchors.verticalCenter: parent.verticalCenter
                pal: root.pal
                alignment: "trailing"
                minWidth: 190
                matchWidth: false
                focusRadius: 7
                // All Accounts, a divider, then each account (Qt 6.4's script engine has no Array.flat).
                items: () => {
                    const rows = []
                    root.palette.accountMenu().forEach((entry, i) => {
                        rows.push({ title: entry.title, icon: i === 0 ? "computer" : "mail-01", checked: entry.checked,
                                    action: () => root.palette.setAccountFilter(entry.id) })
                        if (i === 0)
                            rows.push({ kind: "divider" })
                    })
                    return rows
                }
                Rectangle {
                    width: accountRow.width + 16
                    height: 24
                    radius: 7
                    color: root.pal.pill
                    Row {
                        id: accountRow
                        x: 8
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: root.palette.accountTitle
                            textFormat: Text.PlainText
                            font.pointSize: 12 * 0.75
                            color: root.pal.text2
                        }
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 10; height: 10; size: 10
                            weight: 1
                            name: "arrow-down-01"
                            color: root.pal.text2
                        }
                    }
                }
            }
            Keycap {
                objectName: "escKey"
                anchors.verticalCenter: parent.verticalCenter
                pal: root.pal
                text: "esc"
                keyHeight: 22
                fontSize: 11
                textColor: root.pal.text3
                Accessible.role: Accessible.Button
                Accessible.name: "Close"
                Accessible.onPressAction: root.palette.close()
                MouseArea { anchors.fill: parent; onClicked: root.palette.close() }
            }
        }
    }
    Hairline { id: topLine; y: searchRow.height; width: parent.width; pal: root.pal }

    ListView {
        id: list
        objectName: "paletteRows"
        y: topLine.y + topLine.height
        width: parent.width
        height: Math.min(344, bottomLine.y - y)
        clip: true
        topMargin: 6.5; bottomMargin: 6.5
        leftMargin: 6.5; rightMargin: 6.5
        boundsBehavior: Flickable.StopAtBounds
        model: root.palette
        currentIndex: root.palette.index
        highlightFollowsCurrentItem: false
        onCurrentIndexChanged: if (currentIndex >= 0 && currentIndex < count) positionViewAtIndex(currentIndex, ListView.Contain)
        delegate: PaletteRow {
            id: paletteRow
            width: list.width - 13
            pal: root.pal
            searchBlue: root.searchBlue
            highlighted: paletteRow.index === root.palette.index
            onHovered: root.palette.hover(paletteRow.index)
            onChosen: root.palette.runRow(paletteRow.index)
        }
        Text {
            objectName: "nothingFound"
            visible: list.count === 0
            width: parent.width
            height: 60
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: "Nothing found"
            font.pointSize: 13 * 0.75
            color: root.pal.text3
        }
    }

    Hairline { id: bottomLine; y: footer.y - height; width: parent.width; pal: root.pal }
    Row {
        id: footer
        x: 14
        y: root.height - height
        width: parent.width - 28
        height: 30
        spacing: 6
        Keycap {
            anchors.verticalCenter: parent.verticalCenter
            pal: root.pal; text: "↑↓"; keyHeight: 18; fontSize: 10.5; textColor: root.pal.text3
        }
        PaletteFooterText { pal: root.pal; text: "to move" }
        Item { width: 2; height: 1 }
        Keycap {
            anchors.verticalCenter: parent.verticalCenter
            pal: root.pal; text: "↩"; keyHeight: 18; fontSize: 10.5; textColor: root.pal.text3
        }
        PaletteFooterText { pal: root.pal; text: root.palette.runVerb }
    }
    Item {
        y: footer.y
        width: parent.width
        height: footer.height
        PaletteFooterText {
            objectName: "modeTitle"
            x: parent.width - 14 - width
            pal: root.pal
            text: root.palette.modeTitle
        }
    }
}
