import QtQuick
import Wren.Kit
import Wren.Setup

// The add-account sheet's content: the header with its mark, title and sentence, then one pane.
Rectangle {
    id: root
    required property AddAccountController controller
    property var pal: Kit.light
    readonly property string pane: controller.pane

    objectName: "addAccountSheet"
    implicitWidth: 572
    width: implicitWidth
    implicitHeight: column.implicitHeight + 52
    height: implicitHeight
    radius: 12
    color: pal.card
    // The keys the focused control leaves come up to the sheet.
    Keys.onReturnPressed: controller.defaultAction()
    Keys.onEnterPressed: controller.defaultAction()
    Keys.onEscapePressed: controller.dismiss()

    Component.onCompleted: controller.shown()

    Column {
        id: column
        x: 26; y: 26
        width: root.width - 52
        Row {
            width: parent.width
            spacing: 14
            bottomPadding: 24
            Item {
                width: 44; height: 44
                y: Math.max(0, (heading.height - 44) / 2)
                AppMark {
                    visible: root.controller.provider === ""
                    anchors.fill: parent
                }
                Rectangle {
                    visible: root.controller.provider !== ""
                    anchors.fill: parent
                    radius: 11
                    color: root.pal.pill
                    ProviderLogo {
                        anchors.centerIn: parent
                        kind: root.controller.provider === "" ? "imap" : root.controller.provider
                        size: 29; width: 29; height: 29
                        secondary: root.pal.text2
                    }
                }
            }
            Column {
                id: heading
                width: parent.width - 58
                spacing: 4
                y: Math.max(0, (44 - height) / 2)
                Text {
                    objectName: "sheetTitle"
                    text: root.controller.title
                    textFormat: Text.PlainText
                    font.pixelSize: 24
                    font.weight: Font.DemiBold
                    color: root.pal.text
                    Accessible.role: Accessible.Heading
                }
                SheetText {
                    width: parent.width
                    text: root.controller.subtitle
                    color: root.pal.text2
                }
            }
        }
        Loader {
            // A focus scope: the pane's first control takes the focus when the pane opens.
            focus: true
            width: parent.width
            sourceComponent: root.pane === "warning" ? doneView
                           : root.pane === "chooser" ? chooserView
                           : root.pane === "signIn" ? signInView : formView
        }
    }

    Component { id: chooserView; ProviderChooser { controller: root.controller; pal: root.pal } }
    Component { id: signInView; SignInPane { controller: root.controller; pal: root.pal } }
    Component { id: formView; PasswordForm { controller: root.controller; pal: root.pal } }
    Component { id: doneView; DoneWithWarning { controller: root.controller; pal: root.pal } }
}
