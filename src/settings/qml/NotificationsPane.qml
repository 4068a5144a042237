import QtQuick
import Wren.Kit
import Wren.Settings

// New-mail notifications, the notch for sign-in codes with a live trial, and copying codes.
Column {
    id: root
    required property SettingsController frame
    property var pal: Kit.light
    property bool dark: false

    NotificationsController { id: paneRules; frame: root.frame }

    SettingsGroup {
        pal: root.pal
        title: "New Mail"
        SwitchRow { pal: root.pal; dark: root.dark; title: "Tell me about new mail"; rules: paneRules; key: "notifyNewMail" }
        SwitchRow { pal: root.pal; dark: root.dark; title: "Only Primary (and codes)"; rules: paneRules; key: "notifyOnlyPrimary" }
        SwitchRow { pal: root.pal; dark: root.dark; title: "Sound"; rules: paneRules; key: "playSound" }
    }
    SettingsGroup {
        pal: root.pal
        title: "The Notch"
        footer: "Sign-in codes drop down from the notch, ready to copy, and go after 3 seconds. Other mail comes as an ordinary notification. On a screen without a notch it comes from the top."
        SwitchRow { pal: root.pal; dark: root.dark; title: "Show sign-in codes in the notch"; rules: paneRules; key: "notchEnabled" }
        PickerRow {
            pal: root.pal; dark: root.dark
            title: "Show the notch on"
            pickerWidth: 200
            rules: paneRules; key: "notchDisplays"
            choices: [0, 1, 2]
            titleOf: value => paneRules.displaysTitle(value)
        }
        SecondaryButton {
            objectName: "tryIt"
            pal: root.pal
            text: "Try It"
            onClicked: paneRules.tryIt()
        }
    }
    SettingsGroup {
        pal: root.pal
        title: "Sign-in Codes"
        SwitchRow { pal: root.pal; dark: root.dark; title: "Copy codes as they arrive"; rules: paneRules; key: "copyCodesAsTheyArrive" }
    }
}
