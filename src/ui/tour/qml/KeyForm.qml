import QtQuick
import QtQuick.Controls
import Wren.Kit
import Wren.Tour

// The popover above the key row's button: the service, the key (never shown in clear), the link to
// the service's key page, Cancel and Save. While it is open, Return saves and Escape cancels; a
// refused keychain write keeps it open with the keychain's sentence.
Popup {
    id: root
    required property KeyEntry entry
    property bool dark

    readonly property SetupInk ink: SetupInk { dark: root.dark }
    readonly property color face: dark ? Qt.rgba(44 / 255, 44 / 255, 46 / 255, 1) : "white"
    readonly property color edge: dark ? Qt.rgba(1, 1, 1, 0.12) : Qt.rgba(0, 0, 0, 0.1)

    objectName: "keyPopover"
    visible: true
    modal: false
    focus: true
    closePolicy: entry.saving ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    // Above the button, its arrow pointing down at it, kept inside the window.
    margins: 8
    x: (parent.width - width) / 2
    y: -height - 8
    width: 340
    padding: 16
    onClosed: entry.cancel()

    background: Item {
        Rectangle {
            width: 14; height: 14
            rotation: 45
            x: (parent.width - width) / 2
            y: parent.height - height / 2 - 1
            color: root.face
            border.width: 1
            border.color: root.edge
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: root.face
            border.width: 1
            border.color: root.edge
        }
        // Covers the arrow's inner edges where it meets the card.
        Rectangle {
            width: 18; height: 2
            x: (parent.width - width) / 2
            y: parent.height - 2
            color: root.face
        }
    }

    contentItem: FocusScope {
        objectName: "keyForm"
        focus: true
        implicitHeight: column.implicitHeight
        Keys.onReturnPressed: root.entry.submit()
        Keys.onEnterPressed: root.entry.submit()

        Column {
            id: column
            width: parent.width
            spacing: 12

            Text {
                text: "Add an API key"
                textFormat: Text.PlainText
                font.pointSize: 13 * 0.75
                font.weight: Font.DemiBold
                color: root.ink.primary
            }
            // The segmented picker of the services.
            Rectangle {
                width: parent.width
                height: 26
                radius: 7
                color: root.ink.chip
                Accessible.role: Accessible.PageTabList
                Accessible.name: "Service"
                Row {
                    x: 2; y: 2
                    Repeater {
                        model: root.entry.services
                        Rectangle {
                            id: segment
                            required property var modelData
                            readonly property bool chosen: root.entry.provider === modelData.provider
                            objectName: "keyService-" + modelData.provider
                            width: (column.width - 4) / 4
                            height: 22
                            radius: 5
                            color: chosen ? (root.dark ? Qt.rgba(99 / 255, 99 / 255, 102 / 255, 1) : "white") : "transparent"
                            activeFocusOnTab: true
                            Keys.onSpacePressed: root.entry.choose(modelData.provider)
                            Accessible.role: Accessible.PageTab
                            Accessible.name: modelData.title
                            Accessible.checked: chosen
                            Text {
                                anchors.centerIn: parent
                                text: segment.modelData.title
                                textFormat: Text.PlainText
                                font.pointSize: 12 * 0.75
                                font.weight: segment.chosen ? Font.DemiBold : Font.Normal
                                color: root.ink.primary
                            }
                            MouseArea {
                                anchors.fill: parent
                                onClicked: root.entry.choose(segment.modelData.provider)
                            }
                            FocusRing { cornerRadius: segment.radius }
                        }
                    }
                }
            }
            SheetField {
                objectName: "keyField"
                width: parent.width
                pal: root.dark ? Kit.dark : Kit.light
                secret: true
                initialFocus: true
                placeholder: root.entry.placeholder
                onEdited: text => root.entry.type(text)
            }
            ErrorBox {
                objectName: "keyRefusal"
                visible: root.entry.refusal !== ""
                width: parent.width
                message: root.entry.refusal
            }
            Item {
                width: parent.width
                height: 24
                LinkButton {
                    objectName: "keyLink"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Get a key"
                    fontSize: 12
                    onClicked: root.entry.openKeyPage()
                }
                Row {
                    anchors.right: parent.right
                    spacing: 8
                    SetupButton {
                        objectName: "keyCancel"
                        look: "small"
                        text: "Cancel"
                        dark: root.dark
                        onClicked: root.close()
                    }
                    SetupButton {
                        objectName: "keySave"
                        look: "small"
                        text: "Save"
                        dark: root.dark
                        enabled: root.entry.canSave
                        onClicked: root.entry.submit()
                    }
                }
            }
            Text {
                text: "The key is kept in your keyring on this computer."
                textFormat: Text.PlainText
                font.pointSize: 11 * 0.75
                color: root.ink.secondary
            }
        }
    }
}
