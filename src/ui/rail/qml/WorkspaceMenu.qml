import QtQuick
import QtQuick.Window
import Wren.Kit
import Wren.Rail

// The capsule at the top of the sidebar that shows the current workspace and opens the workspace
// menu; editing and creating open the workspace sheet.
DropMenu {
    id: root
    required property WorkspaceMenuModel workspaces

    objectName: "workspaceMenu"
    help: "Workspaces keep work and home apart: pick which accounts to show"
    alignment: "leading"
    minWidth: 200
    items: () => root.workspaces.rows().map(row => {
        if (row.kind === "divider")
            return row
        const id = row.id
        const command = row.command
        row.action = () => command === "pick" ? root.workspaces.pick(id)
            : command === "delete" ? root.workspaces.remove(id)
            : command === "edit" ? root.workspaces.edit()
            : root.workspaces.create()
        return row
    })

    Item {
        width: label.width + 18
        height: 28
        HoverHandler { id: hover }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: root.pal.frameSelection
            opacity: hover.hovered ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 140; easing.type: Easing.OutQuad } }
        }
        Row {
            id: label
            x: 9
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Item {
                anchors.verticalCenter: parent.verticalCenter
                width: 18; height: 18
                Rectangle {
                    anchors.fill: parent
                    visible: root.workspaces.hasWorkspace
                    radius: 9
                    color: Kit.tintGround(root.workspaces.tint, root.pal.isDark)
                    Text {
                        anchors.centerIn: parent
                        text: root.workspaces.mark
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        font.weight: Font.Bold
                        color: Kit.tintInk(root.workspaces.tint)
                    }
                }
                Icon {
                    anchors.centerIn: parent
                    visible: !root.workspaces.hasWorkspace
                    width: 13; height: 13; size: 13
                    weight: 1
                    name: "computer"
                    color: root.pal.frameMuted
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.workspaces.title
                textFormat: Text.PlainText
                font.pointSize: 12.5 * 0.75 // 12.5 pixels at 96 dpi
                font.weight: Font.Medium
                color: root.pal.frameText
            }
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                width: 11; height: 11; size: 11
                weight: 1
                name: "arrow-down-01"
                color: root.pal.frameMuted
            }
        }
    }
    Loader {
        active: root.workspaces.editor !== null
        sourceComponent: WorkspaceEditor {
            editor: root.workspaces.editor
            pal: root.pal
            transientParent: root.Window.window
        }
    }
}
