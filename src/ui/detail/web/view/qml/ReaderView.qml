import QtQuick
import QtQuick.Dialogs
import QtWebEngine
import Wren.Kit
import Wren.Reader

// The reader: the page its coordinator builds for the focused message, on the card's own colour, and the
// questions the page's links and attachments raise, asked over it. Whatever wraps it (the main window's
// detail column, a reading card) gives it the coordinator and the palette.
Item {
    id: root
    required property ReaderViewCoordinator coordinator
    property var pal: Kit.light
    onPalChanged: coordinator.setPalette(pal)

    // The browser engine starts only once there is a message to show.
    Loader {
        id: loader
        anchors.fill: parent
        active: root.coordinator.page.toString() !== ""
        sourceComponent: webView
    }

    Component {
        id: webView
        WebEngineView {
            id: web
            objectName: "readerWeb"
            // The page is loaded only once the view has its profile and safe settings.
            property bool attached: false
            profile: root.coordinator.profile
            webChannel: root.coordinator.channel
            backgroundColor: "transparent"
            url: attached ? root.coordinator.page : ""
            // Pictures of the window wait for this: the page of the current palette and message loaded.
            readonly property bool pageReady: root.coordinator.pageReady

            Component.onCompleted: {
                root.coordinator.attach(web)
                attached = true
            }
            Connections {
                target: root.coordinator
                function onRunScript(script, call) {
                    web.runJavaScript(script, (answer) => root.coordinator.answered(call, answer))
                }
            }
            onNavigationRequested: (request) => {
                const link = request.navigationType === WebEngineNavigationRequest.LinkClickedNavigation
                if (!root.coordinator.allows(request.url, link, request.isMainFrame))
                    request.reject()
            }
            onNewWindowRequested: (request) => root.coordinator.newWindow(request.requestedUrl, request.userInitiated)
            onLoadingChanged: (info) => {
                if (info.status !== WebEngineView.LoadStartedStatus)
                    root.coordinator.loaded(info.url, info.status === WebEngineView.LoadSucceededStatus)
            }
        }
    }

    Connections {
        target: root.coordinator
        function onAskLink(url, address) {
            question.show("Open this link in another application?", address, "Open",
                          () => root.coordinator.confirmLink(url), () => {})
        }
        function onAskRiskyFile(name) {
            question.show("“" + name + "” can run programs on this computer.",
                          "Open it only if you trust the sender and expected this file.", "Open",
                          () => root.coordinator.answerRiskyFile(true), () => root.coordinator.answerRiskyFile(false))
        }
        function onAskSaveDestination(folder, proposedFile) {
            saveDialog.currentFolder = folder
            saveDialog.selectedFile = proposedFile
            saveDialog.open()
        }
        function onAskUnsubscribe(title, detail) {
            question.show(title, detail, "Unsubscribe",
                          () => root.coordinator.answerUnsubscribe(true), () => root.coordinator.answerUnsubscribe(false))
        }
    }

    FileDialog {
        id: saveDialog
        title: "Save Attachment"
        fileMode: FileDialog.SaveFile
        onAccepted: root.coordinator.chooseSaveDestination(selectedFile)
        onRejected: root.coordinator.chooseSaveDestination("")
    }

    // One question at a time over the page: a title, the detail in full (an address is never shortened),
    // the action and Cancel.
    Rectangle {
        id: question
        objectName: "readerQuestion"
        property var accept: () => {}
        property var decline: () => {}
        function show(title, detail, action, onAccept, onDecline) {
            if (visible)
                decline()
            titleText.text = title
            detailText.text = detail
            actionButton.text = action
            accept = onAccept
            decline = onDecline
            visible = true
        }
        function finish(agreed) {
            visible = false
            const done = agreed ? accept : decline
            accept = () => {}
            decline = () => {}
            done()
        }
        visible: false
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.25)
        MouseArea { anchors.fill: parent }

        Rectangle {
            anchors.centerIn: parent
            width: Math.min(parent.width - 40, 420)
            height: column.implicitHeight + 36
            radius: 13
            color: root.pal.card
            border.color: root.pal.hair

            Column {
                id: column
                x: 18; y: 18
                width: parent.width - 36
                spacing: 10
                Text {
                    id: titleText
                    width: parent.width
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: root.pal.text
                }
                Text {
                    id: detailText
                    objectName: "readerQuestionDetail"
                    width: parent.width
                    textFormat: Text.PlainText
                    wrapMode: Text.WrapAnywhere
                    font.pixelSize: 12
                    color: root.pal.text2
                }
                Row {
                    anchors.right: parent.right
                    spacing: 8
                    SecondaryButton {
                        text: "Cancel"
                        pal: root.pal
                        onClicked: question.finish(false)
                    }
                    ProminentButton {
                        id: actionButton
                        objectName: "readerQuestionAction"
                        onClicked: question.finish(true)
                    }
                }
            }
        }
    }
}
