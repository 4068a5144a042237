import QtQuick
import Wren.Kit
import Wren.Settings

// Pictures in mail and their senders, sender pictures, screen sharing and where the data is kept.
Column {
    id: root
    required property SettingsController frame
    property var pal: Kit.light
    property bool dark: false

    PrivacyController { id: paneRules; frame: root.frame }

    SettingsGroup {
        pal: root.pal
        title: "Pictures and Trackers"
        footer: "Block Trackers Only: logos and pictures load, hidden pictures that report your opens never do. Ask Before Loading: nothing from the web loads until you click Load. Each mail says how many trackers were blocked."
        SettingsRow {
            pal: root.pal
            title: "Pictures in mail"
            DropPicker {
                objectName: "picker:Pictures in mail"
                pal: root.pal
                dark: root.dark
                groups: [[0, 1, 2]]
                selection: paneRules.values.pictureMode
                title: value => paneRules.pictureModeTitle(value)
                onChosen: value => paneRules.setValue("pictureMode", value)
            }
        }
        SettingsRow {
            pal: root.pal
            title: "Senders whose pictures load"
            Text {
                objectName: "rememberedSenders"
                text: paneRules.rememberedSenders
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: root.pal.text2
            }
        }
        SecondaryButton {
            objectName: "forgetSenders"
            visible: paneRules.rememberedSenders > 0
            pal: root.pal
            text: "Forget Them"
            onClicked: paneRules.forgetSenders()
        }
    }
    SettingsGroup {
        pal: root.pal
        title: "Sender Pictures"
        footer: "Online lookups use an address hash or company domain."
        SwitchRow { pal: root.pal; dark: root.dark; title: "Show sender pictures"; rules: paneRules; key: "showSenderPhotos" }
        SecondaryButton {
            objectName: "useContactPhotos"
            pal: root.pal
            text: "Use Photos from Contacts"
            onClicked: paneRules.useContactPhotos()
        }
        Text {
            objectName: "contactStatus"
            visible: paneRules.contactStatus !== ""
            text: paneRules.contactStatus
            textFormat: Text.PlainText
            font.pointSize: 11.5 * 0.75
            color: root.pal.text2
        }
        SecondaryButton {
            objectName: "clearSavedPictures"
            pal: root.pal
            text: "Clear Saved Pictures"
            onClicked: paneRules.clearSavedPictures()
        }
    }
    SettingsGroup {
        pal: root.pal
        title: "Screen Sharing"
        SwitchRow {
            pal: root.pal; dark: root.dark
            title: "Hide from screen shares and recordings"
            detail: "This desktop can't hide windows from screen shares."
            enabled: false
            checked: false
        }
    }
    SettingsGroup {
        pal: root.pal
        title: "Your Data"
        footer: paneRules.dataFooter
        SecondaryButton {
            objectName: "showDataFolder"
            pal: root.pal
            text: "Show in File Manager"
            onClicked: paneRules.showDataFolder()
        }
    }
}
