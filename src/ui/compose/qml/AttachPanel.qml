import QtQuick
import Wren.Kit
import Wren.Compose

// "Attach Files…" (Ctrl+Shift+A): a card over the composer listing a folder, where several files
// and folders are chosen (Ctrl+click, Shift+click, Shift+arrows, Space, Ctrl+A) and attached in the
// folder's order; a folder goes as an archive. Return opens the folder under the keyboard, else
// attaches; Backspace goes up a folder; Escape closes it. Sizes read as on the attachment chips.
Item {
    id: root
    required property ComposerAttachments attachments
    property var pal: Kit.light
    // Where the keyboard goes back to when the panel closes.
    property Item returnFocus: null

    objectName: "attachPanel"
    anchors.fill: parent
    z: 10
    visible: false

    function open() {
        if (!attachments.accepting || visible)
            return
        returnFocus = root.Window.activeFocusItem
        browser.start()
        visible = true
        list.forceActiveFocus()
    }
    function reject() {
        visible = false
        if (returnFocus)
            returnFocus.forceActiveFocus()
    }
    function accept() {
        const urls = browser.take()
        reject()
        if (urls.length > 0)
            root.attachments.attach(urls)
    }

    Shortcut {
        sequence: "Ctrl+Shift+A"
        onActivated: root.open()
    }
    // From the buttons too.
    Keys.onEscapePressed: root.reject()
    AttachBrowser { id: browser }

    // The window behind it is dimmed and takes no clicks.
    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.25)
        MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; onWheel: (wheel) => wheel.accepted = true }
    }

    Rectangle {
        id: card
        objectName: "attachPanelCard"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 36
        width: Math.min(560, parent.width - 40)
        height: parent.height - y - 20
        radius: 13
        color: root.pal.card
        border.color: root.pal.hair

        Item {
            id: head
            x: 14; y: 12
            width: parent.width - 28
            height: 28
            ToolIconButton {
                id: upButton
                objectName: "attachFolderUp"
                anchors.verticalCenter: parent.verticalCenter
                disabled: !browser.canGoUp
                icon: "arrow-left-01"
                help: "Enclosing Folder (Backspace)"
                pal: root.pal
                onClicked: browser.up()
            }
            Column {
                x: upButton.width + 8
                width: parent.width - x
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    width: parent.width
                    text: "Attach Files"
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: root.pal.text
                }
                Text {
                    objectName: "attachFolderPath"
                    width: parent.width
                    text: browser.folder
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    font.pixelSize: 11
                    color: root.pal.text3
                }
            }
        }
        Hairline { x: 14; y: head.y + head.height + 8; width: parent.width - 28; pal: root.pal }

        ListView {
            id: list
            objectName: "attachList"
            x: 8; y: head.y + head.height + 13
            width: parent.width - 16
            height: foot.y - y - 8
            clip: true
            model: browser
            currentIndex: browser.current
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: false
            activeFocusOnTab: true
            Accessible.role: Accessible.List
            Accessible.name: "Files in " + browser.title

            Keys.onPressed: (event) => {
                const ctrl = (event.modifiers & Qt.ControlModifier) !== 0
                if (event.key === Qt.Key_Up || event.key === Qt.Key_Down)
                    browser.move(event.key === Qt.Key_Up ? -1 : 1, event.modifiers)
                else if (event.key === Qt.Key_Space)
                    browser.toggleCurrent()
                else if (ctrl && event.key === Qt.Key_A)
                    browser.chooseAll()
                else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                    if (browser.chosenCount > 1 || !browser.enter(browser.current))
                        root.accept()
                } else if (event.key === Qt.Key_Backspace)
                    browser.up()
                else if (event.key === Qt.Key_Escape)
                    root.reject()
                else {
                    event.accepted = false
                    return
                }
                event.accepted = true
            }

            delegate: Rectangle {
                id: entry
                required property int index
                required property string name
                required property bool isFolder
                required property string size
                required property string icon
                required property bool chosen
                objectName: "attachEntry:" + name
                width: list.width
                height: 28
                radius: 6
                // Chosen rows on the selection colour with the text colour: readable light and dark.
                color: chosen ? root.pal.selection : "transparent"
                border.width: list.activeFocus && index === browser.current ? 1.5 : 0
                border.color: Qt.rgba(63 / 255, 134 / 255, 247 / 255, 0.8)
                Accessible.role: Accessible.ListItem
                Accessible.name: name
                Accessible.selected: chosen
                Icon {
                    id: entryIcon
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    name: entry.icon
                    size: 15
                    weight: 1
                    color: root.pal.text2
                }
                Text {
                    x: entryIcon.x + 15 + 8
                    width: sizeText.x - x - 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: entry.name
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    font.pixelSize: 13
                    color: root.pal.text
                }
                Text {
                    id: sizeText
                    x: parent.width - 8 - width
                    anchors.verticalCenter: parent.verticalCenter
                    text: entry.size
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: root.pal.text3
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: (mouse) => {
                        list.forceActiveFocus()
                        browser.press(entry.index, mouse.modifiers)
                    }
                    onDoubleClicked: {
                        if (!browser.enter(entry.index))
                            root.accept()
                    }
                }
            }
        }

        Item {
            id: foot
            x: 14
            width: parent.width - 28
            height: 28
            y: parent.height - 14 - height
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: browser.chosenCount === 1 ? "1 item chosen" : browser.chosenCount + " items chosen"
                visible: browser.chosenCount > 0
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: root.pal.text3
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                SecondaryButton {
                    objectName: "attachCancel"
                    text: "Cancel"
                    pal: root.pal
                    onClicked: root.reject()
                }
                ProminentButton {
                    objectName: "attachChosen"
                    text: "Attach"
                    buttonHeight: 28
                    enabled: browser.current >= 0
                    onClicked: root.accept()
                }
            }
        }
    }
}
