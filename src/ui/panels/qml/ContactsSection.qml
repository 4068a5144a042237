import QtQuick
import Wren.Kit
import Wren.Panels

// The contacts section: the people beside the card of the chosen one.
Item {
    id: root
    required property ContactsModel contacts
    required property RailPanels panels
    property var pal: Kit.light
    readonly property color crown: Qt.rgba(245 / 255, 158 / 255, 11 / 255, 1)

    objectName: "contactsSection"

    PanelCard {
        id: listCard
        objectName: "contactsList"
        z: 1
        width: root.panels.listWidth
        height: parent.height
        pal: root.pal

        PanelHeader {
            id: header
            width: parent.width
            pal: root.pal
            sidebarHidden: root.panels.sidebarHidden
            title: "Contacts"
            subtitle: root.contacts.countLine
            onShowSidebar: root.panels.showSidebar()
        }
        Hairline {
            id: line
            y: header.height
            width: parent.width
            pal: root.pal
        }
        Rectangle {
            id: search
            x: 14; y: line.y + line.height + 14
            width: parent.width - 28
            height: 32
            radius: 9
            color: root.pal.pill
            Icon {
                id: glass
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                width: 14; height: 14; size: 14
                weight: 1
                name: "search-01"
                color: root.pal.text3
            }
            TextInput {
                id: field
                objectName: "contactsSearch"
                x: glass.x + glass.width + 8
                width: parent.width - x - 12
                anchors.verticalCenter: parent.verticalCenter
                clip: true
                activeFocusOnTab: true
                text: root.contacts.query
                font.pointSize: 13 * 0.75
                color: root.pal.text
                selectionColor: root.pal.selection
                selectedTextColor: root.pal.text
                selectByMouse: true
                onTextEdited: root.contacts.query = text
                Text {
                    visible: field.text === ""
                    text: "Search people"
                    textFormat: Text.PlainText
                    font: field.font
                    color: root.pal.text3
                }
            }
            FocusRing { cornerRadius: 9; visible: field.activeFocus }
        }
        PanelList {
            id: people
            objectName: "contactRows"
            y: search.y + search.height + 14
            width: parent.width
            height: parent.height - y
            model: root.contacts
            choose: (index) => root.contacts.select(people.itemAtIndex(index).contactID)
            delegate: Item {
                id: row
                required property int index
                required property string contactID
                required property string name
                required property string email
                required property bool vip
                required property bool selected
                objectName: "contact:" + email
                width: ListView.view.width
                height: 50
                Rectangle {
                    anchors.fill: parent
                    color: row.selected ? root.pal.selection : "transparent"
                }
                Avatar {
                    id: avatar
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    size: 28
                    pal: root.pal
                    name: row.name
                    email: row.email
                }
                Column {
                    x: avatar.x + avatar.width + 10
                    width: parent.width - x - 16
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 1
                    Row {
                        width: parent.width
                        spacing: 5
                        Text {
                            id: nameText
                            width: Math.min(implicitWidth, parent.width - (crownIcon.visible ? 16 : 0))
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.pointSize: 13 * 0.75
                            font.weight: Font.Medium
                            color: root.pal.text
                        }
                        Icon {
                            id: crownIcon
                            objectName: "crown"
                            visible: row.vip
                            anchors.verticalCenter: parent.verticalCenter
                            width: 11; height: 11; size: 11
                            weight: 1
                            name: "crown"
                            color: root.crown
                        }
                    }
                    Text {
                        width: parent.width
                        text: row.email
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pointSize: 11.5 * 0.75
                        color: root.pal.text3
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        people.currentIndex = row.index
                        root.contacts.select(row.contactID)
                    }
                }
            }
        }
    }
    PanelCard {
        objectName: "contactCard"
        x: listCard.width + 6
        width: parent.width - x
        height: parent.height
        pal: root.pal

        ContactDetail {
            anchors.fill: parent
            visible: root.contacts.hasDetail
            detail: root.contacts.detail
            pal: root.pal
        }
        EmptyNote {
            visible: !root.contacts.hasDetail
            pal: root.pal
            icon: "contact-book"
            text: "Choose someone to see your mail with them"
        }
    }
}
