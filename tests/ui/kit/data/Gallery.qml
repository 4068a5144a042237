import QtQuick
import Wren.Kit

// Every kit piece in one window, for pictures and pixel probes.
Rectangle {
    id: root
    property bool dark: false
    property var pal: dark ? Kit.dark : Kit.light
    width: 760
    height: 670
    color: pal.frame

    Column {
        x: 24; y: 24
        spacing: 22

        Row {
            spacing: 24
            ToastView {
                objectName: "toast"
                pal: root.pal
                icon: "archive-03"
                message: "Archived"
                actionTitle: "Undo"
            }
            ToastView {
                objectName: "plainToast"
                pal: root.pal
                message: "Sent to 3 people"
            }
            ToastView {
                pal: root.pal
                maxWidth: 240
                icon: "no-such-icon"
                message: "A long message that has to wrap onto a second line and is then cut off at its end"
            }
        }

        Row {
            spacing: 14
            ProminentButton { objectName: "prominent"; text: "Send"; color: "#0A84FF"; buttonHeight: 32 }
            ProminentButton { objectName: "prominentOff"; text: "Sign In"; color: "#0A84FF"; buttonHeight: 32; enabled: false }
            SecondaryButton { objectName: "secondary"; pal: root.pal; text: "Cancel"; buttonHeight: 28 }
            SecondaryButton { pal: root.pal; text: "Later"; buttonHeight: 28; enabled: false }
            ToolIconButton { pal: root.pal; icon: "archive-03"; help: "Archive" }
            ToolIconButton { pal: root.pal; icon: "notification-01"; help: "Alerts"; badge: true }
            ToolIconButton { pal: root.pal; icon: "delete-02"; help: "Delete"; disabled: true }
            ToolIconButton { pal: root.pal; icon: "reply"; help: "Reply"; label: "Reply" }
            RoundGlassButton { pal: root.pal; icon: "plus-sign"; size: 28; anchors.verticalCenter: parent.verticalCenter }
        }

        Row {
            spacing: 16
            Avatar { objectName: "avatar"; pal: root.pal; name: "Ada Lovelace"; email: "ada@example.com"; size: 36; unreadDot: true }
            Avatar { pal: root.pal; name: "Solo"; email: "solo@example.org"; size: 30 }
            Avatar { pal: root.pal; name: ""; email: "jsmith@example.com"; size: 24 }
            Avatar { pal: root.pal; name: "Grace Hopper"; email: "grace@example.net"; size: 36; soft: true }
            Avatar { pal: root.pal; name: "(Team)"; email: ""; size: 30; soft: true }
            ListChip { anchors.verticalCenter: parent.verticalCenter; title: "Code 482913"; icon: "key-01"; color: "#3F86F7" }
            ListChip { anchors.verticalCenter: parent.verticalCenter; title: "Travel"; color: "#DB7424"; filled: true }
            ListChip { anchors.verticalCenter: parent.verticalCenter; title: "Receipts"; color: Kit.tintInk(5) }
            Keycap { anchors.verticalCenter: parent.verticalCenter; pal: root.pal; text: "⌘K"; keyHeight: 18; fontSize: 11 }
            Keycap { anchors.verticalCenter: parent.verticalCenter; pal: root.pal; text: "E"; keyHeight: 18; fontSize: 11 }
        }

        Row {
            spacing: 14
            DropPicker {
                objectName: "picker"
                pal: root.pal; dark: root.dark
                groups: [["anthropic", "openAI"], ["off"]]
                selection: "anthropic"
                title: function(v) { return { anthropic: "Claude", openAI: "ChatGPT", off: "Off" }[v] }
                aiProvider: function(v) { return v }
            }
            DropPicker {
                pal: root.pal; dark: root.dark
                groups: [["es", "fr"]]
                selection: "es"
                title: function(v) { return v === "es" ? "Spanish" : "French" }
                flag: function(v) { return v === "es" ? "🇪🇸" : "🇫🇷" }
            }
            DropPicker {
                pal: root.pal; dark: root.dark
                width: 160
                groups: [["week"]]
                selection: "week"
                title: function(v) { return "After a week" }
            }
            DropMenu {
                objectName: "menu"
                pal: root.pal
                help: "Sort"
                items: function() { return [{ title: "Date" }, { title: "Sender" }] }
                Row {
                    height: 24
                    spacing: 4
                    Text { anchors.verticalCenter: parent.verticalCenter; text: "Sort by Date"; textFormat: Text.PlainText; font.pixelSize: 13; color: root.pal.text }
                    Icon { anchors.verticalCenter: parent.verticalCenter; width: 11; height: 11; size: 11; weight: 1.3; symbol: true; name: "chevron.down"; color: root.pal.text2 }
                }
            }
            DropPicker {
                pal: root.pal; dark: root.dark
                enabled: false
                groups: [["none"]]
                selection: "none"
                title: function(v) { return "Disabled" }
            }
        }

        Row {
            spacing: 24
            CardBackground {
                objectName: "card"
                pal: root.pal
                width: 250; height: 116
                Column {
                    y: 8; width: parent.width
                    SidebarHead { width: parent.width; pal: root.pal; title: "Labels"; collapsible: true; collapsed: true }
                    SidebarHead { width: parent.width; pal: root.pal; title: "Smart Folders"; collapsible: true; collapsed: false }
                    Hairline { x: 16; width: parent.width - 32; pal: root.pal }
                    SidebarHead { width: parent.width; pal: root.pal; title: "Tools" }
                }
            }
            Column {
                spacing: 12
                GlassGroup {
                    pal: root.pal
                    ToolIconButton { pal: root.pal; icon: "mail-reply-01"; help: "Reply" }
                    ToolIconButton { pal: root.pal; icon: "arrow-turn-forward"; help: "Forward" }
                    ToolIconButton { pal: root.pal; icon: "more-horizontal"; help: "More" }
                }
                Row {
                    spacing: 8
                    Repeater {
                        model: ["gmail", "outlook", "microsoft365", "icloud", "yahoo", "aol", "fastmail", "zoho", "proton", "imap"]
                        ProviderLogo {
                            required property string modelData
                            width: 24; height: 24; size: 24
                            kind: modelData
                            secondary: root.pal.text2
                        }
                    }
                }
                Row {
                    spacing: 8
                    Repeater {
                        model: ["apple", "openAI", "anthropic", "gemini", "grok", "custom", "ollama", "codex", "off"]
                        AIProviderMark {
                            required property string modelData
                            width: 18; height: 18
                            provider: modelData
                            dark: root.dark
                        }
                    }
                }
            }
        }

        DropCard {
            objectName: "dropCard"
            dropModel: root.dark ? galleryMenuDark : galleryMenu
        }
    }
}
