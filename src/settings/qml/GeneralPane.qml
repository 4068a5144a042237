import QtQuick
import Wren.Kit
import Wren.Settings

// Mail sync, local storage, opening at login, the tray icon and the sample mailbox.
Column {
    id: root
    required property SettingsController frame
    property var pal: Kit.light
    property bool dark: false

    GeneralController { id: paneRules; frame: root.frame }

    SettingsGroup {
        pal: root.pal
        title: "Mail Sync"
        SettingsRow {
            pal: root.pal
            title: "Check for new mail"
            DropPicker {
                objectName: "checkEvery"
                width: 110
                pal: root.pal
                dark: root.dark
                groups: [paneRules.checkChoices]
                selection: paneRules.checkEveryMinutes
                title: value => paneRules.minutesTitle(value)
                onChosen: value => paneRules.setCheckEveryMinutes(value)
            }
        }
        SettingsRow {
            pal: root.pal
            title: "Keep downloaded mail for"
            DropPicker {
                objectName: "keepMonths"
                width: 110
                pal: root.pal
                dark: root.dark
                groups: [paneRules.keepChoices]
                selection: paneRules.keepMonths
                title: value => paneRules.monthsTitle(value)
                onChosen: value => paneRules.setKeepMonths(value)
            }
        }
        SettingsDivider { pal: root.pal }
        Item {
            width: parent.width
            height: checkNow.height
            SecondaryButton {
                id: checkNow
                objectName: "checkAllNow"
                anchors.right: parent.right
                pal: root.pal
                symbol: "arrow.clockwise"
                text: "Check All Accounts Now"
                onClicked: paneRules.checkAllAccounts()
            }
        }
    }
    SettingsGroup {
        pal: root.pal
        title: "Startup & System Tray"
        SwitchRow {
            pal: root.pal
            dark: root.dark
            title: "Open at login"
            checked: paneRules.opensAtLogin
            onToggled: on => paneRules.setOpensAtLogin(on)
        }
        SettingsDivider { pal: root.pal }
        SwitchRow {
            pal: root.pal
            dark: root.dark
            title: "Show in system tray"
            detail: "Unread mail and recent sign-in codes in the system tray."
            checked: paneRules.showInTray
            onToggled: on => paneRules.setShowInTray(on)
        }
    }
    SettingsGroup {
        pal: root.pal
        title: "Sample Mail"
        footer: "Explore Wrenfield with sample messages. They’re removed when you add an account."
        SwitchRow {
            pal: root.pal
            dark: root.dark
            title: "Show sample mail"
            checked: paneRules.sampleMail
            onToggled: on => paneRules.setSampleMail(on)
        }
    }
}
