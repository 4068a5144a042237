import QtQuick
import Wren.Kit
import Wren.Card

// The controls across the top of the reading card, in the widest of three arrangements that fits:
// the full bar with the Archive and Delete labels, the full bar without them, the compact bar.
Item {
    id: root
    required property DetailToolbarModel toolbar
    property var pal: Kit.light

    // Menu rows from the model, each choice handed back to it by the row's position.
    function menu(name) {
        const attach = rows => rows.map(row => {
            if (row.kind === "submenu")
                row.children = attach(row.children)
            else if (row.kind === "action") {
                const path = row.path
                row.action = () => root.toolbar.choose(name, path)
            }
            return row
        })
        return () => attach(root.toolbar.rows(name))
    }

    readonly property color blue: Qt.rgba(63 / 255, 134 / 255, 247 / 255, 1)
    readonly property real room: width - 28
    // The widths each arrangement needs, from the buttons' own sizes: 36 a button, 8 between
    // items, a flexible space of at least 8 (4 in the compact bar), a label 15 + 6 + 26 around its text.
    TextMetrics { id: archiveText; font: labelFont.font; text: "Archive" }
    TextMetrics { id: deleteText; font: labelFont.font; text: "Delete" }
    TextMetrics { id: draftText; font: labelFont.font; text: "Edit Draft" }
    Text { id: labelFont; visible: false; font.pointSize: 12.5 * 0.75; font.weight: Font.Medium }
    readonly property real sides: (toolbar.wide ? 44 : 0) + (toolbar.wide ? 0 : 44)
    readonly property real plainWidth: sides + (toolbar.draft ? draftText.advanceWidth + 47 + 8 : 0) + 6 * 36 + 8 + 24 + 3 * 36
    readonly property real labelledWidth: plainWidth + archiveText.advanceWidth + deleteText.advanceWidth + 2 * (47 - 36)
    readonly property int arrangement: labelledWidth <= room ? 0 : plainWidth <= room ? 1 : 2

    component Back: ToolIconButton {
        objectName: "back"
        visible: root.toolbar.wide
        pal: root.pal
        icon: "arrow-left-01"
        help: "Back to List (Esc)"
        onClicked: root.toolbar.back()
    }
    component HideReader: ToolIconButton {
        objectName: "hideReader"
        visible: !root.toolbar.wide
        pal: root.pal
        icon: "sidebar-right"
        help: CommandKeys.text("Hide Reading Pane (⌥⌘R)")
        onClicked: root.toolbar.hideReader()
    }
    component EditDraft: GlassGroup {
        property bool labelled: false
        visible: root.toolbar.draft
        pal: root.pal
        ToolIconButton {
            objectName: "editDraft"
            pal: root.pal
            icon: "pencil-edit-01"
            tint: root.blue
            help: CommandKeys.text("Continue editing this draft (⌘R)")
            label: parent.parent.labelled ? "Edit Draft" : ""
            onClicked: root.toolbar.editDraft()
        }
    }

    // Esc leaves the wide reader, as the back button does.
    Shortcut {
        enabled: root.toolbar.wide && root.visible
        sequence: StandardKey.Cancel
        onActivated: root.toolbar.back()
    }

    Item {
        id: full
        objectName: "fullBar"
        property bool labels: root.arrangement === 0
        visible: root.arrangement < 2
        x: 14; y: 11
        width: root.room; height: 36
        Row {
            spacing: 8
            Back {}
            EditDraft { labelled: true }
            GlassGroup {
                pal: root.pal
                ToolIconButton {
                    objectName: "archive"
                    pal: root.pal
                    icon: "archive-03"
                    help: CommandKeys.text("Archive (⌃⌘A)")
                    label: full.labels ? "Archive" : ""
                    disabled: !root.toolbar.hasTarget
                    onClicked: root.toolbar.archive()
                }
                ToolIconButton {
                    objectName: "spam"
                    pal: root.pal
                    icon: "spam"
                    help: root.toolbar.spamHelp
                    disabled: !root.toolbar.hasTarget
                    onClicked: root.toolbar.toggleSpam()
                }
                ToolIconButton {
                    objectName: "delete"
                    pal: root.pal
                    icon: "delete-02"
                    help: CommandKeys.text("Delete (⌘⌫)")
                    label: full.labels ? "Delete" : ""
                    disabled: !root.toolbar.hasTarget
                    onClicked: root.toolbar.trash()
                }
            }
            GlassGroup {
                pal: root.pal
                ToolbarMenuButton {
                    objectName: "moveTo"
                    pal: root.pal
                    icon: "folder-transfer"
                    help: CommandKeys.text("Move To… (⇧⌘M)")
                    disabled: !root.toolbar.hasTarget
                    rows: root.menu("move")
                }
                ToolbarMenuButton {
                    objectName: "label"
                    pal: root.pal
                    icon: "tag-01"
                    help: CommandKeys.text("Label (⌃⌘L)")
                    disabled: !root.toolbar.hasTarget
                    rows: root.menu("label")
                }
                ToolbarMenuButton {
                    objectName: "snooze"
                    pal: root.pal
                    icon: "alarm-clock"
                    help: CommandKeys.text("Snooze (⌃⌘H)")
                    disabled: !root.toolbar.hasTarget
                    rows: root.menu("snooze")
                }
            }
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            GlassGroup {
                pal: root.pal
                ToolIconButton {
                    objectName: "summarize"
                    pal: root.pal
                    icon: "ai-scan-text"
                    tint: root.toolbar.summaryOpen ? root.blue : "transparent"
                    help: "Summarize"
                    disabled: !root.toolbar.focused
                    onClicked: root.toolbar.toggleSummary()
                }
                ToolIconButton {
                    objectName: "readToggle"
                    pal: root.pal
                    icon: root.toolbar.readIcon
                    help: root.toolbar.readHelp
                    disabled: !root.toolbar.hasTarget
                    onClicked: root.toolbar.toggleRead()
                }
                ToolbarMenuButton {
                    objectName: "remind"
                    pal: root.pal
                    icon: "notification-01"
                    help: "Remind Me"
                    disabled: !root.toolbar.focused
                    rows: root.menu("remind")
                }
            }
            HideReader {}
        }
    }

    Item {
        objectName: "compactBar"
        visible: root.arrangement === 2
        x: 14; y: 11
        width: root.room; height: 36
        Row {
            spacing: 8
            Back {}
            EditDraft {}
            GlassGroup {
                pal: root.pal
                ToolIconButton {
                    objectName: "compactArchive"
                    pal: root.pal
                    icon: "archive-03"
                    help: CommandKeys.text("Archive (⌃⌘A)")
                    disabled: !root.toolbar.hasTarget
                    onClicked: root.toolbar.archive()
                }
                ToolIconButton {
                    objectName: "compactDelete"
                    pal: root.pal
                    icon: "delete-02"
                    help: CommandKeys.text("Delete (⌘⌫)")
                    disabled: !root.toolbar.hasTarget
                    onClicked: root.toolbar.trash()
                }
            }
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            GlassGroup {
                pal: root.pal
                ToolbarMenuButton {
                    objectName: "more"
                    pal: root.pal
                    icon: "more-horizontal"
                    help: "More"
                    disabled: !root.toolbar.hasTarget
                    rows: root.menu("more")
                }
            }
            HideReader {}
        }
    }
}
