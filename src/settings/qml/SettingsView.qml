import QtQuick
import QtQuick.Controls
import Wren.Kit
import Wren.Settings

// The frame: the sidebar of panes in three sections, the header band naming the chosen pane, and the
// scrolling area that shows it. A pane's view is built afresh each time it is chosen.
Rectangle {
    id: root
    required property SettingsController controller
    // False while the window is closed: the pane's view and its state go.
    property bool live: true
    readonly property var pal: controller.dark ? Kit.dark : Kit.light
    readonly property bool dark: controller.dark
    // The panes that have a view, by title; the others show an empty content area.
    readonly property var paneViews: ({
        "General": generalPane,
        "Accounts": accountsPane,
        "Appearance": appearancePane,
        "Sidebar": sidebarPane,
        "Reading": readingPane,
        "Composing": composingPane,
        "Signatures": signaturesPane,
        "AI": aiPane,
        "Smart Inbox": smartInboxPane,
        "Notifications": notificationsPane,
        "Privacy": privacyPane,
        "About": aboutPane,
        "Shortcuts": shortcutsPane
    })
    Component { id: generalPane; GeneralPane { frame: root.controller; pal: root.pal; dark: root.dark } }
    Component { id: accountsPane; AccountsPane { frame: root.controller; pal: root.pal; dark: root.dark } }
    Component { id: appearancePane; AppearancePane { frame: root.controller; pal: root.pal; dark: root.dark } }
    Component { id: sidebarPane; SidebarPane { frame: root.controller; pal: root.pal; dark: root.dark } }
    Component { id: readingPane; ReadingPane { frame: root.controller; pal: root.pal; dark: root.dark } }
    Component { id: composingPane; ComposingPane { frame: root.controller; pal: root.pal; dark: root.dark } }
    Component { id: signaturesPane; SignaturesPane { frame: root.controller; pal: root.pal; dark: root.dark } }
    Component { id: aiPane; AIPane { frame: root.controller; pal: root.pal; dark: root.dark } }
    Component { id: smartInboxPane; SmartInboxPane { frame: root.controller; pal: root.pal; dark: root.dark } }
    Component { id: notificationsPane; NotificationsPane { frame: root.controller; pal: root.pal; dark: root.dark } }
    Component { id: privacyPane; PrivacyPane { frame: root.controller; pal: root.pal; dark: root.dark } }
    Component { id: aboutPane; AboutPane { frame: root.controller; pal: root.pal; dark: root.dark } }
    Component { id: shortcutsPane; ShortcutsPane { frame: root.controller; pal: root.pal; dark: root.dark } }

    color: pal.card

    Connections {
        target: root.controller
        function onPaneChanged() { flick.contentY = 0 }
    }

    Rectangle {
        id: sidebar
        width: 190
        height: parent.height
        color: root.pal.pill

        Row {
            id: heading
            x: 15; y: 14
            height: 25
            spacing: 9
            AppMark {
                width: 25; height: 25
                Accessible.ignored: true
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Settings"
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: root.pal.text
                Accessible.role: Accessible.Heading
            }
        }
        Flickable {
            y: heading.y + heading.height + 11
            width: parent.width
            height: parent.height - y
            contentHeight: sections.height + 12
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Column {
                id: sections
                x: 10
                width: parent.width - 20
                spacing: 12
                Repeater {
                    model: root.controller.sections
                    Column {
                        id: section
                        required property var modelData
                        width: sections.width
                        spacing: 2
                        Text {
                            leftPadding: 10; rightPadding: 10; bottomPadding: 5
                            text: section.modelData.title
                            textFormat: Text.PlainText
                            font.capitalization: Font.AllUppercase
                            font.pixelSize: 10
                            font.weight: Font.DemiBold
                            font.letterSpacing: 0.9
                            color: root.pal.text3
                            Accessible.role: Accessible.Heading
                        }
                        Repeater {
                            model: section.modelData.panes
                            SettingsPaneButton {
                                required property var modelData
                                width: sections.width
                                pal: root.pal
                                dark: root.dark
                                title: modelData.title
                                icon: modelData.icon
                                selected: root.controller.pane === modelData.title
                                onActivated: root.controller.choose(modelData.title)
                            }
                        }
                    }
                }
            }
        }
    }
    Rectangle {
        x: sidebar.width
        width: 1
        height: parent.height
        color: root.pal.hair
    }

    Item {
        id: paneColumn
        x: sidebar.width + 1
        width: parent.width - x
        height: parent.height

        Rectangle {
            id: header
            width: parent.width
            height: headerRow.height + 36
            color: root.pal.card
            Row {
                id: headerRow
                x: 26; y: 18
                width: parent.width - 52
                spacing: 13
                Rectangle {
                    objectName: "paneIconTile"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 43; height: 43
                    radius: 11
                    color: Qt.rgba(63 / 255, 134 / 255, 247 / 255, root.dark ? 0.19 : 0.10)
                    Accessible.ignored: true
                    Icon {
                        anchors.centerIn: parent
                        width: 20; height: 20; size: 20; weight: 1
                        name: root.controller.icon
                        color: root.dark ? Qt.rgba(145 / 255, 183 / 255, 1, 1) : Qt.rgba(34 / 255, 93 / 255, 192 / 255, 1)
                    }
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 43 - parent.spacing
                    spacing: 3
                    Text {
                        objectName: "paneTitle"
                        text: root.controller.pane
                        textFormat: Text.PlainText
                        font.pixelSize: 23
                        font.weight: Font.DemiBold
                        color: root.pal.text
                        Accessible.role: Accessible.Heading
                    }
                    Text {
                        width: parent.width
                        text: root.controller.detail
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pointSize: 12.5 * 0.75
                        color: root.pal.text2
                    }
                }
            }
        }
        Rectangle {
            y: header.height
            width: parent.width
            height: 1
            color: root.pal.hair
        }
        Rectangle {
            y: header.height + 1
            width: parent.width
            height: parent.height - y
            color: root.pal.hover
            Flickable {
                id: flick
                objectName: "paneContent"
                anchors.fill: parent
                contentHeight: pane.height + 40
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                // Keeps the focused control of a pane in sight while Tab and the arrows walk through it.
                FocusScroller { flickable: flick }
                Loader {
                    id: pane
                    x: 26; y: 20
                    width: flick.width - 52
                    active: root.live
                    focus: true
                    sourceComponent: root.paneViews[root.controller.pane] ?? null
                }
            }
        }
    }
}
